// Usage: bench_grid [--rounds N] [Google Benchmark flags] (run from anywhere;
// works in a temporary folder). Grid files: the program's write against a
// plain flushed write with rename, its read against a bare split-and-convert,
// interleaved. Then a changed date to its stored coefficient on the demo host
// against one index query.
#include "AdjustmentRows.h"
#include "DemoHost.h"
#include "FakeEnvironment.h"
#include "Formats.h"
#include "GridFile.h"
#include "GridHandlers.h"
#include "HostSql.h"
#include "TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// The floor for writing: the same bytes to a temporary file, flushed to the
// disk and renamed over the target, and the folder synced, as the grid file's
// own write does.
void plainFlushedWrite(const QByteArray &bytes, const QString &path)
{
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()
        || ::fsync(file.handle()) != 0)
        std::abort();
    file.close();
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        std::abort();
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || ::fsync(folder) != 0)
        std::abort();
    ::close(folder);
}

// The floor for reading: the file's fields cut at tabs and line ends, its
// numbers and dates converted, nothing stored. Returns a sum so that nothing
// is optimised away.
double bareSplitAndConvert(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = file.readAll();
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    enum Kind { Skip, Number, Date };
    std::vector<Kind> kinds;
    for (const QByteArray &name : bytes.left(bytes.indexOf('\r')).split('\t')) {
        kinds.push_back(name == "TUTAR" || name == "KATSAYI" || name == "EDTUTAR" || name == "AKTUTAR" ? Number
                        : name == "TARIH" || name == "EVRAKTAR"                                        ? Date
                                                                                                          : Skip);
    }
    p += bytes.indexOf('\n') + 1;
    double sum = 0;
    size_t column = 0;
    while (p < end) {
        const char *field = p;
        while (p < end && *p != '\t' && *p != '\r')
            ++p;
        if (p > field && column < kinds.size()) {
            if (kinds[column] == Number) {
                char plain[64];
                const size_t n = std::min<size_t>(size_t(p - field), sizeof plain);
                for (size_t i = 0; i < n; ++i)
                    plain[i] = field[i] == ',' ? '.' : field[i];
                double value = 0;
                std::from_chars(plain, plain + n, value);
                sum += value;
            } else if (kinds[column] == Date) {
                int parts[3] = {0, 0, 0}, part = 0;
                for (const char *c = field; c < p; ++c) {
                    if (*c == '.')
                        ++part;
                    else if (part < 3)
                        parts[part] = parts[part] * 10 + (*c - '0');
                }
                sum += QDate(parts[2], parts[1], parts[0]).toJulianDay();
            }
        }
        if (p < end && *p == '\t') {
            ++p;
            ++column;
        } else {
            p += 2; // CR LF
            column = 0;
        }
    }
    return sum;
}

double milliseconds(const std::function<void()> &job)
{
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the program's side and its floor in turn, round after round, so that
// a load that comes and goes meets both alike; prints both sides' medians and
// ranges and the ratio of the medians with the range of the rounds' ratios.
void interleaved(const char *what, int rounds, const std::function<void()> &program, const std::function<void()> &floor)
{
    program(); // warm caches and the code page table
    floor();
    std::vector<double> a, b, ratios;
    for (int r = 0; r < rounds; ++r) {
        a.push_back(milliseconds(program));
        b.push_back(milliseconds(floor));
        ratios.push_back(a.back() / b.back());
    }
    auto range = [](const std::vector<double> &v) { return std::minmax_element(v.begin(), v.end()); };
    const auto ra = range(a), rb = range(b), rr = range(ratios);
    std::printf("%-6s program %8.2f ms [%.2f..%.2f]  floor %8.2f ms [%.2f..%.2f]  ratio %5.2f [%.2f..%.2f]  (%d rounds)\n",
                what, median(a), *ra.first, *ra.second, median(b), *rb.first, *rb.second, median(a) / median(b),
                *rr.first, *rr.second, rounds);
}

void gridFileRatios(int rounds)
{
    RowStore &rows = gridOfRows();
    const QString path = filePath();
    const QByteArray bytes = GridFile::content(rows);
    std::printf("Grid file of %d rows (%lld bytes), medians of interleaved rounds [min..max]:\n", Rows,
                static_cast<long long>(bytes.size()));
    interleaved("write", rounds, [&] { GridFile::write(rows, path); }, [&] { plainFlushedWrite(bytes, path); });
    // Where the write's time goes: the text alone, against the same floor.
    interleaved("format", rounds, [&] { benchmark::DoNotOptimize(GridFile::content(rows)); },
                [&] { plainFlushedWrite(bytes, path); });
    // The checked replacing write alone, the same bytes.
    interleaved("store", rounds, [&] { TextFile::writeAll(path, bytes); }, [&] { plainFlushedWrite(bytes, path); });
    RowStore store(QStringLiteral("dxMemData1"));
    define(store);
    store.open();
    double sink = 0;
    interleaved("read", rounds, [&] { GridFile::read(store, path); }, [&] { sink += bareSplitAndConvert(path); });
    if (store.recordCount() != Rows || GridFile::content(store) != bytes || sink == 0)
        std::printf("ERROR: the file read back differs\n");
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

BENCHMARK(OneIndexQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(DateToCoefficient)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
    int rounds = 21;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    gridFileRatios(rounds);
    std::printf("\n");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto x = reporter.times.find("DateToCoefficient"), y = reporter.times.find("OneIndexQuery");
    if (x != reporter.times.end() && y != reporter.times.end() && y->second > 0)
        std::printf("\nDateToCoefficient / OneIndexQuery %8.2f\n", x->second / y->second);
    benchmark::Shutdown();
    return 0;
}
