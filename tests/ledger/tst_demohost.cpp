#include "LedgerFixture.h"

#include "AccountCard.h"
#include "AppError.h"
#include "BalanceSheet.h"
#include "ClosingRun.h"
#include "CompanyList.h"
#include "DemoHost.h"
#include "HostSchema.h"
#include "PostingRun.h"

#include <QtTest>

// Posting, closing and the balance sheet against the demo host's full schema
// and a year of its vouchers: the statements fit the host's real layout and
// the books stay whole.
class DemoHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postCloseAndBalance_data();
    void postCloseAndBalance();
    void emptyTextsAreEmpty_data();
    void emptyTextsAreEmpty();
};

namespace {

// The columns that posting, closing and the account card fill with the empty text.
struct EmptyTextColumns
{
    const char *table;
    const char *where; // the rows the test wrote, above the reference %1
    QStringList columns;
};

const QList<EmptyTextColumns> &emptyTextColumns()
{
    static const QList<EmptyTextColumns> list = {
        {"MUHFIS", "MUHFISREFNO>%1",
         {"MUHFISMASMER", "MUHFISOZELKOD2", "MUHFISOZELKOD3", "MUHFISHAZNOT", "MUHFISKONTNOT", "MUHFISONAYNOT",
          "MUHFISBELTUR", "MUHFISEKCHAR1", "MUHFISEKCHAR3", "MUHFISEKCHAR4", "MUHFISEKCHAR5",
          // the edits of the settings tab, left empty by the test
          "MUHFISOZELKOD1", "MUHFISHAZKOD", "MUHFISEKCHAR2"}},
        {"MUHHAR", "MUHHARREFNO>%1 AND MUHHARMUHKOD NOT IN ('570','580')",
         {"MUHHARDOVKOD", "MUHHARDOVTUR", "MUHHARMASMER", "MUHHAREVRAKNO", "MUHHARACIKLAMA1", "MUHHARACIKLAMA2",
          "MUHHARACIKLAMA3", "MUHHAREKCHAR1", "MUHHAREKCHAR2", "MUHHARBELTUR", "MUHHARVKNTCKNO", "MUHHARTEVKOD",
          "MUHHARISTISNAKOD", "MUHHARSTKKOD", "MUHHARSTKCINSI", "MUHHARSTKBIRIM",
          // the row's empty account name on its lines and closing line
          "MUHHARACIKLAMA", "MUHHAROZELKOD"}},
        {"MUHHESAP", "MUHKOD='999.99'",
         {"MUHDOVKOD1", "MUHDOVTUR1", "MUHDOVKOD2", "MUHDOVTUR2", "MUHDOVKOD3", "MUHDOVTUR3", "MUHDOVKOD4",
          "MUHDOVTUR4", "MUHDOVKOD5", "MUHDOVTUR5", "MUHMIKKOD", "MUHACIK1", "MUHACIK2", "MUHACIK3", "MUHACIK4",
          "MUHACIK5", "MUHKDVKOD", "MUHKDVACIKLAMA", "MUHKAPKOD", "MUHKAPACIKLAMA", "MUHONCKOD", "MUHUNVANI",
          "MUHTCKIMLIKNO", "MUHVERGIDAIRE", "MUHVERGIKIMLIKNO", "MUHULKEKODU", "MUHADRES1", "MUHADRES2",
          "MUHTELEFON", "MUHEPOSTA", "MUHBRCBELTUR", "MUHALCBELTUR", "MUHEKCHAR1", "MUHEKCHAR2", "MUHTEVKOD",
          // edits of the card left empty
          "MUHADI2", "MUHADI3", "MUHMASMER", "MUHOZKOD1", "MUHOZKOD5"}},
    };
    return list;
}

// The columns the host itself declares NOT NULL with the default '' (the
// edits' columns above may hold anything the user types, NULL included).
bool hostRequires(const QString &column)
{
    static const QStringList free = {"MUHFISOZELKOD1", "MUHFISHAZKOD", "MUHFISEKCHAR2", "MUHHAROZELKOD",
                                     "MUHADI2", "MUHADI3", "MUHMASMER", "MUHOZKOD1", "MUHOZKOD5"};
    return !free.contains(column);
}

} // namespace

void DemoHostTest::postCloseAndBalance_data()
{
    addVoucherModes();
}

