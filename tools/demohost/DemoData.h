#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the demo host holds: its companies, their chart of accounts and the
// balance-sheet templates. Amounts are in kuruş (hundredths of a lira).
namespace DemoData {

struct Company
{
    QString code;
    QString shortName;
    QString longName;
    QString city;
    QString taxOffice;
    QList<int> periods; // consecutive years, oldest first
    int scalePercent; // size of its business against the first company's
    QString voucherPrefix; // EVRAKNO prefix and digit count
    int voucherDigits;
    QString invoicePrefix; // three letters of its sales invoice numbers
    QStringList banks; // 102.01, 102.02
    QStringList customers; // 120.01 …
    QStringList suppliers; // 320.01 …
};

struct Account
{
    QString code;
    QString name;
};

struct TemplateRow
{
    int order;
    QString section; // "AKT", "PAS" or empty
    QString range; // "100-109"
    QString title;
    QString column; // "A", "B", "C" or empty (a title without amounts)
};

const QList<Company> &companies();

// The uniform chart of accounts with the company's own banks, customers and suppliers.
QList<Account> chartOfAccounts(const Company &company);

// "BILTABDETAY" (every row) and "BILTABOZET" (the groups only).
QList<TemplateRow> balanceSheetDetailed();
QList<TemplateRow> balanceSheetSummary();

// The opening balances of a company's first period, debit positive; the
// retained earnings account balances them.
QList<QPair<QString, qint64>> firstOpeningBalances(const Company &company);

} // namespace DemoData
