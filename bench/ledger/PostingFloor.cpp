#include "PostingFloor.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDriver>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

namespace {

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

} // namespace

StatementCatcher::StatementCatcher(LedgerFixture &f, QJsonArray &statements) : m_db(handleOf(f))
{
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, onStatement, &statements);
}

StatementCatcher::~StatementCatcher()
{
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

void saveStatements(const QJsonArray &statements, const QString &file)
{
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(statements).toJson(QJsonDocument::Compact));
}

// The floor on a fresh host of its own: the Python script replays the statements.
double floorRun(const QString &statementsFile, bool noSync, int timedFrom)
{
    LedgerFixture f(QStringLiteral("bench-floor"));
    const QString database = f.m_dir.filePath(LedgerFixture::kCompany + QStringLiteral(".sqlite"));
    f.host.close();
    QProcess python;
    QStringList args = {QStringLiteral(KORVEN_SOURCE_DIR "/bench/ledger/posting_floor.py"), database, statementsFile};
    args << (noSync ? QStringLiteral("OFF") : QStringLiteral("FULL")) << QString::number(timedFrom);
    python.start(QStringLiteral("python3"), args);
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "floor failed: %s\n", python.readAllStandardError().constData());
        std::exit(1);
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}
