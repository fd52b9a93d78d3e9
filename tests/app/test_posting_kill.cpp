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

#include <QSqlError>

#include <csignal>
#include <functional>

// KORVEN itself, posting its grid through "Fiş Oluştur", killed at random
// moments (seeded and printed: KORVEN_KILL_SEED replays them), another
// program entering a voucher of its own on the rolled-back reference and
// number, and KORVEN started again: the host holds every row exactly once,
// the grid file flags every row, and no foreign voucher counts as a row's.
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
    void openVoucherChangedDuringRun_data();
    void openVoucherChangedDuringRun();
    void postedRowsFoundBeforeWriting();

private:
    // Runs KORVEN posting the grid in its work folder; the run's time in ms
    // from its start after the login to the program's end, -2 when killed
    // after killAfterMs, -1 when it did not start. During the run, act (when
    // given) is called until it returns true.
    qint64 run(bool single, qint64 killAfterMs, const std::function<bool()> &act = {}, const QString &answer = {});
    QString errors;
    QString output;
};

namespace {

const int kRows = 16;

QString account(bool single, int round, int row)
{
    return QStringLiteral("%1.%2.%3").arg(single ? 1 : 2).arg(round).arg(row);
}

QString description(int row)
{
    return QStringLiteral("Hesap %1").arg(row);
}

void writeGrid(const QString &path, bool single, int round, bool posted, int count = kRows)
{
    RowStore rows(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(rows);
    rows.open();
    for (int k = 0; k < count; ++k)
        rows.appendRecord({account(single, round, k), description(k), QDate(2024, 1, 15), 1000.0, 1.1,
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

// The company database as a second program sees it.
class Host
{
public:
    explicit Host(const QString &folder)
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second-program"));
        c.setDatabaseName(folder + QStringLiteral("/QAVRO_001_2024.sqlite"));
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
        c.open();
    }
    ~Host() { QSqlDatabase::removeDatabase(QStringLiteral("second-program")); }

    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("second-program")));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.next() ? q.value(0) : QVariant();
    }
    void exec(const QStringList &statements)
    {
        QSqlDatabase c = QSqlDatabase::database(QStringLiteral("second-program"));
        c.transaction();
        for (const QString &s : statements)
            scalar(s);
        c.commit();
    }
    // The row's own account line: its account with its text (another program's lines on it have their own).
    int linesOf(const QString &account, int row)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD=? AND MUHHARACIKLAMA=?"),
                      {account, description(row)})
            .toInt();
    }
    // Another program enters a voucher as the host product does: it takes the
    // next reference and number, which a rolled-back run had taken too, and
    // posts the same account, side and amount as the row, with its own text.
    void foreignVoucher(const QString &account, int row)
    {
        const int reference = scalar(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='4'")).toInt();
        const QString number =
            scalar(QStringLiteral("SELECT EVRONTAKI || substr('00000000000' || EVRNO, -max(EVRHANEBOY, 1)) FROM EVRAKNO "
                                  "WHERE EVRNOMODUL=4 AND EVRSIRANO=1"))
                .toString();
        const QString line = QStringLiteral(
            "INSERT INTO MUHHAR (MUHHARTAR, MUHHARREFNO, MUHHARSIRANO, MUHHARMUHKOD, MUHHARACIKLAMA, MUHHARBATIPI, "
            "MUHHARTUTAR, MUHHAREVRAKTAR, MUHHAROZELKOD, MUHHARNO, MUHHARCINSI, MUHHARKAYITONC, MUHHARKAYNAK) VALUES "
            "('2024-12-31 00:00:00', %1, %2, '%3', 'Kasa tahsilatı', %4, %5, '2024-12-31 00:00:00', '', '%6', 1, 1, 1)");
        const bool debit = row % 2 == 0;
        exec({QStringLiteral("INSERT INTO MUHFIS (MUHFISTAR, MUHFISNO, MUHFISCINSI, MUHFISYEVNO, MUHFISREFNO, "
                             "MUHFISKAYITONC, MUHFISKAYNAK, MUHFISHAZKOD, MUHFISKONTKOD, MUHFISONAYKOD, MUHFISISYKOD, "
                             "MUHFISDOVKOD, MUHFISDOVTUR, MUHFISOZELKOD1, MUHFISEKCHAR2, MUHFISSAAT) VALUES "
                             "('2024-12-31 00:00:00', '%1', 1, 0, %2, 1, 1, '', '', '', '', '', '', '', '', '')")
                  .arg(number)
                  .arg(reference),
              line.arg(reference).arg(1).arg(account).arg(debit ? 1 : 2).arg(100 + row).arg(number),
              line.arg(reference).arg(2).arg(QStringLiteral("698")).arg(debit ? 2 : 1).arg(100 + row).arg(number),
              QStringLiteral("UPDATE HARREFNO SET HARREFDEGER=HARREFDEGER+1 WHERE HARREFMODUL='4'"),
              QStringLiteral("UPDATE EVRAKNO SET EVRNO=EVRNO+1 WHERE EVRNOMODUL=4 AND EVRSIRANO=1")});
    }
};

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

