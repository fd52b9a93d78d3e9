#include "LedgerFixture.h"

#include "AdjustmentRows.h"
#include "AppError.h"
#include "ClosingRun.h"
#include "LedgerRowStores.h"
#include "PostingRun.h"
#include "RowStore.h"

#include <QtTest>

namespace {

// dxMemData1 as the workbench sets it up: the grid's fields, the new-row
// default date and a write of the grid files after every store.
struct Grid
{
    RowStore store{QStringLiteral("dxMemData1")};
    int writes = 0;
    int failWriteAt = -1; // the write with this number (0: the first) throws
    QList<bool> locks;
    RowStoreGrid adapter{store, [this](bool on) { locks.append(on); }};

    Grid()
    {
        AdjustmentRows::define(store);
        store.open();
        store.setNewRecordHook([](RowStore &s) { s.setValue(AdjustmentRows::EVRAKTAR, QDate(2024, 12, 31)); });
        store.setAfterPostHook([this](RowStore &s) {
            if (writes++ == failWriteAt)
                throw AppError(QStringLiteral("Cannot create file \"QAVRO_001_2024.vexu\". Permission denied."));
        });
    }

    void add(const QString &account, const QString &adjustment, double difference, const QString &side)
    {
        store.appendRecord({account, QStringLiteral("Hesap ") + account, QDate(2024, 1, 15), 1000.0, 1.1, 1100.0,
                            adjustment, difference, side, QDate(2024, 12, 31), QVariant()});
    }
};

} // namespace

class RowStoresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRows();
    void postingOverTheStore();
    void emptyGrid();
    void failingStoreEndsTheRun();
    void closingStoresNothing();
    void balanceSheetDatasets();
};

void RowStoresTest::readsRows()
{
    Grid g;
    g.add(QStringLiteral("153"), QStringLiteral("698"), 12.5, QStringLiteral("B"));
    g.store.appendRecord(QVariantList(11));

    const AdjustmentRow full = g.adapter.row(0);
    QCOMPARE(full.HESKOD, QStringLiteral("153"));
    QCOMPARE(full.AKTUTAR, std::optional<double>(12.5));
    QCOMPARE(full.EVRAKTAR, QDate(2024, 12, 31));
    QCOMPARE(full.Sec, false);
    const AdjustmentRow empty = g.adapter.row(1);
    QVERIFY(empty.HESKOD.isEmpty());
    QVERIFY(!empty.AKTUTAR);
    QVERIFY(!empty.EVRAKTAR.isValid());
    QCOMPARE(empty.Sec, false);

    // A flag is written with the next store, once for all flags set before it.
    g.writes = 0;
    g.adapter.setPosted(1, true);
    g.adapter.setPosted(0, true);
    QCOMPARE(g.store.valueAt(1, g.store.fieldIndex(AdjustmentRows::Sec)), QVariant(true));
    QCOMPARE(g.writes, 0);
    g.adapter.storeCurrent();
    QCOMPARE(g.writes, 1);
}

void RowStoresTest::postingOverTheStore()
{
    LedgerFixture f;
    Grid g;
    g.add(QStringLiteral("153"), QStringLiteral("698"), 10, QStringLiteral("B"));
    g.add(QStringLiteral("253"), QString(), 20, QStringLiteral("A"));
    g.add(QStringLiteral("255"), QStringLiteral("698"), 30, QStringLiteral("A"));
    g.writes = 0;
    FakeWorkbench wb;
    LedgerState state;
    PostingRun posting(f.host, g.adapter, wb, state);
    posting.run();

    QCOMPARE(state.postedCount, 2);
    // The current row is stored first, then the flags of all rows once.
    QCOMPARE(g.writes, 2);
    QCOMPARE(g.locks, QList<bool>{true});
    for (int i = 0; i < 3; ++i)
        QVERIFY(g.adapter.row(i).Sec);
    f.checkInvariants(true);

    posting.clearPosted();
    QCOMPARE(g.writes, 3);
    QCOMPARE(g.locks, (QList<bool>{true, false}));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!g.adapter.row(i).Sec);
}

