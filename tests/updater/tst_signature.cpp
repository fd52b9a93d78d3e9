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
    void signingTime_data();
    void signingTime();
    void rollbackFloor_data();
    void rollbackFloor();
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

enum class Change { None, FlipContentByte, CutContent, DropTail, BytesAfterSignature, LengthShortByOne, ForOtherProgram, NoProgramNamed };
Q_DECLARE_METATYPE(Change)

namespace {

// Where the signature of a signed file starts, and how long the record says it is.
struct Layout
{
    qsizetype signatureAt;
    quint32 length;
};
constexpr qsizetype kTail = 12 + 28; // record and marker
const QString kProgram = QStringLiteral("KORVEN");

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

    // Only a code-signing chain: a TLS or e-mail authority under the same root signs nothing.
    const QString notForCode = QStringLiteral("Sertifika zincirindeki \"Test Publisher Intermediate\" kod imzalamaya yetkili değil");
    QTest::newRow("intermediate for TLS servers only") << "trusted/serverAuthIntermediate" << "" << Change::None << notForCode << false;
    QTest::newRow("intermediate for e-mail only") << "trusted/emailIntermediate" << "" << Change::None << notForCode << false;
    QTest::newRow("intermediate for TLS and code") << "trusted/codeSigningIntermediate" << "" << Change::None << "" << true;
    QTest::newRow("intermediate without extended usage") << "trusted/plainIntermediate" << "" << Change::None << "" << true;
    QTest::newRow("signer is an authority") << "trusted/caSigner" << "" << Change::None << QStringLiteral("İmzalayan sertifika bir sertifika yetkilisi (CA)") << false;
    // Signed by the publisher, but not as this program.
    QTest::newRow("signed for another program") << "trusted" << "" << Change::ForOtherProgram
                                                << QStringLiteral("Dosya başka bir program için imzalanmış: \"RAPOR\" (beklenen \"KORVEN\")") << false;
    QTest::newRow("signed without a program's name (another purpose)") << "trusted" << "" << Change::NoProgramNamed
                                                                       << QStringLiteral("İmza bir programa ait değil") << false;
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
    if (change == Change::NoProgramNamed)
        QVERIFY(signWithoutProgram(keys(signer), file));
    else if (!signer.isEmpty())
        QVERIFY(signFile(keys(signer), file, options, change == Change::ForOtherProgram ? QStringLiteral("RAPOR") : kProgram));
    QByteArray bytes = readFile(file);
    switch (change) {
    case Change::None:
    case Change::ForOtherProgram:
    case Change::NoProgramNamed:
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
    const SignatureVerifier::Result r = verifier.check(open, kProgram);
    QVERIFY2(r.ok == passes, qPrintable(r.reason));
    QCOMPARE(r.reason.left(refusal.size()), refusal);
    QCOMPARE(r.signedAt.isValid(), timed);
    if (timed)
        QVERIFY(qAbs(r.signedAt.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    // The unchecked reading of the installed program's time agrees.
    if (passes)
        QCOMPARE(SignatureVerifier::signingTime(file), r.signedAt);
}

void TestSignature::signingTime_data()
{
    QTest::addColumn<QDateTime>("signedAt");
    QTest::addColumn<QDateTime>("clock"); // the local clock at the check
    QTest::addColumn<QString>("refusal"); // how the reason starts; empty: passes

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString ahead = QStringLiteral("İmza zamanı bu bilgisayarın saatinden bir günden fazla ileride");
    const QString outside = QStringLiteral("İmza zamanı imzalayan sertifikanın geçerlilik süresi dışında");
    QTest::newRow("just now") << now << now << "";
    QTest::newRow("23 hours ahead: a clock a little fast") << now.addSecs(23 * 3600) << now << "";
    QTest::newRow("25 hours ahead") << now.addSecs(25 * 3600) << now << ahead;
    QTest::newRow("2099, the clock of the issue") << QDateTime(QDate(2099, 12, 31), QTime(0, 0), Qt::UTC) << now << ahead;
    QTest::newRow("before the signer's certificate was made") << QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC) << now << outside;
    // The signer's certificate lasts ten years; a clock that far on finds it over.
    const QDateTime late = now.addDays(3660);
    QTest::newRow("after the signer's certificate ended") << late << late << outside;
}

void TestSignature::signingTime()
{
    QFETCH(QDateTime, signedAt);
    QFETCH(QDateTime, clock);
    QFETCH(QString, refusal);

    const QString file = m_dir.filePath(QStringLiteral("timed"));
    QVERIFY(writeFile(file, m_content));
    QVERIFY(signFile(keys(QStringLiteral("trusted")), file));
    QVERIFY(resignAt(keys(QStringLiteral("trusted")), file, signedAt));
    const SignatureVerifier verifier(readFile(keys(QStringLiteral("trusted/root.pem"))), QLatin1String(kTestOrg),
                                     QLatin1String(kTestPublisher));
    QFile open(file);
    QVERIFY(open.open(QIODevice::ReadOnly));
    const SignatureVerifier::Result r = verifier.check(open, kProgram, clock);
    QVERIFY2(r.ok == refusal.isEmpty(), qPrintable(r.reason));
    QCOMPARE(r.reason.left(refusal.size()), refusal);
    if (r.ok)
        QCOMPARE(r.signedAt, signedAt.addMSecs(-signedAt.time().msec()));
}

void TestSignature::rollbackFloor_data()
{
    QTest::addColumn<QDateTime>("signedAt"); // null: the installed program is not signed
    QTest::addColumn<QDateTime>("written");  // when the installed program was written here
    QTest::addColumn<QDateTime>("floor");    // null: none
    QTest::addColumn<QDateTime>("clock");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime hourAgo = now.addSecs(-3600).addMSecs(-now.time().msec());
    const QDateTime dayAgo = hourAgo.addDays(-1);
    const QDateTime future = QDateTime(QDate(2099, 12, 31), QTime(0, 0), Qt::UTC);
    const QDateTime soon = hourAgo.addSecs(23 * 3600);
    QTest::newRow("signed a day ago: its signing time") << dayAgo << hourAgo << dayAgo << now;
    QTest::newRow("signed 22 hours ahead: still its signing time") << soon << hourAgo << soon << now;
    QTest::newRow("signed in 2099: the time it was written here") << future << hourAgo << hourAgo << now;
    QTest::newRow("signed and written in 2099: the clock's now") << future << future << now << now;
    QTest::newRow("not signed: none") << QDateTime() << hourAgo << QDateTime() << now;
}

void TestSignature::rollbackFloor()
{
    QFETCH(QDateTime, signedAt);
    QFETCH(QDateTime, written);
    QFETCH(QDateTime, floor);
    QFETCH(QDateTime, clock);

    const QString file = m_dir.filePath(QStringLiteral("installed"));
    QVERIFY(writeFile(file, m_content));
    if (signedAt.isValid()) {
        QVERIFY(signFile(keys(QStringLiteral("trusted")), file));
        QVERIFY(resignAt(keys(QStringLiteral("trusted")), file, signedAt));
    }
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    QCOMPARE(SignatureVerifier::rollbackFloor(file, clock), floor);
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
    QVERIFY2(verifier.verify(file, kProgram, &reason), qPrintable(reason));

    // A byte beyond 2 GB is signed too.
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(size - 10));
        QVERIFY(f.write("x", 1) == 1);
    }
    QVERIFY(!verifier.verify(file, kProgram, &reason));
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
    QVERIFY(SignatureVerifier::deployment().verify(file, kProgram));

    const QString foreign = m_dir.filePath(QStringLiteral("foreign"));
    QVERIFY(writeFile(foreign, m_content));
    QVERIFY(signFile(keys(QStringLiteral("trusted")), foreign));
    QVERIFY(!SignatureVerifier::deployment().verify(foreign, kProgram));
}

QTEST_GUILESS_MAIN(TestSignature)
#include "tst_signature.moc"