void DemoHostTest::postCloseAndBalance()
{
    QFETCH(bool, single);

    LedgerFixture f(QStringLiteral("demo"), [](const QString &folder) {
        DemoHost::build(folder);
        return CompanyList::databaseName(QStringLiteral("001"), 2024);
    });
    const int reference = f.scalar(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='4'")).toInt();

    FakeGrid grid;
    grid.rows = {adjustmentRow(QStringLiteral("153.01"), QStringLiteral("698"), 1250.75, QStringLiteral("B")),
                 adjustmentRow(QStringLiteral("255.01"), QStringLiteral("698"), 420.10, QStringLiteral("B")),
                 adjustmentRow(QStringLiteral("500"), QStringLiteral("698"), 830.40, QStringLiteral("A"))};
    FakeWorkbench wb;
    wb.single = single;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();
    f.checkInvariants(true);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(state.voucherReference, single ? reference : reference + 2);
    QVERIFY(state.voucherNumber.startsWith(QStringLiteral("MHS")));

    f.snapshot();
    ClosingRun(f.host, grid, wb, state).run();
    // Closing in one voucher balances on the 698 account; per row only the last voucher does.
    f.checkInvariants(single);
    if (QTest::currentTestFailed())
        return;

    BalanceSheetRows sheet;
    BalanceSheetBuilder(f.host, wb, sheet).CarDonem();
    QVERIFY(sheet.rowCount(BalanceSide::Assets) > 1);
    QVERIFY(sheet.rowCount(BalanceSide::Liabilities) > 1);
    QCOMPARE(sheet.row(BalanceSide::Assets, 0).ACIK, QStringLiteral("AKTİFLER"));
    QCOMPARE(sheet.row(BalanceSide::Liabilities, 0).ACIK, QStringLiteral("PASİFLER"));
}

void DemoHostTest::emptyTextsAreEmpty_data()
{
    addVoucherModes();
}

// Every empty text reaches the host as '' (a NULL is refused by the host's
// own NOT NULL columns, so it would fail the run before the checks).
void DemoHostTest::emptyTextsAreEmpty()
{
    QFETCH(bool, single);

    LedgerFixture f(QStringLiteral("demo-empty"), [](const QString &folder) {
        DemoHost::build(folder);
        return CompanyList::databaseName(QStringLiteral("001"), 2024);
    });

    // The host refuses a NULL in each column it declares NOT NULL, on this engine and in the script.
    const QString script = HostSchema::sqlServerScript();
    for (const EmptyTextColumns &t : emptyTextColumns()) {
        for (const QString &column : t.columns) {
            if (!hostRequires(column))
                continue;
            const QString table = QString::fromLatin1(t.table);
            bool refused = false;
            try {
                f.exec(QStringLiteral("INSERT INTO %1 ([%2]) VALUES (NULL)").arg(table, column));
            } catch (const AppError &) {
                refused = true;
            }
            QVERIFY2(refused, qPrintable(column));
            const HostSchema::Column *c = HostSchema::table(table).column(column);
            QVERIFY2(c && script.contains(QStringLiteral("[%1] varchar(%2) NOT NULL CONSTRAINT [DF_%3_%1] DEFAULT ('')")
                                              .arg(column)
                                              .arg(c->size)
                                              .arg(table)),
                     qPrintable(column));
        }
    }

    const int reference = f.scalar(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='4'")).toInt();
    FakeGrid grid;
    grid.rows = {adjustmentRow(QStringLiteral("153.01"), QStringLiteral("698"), 1250.75, QStringLiteral("B")),
                 adjustmentRow(QStringLiteral("500"), QStringLiteral("698"), 830.40, QStringLiteral("A"))};
    for (AdjustmentRow &r : grid.rows)
        r.HESADI = QString();
    FakeWorkbench wb;
    wb.single = single;
    wb.edit1 = wb.edit2 = wb.edit3 = QString();
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();
    ClosingRun(f.host, grid, wb, state).run();

    AccountCardFields card;
    card.code = QStringLiteral("999.99");
    card.name1 = QStringLiteral("Deneme");
    AccountCard::insert(f.host, card);

    for (const EmptyTextColumns &t : emptyTextColumns()) {
        QString where = QString::fromLatin1(t.where);
        if (where.contains(QLatin1String("%1")))
            where = where.arg(reference);
        const int written = f.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(t.table), where)).toInt();
        QVERIFY2(written > 0, t.table);
        for (const QString &column : t.columns) {
            const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND [%3] %4")
                                      .arg(QLatin1String(t.table), where, column);
            QCOMPARE(f.scalar(count.arg(QStringLiteral("IS NOT NULL"))).toInt(), written);
            QCOMPARE(f.scalar(count.arg(QStringLiteral("= ''"))).toInt(), written);
        }
    }
}

QTEST_GUILESS_MAIN(DemoHostTest)
#include "tst_demohost.moc"
