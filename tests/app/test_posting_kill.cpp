#include "AdjustmentRows.h"
#include "DemoHost.h"
#include "GridFile.h"
#include "RowStore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// KORVEN itself, posting its grid through "Fiş Oluştur", killed at random
// moments and started again: the host holds every row exactly once and the
// grid file flags every row.
class PostingKillTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString work;
    QString exe;

private Q_SLOTS:
    void initTestCase();
    void killedAndRunAgain_data();
    void killedAndRunAgain();
};

namespace {

const int kRows = 16;

QString account(bool single, int round, int row)
{
    return QStringLiteral("%1.%2.%3").arg(single ? 1 : 2).arg(round).arg(row);
}

void writeGrid(const QString &path, bool single, int round, bool posted)
{
    RowStore rows(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(rows);
    rows.open();
    for (int k = 0; k < kRows; ++k)
        rows.appendRecord({account(single, round, k), QStringLiteral("Hesap %1").arg(k), QDate(2024, 1, 15), 1000.0, 1.1,
                           1100.0 + k, QStringLiteral("698"), 100.0 + k, k % 2 ? QStringLiteral("A") : QStringLiteral("B"),
                           QDate(2024, 12, 31), posted});
    GridFile::write(rows, path);
}

QList<bool> flags(const QString &path)
{
    RowStore rows(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(rows);
    rows.open();
    GridFile::read(rows, path);
    QList<bool> out;
    for (int i = 0; i < rows.recordCount(); ++i)
        out.append(rows.valueAt(i, rows.fieldIndex(AdjustmentRows::Sec)).toBool());
    return out;
}

int linesOn(const QString &host, const QString &account)
{
    int n = -1;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kill-check"));
        c.setDatabaseName(host + QStringLiteral("/QAVRO_001_2024.sqlite"));
        c.open();
        QSqlQuery q(c);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='%1'").arg(account)) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kill-check"));
    return n;
}

} // namespace

void PostingKillTest::initTestCase()
{
    // The executable's copy reads the settings file beside it; the current directory holds the grid files.
    const QString host = dir.filePath(QStringLiteral("host"));
    work = dir.filePath(QStringLiteral("work"));
    QDir(dir.path()).mkpath(QStringLiteral("host"));
    QDir(dir.path()).mkpath(QStringLiteral("work"));
    DemoHost::build(host);
    exe = dir.filePath(QStringLiteral("KORVEN"));
    QVERIFY(QFile::copy(QStringLiteral(KORVEN_EXE), exe));
    QFile ini(dir.filePath(QStringLiteral("KORVEN.INI")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[KAYNAK]\r\nSunucu=sqlite:%1\r\nKullanici=sa\r\nFirma=001\r\nDonem=2024\r\nMASTER=QAVRO_MASTERV8\r\n")
                  .arg(host)
                  .toLocal8Bit());
    ini.close();
    QVERIFY(QFile::copy(QStringLiteral(KORVEN_SOURCE_DIR "/deploy/VEXU_ENFDEGER.SQL"), work + QStringLiteral("/VEXU_ENFDEGER.SQL")));
}

void PostingKillTest::killedAndRunAgain_data()
{
    QTest::addColumn<bool>("single");
    QTest::newRow("one voucher") << true;
    QTest::newRow("per row") << false;
}

void PostingKillTest::killedAndRunAgain()
{
    QFETCH(bool, single);
    const int kills = qEnvironmentVariableIntValue("KORVEN_POSTING_KILLS") > 0
                          ? qEnvironmentVariableIntValue("KORVEN_POSTING_KILLS")
                          : 20;
    const QString host = dir.filePath(QStringLiteral("host"));
    const QString grid = work + QStringLiteral("/001_2024.vexu");

    QString errors;
    // The posting run's time in ms, from its start after the login to the program's end; -2 when it was killed.
    auto run = [&](qint64 killAfterMs) {
        QProcess p;
        p.setWorkingDirectory(work);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEN_AUTOPOST"), single ? QStringLiteral("1") : QStringLiteral("2"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(exe, {});
        if (!p.waitForStarted())
            return qint64(-1);
        // The login and the index script take what time the machine gives them; the kill
        // is timed from the start of the posting run itself.
        QByteArray out;
        while (!out.contains("Fiş Oluştur\n") && p.state() == QProcess::Running)
            if (p.waitForReadyRead(60000))
                out += p.readAllStandardOutput();
        QElapsedTimer clock;
        clock.start();
        if (killAfterMs >= 0 && !p.waitForFinished(int(killAfterMs)))
            ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(120000);
        if (p.exitStatus() != QProcess::NormalExit)
            return qint64(-2);
        for (const QByteArray &line : p.readAllStandardError().split('\n'))
            if (line.startsWith("Hata: "))
                errors += QString::fromLocal8Bit(line) + QLatin1Char('\n');
        return clock.elapsed();
    };

    // The first login of all creates the index table; a run that posts every row sets the span
    // the kills land in, and every uninterrupted run after a kill keeps it up to date.
    writeGrid(grid, single, 0, true);
    run(-1);
    writeGrid(grid, single, 0, false);
    qint64 whole = run(-1);
    QVERIFY2(whole > 0, qPrintable(errors));
    QCOMPARE(errors, QString());

    int killed = 0;
    int doubled = 0;
    int missing = 0;
    int unflagged = 0;
    int rounds = 0;
    // Runs that end before their kill prove nothing: go on until enough were killed, within a bound.
    while (killed < kills && rounds < 3 * kills) {
        ++rounds;
        writeGrid(grid, single, rounds, false);
        if (run(QRandomGenerator::global()->bounded(whole + 1)) == -2)
            ++killed;
        else
            whole = qMax<qint64>(whole * 3 / 4, 1);
        QVERIFY2(run(-1) > 0, "the run after the kill failed");
        for (int k = 0; k < kRows; ++k) {
            const int lines = linesOn(host, account(single, rounds, k));
            doubled += lines > 1;
            missing += lines < 1;
        }
        unflagged += int(flags(grid).count(false));
        QVERIFY(!QFile::exists(grid + QStringLiteral(".fis")));
    }
    qInfo("posting %s: %d runs of KORVEN, %d killed before their end, %d rows doubled, %d missing, %d unflagged",
          single ? "one voucher" : "per row", rounds, killed, doubled, missing, unflagged);
    QCOMPARE(errors, QString());
    QCOMPARE(doubled, 0);
    QCOMPARE(missing, 0);
    QCOMPARE(unflagged, 0);
    QVERIFY2(killed >= kills / 2, "too few runs were killed before their end");
}

QTEST_GUILESS_MAIN(PostingKillTest)
#include "test_posting_kill.moc"
