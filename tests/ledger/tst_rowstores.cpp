#include "LedgerFixture.h"

#include "AdjustmentRows.h"
#include "AppError.h"
#include "ClosingRun.h"
#include "Formats.h"
#include "GridFile.h"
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
        store.setAfterPostHook([this](RowStore &) {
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
    void sameAmountsAfterRestart_data();
    void sameAmountsAfterRestart();
    void rowsWithoutCoefficientLeftOut_data();
    void rowsWithoutCoefficientLeftOut();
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

void RowStoresTest::sameAmountsAfterRestart_data()
{
    addVoucherModes();
}

// A worksheet posts the same kuruş whether its rows were computed in this run
// or read back from the grid file, which holds them rounded.
void RowStoresTest::sameAmountsAfterRestart()
{
    QFETCH(bool, single);
    // Amounts and coefficients whose products and differences are halves of a
    // kuruş, computed as the grid computes them (some fall just below in binary).
    const QList<std::tuple<const char *, double, double, const char *>> computed = {
        {"253", 37509.5, 1.21, "B"}, {"254", 57475.0, 1.107, "B"}, {"255", 1000.25, 5.44535, "A"},
        {"257", -36820.0, 2.34075, "A"}, {"153", 4000.5, 1.12345, "B"}};
    Grid live;
    for (const auto &[account, amount, coefficient, side] : computed) {
        const double adjusted = amount * coefficient;
        live.store.appendRecord({QString::fromLatin1(account), QStringLiteral("Hesap"), QDate(2024, 1, 15), amount,
                                 coefficient, adjusted, QStringLiteral("698"), adjusted - amount, QString::fromLatin1(side),
                                 QDate(2024, 12, 31), QVariant()});
    }
    Grid restarted;
    GridFile::readContent(restarted.store, GridFile::content(live.store), QStringLiteral("grid"));
    QCOMPARE(restarted.store.recordCount(), live.store.recordCount());

    // Lines, headers and monthly totals as text with every digit the engine keeps.
    auto ledger = [](LedgerFixture &f) {
        QStringList out;
        for (const QString &sql : {QStringLiteral("SELECT MUHHARREFNO, MUHHARSIRANO, MUHHARMUHKOD, MUHHARBATIPI, MUHHARTUTAR "
                                                  "FROM MUHHAR ORDER BY MUHHARREFNO, MUHHARSIRANO"),
                                   QStringLiteral("SELECT MUHFISREFNO, MUHFISBORCTOP, MUHFISALACAKTOP FROM MUHFIS ORDER BY 1"),
                                   QStringLiteral("SELECT MUHKOD, MUHYIL, MUHAY, MUHBORC, MUHALACAK FROM MUHMIZDEGER "
                                                  "WHERE MUHRAKTIP=1 ORDER BY 1, 2, 3")}) {
            for (const QSqlRecord &r : f.rows(sql)) {
                QStringList values;
                for (int i = 0; i < r.count(); ++i)
                    values << (r.value(i).typeId() == QMetaType::Double ? QString::number(r.value(i).toDouble(), 'g', 17)
                                                                        : r.value(i).toString());
                out << values.join(QLatin1Char('|'));
            }
        }
        return out;
    };
    auto postAndClose = [single](LedgerFixture &f, Grid &g) {
        FakeWorkbench wb;
        wb.single = single;
        LedgerState state;
        PostingRun(f.host, g.adapter, wb, state).run();
        ClosingRun(f.host, g.adapter, wb, state).run();
        // Per row, only the last closing voucher carries a balancing line.
        f.checkInvariants(single);
    };
    LedgerFixture before(QStringLiteral("before"));
    postAndClose(before, live);
    LedgerFixture after(QStringLiteral("after"));
    postAndClose(after, restarted);
    QCOMPARE(ledger(after), ledger(before));

    // Each row's two lines carry what the grid shows as its difference.
    for (int i = 0; i < live.store.recordCount(); ++i) {
        const QString shown = Formats::currency(live.adapter.row(i).AKTUTAR.value());
        QCOMPARE(Formats::currency(restarted.adapter.row(i).AKTUTAR.value()), shown);
        const QVector<QSqlRecord> lines = before.rows(
            QStringLiteral("SELECT MUHHARTUTAR FROM MUHHAR WHERE MUHHARMUHKOD='%1' AND MUHHARACIKLAMA='Hesap'")
                .arg(live.adapter.row(i).HESKOD));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(Formats::currency(lines.first().value(0).toDouble()), shown);
    }
}

void RowStoresTest::rowsWithoutCoefficientLeftOut_data()
{
    addVoucherModes();
}

// A row whose coefficient cannot be computed is neither posted nor flagged
// nor closed; both runs name it with its months, and the other rows go on.
void RowStoresTest::rowsWithoutCoefficientLeftOut()
{
    QFETCH(bool, single);
    LedgerFixture f;
    Grid g;
    for (const char *account : {"153", "253", "255"})
        g.add(QString::fromLatin1(account), QStringLiteral("698"), 10, QStringLiteral("B"));
    const QString gap = QStringLiteral("Aralık 2026 endeksi yok (EVRAK TARİHİ)");
    RowStoreGrid grid(g.store, {}, [&gap](int record) { return record == 1 ? gap : QString(); });
    FakeWorkbench wb;
    wb.single = single;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();

    const QString named = QStringLiteral("2. satır (253): ") + gap;
    QCOMPARE(state.postedCount, 2);
    QVERIFY(grid.row(0).Sec && !grid.row(1).Sec && grid.row(2).Sec);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='253'")).toInt(), 0);
    QVERIFY(wb.log.contains(QStringLiteral("KATSAYI hesaplanamadı, fişe alınmadı: ") + named));
    QVERIFY2(wb.messages.last().contains(QStringLiteral("fişe alınmadı:\r") + named), qPrintable(wb.messages.last()));
    f.checkInvariants(true);

    // Flagged by hand, it is still not closed.
    g.store.moveTo(1);
    g.store.edit();
    g.store.setValue(AdjustmentRows::Sec, true);
    g.store.post();
    ClosingRun(f.host, grid, wb, state).run();
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARACIKLAMA='Hesap 253'")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='698'")).toInt(), 4);
    QVERIFY(wb.log.contains(QStringLiteral("KATSAYI hesaplanamadı, kapatma fişine alınmadı: ") + named));
    QVERIFY2(wb.messages.last().startsWith(QStringLiteral("Kapat İşlemi Tamamlandı!\r")), qPrintable(wb.messages.last()));

    // With no other row flagged, the closing says so and names it.
    for (int i : {0, 2})
        grid.setPosted(i, false);
    ClosingRun(f.host, grid, wb, state).run();
    QCOMPARE(wb.messages.last(), QStringLiteral("Kapatılacak satır bulunamadı: kapatma fişi oluşturulmadı.\rKATSAYI "
                                                "hesaplanamayan satırlar kapatma fişine alınmadı:\r")
                                     + named);
}
