#include "IniFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// QUPLIN as users run it: its own process and event loop, driven through its
// test hook, against the loopback server of this process.
class TestExecutable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cancelDuringDownloadEndsTheProgram_data();
    void cancelDuringDownloadEndsTheProgram();
    void updateInstallsTheCheckedFile();
    void silentServerEndsTheDownload();
    void refusedBeforeTheSwap_data();
    void refusedBeforeTheSwap();
    void twoUpdatersAtOnceLeaveTheNewerRelease();
    void killedUpdateLeavesNothingBehindTheNext();

private:
    struct Run
    {
        bool ended = false;
        int exitCode = -1;
        QString boxes; // the texts of the message boxes, as the hook wrote them
    };
    Run run(const QString &hook, const QUrl &link1, const QStringList &env = {});
    // Starts a copy of QUPLIN named name in the program's folder, not waiting for it.
    void start(QProcess &p, const QString &name, const QString &hook, const QUrl &link1, const QStringList &env = {});
    Run finish(QProcess &p, int ms = 20000);
    // The development keys this build trusts; empty when it trusts release anchors.
    QString devKeys() const { return QStringLiteral(QUPLIN_DEV_KEYS); }
    // A signed copy of body, by the development signer in folder (devKeys() when empty), as program.
    QByteArray signedProgram(const QByteArray &body, const QString &folder = QString(),
                             const QString &program = QStringLiteral("KORVEN"));
    QString app(const QString &name) const { return QDir(m_dir->filePath(QStringLiteral("app"))).filePath(name); }
    QString cwd(const QString &name) const { return QDir(m_dir->filePath(QStringLiteral("cwd"))).filePath(name); }
    QStringList leftovers() const { return updateLeftovers(app(QString())); }

    std::unique_ptr<QTemporaryDir> m_dir;
    const QByteArray m_old = "#!/bin/sh\necho old program\n";
};

void TestExecutable::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(app(QString())));
    QVERIFY(QDir().mkpath(cwd(QString())));
    // The settings file follows the executable, so the program runs from a copy.
    QVERIFY(QFile::copy(QStringLiteral(QUPLIN_BINARY), app(QStringLiteral("QUPLIN"))));
    QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));
    QVERIFY(QFile::setPermissions(app(QStringLiteral("KORVEN")), kGroupProgramMode));
}

void TestExecutable::cleanup()
{
    m_dir.reset();
}

void TestExecutable::start(QProcess &p, const QString &name, const QString &hook, const QUrl &link1, const QStringList &env)
{
    if (!QFile::exists(app(name)))
        QFile::copy(QStringLiteral(QUPLIN_BINARY), app(name));
    const IniFile ini(app(name + QStringLiteral(".INI")));
    ini.writeString(QStringLiteral("Guncelle"), QStringLiteral("Link1"), link1.toString());
    ini.writeString(QStringLiteral("Guncelle"), QStringLiteral("ExeFile"), QStringLiteral("KORVEN"));
    startProgram(p, app(name), cwd(QString()),
                 QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("QUPLIN_TEST_HOOK=") + hook} + env);
}

TestExecutable::Run TestExecutable::finish(QProcess &p, int ms)
{
    Run r;
    // It may have ended already, while the test waited for another.
    if (p.state() == QProcess::Starting)
        p.waitForStarted();
    if (p.error() == QProcess::FailedToStart)
        return r;
    // This loop serves the download meanwhile.
    r.ended = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, ms);
    if (!r.ended) {
        p.kill();
        p.waitForFinished();
    } else {
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    for (const QByteArray &line : p.readAllStandardError().split('\n')) {
        if (line.startsWith("box: "))
            r.boxes += QString::fromUtf8(line.mid(5)) + QLatin1Char('|');
    }
    return r;
}

TestExecutable::Run TestExecutable::run(const QString &hook, const QUrl &link1, const QStringList &env)
{
    QProcess p;
    start(p, QStringLiteral("QUPLIN"), hook, link1, env);
    return finish(p);
}

QByteArray TestExecutable::signedProgram(const QByteArray &body, const QString &folder, const QString &program)
{
    const QString file = m_dir->filePath(QStringLiteral("served"));
    QFile::remove(file);
    if (!writeFile(file, body) || !signFile(folder.isEmpty() ? devKeys() : folder, file, QString(), program))
        return QByteArray();
    return readFile(file);
}

void TestExecutable::cancelDuringDownloadEndsTheProgram_data()
{
    QTest::addColumn<QString>("hook");
    QTest::addColumn<QString>("boxes");
    // Each leaves the fetch failing behind it; its error box must not keep the program alive.
    QTest::newRow("İptal") << "cancel" << "İşlem iptal edildi.\\nGüncelleme sonlandırılacak.|";
    QTest::newRow("close box") << "close" << "";
}

