#include "AppError.h"
#include "ExpectThrow.h"
#include "Formats.h"
#include "IniFile.h"
#include "Installer.h"
#include "Notice.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>

namespace {
const QString kDone = QStringLiteral("Yükleme Tamamlandı\r Program şimdi yeniden çalıştırılacak!");
const QString kCancelled = QStringLiteral("İşlem iptal edildi.\rGüncelleme sonlandırılacak.");
} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void settingsAfterClose_data();
    void settingsAfterClose();
    void windowIsCentredWhateverWasStored();
    void countdownStartsTheUpdateAtTheSeventhTick();
    void startButtonStopsTheCountdown();
    void busyDotsWalk();

    void update_data();
    void update();
    void failedUpdateKeepsTheOldProgram_data();
    void failedUpdateKeepsTheOldProgram();
    void unwritableFolderFetchesNothing();
    void backupThatCannotBeMadeStopsTheUpdate();
    void tls_data();
    void tls();
    void unknownLengthLeavesTheGaugeMaximum();
    void endButtonAfterFailedFetchEndsWithoutSettings();
    void cancelDuringCountdown();
    void cancelDuringFetch();
    void cancelWhileTheDownloadEndsBehindTheMessage();
    void exeFileIsABareName_data();
    void exeFileIsABareName();
    void downloadCap_data();
    void downloadCap();
    void fullDiskSaysSo();
    void newProgramWaitsInAPrivateFolder();
    void settingsRefusedBeforeAnyFetch_data();
    void settingsRefusedBeforeAnyFetch();
    void installedProgramSignedInTheFuture_data();
    void installedProgramSignedInTheFuture();
    void failedStartAfterTheSwapIsReported();
    void secondUpdaterWaits_data();
    void secondUpdaterWaits();
    void leftoversOfKilledUpdatesAreRemovedAtStart_data();
    void leftoversOfKilledUpdatesAreRemovedAtStart();

private:
    std::unique_ptr<TGuncelle1> window(const QUrl &link1, const QList<QSslCertificate> &roots = {}, bool countdown = false);
    QString app(const QString &name = QString()) const { return QDir(m_workDir->filePath(QStringLiteral("app"))).filePath(name); }
    QString cwd(const QString &name) const { return QDir(m_workDir->filePath(QStringLiteral("cwd"))).filePath(name); }
    QString keys(const QString &name) const { return QDir(m_keys.path()).filePath(name); }
    QByteArray program(const QString &signer, qsizetype padding = 0, const QString &options = QString()) const;
    // Serves a release signed by the trusted publisher at /KORVEN; returns its bytes.
    QByteArray serveRelease(LoopbackServer &server) const;
    QStringList leftovers() const;

    QTemporaryDir m_keys;
    std::unique_ptr<QTemporaryDir> m_workDir;
    QString m_marker;
    QByteArray m_old = "#!/bin/sh\necho old program\n";
    QStringList m_errors;
    QStringList m_notices;
    std::function<void()> m_whileNoticeOpen; // what happens while the user reads a message
    TlsIdentity m_tls;
    TlsIdentity m_tlsOtherHost;
    QString m_startDir;
    QByteArray m_released; // a publisher's release signed before any test's own
};

void TestUpdater::initTestCase()
{
    QVERIFY(m_keys.isValid());
    QVERIFY(makeTestPublishers(m_keys.path()));
    if (QSslSocket::supportsSsl()) {
        m_tls = makeTlsIdentity(keys(QStringLiteral("tls")), QStringLiteral("IP:127.0.0.1"));
        m_tlsOtherHost = makeTlsIdentity(keys(QStringLiteral("tls-other")), QStringLiteral("DNS:other.example"));
    }
    m_startDir = QDir::currentPath();
    // Signing times count in seconds: the tests' own signatures come a second later.
    const QString released = keys(QStringLiteral("released"));
    QVERIFY(writeFile(released, "#!/bin/sh\necho released program\nexit 0\n"));
    QVERIFY(signFile(keys(QStringLiteral("trusted")), released));
    m_released = readFile(released);
    const QDateTime signedAt = SignatureVerifier::signingTime(released);
    QVERIFY(signedAt.isValid());
    QVERIFY(QTest::qWaitFor([&] { return QDateTime::currentDateTimeUtc() >= signedAt.addSecs(1).addMSecs(50); }, 3000));
    ErrorBox::setSink([this](const QString &m) { m_errors.append(m); });
    Notice::setSink([this](const QString &m) {
        m_notices.append(m);
        if (m_whileNoticeOpen)
            std::exchange(m_whileNoticeOpen, nullptr)();
    });
}

