#include "Signature.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSignature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void verify_data();
    void verify();
    void deploymentBuildTrustsItsDevelopmentRoot();

private:
    QString keys(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QByteArray m_content;
};

void TestSignature::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(makeTestPublishers(m_dir.path()));

    for (int i = 0; i < 70000; ++i)
        m_content.append(char((i * 7919) >> 3));
}

enum class Change { None, FlipContentByte, CutContent, DropTail };
Q_DECLARE_METATYPE(Change)

void TestSignature::verify_data()
{
    QTest::addColumn<QString>("signer"); // empty: not signed
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("passes");

    QTest::newRow("publisher's signature") << "trusted" << Change::None << true;
    QTest::newRow("not signed") << "" << Change::None << false;
    QTest::newRow("another publisher, trusted root") << "other" << Change::None << false;
    QTest::newRow("publisher's name, untrusted root") << "stranger" << Change::None << false;
    QTest::newRow("content changed after signing") << "trusted" << Change::FlipContentByte << false;
    QTest::newRow("content cut, signature intact") << "trusted" << Change::CutContent << false;
    QTest::newRow("download cut short") << "trusted" << Change::DropTail << false;
}

void TestSignature::verify()
{
    QFETCH(QString, signer);
    QFETCH(Change, change);
    QFETCH(bool, passes);

    const QString file = m_dir.filePath(QStringLiteral("program"));
    QVERIFY(writeFile(file, m_content));
    if (!signer.isEmpty())
        QVERIFY(signFile(keys(signer), file));
    QByteArray bytes = readFile(file);
    switch (change) {
    case Change::None:
        break;
    case Change::FlipContentByte:
        bytes[1000] = char(bytes[1000] ^ 1);
        break;
    case Change::CutContent:
        bytes.remove(100, 50);
        break;
    case Change::DropTail:
        bytes.chop(40);
        break;
    }
    QVERIFY(writeFile(file, bytes));

    const SignatureVerifier verifier(readFile(keys(QStringLiteral("trusted/root.pem"))), QStringLiteral("Test Publisher"));
    QString reason;
    QCOMPARE(verifier.verify(file, &reason), passes);
    QCOMPARE(reason.isEmpty(), passes);
}

void TestSignature::deploymentBuildTrustsItsDevelopmentRoot()
{
    const QString devKeys = QStringLiteral(QUPLIN_DEV_KEYS);
    if (devKeys.isEmpty())
        QSKIP("built with release trust anchors");
    const QString file = m_dir.filePath(QStringLiteral("release"));
    QVERIFY(writeFile(file, m_content));
    QVERIFY(signFile(devKeys, file));
    QVERIFY(SignatureVerifier::deployment().verify(file));

    const QString foreign = m_dir.filePath(QStringLiteral("foreign"));
    QVERIFY(writeFile(foreign, m_content));
    QVERIFY(signFile(keys(QStringLiteral("trusted")), foreign));
    QVERIFY(!SignatureVerifier::deployment().verify(foreign));
}

QTEST_GUILESS_MAIN(TestSignature)
#include "tst_signature.moc"
