#include "LedgerFixture.h"

#include "BalanceSheet.h"
#include "ClosingRun.h"
#include "DemoHost.h"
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
};

void DemoHostTest::postCloseAndBalance_data()
{
    QTest::addColumn<bool>("single");
    QTest::newRow("one voucher") << true;
    QTest::newRow("per row") << false;
}

void DemoHostTest::postCloseAndBalance()
{
    QFETCH(bool, single);

    LedgerFixture f(QStringLiteral("demo"), [](const QString &folder) {
        DemoHost::build(folder);
        return DemoHost::companyDatabase(QStringLiteral("001"), 2024);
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

QTEST_GUILESS_MAIN(DemoHostTest)
#include "tst_demohost.moc"