void TestUpdater::init()
{
    m_workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(app()));
    QVERIFY(QDir().mkpath(cwd(QString())));
    QVERIFY(QDir::setCurrent(cwd(QString())));
    m_marker = m_workDir->filePath(QStringLiteral("started"));
    m_errors.clear();
    m_notices.clear();
    Notice::setTitle(QStringLiteral("QUPLIN"));
}

void TestUpdater::cleanup()
{
    QDir::setCurrent(m_startDir);
    m_workDir.reset();
}

QByteArray TestUpdater::program(const QString &signer, qsizetype padding, const QString &options) const
{
    const QString file = m_workDir->filePath(QStringLiteral("new-program"));
    QFile::remove(file);
    writeFile(file, markerProgram(m_marker, padding));
    if (!signer.isEmpty() && !signFile(keys(signer), file, options))
        return QByteArray();
    return readFile(file);
}

std::unique_ptr<TGuncelle1> TestUpdater::window(const QUrl &link1, const QList<QSslCertificate> &roots, bool countdown)
{
    IniFile(app(QStringLiteral("QUPLIN.INI"))).writeString(QStringLiteral("Guncelle"), QStringLiteral("ExeFile"), QStringLiteral("KORVEN"));
    IniFile(app(QStringLiteral("QUPLIN.INI"))).writeString(QStringLiteral("Guncelle"), QStringLiteral("Link1"), link1.toString());
    UpdaterEnvironment env = UpdaterEnvironment::forExecutable(app(QStringLiteral("QUPLIN")));
    env.verifier = SignatureVerifier(readFile(keys(QStringLiteral("trusted/root.pem"))), QLatin1String(kTestOrg),
                                     QLatin1String(kTestPublisher));
    env.roots = roots;
    auto w = std::make_unique<TGuncelle1>(env);
    // Only the countdown's own tests let it run; elsewhere it would start an update behind the test.
    if (!countdown)
        w->findChild<QTimer *>(QStringLiteral("Timer2"))->stop();
    w->show();
    return w;
}

QByteArray TestUpdater::serveRelease(LoopbackServer &server) const
{
    Answer a;
    a.body = program(QStringLiteral("trusted"));
    server.answer(QStringLiteral("/KORVEN"), a);
    return a.body;
}

QStringList TestUpdater::leftovers() const
{
    return updateLeftovers(app());
}

void TestUpdater::settingsAfterClose_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("exeFile");

    QTest::newRow("no settings file") << QByteArray() << "Update";
    QTest::newRow("another writer, code page 1254 name")
        << QByteArray("[Guncelle]\r\nYazan=Someone\r\nExeFile=G\xdcNCEL\r\n") << "GÜNCEL";
    QTest::newRow("letter outside the code page is narrowed")
        << QByteArray("\xef\xbb\xbf[Guncelle]\r\nExeFile=Pr\xc5\x8dgram\r\n") << "Pr?gram";
}

void TestUpdater::settingsAfterClose()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, exeFile);

    const QString ini = app(QStringLiteral("QUPLIN.INI"));
    if (!before.isEmpty())
        QVERIFY(writeFile(ini, before));
    UpdaterEnvironment env = UpdaterEnvironment::forExecutable(app(QStringLiteral("QUPLIN")));
    TGuncelle1 w(env);
    QCOMPARE(w.settings().exeFile, exeFile);
    QCOMPARE(QFile::exists(ini), !before.isEmpty()); // nothing written at start
    w.show();
    w.move(40, 30);
    QVERIFY(w.close());

    const IniFile file(ini);
    const QString none = QStringLiteral("<missing>");
    QCOMPARE(file.readString(QStringLiteral("Guncelle"), QStringLiteral("Yazan"), none), QStringLiteral("Vexu"));
    QCOMPARE(file.readString(QStringLiteral("Guncelle"), QStringLiteral("Link1"), none), UpdaterSettings::defaultLink1());
    QCOMPARE(file.readString(QStringLiteral("Guncelle"), QStringLiteral("Link2"), none), UpdaterSettings::defaultLink2());
    QCOMPARE(file.readString(QStringLiteral("Guncelle"), QStringLiteral("ExeFile"), none), exeFile);
    QCOMPARE(file.readString(QStringLiteral("Form"), QStringLiteral("Left"), none), QString::number(w.x()));
    QCOMPARE(file.readString(QStringLiteral("Form"), QStringLiteral("Top"), none), QString::number(w.y()));
    QVERIFY(m_errors.isEmpty());
}

void TestUpdater::windowIsCentredWhateverWasStored()
{
    QVERIFY(writeFile(app(QStringLiteral("QUPLIN.INI")), "[Form]\r\nLeft=3\r\nTop=4\r\n"));
    TGuncelle1 w(UpdaterEnvironment::forExecutable(app(QStringLiteral("QUPLIN"))));
    QCOMPARE(w.size(), QSize(449, 285));
    QCOMPARE(w.frameGeometry().center(), w.screen()->availableGeometry().center());
}

