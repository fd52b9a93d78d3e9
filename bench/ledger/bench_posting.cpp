// A posting run of 1,000 and 2,000 complete rows on the embedded engine with
// its shipped settings (WAL, synchronous FULL, one transaction per row), in
// single-voucher and per-row mode, against its floor: the very statements the
// run sent, each text prepared once and run with the run's values, one
// transaction per row, WAL + FULL, by a short Python sqlite3 script. The two
// sides run interleaved, round by round; printed are medians and ranges, the
// run/floor ratio of each round's pair, time(2,000)/time(1,000) and the
// statements per posted row.
//
// Usage: bench_ledger_posting [rounds] [--no-sync]   (default 5 rounds)
// --no-sync turns the disk's flushes off on both sides, leaving the CPU's work.
// With PROFILE_ROWS=n set it makes one run of n rows (one voucher; per row with
// PROFILE_PERROW set) and prints its time, for a profiler, e.g. callgrind's
// --toggle-collect='PostingRun::run()'.

#include "HostQuery.h"
#include "LedgerFixture.h"
#include "PostingFloor.h"
#include "PostingRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <memory>
#include <vector>

namespace {

bool g_noSync = false;

// Runs the posting run on a fresh host; returns its time in ms and, when asked,
// the statements it sent.
double programRun(const Config &config, QJsonArray *statements)
{
    PostingInputs in(QStringLiteral("bench"), config);
    if (g_noSync)
        HostQuery(in.f.host, QStringLiteral("PRAGMA synchronous=OFF")).exec();
    std::optional<StatementCatcher> catcher;
    if (statements)
        catcher.emplace(in.f, *statements);
    QElapsedTimer timer;
    timer.start();
    PostingRun(in.f.host, in.grid, in.wb, in.state).run();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    g_noSync = argc > 2 && qstrcmp(argv[2], "--no-sync") == 0;
    if (qEnvironmentVariableIsSet("PROFILE_ROWS")) {
        std::printf("%.1f\n", programRun({qEnvironmentVariableIntValue("PROFILE_ROWS"), !qEnvironmentVariableIsSet("PROFILE_PERROW")}, nullptr));
        return 0;
    }
    const std::vector<Config> configs = {{1000, true}, {2000, true}, {1000, false}, {2000, false}};

    QTemporaryDir work;
    std::vector<QString> files;
    std::vector<double> statementsPerRow;
    for (const Config &c : configs) {
        QJsonArray statements;
        programRun(c, &statements);
        const QString file = work.filePath(QStringLiteral("%1-%2.json").arg(c.rows).arg(c.single));
        saveStatements(statements, file);
        files.push_back(file);
        statementsPerRow.push_back(double(statements.size()) / c.rows);
    }

    std::map<size_t, Series> program, floor, ratio;
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < configs.size(); ++i) {
            // Alternate which side goes first, so that neither always meets a warm disk.
            double p, b;
            if (r % 2 == 0) {
                p = programRun(configs[i], nullptr);
                b = floorRun(files[i], g_noSync);
            } else {
                b = floorRun(files[i], g_noSync);
                p = programRun(configs[i], nullptr);
            }
            program[i].values.push_back(p);
            floor[i].values.push_back(b);
            ratio[i].values.push_back(p / b);
        }
    }

    std::printf("posting run against its floor: one transaction per row, WAL + synchronous %s on both sides\n"
                "%d interleaved rounds; times in ms as median [min–max]; ratio = run/floor of each round's pair\n\n",
                g_noSync ? "OFF" : "FULL", rounds);
    std::printf("%-15s %6s %15s %26s %26s %22s\n", "mode", "rows", "statements/row", "run", "floor", "run/floor");
    for (size_t i = 0; i < configs.size(); ++i)
        std::printf("%-15s %6d %15.2f %26s %26s %22s\n", qPrintable(configs[i].name()), configs[i].rows,
                    statementsPerRow[i], qPrintable(program[i].text(0)), qPrintable(floor[i].text(0)),
                    qPrintable(ratio[i].text(2)));
    std::printf("\n");
    for (size_t i = 0; i + 1 < configs.size(); i += 2)
        std::printf("%s: time(2,000)/time(1,000) run %.2f, floor %.2f\n", qPrintable(configs[i].name()),
                    program[i + 1].median() / program[i].median(), floor[i + 1].median() / floor[i].median());
    return 0;
}
