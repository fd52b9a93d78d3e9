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
    void programPast2GB();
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

enum class Change { None, FlipContentByte, CutContent, DropTail, BytesAfterSignature, LengthShortByOne };
Q_DECLARE_METATYPE(Change)

namespace {

// Where the signature of a signed file starts, and how long the record says it is.
struct Layout
{
    qsizetype signatureAt;
    quint32 length;
};
constexpr qsizetype kTail = 12 + 28; // record and marker

Layout layout(const QByteArray &bytes)
{
    const auto *record = reinterpret_cast<const uchar *>(bytes.constData() + bytes.size() - kTail);
    const quint32 length = (quint32(record[8]) << 24) | (quint32(record[9]) << 16) | (quint32(record[10]) << 8) | record[11];
    return {bytes.size() - kTail - qsizetype(length), length};
}

void setLength(QByteArray &bytes, quint32 length)
{
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - kTail + 8 + i] = char(length >> (24 - 8 * i));
}

} // namespace

void TestSignature::verify_data()
{
    QTest::addColumn<QString>("signer"); // empty: not signed
    QTest::addColumn<QString>("options"); // of openssl cms -sign
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("refusal"); // how the reason starts; empty: passes
    QTest::addColumn<bool>("timed"); // carries a signing time

    QTest::newRow("publisher's signature") << "trusted" << "" << Change::None << "" << true;
    QTest::newRow("no signing time: passes here, the window refuses it") << "trusted" << "-noattr" << Change::None << "" << false;
    QTest::newRow("SHA-512 digest") << "trusted" << "-md sha512" << Change::None << "" << true;
    QTest::newRow("not signed") << "" << "" << Change::None << QStringLiteral("Dosya imzalı değil") << false;
    QTest::newRow("another publisher, trusted root") << "other" << "" << Change::None << QStringLiteral("İmzalayan \"O=Test Org, CN=Other Publisher\"") << false;
    QTest::newRow("publisher's name, another organisation") << "otherOrg" << "" << Change::None << QStringLiteral("İmzalayan \"O=Other Org, CN=Test Publisher\"") << false;
    QTest::newRow("publisher's name, untrusted root") << "stranger" << "" << Change::None << QStringLiteral("İmza doğrulanamadı") << false;
    QTest::newRow("key usage without digital signatures") << "noDigitalSignature" << "" << Change::None << QStringLiteral("İmzalayan sertifika dijital imza") << false;
    QTest::newRow("certificate signed with SHA-1") << "sha1Certificate" << "" << Change::None << QStringLiteral("İmza doğrulanamadı") << false;
    QTest::newRow("SHA-1 digest") << "trusted" << "-md sha1" << Change::None << QStringLiteral("İmza MD5 ya da SHA-1") << false;
    QTest::newRow("MD5 digest") << "trusted" << "-md md5" << Change::None << QStringLiteral("İmza MD5 ya da SHA-1") << false;
    QTest::newRow("content changed after signing") << "trusted" << "" << Change::FlipContentByte << QStringLiteral("İmza doğrulanamadı") << false;
    QTest::newRow("content cut, signature intact") << "trusted" << "" << Change::CutContent << QStringLiteral("İmza doğrulanamadı") << false;
    QTest::newRow("download cut short") << "trusted" << "" << Change::DropTail << QStringLiteral("Dosya imzalı değil") << false;
    QTest::newRow("bytes between signature and record, counted in its length")
        << "trusted" << "" << Change::BytesAfterSignature << QStringLiteral("İmza kaydı bozuk: kayıttaki uzunluk") << false;
    QTest::newRow("record's length one short of the signature") << "trusted" << "" << Change::LengthShortByOne << QStringLiteral("İmza okunamadı") << false;
}

void TestSignature::verify()
{
    QFETCH(QString, signer);
    QFETCH(QString, options);
    QFETCH(Change, change);
    QFETCH(QString, refusal);
    QFETCH(bool, timed);
    const bool passes = refusal.isEmpty();

    const QString file = m_dir.filePath(QStringLiteral("program"));
    QVERIFY(writeFile(file, m_content));
    if (!signer.isEmpty())
        QVERIFY(signFile(keys(signer), file, options));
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
    case Change::BytesAfterSignature: {
        const Layout l = layout(bytes);
        const QByteArray extra = "\necho injected\n";
        bytes.insert(l.signatureAt + l.length, extra);
        setLength(bytes, l.length + quint32(extra.size()));
        break;
    }
    case Change::LengthShortByOne:
        setLength(bytes, layout(bytes).length - 1);
        break;
    }
    QVERIFY(writeFile(file, bytes));

    const SignatureVerifier verifier(readFile(keys(QStringLiteral("trusted/root.pem"))), QLatin1String(kTestOrg),
                                     QLatin1String(kTestPublisher));
    QFile open(file);
    QVERIFY(open.open(QIODevice::ReadOnly));
    const SignatureVerifier::Result r = verifier.check(open);
    QVERIFY2(r.ok == passes, qPrintable(r.reason));
    QCOMPARE(r.reason.left(refusal.size()), refusal);
    QCOMPARE(r.signedAt.isValid(), timed);
    if (timed)
        QVERIFY(qAbs(r.signedAt.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    // The unchecked reading of the installed program's time agrees.
    if (passes)
        QCOMPARE(SignatureVerifier::signingTime(file), r.signedAt);
}

void TestSignature::programPast2GB()
{
    // Sparse: past 2 GB of content without the disk space.
    const QString file = m_dir.filePath(QStringLiteral("large"));
    const qint64 size = (qint64(1) << 31) + (1 << 20);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(m_content) == m_content.size());
        QVERIFY(f.resize(size));
    }
    QVERIFY(signFile(keys(QStringLiteral("trusted")), file));
    const SignatureVerifier verifier(readFile(keys(QStringLiteral("trusted/root.pem"))), QLatin1String(kTestOrg),
                                     QLatin1String(kTestPublisher));
    QString reason;
    QVERIFY2(verifier.verify(file, &reason), qPrintable(reason));

    // A byte beyond 2 GB is signed too.
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(size - 10));
        QVERIFY(f.write("x", 1) == 1);
    }
    QVERIFY(!verifier.verify(file, &reason));
    QVERIFY2(reason.startsWith(QStringLiteral("İmza doğrulanamadı")), qPrintable(reason));
    QFile::remove(file);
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