void TestUpdater::countdownStartsTheUpdateAtTheSeventhTick()
{
    LoopbackServer server;
    auto w = window(server.url(QStringLiteral("/missing")), {}, true);
    auto *timer = w->findChild<QTimer *>(QStringLiteral("Timer2"));
    auto *start = w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);

    const QStringList captions = {QStringLiteral("Başlat"),      QStringLiteral("Başlat  [5]"), QStringLiteral("Başlat  [4]"),
                                  QStringLiteral("Başlat  [3]"), QStringLiteral("Başlat  [2]"), QStringLiteral("Başlat  [1]")};
    for (const QString &caption : captions) {
        w->Timer2Timer();
        QCOMPARE(start->text(), caption);
    }
    QVERIFY(server.requests().isEmpty());
    w->Timer2Timer();
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!timer->isActive());
    w->Timer2Timer(); // a late tick starts nothing
    QCOMPARE(server.requests().size(), 1);
}

void TestUpdater::startButtonStopsTheCountdown()
{
    LoopbackServer server;
    auto w = window(server.url(QStringLiteral("/missing")), {}, true);
    w->Timer2Timer();
    w->Timer2Timer();
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!w->findChild<QTimer *>(QStringLiteral("Timer2"))->isActive());
    QVERIFY(!w->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
}

void TestUpdater::busyDotsWalk()
{
    auto w = window(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    auto *dot = w->findChild<QLabel *>(QStringLiteral("Gezer1"));
    QCOMPARE(dot->pos(), QPoint(500, 128));
    for (int x : {276, 290, 304, 318, 276, 290}) {
        w->Timer1Timer();
        QCOMPARE(dot->pos(), QPoint(x, 184));
    }
}

void TestUpdater::update_data()
{
    QTest::addColumn<bool>("oldProgram");
    QTest::addColumn<QByteArray>("earlierBackup");
    QTest::addColumn<bool>("announceLength");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<bool>("oldSigned"); // the installed program is an earlier signed release

    QTest::newRow("first update") << true << QByteArray() << true << false << false;
    QTest::newRow("earlier backup kept") << true << QByteArray("older program") << true << false << false;
    QTest::newRow("no program yet") << false << QByteArray() << true << false << false;
    QTest::newRow("server announces no length") << true << QByteArray() << false << false << false;
    QTest::newRow("server keeps the connection open") << true << QByteArray() << true << true << false;
    QTest::newRow("signed program, newer release") << true << QByteArray() << true << false << true;
}

void TestUpdater::update()
{
    QFETCH(bool, oldProgram);
    QFETCH(QByteArray, earlierBackup);
    QFETCH(bool, announceLength);
    QFETCH(bool, keepAlive);
    QFETCH(bool, oldSigned);

    const QByteArray old = oldSigned ? m_released : m_old;
    const QByteArray fresh = program(QStringLiteral("trusted"));
    QVERIFY(!fresh.isEmpty());
    LoopbackServer server;
    Answer a;
    a.body = fresh;
    a.announceLength = announceLength;
    a.keepAlive = keepAlive;
    server.answer(QStringLiteral("/download/KORVEN"), a);
    // The installed program's mode is the new one's.
    if (oldProgram) {
        QVERIFY(writeFile(app(QStringLiteral("KORVEN")), old));
        QVERIFY(QFile::setPermissions(app(QStringLiteral("KORVEN")), kGroupProgramMode));
    }
    if (!earlierBackup.isEmpty())
        QVERIFY(writeFile(cwd(QStringLiteral("UPDATE.OLD")), earlierBackup));

    auto w = window(server.url(QStringLiteral("/download/KORVEN")));
    QSignalSpy ended(w.get(), &TGuncelle1::endRequested);
    QStringList atBegin;
    connect(&w->downloader(), &Downloader::workBegin, this, [&] {
        atBegin << w->findChild<QLabel *>(QStringLiteral("Label6"))->text() << Notice::title();
    });
    w->Baslat();

    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_notices, QStringList{kDone});
    QCOMPARE(ended.size(), 1);
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), fresh);
    const auto newMode = kGroupProgramMode | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QCOMPARE(modeBits(app(QStringLiteral("KORVEN"))), oldProgram ? kGroupProgramMode : newMode);
    const QByteArray backup = !earlierBackup.isEmpty() ? earlierBackup : oldProgram ? old : QByteArray();
    QCOMPARE(readFile(cwd(QStringLiteral("UPDATE.OLD"))), backup);
    QCOMPARE(leftovers(), QStringList());
    QTRY_VERIFY(QFile::exists(m_marker));

    QCOMPARE(atBegin, (QStringList{QStringLiteral("1%"), QStringLiteral("Güncelle 1%")}));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label6"))->text(), QStringLiteral("100%"));
    QCOMPARE(Notice::title(), QStringLiteral("Güncelle 101%"));
    // The title is the boxes' caption only; the platform adds a display name to window captions.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Güncelle 101%"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label5"))->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("KORVEN Yükleniyor..."));
    QCOMPARE(w->panelText(2), Formats::grouped(fresh.size()) + QStringLiteral(" Bayt"));
    QCOMPARE(w->panelText(3), announceLength ? Formats::grouped(fresh.size()) + QStringLiteral(" Bayt") : QStringLiteral(" Bayt"));
    QCOMPARE(w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->text(), QStringLiteral("Son"));
    // Only a connection the server closes reads "Koptu".
    QCOMPARE(w->panelText(0), keepAlive ? QStringLiteral("İşlem Tamamlandı.") : QStringLiteral("Koptu"));

    const QByteArray request = server.requests().value(0);
    QVERIFY(request.startsWith("GET /download/KORVEN HTTP/1.1\r\n"));
    QVERIFY(request.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    QVERIFY(request.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)"));
    // Nothing compressed: the byte counts are those of the file.
    QVERIFY(request.contains("\r\nAccept-Encoding: identity\r\n"));
}