void TestExecutable::cancelDuringDownloadEndsTheProgram()
{
    QFETCH(QString, hook);
    QFETCH(QString, boxes);

    LoopbackServer server;
    server.answer(QStringLiteral("/KORVEN"), silentAfterAStart());

    const Run r = run(hook, server.url(QStringLiteral("/KORVEN")));
    QVERIFY2(r.ended, "still running 20 s after the download was cancelled");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.boxes, boxes);
    QCOMPARE(server.requests().size(), 1);
    const IniFile ini(app(QStringLiteral("QUPLIN.INI")));
    QCOMPARE(ini.readString(QStringLiteral("Guncelle"), QStringLiteral("Yazan"), QString()), QStringLiteral("Vexu"));
    QVERIFY(!ini.readString(QStringLiteral("Form"), QStringLiteral("Left"), QString()).isEmpty());
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), m_old);
    QCOMPARE(leftovers(), QStringList());
}

void TestExecutable::updateInstallsTheCheckedFile()
{
    const QString devKeys = QStringLiteral(QUPLIN_DEV_KEYS);
    if (devKeys.isEmpty())
        QSKIP("built with release trust anchors");
    const QString marker = m_dir->filePath(QStringLiteral("started"));
    const QString fresh = m_dir->filePath(QStringLiteral("fresh"));
    QVERIFY(writeFile(fresh, markerProgram(marker, 300000)));
    QVERIFY(signFile(devKeys, fresh));
    LoopbackServer server;
    Answer a;
    a.body = readFile(fresh);
    server.answer(QStringLiteral("/KORVEN"), a);

    const Run r = run(QStringLiteral("accept"), server.url(QStringLiteral("/KORVEN")));
    QVERIFY(r.ended);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.boxes, QStringLiteral("Yükleme Tamamlandı\\n Program şimdi yeniden çalıştırılacak!|"));
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), a.body);
    QCOMPARE(modeBits(app(QStringLiteral("KORVEN"))), kGroupProgramMode);
    QCOMPARE(readFile(cwd(QStringLiteral("UPDATE.OLD"))), m_old);
    QCOMPARE(leftovers(), QStringList());
    QTRY_VERIFY(QFile::exists(marker));
    // Ended by itself: the settings are not written.
    QVERIFY(IniFile(app(QStringLiteral("QUPLIN.INI"))).readString(QStringLiteral("Guncelle"), QStringLiteral("Yazan"), QString()).isEmpty());
}

void TestExecutable::silentServerEndsTheDownload()
{
    LoopbackServer server;
    server.answer(QStringLiteral("/KORVEN"), silentAfterAStart());

    // The 60 seconds of a user's run, shortened.
    const Run r = run(QStringLiteral("accept"), server.url(QStringLiteral("/KORVEN")), {QStringLiteral("QUPLIN_TEST_STALL_MS=1000")});
    QVERIFY2(r.ended, "still waiting for the silent server");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.boxes, QStringLiteral("Sunucudan 1 saniyedir veri gelmiyor; indirme durduruldu.|"));
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), m_old);
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(!QFile::exists(cwd(QStringLiteral("UPDATE.OLD"))));
}

void TestExecutable::refusedBeforeTheSwap_data()
{
    QTest::addColumn<QString>("signer"); // below the test's folder of chain signers; empty: the build's own
    QTest::addColumn<QString>("program"); // the program it is signed for
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("refusal"); // how the message box starts

    const QString signature = QStringLiteral("İndirilen dosya imza denetiminden geçemedi; silindi ve çalıştırılmadı.\\n");
    const QString notForCode = signature + QStringLiteral("Sertifika zincirindeki");
    const QByteArray script = "#!/bin/sh\nexit 0\n";
    QTest::newRow("intermediate for TLS servers only") << "serverAuthIntermediate" << "KORVEN" << script << notForCode;
    QTest::newRow("intermediate for e-mail only") << "emailIntermediate" << "KORVEN" << script << notForCode;
    QTest::newRow("signer is an authority") << "caSigner" << "KORVEN" << script << signature + QStringLiteral("İmzalayan sertifika bir sertifika yetkilisi (CA)");
    QTest::newRow("signed for another program") << "" << "RAPOR" << script << signature + QStringLiteral("Dosya başka bir program için");

    // Signed by the publisher for this program, but nothing this machine starts.
    QFile self(QStringLiteral("/proc/self/exe"));
    QByteArray elf = self.open(QIODevice::ReadOnly) ? self.read(64) : QByteArray();
    if (elf.size() == 64) {
        // Another machine: x86-64 here becomes AArch64, anything else x86-64.
        const bool x86 = uchar(elf[18]) == 62 && elf[19] == 0;
        elf[18] = char(x86 ? 183 : 62);
        elf[19] = 0;
    }
    const QString notStartable = QStringLiteral("İndirilen dosya bu bilgisayarda çalıştırılabilen bir program değil; kurulmadı.");
    QTest::newRow("program of another machine") << "" << "KORVEN" << elf + QByteArray(4096, '\0') << notStartable;
    QTest::newRow("SQL file") << "" << "KORVEN" << QByteArray("UPDATE MUHHAR SET MUHHARTUTAR = 0;\n") << notStartable;
}

