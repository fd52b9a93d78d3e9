// A posting run of 1,000 and 2,000 complete rows on the embedded engine, in
// single-voucher and per-row mode, against its floor: the very statements the
// run sent, replayed in a bare loop. Reports the statements per posted row,
// the run's time over the floor's, and time(2,000)/time(1,000).

#include "LedgerFixture.h"
#include "PostingRun.h"

#include <QCoreApplication>
#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

sqlite3 *handleOf(LedgerFixture &f)
{
    const QVariant v = f.host.database().driver()->handle();
    return *static_cast<sqlite3 *const *>(v.constData());
}

// A fresh host; the disk's flushes are left out so that both sides measure
// statement work, not the shared machine's disk.
std::unique_ptr<LedgerFixture> freshHost()
{
    auto f = std::make_unique<LedgerFixture>(QStringLiteral("bench"));
    f->exec(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"));
    return f;
}

struct Trace
{
    long statements = 0;
    std::vector<std::string> *record = nullptr;
};

int onStatement(unsigned, void *context, void *statement, void *)
{
    auto *trace = static_cast<Trace *>(context);
    ++trace->statements;
    if (trace->record) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        trace->record->emplace_back(sql ? sql : "");
        sqlite3_free(sql);
    }
    return 0;
}

QVector<AdjustmentRow> gridRows(int n)
{
    QVector<AdjustmentRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append(adjustmentRow(QStringLiteral("153.%1").arg(i % 50), QStringLiteral("698"), 10.5 + i,
                                  i % 2 ? QStringLiteral("A") : QStringLiteral("B"), QDate(2024, 1 + i % 12, 28)));
    return rows;
}

// The statements of one run, recorded once per size and mode.
std::map<std::pair<int, bool>, std::vector<std::string>> g_recorded;

const std::vector<std::string> &recorded(int n, bool single)
{
    auto &statements = g_recorded[{n, single}];
    if (statements.empty()) {
        auto f = freshHost();
        Trace trace{0, &statements};
        sqlite3_trace_v2(handleOf(*f), SQLITE_TRACE_STMT, onStatement, &trace);
        FakeGrid grid;
        grid.rows = gridRows(n);
        FakeWorkbench wb;
        wb.single = single;
        LedgerState state;
        PostingRun(f->host, grid, wb, state).run();
        sqlite3_trace_v2(handleOf(*f), 0, nullptr, nullptr);
    }
    return statements;
}

void postingRun(benchmark::State &st)
{
    const int n = int(st.range(0));
    const bool single = st.range(1) != 0;
    long statements = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto f = freshHost();
        Trace trace;
        sqlite3_trace_v2(handleOf(*f), SQLITE_TRACE_STMT, onStatement, &trace);
        FakeGrid grid;
        grid.rows = gridRows(n);
        FakeWorkbench wb;
        wb.single = single;
        LedgerState state;
        st.ResumeTiming();

        PostingRun(f->host, grid, wb, state).run();

        st.PauseTiming();
        statements = trace.statements;
        sqlite3_trace_v2(handleOf(*f), 0, nullptr, nullptr);
        f.reset();
        st.ResumeTiming();
    }
    st.counters["statements/row"] = double(statements) / n;
}

void bareStatements(benchmark::State &st)
{
    const int n = int(st.range(0));
    const bool single = st.range(1) != 0;
    const std::vector<std::string> &statements = recorded(n, single);
    for (auto _ : st) {
        st.PauseTiming();
        auto f = freshHost();
        sqlite3 *db = handleOf(*f);
        st.ResumeTiming();

        for (const std::string &sql : statements)
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                st.SkipWithError(sqlite3_errmsg(db));

        st.PauseTiming();
        f.reset();
        st.ResumeTiming();
    }
    st.counters["statements/row"] = double(statements.size()) / n;
}

// Prints the ratios once every run is in.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *mode : {"1", "0"}) {
            const std::string m = mode;
            const double run1 = time("postingRun/" + std::string("1000/") + m);
            const double run2 = time("postingRun/2000/" + m);
            const double bare1 = time("bareStatements/1000/" + m);
            const double bare2 = time("bareStatements/2000/" + m);
            std::printf("%s: run/floor %.2f (1,000 rows) %.2f (2,000 rows); time(2,000)/time(1,000) %.2f, floor %.2f\n",
                        m == "1" ? "single voucher" : "per row", run1 / bare1, run2 / bare2, run2 / run1,
                        bare2 / bare1);
        }
    }

private:
    double time(const std::string &prefix) const
    {
        for (const auto &[name, t] : m_times)
            if (name.rfind(prefix, 0) == 0)
                return t;
        return 0;
    }
    std::map<std::string, double> m_times;
};

} // namespace

BENCHMARK(postingRun)->ArgsProduct({{1000, 2000}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bareStatements)->ArgsProduct({{1000, 2000}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