void TestUpdater::failedUpdateKeepsTheOldProgram_data()
{
    QTest::addColumn<QString>("signer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("sendOnly");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("options");   // of the signature
    QTest::addColumn<bool>("olderRelease"); // the installed program is signed after the served one

    const QString signature = QStringLiteral("İndirilen dosya imza denetiminden geçemedi");
    const QString older = QStringLiteral("İndirilen sürüm kurulu sürümden eski; kurulmadı.");
    QTest::newRow("unsigned file") << "" << 200 << -1 << signature << "" << false;
    QTest::newRow("another publisher") << "other" << 200 << -1 << signature << "" << false;
    QTest::newRow("untrusted root") << "stranger" << 200 << -1 << signature << "" << false;
    QTest::newRow("body cut short") << "trusted" << 200 << 100 << "" << "" << false;
    QTest::newRow("answer 404") << "trusted" << 404 << -1 << "HTTP/1.1 404" << "" << false;
    QTest::newRow("redirect not followed") << "trusted" << 302 << -1 << "HTTP/1.1 302" << "" << false;
    QTest::newRow("answer 206, a part only") << "trusted" << 206 << -1 << "HTTP/1.1 206" << "" << false;
    QTest::newRow("no signing time") << "trusted" << 200 << -1 << older << "-noattr" << false;
    QTest::newRow("older release than the installed one") << "trusted" << 200 << -1 << older << "" << true;
}

void TestUpdater::failedUpdateKeepsTheOldProgram()
{
    QFETCH(QString, signer);
    QFETCH(int, status);
    QFETCH(int, sendOnly);
    QFETCH(QString, message);
    QFETCH(QString, options);
    QFETCH(bool, olderRelease);

    LoopbackServer server;
    Answer a;
    a.status = status;
    a.reason = status == 404 ? "Not Found" : status == 302 ? "Found" : "OK";
    a.body = olderRelease ? m_released : program(signer, 0, options);
    a.sendOnly = sendOnly;
    if (status == 302) {
        a.headers.append({"Location", server.url(QStringLiteral("/signed")).toEncoded()});
        Answer target;
        target.body = program(QStringLiteral("trusted"));
        server.answer(QStringLiteral("/signed"), target);
    }
    server.answer(QStringLiteral("/download/KORVEN"), a);
    const QByteArray old = olderRelease ? program(QStringLiteral("trusted")) : m_old;
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), old));

    auto w = window(server.url(QStringLiteral("/download/KORVEN")));
    QSignalSpy ended(w.get(), &TGuncelle1::endRequested);
    w->Baslat();

    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(message), qPrintable(m_errors.first()));
    QCOMPARE(m_notices, QStringList());
    QCOMPARE(ended.size(), 0);
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), old);
    QVERIFY(!QFile::exists(cwd(QStringLiteral("UPDATE.OLD"))));
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(!QFile::exists(m_marker));
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!w->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->isEnabled());
}

void TestUpdater::unwritableFolderFetchesNothing()
{
    LoopbackServer server;
    serveRelease(server);
    IniFile(app(QStringLiteral("QUPLIN.INI"))).writeString(QStringLiteral("Guncelle"), QStringLiteral("Link1"), server.url(QStringLiteral("/KORVEN")).toString());
    // A missing folder stands for one the user may not write to (file modes do not stop root).
    UpdaterEnvironment env = UpdaterEnvironment::forExecutable(app(QStringLiteral("QUPLIN")));
    env.programFolder = m_workDir->filePath(QStringLiteral("gone"));
    TGuncelle1 w(env);
    w.Baslat();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(QStringLiteral("Cannot create file")), qPrintable(m_errors.first()));
    QVERIFY(server.requests().isEmpty());
    QVERIFY(!w.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
}

