#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Builds the demo host: the host product's master database with its company
// list and, for every company and period, a company database with a chart of
// accounts, a year of vouchers that opens with the opening voucher, monthly
// totals that agree with the voucher lines, the counters and both
// balance-sheet templates. Each database is the file <folder>/<name>.sqlite.
namespace DemoHost {

QString masterDatabase(); // "QAVRO_MASTERV8"

// Writes every database of the demo host into the folder (created when
// missing), each replacing a file of the same name. The master database gets
// no index table: the first login creates it. Returns the database names.
// Throws AppError.
QStringList build(const QString &folder);

// The balance of an account in the demo ledger of a company's period after
// every voucher dated on or before the date (the opening voucher always
// counts); debit positive, in kuruş.
qint64 balanceAt(const QString &company, int period, const QString &account, const QDate &date);

// Empty databases with the host's tables, for test fixtures. Throw AppError.
void createMasterFile(const QString &file);
void createCompanyFile(const QString &file);

} // namespace DemoHost
