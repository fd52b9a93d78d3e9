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

private:
    struct Run
    {
        bool ended = false;
        int exitCode = -1;
        QString boxes; // the texts of the message boxes, as the hook wrote them
    };
    Run run(const QString &hook, const QUrl &link1);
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

TestExecutable::Run TestExecutable::run(const QString &hook, const QUrl &link1)
{
    const IniFile ini(app(QStringLiteral("QUPLIN.INI")));
    ini.writeString(QStringLiteral("Guncelle"), QStringLiteral("Link1"), link1.toString());
    ini.writeString(QStringLiteral("Guncelle"), QStringLiteral("ExeFile"), QStringLiteral("KORVEN"));

    QProcess p;
    p.setWorkingDirectory(cwd(QString()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUPLIN_TEST_HOOK"), hook);
    p.setProcessEnvironment(env);
    p.start(app(QStringLiteral("QUPLIN")), {});
    Run r;
    if (!p.waitForStarted())
        return r;
    // This loop serves the download meanwhile.
    r.ended = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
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

    // A slow server: a little of the body, then nothing.
    LoopbackServer server;
    Answer a;
    a.body = QByteArray(1 << 20, 'x');
    a.sendOnly = 4096;
    a.stall = true;
    server.answer(QStringLiteral("/KORVEN"), a);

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

QTEST_MAIN(TestExecutable)
#include "tst_executable.moc"
