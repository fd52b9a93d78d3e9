// The voucher list over many grid rows: preparation and each export, with
// the cheapest possible output of the same rows (tab-separated text written
// to a file) as the baseline of the same run. Run:
//   QT_QPA_PLATFORM=offscreen build/bench/report/bench_report
#include "Fr3File.h"
#include "ReportEngine.h"
#include "ReportExport.h"
#include "ReportExpression.h"
#include "SampleData.h"
#include "ValueFormat.h"

#include "TextFile.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Report;

namespace {

QTemporaryDir &dir()
{
    static QTemporaryDir d;
    return d;
}

const Template &voucherList()
{
    static const Template t = Fr3File::load(QStringLiteral(KORVEN_SOURCE_DIR "/deploy/FISFORM.fr3"));
    return t;
}

void BM_Baseline_PlainText(benchmark::State &state)
{
    SampleData::Set data(int(state.range(0)));
    const ReportDataset &grid = *data.grid;
    for (auto _ : state) {
        QString text;
        for (int r = 0; r < grid.rowCount(); ++r) {
            for (int f = 0; f < grid.fieldNames().size(); ++f)
                text += ValueFormat::format(grid.value(r, f), DisplayFormat()) + QLatin1Char('\t');
            text += QLatin1String("\r\n");
        }
        TextFile::writeAll(dir().filePath(QStringLiteral("plain.txt")), text.toUtf8());
    }
}

void BM_Prepare(benchmark::State &state)
{
    SampleData::Set data(int(state.range(0)));
    for (auto _ : state) {
        PreparedReport r = Engine(voucherList(), data.all()).prepare();
        benchmark::DoNotOptimize(r.pages.size());
    }
}

template<void (*Write)(const PreparedReport &, const QString &)>
void BM_PrepareAndExport(benchmark::State &state, const char *file)
{
    SampleData::Set data(int(state.range(0)));
    for (auto _ : state) {
        const PreparedReport r = Engine(voucherList(), data.all()).prepare();
        Write(r, dir().filePath(QLatin1String(file)));
    }
}

// The writing alone, of pages prepared once.
template<void (*Write)(const PreparedReport &, const QString &)>
void BM_ExportOnly(benchmark::State &state, const char *file)
{
    SampleData::Set data(int(state.range(0)));
    const PreparedReport r = Engine(voucherList(), data.all()).prepare();
    for (auto _ : state)
        Write(r, dir().filePath(QLatin1String(file)));
}

void BM_Pdf(benchmark::State &s) { BM_PrepareAndExport<Export::toPdf>(s, "r.pdf"); }
void BM_Xlsx(benchmark::State &s) { BM_PrepareAndExport<Export::toXlsx>(s, "r.xlsx"); }
void BM_Xls(benchmark::State &s) { BM_PrepareAndExport<Export::toXls>(s, "r.xls"); }
void BM_XmlSpreadsheet(benchmark::State &s) { BM_PrepareAndExport<Export::toXmlSpreadsheet>(s, "r.xml"); }
void BM_XmlSpreadsheetOnly(benchmark::State &s) { BM_ExportOnly<Export::toXmlSpreadsheet>(s, "r.xml"); }

// Saving the balance sheet's template, the largest shipped.
void BM_SaveTemplate(benchmark::State &state)
{
    static const Template t = Fr3File::load(QStringLiteral(KORVEN_SOURCE_DIR "/deploy/BILANCO.fr3"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Fr3File::toXml(t).size());
}

// The grid's records as an expression reads them, with no engine around it.
class GridEnvironment : public ExprEnvironment
{
public:
    explicit GridEnvironment(ReportDataset *grid) : m_grid(grid) {}
    ReportDataset *dataset(const QString &name) const override
    {
        return name.compare(m_grid->userName(), Qt::CaseInsensitive) == 0 ? m_grid : nullptr;
    }
    int row(const ReportDataset *) const override { return m_row; }
    QVariant variable(const QString &, bool *known) override
    {
        *known = false;
        return QVariant();
    }
    bool hasVariable(const QString &) const override { return false; }
    int m_row = 0;

private:
    ReportDataset *m_grid;
};

// Comparisons, arithmetic, a condition and a function over each record.
void BM_Evaluate(benchmark::State &state)
{
    SampleData::Set data(int(state.range(0)));
    GridEnvironment env(data.grid.get());
    QList<AggregatePtr> aggregates;
    const QString name = data.grid->userName();
    const Expression e = Expression::compile(
        QStringLiteral("IIF((<%1.\"TUTAR\"> >= 1000) and (Copy(<%1.\"HESKOD\">, 1, 3) <> '252'), "
                       "<%1.\"TUTAR\"> * <%1.\"KATSAYI\"> - 5 / 2, 0 - <%1.\"TUTAR\">) + 1")
            .arg(name),
        env, &aggregates);
    for (auto _ : state) {
        double total = 0;
        for (env.m_row = 0; env.m_row < data.grid->rowCount(); ++env.m_row)
            total += e.evaluate(env).toDouble();
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

BENCHMARK(BM_Baseline_PlainText)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdf)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlsx)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xls)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSpreadsheet)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSpreadsheetOnly)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTemplate)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