void TestUpdater::backupThatCannotBeMadeStopsTheUpdate()
{
    LoopbackServer server;
    serveRelease(server);
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    // The backup goes to the current folder; a removed one stands for one the user may not write to.
    QVERIFY(QDir(cwd(QString())).removeRecursively());
    w->Baslat();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(QStringLiteral("Kurulu programın yedeği \"UPDATE.OLD\" alınamadı: ")),
             qPrintable(m_errors.first()));
    QCOMPARE(m_notices, QStringList());
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), m_old);
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(!QFile::exists(m_marker));
}

void TestUpdater::tls_data()
{
    QTest::addColumn<bool>("otherHost");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<bool>("tls13Only");
    QTest::newRow("trusted certificate") << false << true << true << false;
    QTest::newRow("certificate from an untrusted root") << false << false << false << false;
    QTest::newRow("certificate names another host") << true << true << false << false;
    QTest::newRow("server speaks only TLS 1.3") << false << true << false << true;
}

void TestUpdater::tls()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    QFETCH(bool, otherHost);
    QFETCH(bool, trusted);
    QFETCH(bool, updated);
    QFETCH(bool, tls13Only);

    const TlsIdentity &id = otherHost ? m_tlsOtherHost : m_tls;
    QVERIFY(!id.roots.isEmpty());
    QSslConfiguration serverTls = id.server;
    if (tls13Only)
        serverTls.setProtocol(QSsl::TlsV1_3);
    LoopbackServer server(serverTls);
    const QByteArray release = serveRelease(server);
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));

    auto w = window(server.url(QStringLiteral("/KORVEN")), trusted ? id.roots : m_tlsOtherHost.roots);
    w->Baslat();

    QCOMPARE(m_errors.isEmpty(), updated);
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), updated ? release : m_old);
    QCOMPARE(leftovers(), QStringList());
    if (updated) {
        QTRY_VERIFY(QFile::exists(m_marker));
    } else {
        QVERIFY(!QFile::exists(m_marker));
        // The user may try again.
        QVERIFY(w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->isEnabled());
        QCOMPARE(w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->text(), QStringLiteral("Başlat"));
    }
}

void TestUpdater::unknownLengthLeavesTheGaugeMaximum()
{
    LoopbackServer server;
    Answer a;
    a.body = QByteArray(42, 'x');
    a.announceLength = false;
    server.answer(QStringLiteral("/KORVEN"), a);
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    w->Baslat();
    // 42 bytes against the untouched maximum of 100.
    QCOMPARE(w->gauge().maxValue(), qint64(100));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label6"))->text(), QStringLiteral("42%"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Image5"))->x(), Progress::stripLeft(42));
}

void TestUpdater::endButtonAfterFailedFetchEndsWithoutSettings()
{
    LoopbackServer server;
    Answer a;
    a.body = QByteArray(1000, 'x');
    a.sendOnly = 10;
    server.answer(QStringLiteral("/KORVEN"), a);
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    QVERIFY(QFile::remove(app(QStringLiteral("QUPLIN.INI"))));
    QSignalSpy ended(w.get(), &TGuncelle1::endRequested);
    w->Baslat();
    auto *start = w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
    QCOMPARE(start->text(), QStringLiteral("Son"));
    QVERIFY(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!QFile::exists(app(QStringLiteral("QUPLIN.INI"))));
}

void TestUpdater::cancelDuringCountdown()
{
    LoopbackServer server;
    auto w = window(server.url(QStringLiteral("/KORVEN")), {}, true);
    QVERIFY(QFile::remove(app(QStringLiteral("QUPLIN.INI"))));
    w->Timer2Timer();
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
    QCOMPARE(m_notices, QStringList{kCancelled});
    QVERIFY(!w->isVisible());
    QVERIFY(!w->findChild<QTimer *>(QStringLiteral("Timer2"))->isActive());
    QVERIFY(QFile::exists(app(QStringLiteral("QUPLIN.INI"))));
    QVERIFY(server.requests().isEmpty());
}

void TestUpdater::cancelDuringFetch()
{
    LoopbackServer server;
    Answer a;
    a.body = program(QStringLiteral("trusted")).repeated(20);
    a.sendOnly = 200;
    a.stall = true;
    server.answer(QStringLiteral("/KORVEN"), a);
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    QVERIFY(QFile::remove(app(QStringLiteral("QUPLIN.INI"))));
    QSignalSpy ended(w.get(), &TGuncelle1::endRequested);
    connect(&w->downloader(), &Downloader::work, w.get(), [&] { w->SpeedButton3Click(); }, Qt::SingleShotConnection);
    w->Baslat();

    QCOMPARE(m_notices, QStringList{kCancelled});
    QCOMPARE(m_errors.size(), 1); // the dropped fetch
    QCOMPARE(ended.size(), 0);
    QVERIFY(!w->isVisible());
    QVERIFY(QFile::exists(app(QStringLiteral("QUPLIN.INI"))));
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), m_old);
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(!QFile::exists(m_marker));
}

