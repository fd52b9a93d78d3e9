#include "LedgerFixture.h"

#include "AdjustmentRows.h"
#include "GridFile.h"
#include "RowStore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <csignal>

// A posting process killed at random moments and run again: the host holds
// every row exactly once and the grid file flags every row.
class PostingKillTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedAndRunAgain_data();
    void killedAndRunAgain();
};

namespace {

const int kRows = 8;

QString account(bool single, int round, int row)
{
    return QStringLiteral("%1.%2.%3").arg(single ? 1 : 2).arg(round).arg(row);
}

void writeGrid(const QString &path, bool single, int round)
{
    RowStore rows(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(rows);
    rows.open();
    for (int k = 0; k < kRows; ++k)
        rows.appendRecord({account(single, round, k), QStringLiteral("Hesap %1").arg(k), QDate(2024, 1, 15), 1000.0, 1.1,
                           1100.0 + k, QStringLiteral("698"), 100.0 + k, k % 2 ? QStringLiteral("A") : QStringLiteral("B"),
                           QDate(2024, 12, 31), QVariant()});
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

} // namespace

void PostingKillTest::killedAndRunAgain_data()
{
    addVoucherModes();
}

void PostingKillTest::killedAndRunAgain()
{
    QFETCH(bool, single);
    const int kills = qEnvironmentVariableIntValue("KORVEN_POSTING_KILLS") > 0
                          ? qEnvironmentVariableIntValue("KORVEN_POSTING_KILLS")
                          : 30;

    LedgerFixture f(single ? QStringLiteral("kill-single") : QStringLiteral("kill-perrow"));
    const QString grid = f.m_dir.filePath(QStringLiteral("001_2024.vexu"));
    const QStringList args{f.m_dir.path(), LedgerFixture::kCompany, grid, single ? QStringLiteral("1") : QStringLiteral("0")};
    auto run = [&](int killAfterMs) {
        QProcess p;
        p.setWorkingDirectory(f.m_dir.path());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        p.start(QStringLiteral(POSTING_DRIVER), args);
        if (!p.waitForStarted())
            return qint64(-1);
        if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs))
            ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? clock.elapsed() : qint64(-2);
    };

    // A whole run, to know over which span to spread the kills.
    writeGrid(grid, single, 0);
    const qint64 whole = run(-1);
    QVERIFY2(whole > 0, "the posting process failed");

    int killed = 0;
    int doubled = 0;
    int missing = 0;
    int unflagged = 0;
    for (int round = 1; round <= kills; ++round) {
        writeGrid(grid, single, round);
        if (run(int(QRandomGenerator::global()->bounded(whole + 1))) == -2)
            ++killed;
        QVERIFY2(run(-1) > 0, "the run after the kill failed");
        for (int k = 0; k < kRows; ++k) {
            const int lines = f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='%1'")
                                           .arg(account(single, round, k)))
                                  .toInt();
            doubled += lines > 1;
            missing += lines == 0;
        }
        unflagged += int(flags(grid).count(false));
        QVERIFY(!QFile::exists(grid + QStringLiteral(".fis")));
    }
    qInfo("posting %s: %d runs started, %d killed before their end, %d rows doubled, %d missing, %d unflagged",
          single ? "one voucher" : "per row", kills, killed, doubled, missing, unflagged);
    QCOMPARE(doubled, 0);
    QCOMPARE(missing, 0);
    QCOMPARE(unflagged, 0);
    QVERIFY(killed > kills / 2);
    f.checkInvariants(true);
}

QTEST_GUILESS_MAIN(PostingKillTest)
#include "tst_postingkill.moc"