void TestExecutable::refusedBeforeTheSwap()
{
    QFETCH(QString, signer);
    QFETCH(QString, program);
    QFETCH(QByteArray, body);
    QFETCH(QString, refusal);
    if (devKeys().isEmpty())
        QSKIP("built with release trust anchors");

    QString folder;
    if (!signer.isEmpty()) {
        // The chains are made under the build's own root, for its publisher.
        const QString chains = m_dir->filePath(QStringLiteral("chains"));
        QVERIFY(QDir().mkpath(chains));
        for (const QString &f : {QStringLiteral("root.pem"), QStringLiteral("root.key")})
            QVERIFY(QFile::copy(QDir(devKeys()).filePath(f), QDir(chains).filePath(f)));
        const QString subject = QString::fromUtf8(readFile(QDir(devKeys()).filePath(QStringLiteral("subject.txt"))));
        const QString org = subject.section(QStringLiteral(", CN="), 0, 0).mid(2);
        const QString cn = subject.section(QStringLiteral(", CN="), 1);
        QVERIFY(makeChainSigners(chains, org, cn));
        folder = QDir(chains).filePath(signer);
    }
    LoopbackServer server;
    Answer a;
    a.body = signedProgram(body, folder, program);
    QVERIFY(!a.body.isEmpty());
    server.answer(QStringLiteral("/KORVEN"), a);

    const Run r = run(QStringLiteral("accept"), server.url(QStringLiteral("/KORVEN")));
    QVERIFY(r.ended);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.boxes.startsWith(refusal), qPrintable(r.boxes));
    QCOMPARE(r.boxes.count(QLatin1Char('|')), 1);
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), m_old);
    QVERIFY(!QFile::exists(cwd(QStringLiteral("UPDATE.OLD"))));
    QCOMPARE(leftovers(), QStringList());
}

void TestExecutable::twoUpdatersAtOnceLeaveTheNewerRelease()
{
    if (devKeys().isEmpty())
        QSKIP("built with release trust anchors");
    // Two releases a second apart, large enough that two downloads overlap.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray releases[2];
    for (int i = 0; i < 2; ++i) {
        releases[i] = signedProgram("#!/bin/sh\nexit 0\n" + QByteArray(8 << 20, char('2' + i)));
        const QString file = m_dir->filePath(QStringLiteral("served"));
        QVERIFY(resignAt(devKeys(), file, now.addSecs(i - 2)));
        releases[i] = readFile(file);
    }
    const QByteArray &v2 = releases[0];
    const QByteArray &v3 = releases[1];
    LoopbackServer server;
    Answer a;
    a.body = v2;
    server.answer(QStringLiteral("/v2"), a);
    a.body = v3;
    server.answer(QStringLiteral("/v3"), a);

    for (int round = 0; round < 4; ++round) {
        QVERIFY(writeFile(app(QStringLiteral("KORVEN")), m_old));
        QFile::remove(cwd(QStringLiteral("UPDATE.OLD")));
        QProcess first;
        QProcess second;
        const bool newerFirst = round % 2 == 0;
        start(first, QStringLiteral("QUPLIN"), QStringLiteral("accept"), server.url(newerFirst ? QStringLiteral("/v3") : QStringLiteral("/v2")));
        start(second, QStringLiteral("QUPLIN2"), QStringLiteral("accept"), server.url(newerFirst ? QStringLiteral("/v2") : QStringLiteral("/v3")));
        const Run one = finish(first, 40000);
        const Run two = finish(second, 40000);
        QVERIFY(one.ended && two.ended);
        QCOMPARE(one.exitCode, 0);
        QCOMPARE(two.exitCode, 0);
        QVERIFY2(readFile(app(QStringLiteral("KORVEN"))) == v3, qPrintable(QStringLiteral("round %1: %2 / %3").arg(round).arg(one.boxes, two.boxes)));
        QCOMPARE(leftovers(), QStringList());
    }
}

void TestExecutable::killedUpdateLeavesNothingBehindTheNext()
{
    if (devKeys().isEmpty())
        QSKIP("built with release trust anchors");
    LoopbackServer stalling;
    stalling.answer(QStringLiteral("/KORVEN"), silentAfterAStart());
    QProcess killed;
    start(killed, QStringLiteral("QUPLIN"), QStringLiteral("accept"), stalling.url(QStringLiteral("/KORVEN")));
    QVERIFY(QTest::qWaitFor([&] { return !leftovers().isEmpty(); }, 20000));
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QCOMPARE(leftovers().size(), 1);

    LoopbackServer server;
    Answer a;
    a.body = signedProgram("#!/bin/sh\nexit 0\n");
    server.answer(QStringLiteral("/KORVEN"), a);
    const Run r = run(QStringLiteral("accept"), server.url(QStringLiteral("/KORVEN")));
    QVERIFY(r.ended);
    QCOMPARE(r.boxes, QStringLiteral("Yükleme Tamamlandı\\n Program şimdi yeniden çalıştırılacak!|"));
    QCOMPARE(readFile(app(QStringLiteral("KORVEN"))), a.body);
    QCOMPARE(leftovers(), QStringList());
}

QTEST_MAIN(TestExecutable)
#include "tst_executable.moc"
