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
#include <memory>
#include <vector>

namespace {

bool g_noSync = false;

sqlite3 *handleOf(LedgerFixture &f)
{
    const QVariant v = f.host.database().driver()->handle();
    return *static_cast<sqlite3 *const *>(v.constData());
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

// The SQL literal at the start of text (as sqlite3_expanded_sql writes it)
// as a JSON value; moves pos past it.
QJsonValue literalAt(const QString &text, qsizetype &pos)
{
    if (text.mid(pos, 4) == QLatin1String("NULL")) {
        pos += 4;
        return QJsonValue::Null;
    }
    if (text.at(pos) == QLatin1Char('\'')) {
        QString value;
        for (++pos; pos < text.size(); ++pos) {
            if (text.at(pos) == QLatin1Char('\'')) {
                if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    ++pos;
                    continue;
                }
                ++pos;
                break;
            }
            value += text.at(pos);
        }
        return value;
    }
    const qsizetype start = pos;
    while (pos < text.size() && (text.at(pos).isDigit() || QStringLiteral("+-.eE").contains(text.at(pos))))
        ++pos;
    const QString number = text.mid(start, pos - start);
    bool whole = false;
    const qlonglong i = number.toLongLong(&whole);
    return whole ? QJsonValue(i) : QJsonValue(number.toDouble());
}

// One statement as [its text, its values by parameter index], read by
// walking its text and its expanded text side by side.
QJsonArray statementOf(sqlite3_stmt *statement)
{
    const QString sql = QString::fromUtf8(sqlite3_sql(statement));
    char *raw = sqlite3_expanded_sql(statement);
    const QString expanded = QString::fromUtf8(raw);
    sqlite3_free(raw);
    QJsonArray values;
    for (int i = 0, n = sqlite3_bind_parameter_count(statement); i < n; ++i)
        values.append(QJsonValue::Null);
    qsizetype s = 0, e = 0;
    int anonymous = 0;
    while (s < sql.size()) {
        const QChar c = sql.at(s);
        if (c == QLatin1Char('\'')) { // a literal of the text itself stands alike in both
            qsizetype t = s + 1;
            while (t < sql.size()) {
                if (sql.at(t) == QLatin1Char('\'')) {
                    if (t + 1 < sql.size() && sql.at(t + 1) == QLatin1Char('\'')) {
                        t += 2;
                        continue;
                    }
                    break;
                }
                ++t;
            }
            e += t + 1 - s;
            s = t + 1;
            continue;
        }
        if (c == QLatin1Char(':') || c == QLatin1Char('?') || c == QLatin1Char('@') || c == QLatin1Char('$')) {
            qsizetype t = s + 1;
            while (t < sql.size() && (sql.at(t).isLetterOrNumber() || sql.at(t) == QLatin1Char('_')))
                ++t;
            const QString name = sql.mid(s, t - s);
            const int index = c == QLatin1Char('?') && name.size() == 1
                                  ? ++anonymous
                                  : sqlite3_bind_parameter_index(statement, name.toUtf8().constData());
            const QJsonValue value = literalAt(expanded, e);
            if (index > 0)
                values[index - 1] = value;
            s = t;
            continue;
        }
        ++s;
        ++e;
    }
    return QJsonArray{sql, values};
}

int onStatement(unsigned, void *context, void *statement, void *text)
{
    // A trigger's run is reported as a comment naming it; the floor's host runs its own triggers.
    if (qstrncmp(static_cast<const char *>(text), "--", 2) == 0)
        return 0;
    static_cast<QJsonArray *>(context)->append(statementOf(static_cast<sqlite3_stmt *>(statement)));
    return 0;
}

struct Config
{
    int rows;
    bool single;
    QString name() const { return single ? QStringLiteral("single voucher") : QStringLiteral("per row"); }
};

// Runs the posting run on a fresh host; returns its time in ms and, when asked,
// the statements it sent.
double programRun(const Config &config, QJsonArray *statements)
{
    LedgerFixture f(QStringLiteral("bench"));
    if (g_noSync)
        HostQuery(f.host, QStringLiteral("PRAGMA synchronous=OFF")).exec();
    if (statements)
        sqlite3_trace_v2(handleOf(f), SQLITE_TRACE_STMT, onStatement, statements);
    FakeGrid grid;
    grid.rows = gridRows(config.rows);
    FakeWorkbench wb;
    wb.single = config.single;
    LedgerState state;
    QElapsedTimer timer;
    timer.start();
    PostingRun(f.host, grid, wb, state).run();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (statements)
        sqlite3_trace_v2(handleOf(f), 0, nullptr, nullptr);
    return ms;
}

// The floor on a fresh host of its own: the Python script replays the statements.
double floorRun(const QString &statementsFile)
{
    LedgerFixture f(QStringLiteral("bench-floor"));
    const QString database = f.m_dir.filePath(LedgerFixture::kCompany + QStringLiteral(".sqlite"));
    f.host.close();
    QProcess python;
    QStringList args = {QStringLiteral(KORVEN_SOURCE_DIR "/bench/ledger/posting_floor.py"), database, statementsFile};
    if (g_noSync)
        args << QStringLiteral("OFF");
    python.start(QStringLiteral("python3"), args);
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "floor failed: %s\n", python.readAllStandardError().constData());
        std::exit(1);
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

struct Series
{
    std::vector<double> values;
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    QString text(int decimals) const
    {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("%1 [%2–%3]").arg(median(), 0, 'f', decimals).arg(*lo, 0, 'f', decimals).arg(*hi, 0, 'f', decimals);
    }
};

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
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(statements).toJson(QJsonDocument::Compact));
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
                b = floorRun(files[i]);
            } else {
                b = floorRun(files[i]);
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