void TestUpdater::cancelWhileTheDownloadEndsBehindTheMessage()
{
    LoopbackServer server;
    Answer a;
    a.body = program(QStringLiteral("trusted"), 300000);
    server.answer(QStringLiteral("/KORVEN"), a);
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    QSignalSpy ended(w.get(), &TGuncelle1::endRequested);
    qint64 received = 0;
    connect(&w->downloader(), &Downloader::work, this, [&](qint64 n) { received = n; });
    // The cancel message stays open until the whole body has arrived.
    m_whileNoticeOpen = [&] {
        QVERIFY(QTest::qWaitFor([&] { return received == a.body.size(); }));
        QTest::qWait(100);
    };
    connect(&w->downloader(), &Downloader::work, w.get(), [&] { w->SpeedButton3Click(); }, Qt::SingleShotConnection);
    w->Baslat();

    QCOMPARE(received, a.body.size());
    QCOMPARE(m_notices, QStringList{kCancelled});
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(ended.size(), 0);
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), m_old);
    QVERIFY(!QFile::exists(cwd(QStringLiteral("UPDATE.OLD"))));
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(!QFile::exists(m_marker));
}

void TestUpdater::exeFileIsABareName_data()
{
    QTest::addColumn<QString>("exeFile");
    QTest::newRow("folder above") << "../KORVEN";
    QTest::newRow("absolute path") << "/tmp/KORVEN";
    QTest::newRow("subfolder") << "bin/KORVEN";
    QTest::newRow("Windows folder") << "C:\\KORVEN";
    QTest::newRow("parent itself") << "..";
    QTest::newRow("empty") << "";
}

void TestUpdater::exeFileIsABareName()
{
    QFETCH(QString, exeFile);
    LoopbackServer server;
    serveRelease(server);
    const IniFile ini(app(QStringLiteral("QUPLIN.INI")));
    ini.writeString(QStringLiteral("Guncelle"), QStringLiteral("Link1"), server.url(QStringLiteral("/KORVEN")).toString());
    ini.writeString(QStringLiteral("Guncelle"), QStringLiteral("ExeFile"), exeFile);
    TGuncelle1 w(UpdaterEnvironment::forExecutable(app(QStringLiteral("QUPLIN"))));
    w.Baslat();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(QStringLiteral("ExeFile ayarı geçersiz: \"%1\"").arg(exeFile)),
             qPrintable(m_errors.first()));
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(leftovers(), QStringList());
}

void TestUpdater::downloadCap_data()
{
    QTest::addColumn<bool>("announceLength");
    QTest::newRow("length announced: refused before the body") << true;
    QTest::newRow("no length: stopped on the way") << false;
}

void TestUpdater::downloadCap()
{
    QFETCH(bool, announceLength);
    LoopbackServer server;
    Answer a;
    a.body = program(QStringLiteral("trusted"), 1536 * 1024);
    a.announceLength = announceLength;
    server.answer(QStringLiteral("/KORVEN"), a);
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));
    IniFile(app(QStringLiteral("QUPLIN.INI"))).writeInteger(QStringLiteral("Guncelle"), QStringLiteral("MaxDownloadMB"), 1);
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    QCOMPARE(w->settings().maxDownloadBytes(), qint64(1024 * 1024));
    qint64 received = 0;
    connect(&w->downloader(), &Downloader::work, this, [&](qint64 n) { received = n; });
    w->Baslat();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(QStringLiteral("İndirilen dosya izin verilen en büyük boyutu (") + Formats::grouped(1024 * 1024)),
             qPrintable(m_errors.first()));
    QVERIFY(received <= 1024 * 1024);
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), m_old);
    QCOMPARE(leftovers(), QStringList());
}

void TestUpdater::fullDiskSaysSo()
{
    LoopbackServer server;
    Answer a;
    a.body = QByteArray(300000, 'x');
    server.answer(QStringLiteral("/KORVEN"), a);
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full");
    Downloader http;
    const auto e = thrownBy<AppError>([&] { http.get(server.url(QStringLiteral("/KORVEN")), &full); });
    QVERIFY2(e, "a full disk took the body");
    QCOMPARE(e->message(), QStringLiteral("Disk dolu"));
}

