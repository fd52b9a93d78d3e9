#pragma once

// What the posting benches share: the rows they post, the statements a run
// sends (caught on the embedded engine) and the floor that replays them.

#include "LedgerFixture.h"

#include <QJsonArray>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

sqlite3 *handleOf(LedgerFixture &f);

// n complete rows on 50 accounts, both sides, dated through the year.
QVector<AdjustmentRow> gridRows(int n);

// Catches every statement sent on the fixture's connection while it lives,
// as [its text, its values by parameter index].
class StatementCatcher
{
public:
    StatementCatcher(LedgerFixture &f, QJsonArray &statements);
    ~StatementCatcher();
    StatementCatcher(const StatementCatcher &) = delete;
    StatementCatcher &operator=(const StatementCatcher &) = delete;

private:
    sqlite3 *m_db;
};

// A bench run's size: its rows, and one voucher for them all or one per row.
struct Config
{
    int rows;
    bool single;
    QString name() const { return single ? QStringLiteral("single voucher") : QStringLiteral("per row"); }
};

// A posting run's inputs on a fresh host of its own: the grid of the config's rows.
struct PostingInputs
{
    PostingInputs(const QString &hostName, const Config &config) : f(hostName)
    {
        grid.rows = gridRows(config.rows);
        wb.single = config.single;
    }
    LedgerFixture f;
    FakeGrid grid;
    FakeWorkbench wb;
    LedgerState state;
};

void saveStatements(const QJsonArray &statements, const QString &file);

// The floor on a fresh host of its own: the Python script replays the
// statements and times them from the statement timedFrom on. In ms.
double floorRun(const QString &statementsFile, bool noSync, int timedFrom = 0);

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