qint64 PostingKillTest::run(bool single, qint64 killAfterMs, const std::function<bool()> &act, const QString &answer)
{
    QProcess p;
    p.setWorkingDirectory(work);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEN_AUTOPOST"), single ? QStringLiteral("1") : QStringLiteral("2"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!answer.isEmpty())
        env.insert(QStringLiteral("KORVEN_AUTOPOST_ANSWER"), answer);
    p.setProcessEnvironment(env);
    p.start(exe, {});
    if (!p.waitForStarted())
        return -1;
    // The login and the index script take what time the machine gives them; the kill
    // is timed from the start of the posting run itself.
    QByteArray out;
    while (!out.contains("Fiş Oluştur\n") && p.state() == QProcess::Running)
        if (p.waitForReadyRead(60000))
            out += p.readAllStandardOutput();
    QElapsedTimer clock;
    clock.start();
    if (act) {
        while (p.state() == QProcess::Running && !act())
            p.waitForFinished(5);
    }
    if (killAfterMs >= 0 && !p.waitForFinished(int(killAfterMs)))
        ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit)
        return -2;
    output = QString::fromLocal8Bit(out + p.readAllStandardOutput());
    for (const QByteArray &line : p.readAllStandardError().split('\n'))
        if (line.startsWith("Hata: "))
            errors += QString::fromLocal8Bit(line) + QLatin1Char('\n');
    return clock.elapsed();
}

void PostingKillTest::killedAndRunAgain()
{
    QFETCH(bool, single);
    const int kills = qEnvironmentVariableIntValue("KORVEN_POSTING_KILLS") > 0
                          ? qEnvironmentVariableIntValue("KORVEN_POSTING_KILLS")
                          : 20;
    const quint32 seed = qEnvironmentVariableIsSet("KORVEN_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KORVEN_KILL_SEED"))
                             : QRandomGenerator::system()->generate() & 0x7fffffff;
    qInfo("seed %u (KORVEN_KILL_SEED=%u replays these moments)", seed, seed);
    QRandomGenerator random(seed);
    Host host(dir.filePath(QStringLiteral("host")));
    const QString grid = work + QStringLiteral("/001_2024.vexu");
    errors.clear();

    // The first login of all creates the index table; a run that posts every row sets the span
    // the kills land in, and every uninterrupted run after a kill keeps it up to date.
    writeGrid(grid, single, 0, true);
    run(single, -1);
    writeGrid(grid, single, 0, false);
    qint64 whole = run(single, -1);
    QVERIFY2(whole > 0, qPrintable(errors));
    QCOMPARE(errors, QString());

    int killed = 0;
    int doubled = 0;
    int missing = 0;
    int unflagged = 0;
    int foreign = 0;
    int rounds = 0;
    // Runs that end before their kill prove nothing: go on until enough were killed, within a bound.
    while (killed < kills && rounds < 3 * kills) {
        ++rounds;
        writeGrid(grid, single, rounds, false);
        const qint64 moment = random.bounded(whole + 1);
        qInfo("round %d: kill %lld ms into the run", rounds, moment);
        if (run(single, moment) == -2) {
            ++killed;
            // Another program enters its voucher before KORVEN opens again, on the first row not in the host.
            for (int k = 0; k < kRows; ++k) {
                if (host.linesOf(account(single, rounds, k), k) == 0) {
                    host.foreignVoucher(account(single, rounds, k), k);
                    ++foreign;
                    break;
                }
            }
        } else {
            whole = qMax<qint64>(whole * 3 / 4, 1);
        }
        QVERIFY2(run(single, -1) > 0, "the run after the kill failed");
        for (int k = 0; k < kRows; ++k) {
            const int lines = host.linesOf(account(single, rounds, k), k);
            doubled += lines > 1;
            missing += lines < 1;
        }
        unflagged += int(flags(grid).count(false));
        QVERIFY(!QFile::exists(grid + QStringLiteral(".fis")));
    }
    qInfo("posting %s: %d runs of KORVEN, %d killed before their end, %d foreign vouchers, %d rows doubled, %d missing, "
          "%d unflagged",
          single ? "one voucher" : "per row", rounds, killed, foreign, doubled, missing, unflagged);
    QCOMPARE(errors, QString());
    QCOMPARE(doubled, 0);
    QCOMPARE(missing, 0);
    QCOMPARE(unflagged, 0);
    QVERIFY2(killed >= kills / 2, "too few runs were killed before their end");
}