void TestUpdater::newProgramWaitsInAPrivateFolder()
{
    LoopbackServer server;
    const QByteArray release = serveRelease(server);
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    QStringList seen;
    QFile::Permissions mode;
    connect(&w->downloader(), &Downloader::workBegin, this, [&] {
        seen = leftovers();
        if (!seen.isEmpty())
            mode = QFileInfo(app(seen.first())).permissions();
    });
    w->Baslat();
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(seen.size(), 1);
    QVERIFY(QFileInfo(app(seen.first())).exists() == false);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                           | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(mode, ownerOnly);
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), release);
}

void TestUpdater::settingsRefusedBeforeAnyFetch_data()
{
    QTest::addColumn<QByteArray>("settings"); // the section's lines after [Guncelle]
    QTest::addColumn<QString>("message");     // how the error starts; empty: the update runs

    QTest::newRow("MaxDownloadMB with a unit") << QByteArray("MaxDownloadMB=8MB") << "MaxDownloadMB ayarı geçersiz: \"8MB\"";
    QTest::newRow("MaxDownloadMB with decimals") << QByteArray("MaxDownloadMB=1.5") << "MaxDownloadMB ayarı geçersiz: \"1.5\"";
    QTest::newRow("MaxDownloadMB zero") << QByteArray("MaxDownloadMB=0") << "MaxDownloadMB ayarı geçersiz: \"0\"";
    QTest::newRow("MaxDownloadMB negative") << QByteArray("MaxDownloadMB=-5") << "MaxDownloadMB ayarı geçersiz: \"-5\"";
    QTest::newRow("MaxDownloadMB whole number") << QByteArray("MaxDownloadMB= 8 ") << "";
    QTest::newRow("ExeFile with a letter outside code page 1254")
        << QByteArray("ExeFile=KORV\xc4\x81N") << QStringLiteral("ExeFile ayarı geçersiz: \"KORVāN\". Ayar dosyasının kod sayfasında");
    QTest::newRow("ExeFile narrowed by an earlier close")
        << QByteArray("ExeFile=KORV?N") << QStringLiteral("ExeFile ayarı geçersiz: \"KORV?N\". Dosya adlarında kullanılamayan");
    QTest::newRow("ExeFile of 240 bytes") << "ExeFile=" + QByteArray(240, 'K') << "";
    QTest::newRow("ExeFile of 241 bytes")
        << "ExeFile=" + QByteArray(241, 'K') << QStringLiteral("ExeFile ayarı geçersiz: \"%1\". Dosya adı olarak çok uzun: 241 bayt").arg(QString(241, QLatin1Char('K')));
    // Counted in the bytes of the file name, not in letters.
    QTest::newRow("ExeFile of 121 Turkish letters")
        << "ExeFile=" + QByteArray("\xc5\x9e").repeated(121) << QStringLiteral("ExeFile ayarı geçersiz: \"%1\". Dosya adı olarak çok uzun: 242 bayt").arg(QString(121, QChar(0x15e)));
}

void TestUpdater::settingsRefusedBeforeAnyFetch()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, message);

    LoopbackServer server;
    serveRelease(server);
    // The row's line first: of two equal keys the first counts.
    const QByteArray ini = "\xef\xbb\xbf[Guncelle]\r\n" + settings + "\r\nLink1="
                           + server.url(QStringLiteral("/KORVEN")).toEncoded() + "\r\nExeFile=KORVEN\r\n";
    QVERIFY(writeFile(app(QStringLiteral("QUPLIN.INI")), ini));
    TGuncelle1 w(UpdaterEnvironment::forExecutable(app(QStringLiteral("QUPLIN"))));
    w.findChild<QTimer *>(QStringLiteral("Timer2"))->stop();
    w.Baslat();
    if (message.isEmpty()) {
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(m_errors.isEmpty() || !m_errors.first().contains(QStringLiteral("ayarı geçersiz")));
    } else {
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().startsWith(message), qPrintable(m_errors.first()));
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }
}

void TestUpdater::installedProgramSignedInTheFuture_data()
{
    QTest::addColumn<int>("writtenHoursAgo"); // when the installed program was written here
    QTest::addColumn<bool>("servedReleaseIsNew"); // else the release signed before the test began
    QTest::addColumn<bool>("installs");

    // A later release is signed after the installed one reached this machine.
    QTest::newRow("later release installs") << 1 << true << true;
    QTest::newRow("release signed after it was written here installs") << 1 << false << true;
    QTest::newRow("release signed before it was written here does not") << 0 << false << false;
}

