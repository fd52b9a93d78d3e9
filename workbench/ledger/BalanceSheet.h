#pragma once

#include "LedgerTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <optional>

class HostConnection;

enum class BalanceSide { Assets, Liabilities };

// One row of dxABILANCO1 or dxPBILANCO: a title and up to nine amounts,
// D1A…D3C (group 1 to 3, column A to C). An empty amount is an empty optional.
struct BalanceRow
{
    QString ACIK;
    std::array<std::optional<double>, 9> amounts;

    std::optional<double> &amount(int group, QChar column) { return amounts[index(group, column)]; }
    std::optional<double> amount(int group, QChar column) const { return amounts[index(group, column)]; }
    // The field by its name ("ACIK", "D1A" … "D3C"); an empty value is a null variant.
    QVariant field(const QString &name) const;
    // The dataset's field names in order.
    static const QStringList &fieldNames();

    friend bool operator==(const BalanceRow &, const BalanceRow &) = default;

private:
    static int index(int group, QChar column) { return (group - 1) * 3 + (column.unicode() - 'A'); }
};

// Where the builder puts its rows: the workbench's two balance-sheet datasets.
class BalanceSheetTarget
{
public:
    virtual ~BalanceSheetTarget() = default;
    // Empties both datasets.
    virtual void reset() = 0;
    virtual void append(BalanceSide side, const BalanceRow &row) = 0;
    virtual int rowCount(BalanceSide side) const = 0;
    virtual BalanceRow row(BalanceSide side, int index) const = 0;
    virtual void replace(BalanceSide side, int index, const BalanceRow &row) = 0;
};

// The two datasets held in memory.
class BalanceSheetRows : public BalanceSheetTarget
{
public:
    void reset() override;
    void append(BalanceSide side, const BalanceRow &row) override;
    int rowCount(BalanceSide side) const override;
    BalanceRow row(BalanceSide side, int index) const override;
    void replace(BalanceSide side, int index, const BalanceRow &row) override;

    const QVector<BalanceRow> &rows(BalanceSide side) const;

private:
    QVector<BalanceRow> &list(BalanceSide side) { return side == BalanceSide::Assets ? m_assets : m_liabilities; }
    QVector<BalanceRow> m_assets;
    QVector<BalanceRow> m_liabilities;
};

// Builds the balance sheet from the host's template MUHBILTAN and the voucher
// lines of MUHHAR; writes nothing to the database.
class BalanceSheetBuilder
{
public:
    BalanceSheetBuilder(HostConnection &host, const LedgerWorkbench &workbench, BalanceSheetTarget &target);

    // Empties and refills both datasets. A failing statement is thrown; the
    // datasets then hold the rows appended so far (the previous build's rows
    // when the template query itself failed).
    void CarDonem();

    // "BILTABOZET" when the kind's text begins with "1", else "BILTABDETAY".
    static QString templateCode(const QString &kindText);
    // Up to three characters from a 1-based position; empty when the text is shorter.
    static QString rangePart(const QString &range, int position);
    // The amount as a currency value: four decimals.
    static double currency(double value);

private:
    double amount(const char *statement, const QString &column, const QStringList &names, const QStringList &values);

    HostConnection &m_host;
    const LedgerWorkbench &m_workbench;
    BalanceSheetTarget &m_target;
};