void PostingKillTest::openVoucherChangedDuringRun_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("a line added") << false;
    QTest::newRow("the voucher deleted") << true;
}

// One voucher for all rows: while KORVEN posts, the accountant adds a line to
// its open voucher or deletes it in the host. The run stops at its next row,
// naming the voucher; the rows after stay due; the foreign line never reaches
// the monthly totals.
void PostingKillTest::openVoucherChangedDuringRun()
{
    QFETCH(bool, deleted);
    const int rows = 2000;
    Host host(dir.filePath(QStringLiteral("host")));
    const QString grid = work + QStringLiteral("/001_2024.vexu");
    int round = 0;
    int reference = 0;
    // The change is made only while the run still has rows to write (its
    // condition is read under the change's own write lock); a run that a busy
    // machine let finish first is tried again on fresh rows.
    bool changed = false;
    for (int attempt = 0; attempt < 5 && !changed; ++attempt) {
        round = (deleted ? 1001 : 1000) + 10 * attempt;
        writeGrid(grid, true, round, false, rows);
        errors.clear();
        const int before = host.scalar(QStringLiteral("SELECT MAX(MUHFISREFNO) FROM MUHFIS")).toInt();
        const qint64 took = run(true, -1, [&] {
            reference = host.scalar(QStringLiteral("SELECT MAX(MUHFISREFNO) FROM MUHFIS")).toInt();
            if (reference <= before
                || host.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARREFNO=?"), {reference}).toInt() < 20)
                return false;
            const QString due = QStringLiteral("(SELECT COUNT(*) FROM MUHHAR WHERE MUHHARREFNO=%1) < %2").arg(reference).arg(2 * rows);
            if (deleted)
                host.exec({QStringLiteral("DELETE FROM MUHFIS WHERE MUHFISREFNO=%1 AND %2").arg(reference).arg(due),
                           QStringLiteral("DELETE FROM MUHHAR WHERE MUHHARREFNO=%1 AND NOT EXISTS "
                                          "(SELECT 1 FROM MUHFIS WHERE MUHFISREFNO=%1)")
                               .arg(reference)});
            else
                host.exec({QStringLiteral("INSERT INTO MUHHAR (MUHHARTAR, MUHHARREFNO, MUHHARSIRANO, MUHHARMUHKOD, "
                                          "MUHHARACIKLAMA, MUHHARBATIPI, MUHHARTUTAR, MUHHAREVRAKTAR, MUHHAROZELKOD, MUHHARNO) "
                                          "SELECT '2024-12-31 00:00:00', %1, MAX(MUHHARSIRANO)+1, '999.YABANCI', 'Elle', 1, 7, "
                                          "'2024-12-31 00:00:00', '', '' FROM MUHHAR WHERE MUHHARREFNO=%1 HAVING COUNT(*) < %2")
                               .arg(reference)
                               .arg(2 * rows)});
            return true;
        });
        QVERIFY2(took > 0, "KORVEN did not end by itself");
        changed = deleted ? host.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHFIS WHERE MUHFISREFNO=?"), {reference}).toInt() == 0
                          : host.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='999.YABANCI'")).toInt() > 0;
        if (!changed)
            qInfo("attempt %d: the run ended before the voucher was changed; again on fresh rows", attempt + 1);
    }
    QVERIFY2(changed, "every run ended before the voucher could be changed");
    const QString number =
        deleted ? QString() : host.scalar(QStringLiteral("SELECT MUHFISNO FROM MUHFIS WHERE MUHFISREFNO=?"), {reference}).toString();
    QVERIFY2(errors.contains(QStringLiteral("numaralı fiş bu işlemin bıraktığı gibi değil")) && errors.contains(number),
             qPrintable(errors));

    const QList<bool> flagged = flags(grid);
    const int posted = int(flagged.count(true));
    QVERIFY2(posted > 0 && posted < rows, qPrintable(QString::number(posted)));
    // The rows flagged are the rows the run wrote, in order; nothing was written after the stop.
    for (int k = 0; k < rows; ++k)
        QCOMPARE(flagged.at(k), k < posted);
    int written = 0;
    for (int k = 0; k < rows; ++k)
        written += host.linesOf(account(true, round, k), k);
    QCOMPARE(written, deleted ? 0 : posted);
    QCOMPARE(host.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHMIZDEGER WHERE MUHKOD='999.YABANCI'")).toInt(), 0);
    QCOMPARE(host.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARREFNO>?"), {reference}).toInt(), 0);
    QVERIFY(!QFile::exists(grid + QStringLiteral(".fis")));
}

// The flags of a posted grid are lost (a grid file from before the run, a
// journal lost with them): the next "Fiş Oluştur" names the rows the host
// holds and their voucher before writing anything; "Hayır" posts none and
// flags them. Once the accountant deleted that voucher, the rows are posted
// again without a question.
void PostingKillTest::postedRowsFoundBeforeWriting()
{
    const int round = 2000;
    Host host(dir.filePath(QStringLiteral("host")));
    const QString grid = work + QStringLiteral("/001_2024.vexu");
    writeGrid(grid, true, round, false);
    errors.clear();
    QVERIFY(run(true, -1) > 0);
    const int reference = host.scalar(QStringLiteral("SELECT MAX(MUHFISREFNO) FROM MUHFIS")).toInt();
    const QString number = host.scalar(QStringLiteral("SELECT MUHFISNO FROM MUHFIS WHERE MUHFISREFNO=?"), {reference}).toString();

    writeGrid(grid, true, round, false);
    QVERIFY(run(true, -1, {}, QStringLiteral("0")) > 0);
    QVERIFY2(output.contains(QStringLiteral("Soru: Bu satırların fişi muhasebede zaten var: %1 numaralı fiş: 1., 2., 3.,")
                                 .arg(number)),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("(toplam %1) satırlar").arg(kRows)), qPrintable(output));
    QCOMPARE(int(flags(grid).count(true)), kRows);
    for (int k = 0; k < kRows; ++k)
        QCOMPARE(host.linesOf(account(true, round, k), k), 1);

    host.exec({QStringLiteral("DELETE FROM MUHHAR WHERE MUHHARREFNO=%1").arg(reference),
               QStringLiteral("DELETE FROM MUHFIS WHERE MUHFISREFNO=%1").arg(reference)});
    writeGrid(grid, true, round, false);
    QVERIFY(run(true, -1, {}, QStringLiteral("0")) > 0);
    QVERIFY2(!output.contains(QStringLiteral("Soru:")), qPrintable(output));
    QCOMPARE(int(flags(grid).count(true)), kRows);
    for (int k = 0; k < kRows; ++k)
        QCOMPARE(host.linesOf(account(true, round, k), k), 1);
    QCOMPARE(errors, QString());
}

QTEST_GUILESS_MAIN(PostingKillTest)
#include "test_posting_kill.moc"
