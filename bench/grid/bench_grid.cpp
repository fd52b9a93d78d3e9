// Usage: bench_grid (run from anywhere; works in a temporary folder).
#include "AdjustmentRows.h"
#include "DemoHost.h"
#include "Formats.h"
#include "GridFile.h"
#include "GridHandlers.h"
#include "HostFixture.h"
#include "TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace AdjustmentRows;

namespace {

constexpr int Rows = 10000;

RowStore &gridOfRows()
{
    static RowStore store(QStringLiteral("dxMemData1"));
    if (!store.isOpen()) {
        define(store);
        store.open();
        ControlsDisabled quiet(store);
        for (int i = 0; i < Rows; ++i) {
            store.appendRecord({QStringLiteral("153.%1").arg(i % 97, 2, 10, QLatin1Char('0')),
                                QStringLiteral("TİCARİ MALLAR ŞUBE %1").arg(i), QDate(2023, 1 + i % 12, 1 + i % 28),
                                1000.0 + i * 3.17, 1.23456 + (i % 7) * 0.1, 1234.5678 + i, QStringLiteral("698"),
                                234.5678 + i, QStringLiteral("B"), QDate(2024, 12, 31), i % 2 == 0});
        }
    }
    return store;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString filePath()
{
    return folder().filePath(QStringLiteral("bench.vexu"));
}

void PlainWrite(benchmark::State &state)
{
    const QByteArray bytes = GridFile::content(gridOfRows());
    for (auto _ : state) {
        QFile file(filePath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void GridFileWrite(benchmark::State &state)
{
    RowStore &store = gridOfRows();
    for (auto _ : state)
        GridFile::write(store, filePath());
}

void PlainRead(benchmark::State &state)
{
    TextFile::writeAll(filePath(), GridFile::content(gridOfRows()));
    for (auto _ : state) {
        QFile file(filePath());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}

void GridFileRead(benchmark::State &state)
{
    TextFile::writeAll(filePath(), GridFile::content(gridOfRows()));
    RowStore store(QStringLiteral("dxMemData1"));
    define(store);
    store.open();
    for (auto _ : state)
        GridFile::read(store, filePath());
    if (store.recordCount() != Rows)
        state.SkipWithError("rows lost on reading");
}

// The demo host with the shipped index values, the company database current.
struct DemoHostSetup
{
    DemoHostSetup()
    {
        const QStringList names = DemoHost::build(dir.path());
        connection.open({QStringLiteral("sqlite:") + dir.path(), QString(), QString(), DemoHost::masterDatabase()});
        connection.execute(HostSql::createIndexTable(connection.engine()));
        connection.executeBatch(QString::fromLatin1(TextFile::readAll(QStringLiteral(KORVEN_SOURCE_DIR "/deploy/VEXU_ENFDEGER.SQL"))));
        for (const QString &name : names) {
            if (name != DemoHost::masterDatabase()) {
                company = name;
                break;
            }
        }
        connection.use(company);
    }
    QTemporaryDir dir;
    HostConnection connection{QStringLiteral("bench")};
    QString company;
};

DemoHostSetup &demo()
{
    static DemoHostSetup setup;
    return setup;
}

void OneIndexQuery(benchmark::State &state)
{
    DemoHostSetup &host = demo();
    RowStore index(QStringLiteral("qENFDEGER"));
    IndexLookup lookup(host.connection, index, DemoHost::masterDatabase());
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup.byMonth(2023, 6));
}

void DateToCoefficient(benchmark::State &state)
{
    DemoHostSetup &host = demo();
    QDir::setCurrent(folder().path());
    FakeEnvironment env(host.connection);
    env.master = DemoHost::masterDatabase();
    RowStore rows(QStringLiteral("dxMemData1"));
    define(rows);
    rows.open();
    GridHandlers handlers(rows, env);
    handlers.install();
    rows.append();
    rows.setValue(HESKOD, QStringLiteral("153"));
    rows.setValue(TUTAR, 1000.0);
    rows.post();
    int month = 0;
    for (auto _ : state) {
        rows.edit();
        rows.setValue(TARIH, QDate(2023, 1 + month++ % 12, 15));
        handlers.cxGrid1DBTableView1TARIHPropertiesEditValueChanged();
    }
    if (rows.value(KATSAYI).isNull())
        state.SkipWithError("no coefficient stored");
}

// Collects each benchmark's real time so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(GridFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(GridFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(OneIndexQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(DateToCoefficient)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char *a, const char *b) {
        const auto x = reporter.times.find(a), y = reporter.times.find(b);
        if (x != reporter.times.end() && y != reporter.times.end() && y->second > 0)
            std::printf("%-46s %8.2f\n", (std::string(a) + " / " + b).c_str(), x->second / y->second);
    };
    std::printf("\nRatios (%d rows):\n", Rows);
    ratio("GridFileWrite", "PlainWrite");
    ratio("GridFileRead", "PlainRead");
    ratio("DateToCoefficient", "OneIndexQuery");
    benchmark::Shutdown();
    return 0;
}
