// The balance sheet over the demo host's detailed template and 50,000 and
// 100,000 voucher lines, against its floor: the builder's own statements
// replayed in a bare loop. Reports run/floor and time(100,000)/time(50,000).

#include "BalanceSheet.h"
#include "CompanyList.h"
#include "DemoHost.h"
#include "LedgerFixture.h"

#include <QCoreApplication>
#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

sqlite3 *handleOf(LedgerFixture &f)
{
    const QVariant v = f.host.database().driver()->handle();
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Emptied before the application ends: a connection outliving Qt's SQL
// driver registry crashes the program's exit.
std::map<int, std::unique_ptr<LedgerFixture>> g_hosts;

// The demo company with n more voucher lines spread over its chart of accounts.
LedgerFixture &host(int n)
{
    auto &f = g_hosts[n];
    if (!f) {
        f = std::make_unique<LedgerFixture>(QStringLiteral("bench-%1").arg(n), [](const QString &folder) {
            DemoHost::build(folder);
            return CompanyList::databaseName(QStringLiteral("001"), 2024);
        });
        f->exec(QStringLiteral(
                    "CREATE TEMP TABLE codes AS SELECT MUHKOD FROM MUHHESAP ORDER BY MUHKOD;"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<") + QString::number(n) + QStringLiteral(") "
                    "INSERT INTO MUHHAR (MUHHARREFNO, MUHHARSIRANO, MUHHARMUHKOD, MUHHARBATIPI, MUHHARTUTAR, "
                    "MUHHARCINSI, MUHHAROZELKOD, MUHHAREVRAKTAR) "
                    "SELECT 1000000+i/10, i%10, (SELECT MUHKOD FROM temp.codes WHERE rowid=1+(i*7919)%(SELECT COUNT(*) FROM temp.codes)), "
                    "1+i%2, (i%1000)+0.25, CASE WHEN i%20=0 THEN 4 ELSE 1 END, CASE WHEN i%5=0 THEN 'ENF' ELSE '' END, "
                    "'2024-06-30 00:00:00' FROM n;"));
    }
    return *f;
}

int onStatement(unsigned, void *context, void *statement, void *)
{
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    static_cast<std::vector<std::string> *>(context)->emplace_back(sql ? sql : "");
    sqlite3_free(sql);
    return 0;
}

std::vector<std::string> recorded(int n)
{
    LedgerFixture &f = host(n);
    std::vector<std::string> statements;
    sqlite3_trace_v2(handleOf(f), SQLITE_TRACE_STMT, onStatement, &statements);
    FakeWorkbench wb;
    BalanceSheetRows rows;
    BalanceSheetBuilder(f.host, wb, rows).CarDonem();
    sqlite3_trace_v2(handleOf(f), 0, nullptr, nullptr);
    return statements;
}

void balanceSheet(benchmark::State &st)
{
    LedgerFixture &f = host(int(st.range(0)));
    FakeWorkbench wb;
    BalanceSheetRows rows;
    BalanceSheetBuilder builder(f.host, wb, rows);
    for (auto _ : st)
        builder.CarDonem();
    st.counters["rows"] = rows.rowCount(BalanceSide::Assets) + rows.rowCount(BalanceSide::Liabilities);
}

void bareStatements(benchmark::State &st)
{
    const int n = int(st.range(0));
    const std::vector<std::string> statements = recorded(n);
    sqlite3 *db = handleOf(host(n));
    for (auto _ : st)
        for (const std::string &sql : statements)
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                st.SkipWithError(sqlite3_errmsg(db));
    st.counters["statements"] = double(statements.size());
}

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
        const double run1 = time("balanceSheet/50000");
        const double run2 = time("balanceSheet/100000");
        const double bare1 = time("bareStatements/50000");
        const double bare2 = time("bareStatements/100000");
        std::printf("balance sheet: run/floor %.2f (50,000 lines) %.2f (100,000 lines); "
                    "time(100,000)/time(50,000) %.2f, floor %.2f\n",
                    run1 / bare1, run2 / bare2, run2 / run1, bare2 / bare1);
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

BENCHMARK(balanceSheet)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bareStatements)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_hosts.clear();
    return 0;
}