void RowStoresTest::emptyGrid()
{
    LedgerFixture f;
    Grid g;
    FakeWorkbench wb;
    LedgerState state;
    PostingRun(f.host, g.adapter, wb, state).run();

    // One new row with the new-row date, stored and flagged; nothing posted.
    QCOMPARE(g.store.recordCount(), 1);
    QCOMPARE(g.adapter.row(0).EVRAKTAR, QDate(2024, 12, 31));
    QVERIFY(g.adapter.row(0).Sec);
    QCOMPARE(wb.log.first(), QStringLiteral("Toplam:0 Fiş Oluşturuldu."));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).toInt(), 0);
}

void RowStoresTest::failingStoreEndsTheRun()
{
    LedgerFixture f;
    Grid g;
    for (const char *account : {"153", "253", "255"})
        g.add(QString::fromLatin1(account), QStringLiteral("698"), 10, QStringLiteral("B"));
    g.failWriteAt = 1;
    FakeWorkbench wb;

    wb.single = false;
    LedgerState state;
    g.writes = 0;
    QVERIFY_THROWS_EXCEPTION(AppError, PostingRun(f.host, g.adapter, wb, state).run());

    // The flags' one store fails after every row was posted: the run ends
    // there, unlocked and without its closing lines.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).toInt(), 3);
    QCOMPARE(g.writes, 2);
    QVERIFY(g.locks.isEmpty());
    QVERIFY(!wb.waiting);
    QCOMPARE(wb.log.size(), 3);
    f.checkInvariants(true);
}

void RowStoresTest::closingStoresNothing()
{
    LedgerFixture f;
    Grid g;
    g.add(QStringLiteral("153"), QStringLiteral("698"), 10, QStringLiteral("B"));
    g.store.moveTo(0);
    g.store.edit();
    g.store.setValue(AdjustmentRows::Sec, true);
    FakeWorkbench wb;
    LedgerState state;
    g.writes = 0;
    ClosingRun(f.host, g.adapter, wb, state).run();

    // Only the row being edited was stored, before the walk.
    QCOMPARE(g.writes, 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR")).toInt(), 2);
    QVERIFY(g.locks.isEmpty());
}

void RowStoresTest::balanceSheetDatasets()
{
    LedgerFixture f;
    f.exec(QStringLiteral("INSERT INTO MUHHAR (MUHHARMUHKOD, MUHHARBATIPI, MUHHARTUTAR, MUHHARCINSI, MUHHAROZELKOD) VALUES"
                          " ('100', 1, 1000, 4, ''), ('250', 1, 5000, 4, ''), ('257', 2, 300, 4, ''),"
                          " ('320', 2, 400, 4, '');"
                          "INSERT INTO MUHBILTAN VALUES ('BILTABDETAY', 1, 'AKT', '100-100', 'Kasa', 'A'),"
                          " ('BILTABDETAY', 2, '', '250-250', 'D-Maddi Duran Varlıklar', 'C'),"
                          " ('BILTABDETAY', 3, '', '257-257', 'Amortisman', 'C'),"
                          " ('BILTABDETAY', 4, 'PAS', '320-320', 'Satıcılar', 'B');"));
    FakeWorkbench wb;
    BalanceSheetRows expected;
    BalanceSheetBuilder(f.host, wb, expected).CarDonem();

    RowStore assets(QStringLiteral("dxABILANCO1"));
    RowStore liabilities(QStringLiteral("dxPBILANCO"));
    RowStoreBalanceSheet::define(assets, BalanceSide::Assets);
    RowStoreBalanceSheet::define(liabilities, BalanceSide::Liabilities);
    RowStoreBalanceSheet target(assets, liabilities);
    BalanceSheetBuilder builder(f.host, wb, target);
    for (int build = 0; build < 2; ++build) {
        builder.CarDonem();
        for (BalanceSide side : {BalanceSide::Assets, BalanceSide::Liabilities}) {
            QCOMPARE(target.rowCount(side), expected.rowCount(side));
            for (int i = 0; i < target.rowCount(side); ++i)
                QCOMPARE(target.row(side, i), expected.row(side, i));
        }
    }
    QCOMPARE(assets.recordCount(), 4);
    QCOMPARE(assets.fields().first().size, 200);
    QCOMPARE(liabilities.fields().first().size, 500);
    QCOMPARE(assets.valueAt(2, assets.fieldIndex(QStringLiteral("D2C"))), QVariant(4700.0));
    QVERIFY(assets.valueAt(0, assets.fieldIndex(QStringLiteral("D1A"))).isNull());
}

QTEST_GUILESS_MAIN(RowStoresTest)
#include "tst_rowstores.moc"
