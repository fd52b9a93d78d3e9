#include "DemoGrid.h"

#include "AdjustmentRows.h"
#include "AnsiCodec.h"
#include "AppError.h"
#include "Coefficient.h"
#include "DemoData.h"
#include "DemoHost.h"
#include "GridFile.h"
#include "HostConnection.h"
#include "HostSql.h"
#include "Money.h"
#include "RowStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace DemoGrid {

namespace {

const QDate kVoucherDate(2024, 12, 31);
const QString kAdjustmentAccount = QStringLiteral("698");

const QString kCompany = QStringLiteral("001");
constexpr int kPeriod = 2024;

// Balances carried from 2023 and what came in during 2024. Each row's amount
// is its account's balance in the demo ledger at the row's date.
const struct
{
    QDate date;
    const char *code;
    const char *side;
} kRows[] = {
    {{2023, 12, 31}, "252.01", "B"},
    {{2023, 12, 31}, "257.01", "A"},
    {{2023, 12, 31}, "253.01", "B"},
    {{2023, 12, 31}, "257.02", "A"},
    {{2023, 12, 31}, "254.01", "B"},
    {{2023, 12, 31}, "255.01", "B"},
    {{2023, 12, 31}, "500.01", "A"},
    {{2024, 2, 12}, "153.01", "B"},
    {{2024, 3, 15}, "253.02", "B"},
    {{2024, 5, 10}, "250", "B"},
    {{2024, 7, 15}, "180", "B"},
    {{2024, 11, 14}, "150", "B"},
};

} // namespace

QString fileName()
{
    return QStringLiteral("001_2024.vexu");
}

void write(const QString &file, const QString &indexScript)
{
    QFile script(indexScript);
    if (!script.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open the index script %1").arg(QDir::toNativeSeparators(indexScript)));

    // The index table as the first login lays it out, in a scratch master database.
    QTemporaryDir scratch;
    const QString master = DemoHost::masterDatabase();
    DemoHost::createMasterFile(HostConnection::embeddedFile(scratch.path(), master));
    HostConnection connection(QStringLiteral("demogrid"));
    connection.open({QStringLiteral("sqlite:") + scratch.path(), QString(), QString(), master});
    connection.execute(HostSql::createIndexTable(connection.engine()));
    connection.executeBatch(Ansi::decodeFile(script.readAll()));

    RowStore index(QStringLiteral("qENFDEGER"));
    IndexLookup::define(index);
    IndexLookup lookup(connection, index, master);
    if (lookup.byMonth(kVoucherDate.year(), kVoucherDate.month()) != 1)
        throw AppError(QStringLiteral("The index script has no single row for %1").arg(kVoucherDate.toString(QStringLiteral("MM.yyyy"))));
    const float base = float(lookup.value());

    QHash<QString, QString> names;
    for (const DemoData::Account &account : DemoData::chartOfAccounts(DemoData::companies().first()))
        names.insert(account.code, account.name);
    // The demo keeps the settings a new installation starts with.
    const QStringList groups = Coefficient::defaultSimpleAverageCodes();

    RowStore rows(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(rows);
    rows.open();
    for (const auto &row : kRows) {
        const QString code = QString::fromLatin1(row.code);
        if (!names.contains(code))
            throw AppError(QStringLiteral("Account %1 is not in the demo's chart of accounts").arg(code));
        const qint64 balance = DemoHost::balanceAt(kCompany, kPeriod, code, row.date);
        const bool debit = qstrcmp(row.side, "B") == 0;
        if (balance == 0 || (balance > 0) != debit)
            throw AppError(QStringLiteral("Account %1 holds no %2 balance on %3")
                               .arg(code, debit ? QStringLiteral("debit") : QStringLiteral("credit"),
                                    row.date.toString(QStringLiteral("dd.MM.yyyy"))));
        const double amount = Money::lira(qAbs(balance));
        const auto coefficient = lookup.forRowDate(row.date) == 1
                                     ? Coefficient::compute(base, lookup.value(), Coefficient::inSimpleAverageGroup(code, groups))
                                     : std::nullopt;
        if (!coefficient)
            throw AppError(QStringLiteral("No usable index for %1").arg(row.date.toString(QStringLiteral("MM.yyyy"))));
        const double adjusted = amount * *coefficient;
        rows.appendRecord({code, names.value(code), row.date, amount, *coefficient, adjusted, kAdjustmentAccount,
                           adjusted - amount, QString::fromLatin1(row.side), kVoucherDate, false});
    }
    connection.close();
    GridFile::write(rows, file);
}

} // namespace DemoGrid
