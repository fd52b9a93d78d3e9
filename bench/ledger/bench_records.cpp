// What the posting run's record beside the grid file costs: a run of 100 rows
// on the embedded engine as it is set up for use (its own durability left on),
// with and without the record, interleaved. Reports the medians and ranges of
// the time per row and the ratio of the medians.

#include "LedgerFixture.h"
#include "PostingRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double msPerRow(bool records, bool single, int n)
{
    LedgerFixture f(QStringLiteral("bench-records"));
    FakeGrid grid;
    for (int i = 0; i < n; ++i)
        grid.rows.append(adjustmentRow(QStringLiteral("153.%1").arg(i % 50), QStringLiteral("698"), 10.5 + i,
                                       i % 2 ? QStringLiteral("A") : QStringLiteral("B")));
    FakeWorkbench wb;
    wb.single = single;
    if (records)
        wb.gridFile = f.m_dir.filePath(QStringLiteral("001_2024.vexu"));
    LedgerState state;
    QElapsedTimer clock;
    clock.start();
    PostingRun(f.host, grid, wb, state).run();
    return double(clock.nsecsElapsed()) / 1e6 / n;
}

struct Summary
{
    double median, low, high;
};

Summary summarize(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    const int n = 100;
    for (bool single : {true, false}) {
        std::vector<double> without, with;
        for (int r = 0; r < rounds; ++r) {
            without.push_back(msPerRow(false, single, n));
            with.push_back(msPerRow(true, single, n));
        }
        const Summary a = summarize(without), b = summarize(with);
        std::printf("%-12s without record %.3f ms/row [%.3f..%.3f]  with record %.3f ms/row [%.3f..%.3f]  ratio %.2f\n",
                    single ? "one voucher" : "per row", a.median, a.low, a.high, b.median, b.low, b.high,
                    b.median / a.median);
    }
    return 0;
}