void TestUpdater::installedProgramSignedInTheFuture()
{
    QFETCH(int, writtenHoursAgo);
    QFETCH(bool, servedReleaseIsNew);
    QFETCH(bool, installs);

    // Signed on a machine whose clock ran to 2099.
    const QString installed = app(QStringLiteral("KORVEN"));
    QVERIFY(writeFile(installed, "#!/bin/sh\necho installed\nexit 0\n"));
    QVERIFY(signFile(keys(QStringLiteral("trusted")), installed));
    QVERIFY(resignAt(keys(QStringLiteral("trusted")), installed, QDateTime(QDate(2099, 12, 31), QTime(0, 0), Qt::UTC)));
    {
        QFile f(installed);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * writtenHoursAgo), QFileDevice::FileModificationTime));
    }
    const QByteArray old = readFile(installed);
    LoopbackServer server;
    Answer a;
    a.body = servedReleaseIsNew ? program(QStringLiteral("trusted")) : m_released;
    server.answer(QStringLiteral("/KORVEN"), a);
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    w->Baslat();
    QCOMPARE(readFile(installed), installs ? a.body : old);
    QCOMPARE(m_errors, installs ? QStringList() : QStringList{QStringLiteral("İndirilen sürüm kurulu sürümden eski; kurulmadı.")});
}

void TestUpdater::failedStartAfterTheSwapIsReported()
{
    // Passes every check before the swap, but its interpreter is missing.
    const QString file = m_workDir->filePath(QStringLiteral("broken"));
    QVERIFY(writeFile(file, "#!/no/such/interpreter\nexit 0\n"));
    QVERIFY(signFile(keys(QStringLiteral("trusted")), file));
    LoopbackServer server;
    Answer a;
    a.body = readFile(file);
    server.answer(QStringLiteral("/KORVEN"), a);
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    QSignalSpy ended(w.get(), &TGuncelle1::endRequested);
    w->Baslat();
    QCOMPARE(m_notices, QStringList{kDone});
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(QStringLiteral("Yeni program kuruldu ama başlatılamadı: ")), qPrintable(m_errors.first()));
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), a.body);
    QCOMPARE(ended.size(), 1);
}

void TestUpdater::secondUpdaterWaits_data()
{
    QTest::addColumn<bool>("cancel"); // "İptal" while it waits; else the other updater ends
    QTest::newRow("until the other ends") << false;
    QTest::newRow("until İptal") << true;
}

void TestUpdater::secondUpdaterWaits()
{
    QFETCH(bool, cancel);
    LoopbackServer server;
    const QByteArray release = serveRelease(server);
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));
    auto other = std::make_unique<ProgramLock>(app(), QStringLiteral("KORVEN"));
    QVERIFY(other->tryAcquire());
    auto w = window(server.url(QStringLiteral("/KORVEN")));
    QString shown;
    qsizetype fetchedMeanwhile = -1;
    QTimer::singleShot(500, w.get(), [&] {
        shown = w->panelText(0);
        fetchedMeanwhile = server.requests().size();
        if (cancel)
            w->SpeedButton3Click();
        else
            other.reset();
    });
    w->Baslat();
    QCOMPARE(shown, QStringLiteral("Başka bir güncelleme sürüyor; bekleniyor..."));
    QCOMPARE(fetchedMeanwhile, 0);
    QCOMPARE(server.requests().size(), cancel ? 0 : 1);
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), cancel ? m_old : release);
    QCOMPARE(m_notices, QStringList{cancel ? kCancelled : kDone});
}

void TestUpdater::leftoversOfKilledUpdatesAreRemovedAtStart_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("lockFile"); // an update ran here, and left its lock file
    QTest::addColumn<bool>("lockHeld"); // another updater of the program runs
    QTest::addColumn<bool>("removed");
    QTest::newRow("a killed update's folder") << ".KORVEN.0badf00d.part" << true << false << true;
    QTest::newRow("while another updater runs") << ".KORVEN.0badf00d.part" << true << true << false;
    QTest::newRow("no lock file: left to the update's start") << ".KORVEN.0badf00d.part" << false << false << false;
    QTest::newRow("another program's") << ".RAPOR.0badf00d.part" << true << false << false;
    QTest::newRow("not one an update makes") << ".KORVEN.backup.part" << true << false << false;
}

void TestUpdater::leftoversOfKilledUpdatesAreRemovedAtStart()
{
    QFETCH(QString, folder);
    QFETCH(bool, lockFile);
    QFETCH(bool, lockHeld);
    QFETCH(bool, removed);

    QVERIFY(QDir(app()).mkpath(folder));
    QVERIFY(writeFile(app(folder + QStringLiteral("/KORVEN")), "half a program"));
    std::unique_ptr<ProgramLock> other;
    if (lockFile)
        other = std::make_unique<ProgramLock>(app(), QStringLiteral("KORVEN"));
    if (lockHeld)
        QVERIFY(other->tryAcquire());
    auto w = window(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    QCOMPARE(!QFileInfo::exists(app(folder)), removed);
    QCOMPARE(QFileInfo::exists(app(QStringLiteral(".KORVEN.lock"))), lockFile); // nothing written at start
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
