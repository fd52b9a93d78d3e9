#include "LedgerFixture.h"

#include "AppError.h"
#include "BalanceSheet.h"

#include <QtTest>

namespace {

// Lines as (account, side, amount, kind, special code); NULL for a missing code.
const char kLines[] = R"SQL(
INSERT INTO MUHHAR (MUHHARMUHKOD, MUHHARBATIPI, MUHHARTUTAR, MUHHARCINSI, MUHHAROZELKOD) VALUES
 ('100.01', 1, 1000, 4, ''),
 ('100.02', 1, 200, 1, ''),
 ('102', 2, 50, 1, NULL),
 ('153', 1, 30, 1, 'ENF'),
 ('250', 1, 5000, 4, ''),
 ('257', 2, 300, 4, ''),
 ('268', 2, 120, 4, ''),
 ('320', 2, 400, 4, ''),
 ('320', 2, 100, 1, ''),
 ('500', 1, 0.00004, 4, '');
)SQL";

QString cell(const std::optional<double> &v)
{
    return v ? QString::number(*v) : QString();
}

// "ACIK|D1A|…|D3C"
QStringList dump(const BalanceSheetRows &rows, BalanceSide side)
{
    QStringList out;
    for (const BalanceRow &r : rows.rows(side)) {
        QStringList cells{r.ACIK};
        for (const auto &v : r.amounts)
            cells << cell(v);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QString row(const QString &title, int group1Column = -1, double d1 = 0, double d2 = 0, double d3 = 0)
{
    QStringList cells(10);
    cells[0] = title;
    if (group1Column >= 0) {
        cells[1 + group1Column] = QString::number(d1);
        cells[4 + group1Column] = QString::number(d2);
        cells[7 + group1Column] = QString::number(d3);
    }
    return cells.join(QLatin1Char('|'));
}

} // namespace

class BalanceSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateCode_data();
    void templateCode();
    void rangePart_data();
    void rangePart();
    void build_data();
    void build();
    void rebuildReplaces();
    void contraDifferenceIsCurrency();
    void failureKeepsWhatWasBuilt_data();
    void failureKeepsWhatWasBuilt();
};

void BalanceSheetTest::templateCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::newRow("summary") << "1-ÖZET BİLANÇO" << "BILTABOZET";
    QTest::newRow("detailed") << "2-DETAY BİLANÇO" << "BILTABDETAY";
    QTest::newRow("empty") << "" << "BILTABDETAY";
    QTest::newRow("typed 1x") << "1x" << "BILTABOZET";
    QTest::newRow("blank first") << " 1" << "BILTABDETAY";
}

void BalanceSheetTest::templateCode()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QCOMPARE(BalanceSheetBuilder::templateCode(kind), code);
}

void BalanceSheetTest::rangePart_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("full") << "250-259" << "250" << "259";
    QTest::newRow("short") << "25" << "25" << "";
    QTest::newRow("start only") << "250" << "250" << "";
    QTest::newRow("dash") << "250-" << "250" << "";
    QTest::newRow("one end digit") << "250-2" << "250" << "2";
    QTest::newRow("empty") << "" << "" << "";
}

void BalanceSheetTest::rangePart()
{
    QFETCH(QString, range);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QCOMPARE(BalanceSheetBuilder::rangePart(range, 1), start);
    QCOMPARE(BalanceSheetBuilder::rangePart(range, 5), end);
}

void BalanceSheetTest::build_data()
{
    QTest::addColumn<QStringList>("templates"); // "code|order|section|range|title|column"
    QTest::addColumn<QString>("special");
    QTest::addColumn<QStringList>("assets");
    QTest::addColumn<QStringList>("liabilities");

    const QString A = row("AKTİFLER");
    const QString P = row("PASİFLER");
    const QString D = "BILTABDETAY";
    const QString dm = "D-Maddi Duran Varlıklar";

    QTest::newRow("rows before the first section add nothing")
        << QStringList{D + "|1||100-100|Kasa|A", D + "|2|AKT|100-100|Kasa 2|A"} << "ENF"
        << QStringList{A, row("Kasa 2", 0, 1000, 1200, 1200)} << QStringList{};
    QTest::newRow("section row with amounts")
        << QStringList{D + "|1|AKT|100-102|Dönen Varlıklar|B"} << "ENF"
        << QStringList{A, row("Dönen Varlıklar", 1, 1000, 1200, 1150)} << QStringList{};
    QTest::newRow("own lines only add nothing")
        << QStringList{D + "|1|AKT|153-153|Stoklar|A"} << "ENF" << QStringList{A} << QStringList{};
    QTest::newRow("a line without special code stays out")
        << QStringList{D + "|1|AKT|102-102|Bankalar|A"} << "ENF" << QStringList{A} << QStringList{};
    QTest::newRow("credit balance shown positive")
        << QStringList{D + "|1|PAS|320-320|Satıcılar|B"} << "ENF" << QStringList{}
        << QStringList{P, row("Satıcılar", 1, 400, 500, 500)};
    QTest::newRow("column letter D keeps the title only")
        << QStringList{D + "|1|AKT|100-100|Kasa|D", D + "|2||100-100|Kasa 2|"} << "ENF"
        << QStringList{A, row("Kasa"), row("Kasa 2")} << QStringList{};
    QTest::newRow("below a currency cent fraction adds nothing")
        << QStringList{D + "|1|AKT|500-500|Yok|A"} << "ENF" << QStringList{A} << QStringList{};
    QTest::newRow("fixed assets less the later contra")
        << QStringList{D + "|1|AKT|250-250|" + dm + "  \t|C", D + "|2||257-257|Birikmiş Amortisman|C",
                       D + "|3||268-268|Birikmiş Tükenme|C"}
        << "ENF"
        << QStringList{A, row(dm + "  \t", 2, 5000, 4880, 5000), row("Birikmiş Amortisman", 2, -300, 300, 300),
                       row("Birikmiş Tükenme", 2, -120, 120, 120)}
        << QStringList{};
    QTest::newRow("no contra")
        << QStringList{D + "|1|AKT|250-250|" + dm + "|C"} << "ENF" << QStringList{A, row(dm, 2, 5000, 5000, 5000)}
        << QStringList{};
    QTest::newRow("title in capitals is not adjusted")
        << QStringList{D + "|1|AKT|250-250|D-MADDİ DURAN VARLIKLAR|C", D + "|2||257-257|Amortisman|C"} << "ENF"
        << QStringList{A, row("D-MADDİ DURAN VARLIKLAR", 2, 5000, 5000, 5000), row("Amortisman", 2, -300, 300, 300)}
        << QStringList{};
    QTest::newRow("liabilities are not adjusted")
        << QStringList{D + "|1|AKT|257-257|Amortisman|C", D + "|2|PAS|250-250|" + dm + "|C"} << "ENF"
        << QStringList{A, row("Amortisman", 2, -300, 300, 300)} << QStringList{P, row(dm, 2, 5000, 5000, 5000)};
    QTest::newRow("contra on the liabilities side is not one")
        << QStringList{D + "|1|PAS|257-257|Amortisman|C"} << "ENF" << QStringList{}
        << QStringList{P, row("Amortisman", 2, 300, 300, 300)};
    QTest::newRow("empty special code counts only coded lines")
        << QStringList{D + "|1|AKT|100-100|Kasa|A", D + "|2||153-153|Stoklar|A"} << ""
        << QStringList{A, row("Kasa", 0, 1000, 0, 1200), row("Stoklar", 0, 0, 30, 30)} << QStringList{};
    QTest::newRow("summary template chosen, detailed left alone")
        << QStringList{"BILTABOZET|1|AKT|100-100|Kasa|A"} << "ENF" << QStringList{} << QStringList{};
}

void BalanceSheetTest::build()
{
    QFETCH(QStringList, templates);
    QFETCH(QString, special);
    QFETCH(QStringList, assets);
    QFETCH(QStringList, liabilities);

    LedgerFixture f;
    f.exec(QString::fromUtf8(kLines));
    for (const QString &t : std::as_const(templates)) {
        const QStringList c = t.split(QLatin1Char('|'));
        f.exec(QStringLiteral("INSERT INTO MUHBILTAN VALUES ('%1', %2, '%3', '%4', '%5', '%6')")
                   .arg(c[0], c[1], c[2], c[3], c[4], c[5]));
    }
    FakeWorkbench wb;
    wb.edit2 = special;
    BalanceSheetRows rows;
    rows.append(BalanceSide::Assets, BalanceRow{QStringLiteral("eski"), {}});
    BalanceSheetBuilder(f.host, wb, rows).CarDonem();

    QCOMPARE(dump(rows, BalanceSide::Assets), assets);
    QCOMPARE(dump(rows, BalanceSide::Liabilities), liabilities);
}

void BalanceSheetTest::rebuildReplaces()
{
    LedgerFixture f;
    f.exec(QString::fromUtf8(kLines));
    f.exec("INSERT INTO MUHBILTAN VALUES ('BILTABOZET', 2, '', '320-320', 'Satıcılar', 'A'),"
           " ('BILTABOZET', 1, 'PAS', '', 'Kısa Vadeli', 'A')");
    FakeWorkbench wb;
    wb.kind = "1-ÖZET BİLANÇO";
    BalanceSheetRows rows;
    BalanceSheetBuilder builder(f.host, wb, rows);
    builder.CarDonem();
    const QVector<BalanceRow> first = rows.rows(BalanceSide::Liabilities);
    QCOMPARE(dump(rows, BalanceSide::Liabilities), (QStringList{row("PASİFLER"), row("Satıcılar", 0, 400, 500, 500)}));
    builder.CarDonem();
    QCOMPARE(rows.rows(BalanceSide::Liabilities), first);
    QVERIFY(rows.rows(BalanceSide::Assets).isEmpty());
    QCOMPARE(rows.rows(BalanceSide::Liabilities).first().field("D1A"), QVariant());
    QCOMPARE(rows.rows(BalanceSide::Liabilities).last().field("D2A"), QVariant(500.0));
}

void BalanceSheetTest::contraDifferenceIsCurrency()
{
    // 0.3 - 0.1 in binary is 0.19999999999999998; the field holds 0.2.
    LedgerFixture f;
    f.exec("INSERT INTO MUHHAR (MUHHARMUHKOD, MUHHARBATIPI, MUHHARTUTAR, MUHHARCINSI, MUHHAROZELKOD) VALUES"
           " ('250', 1, 0.3, 4, ''), ('257', 2, 0.1, 4, '')");
    f.exec("INSERT INTO MUHBILTAN VALUES ('BILTABDETAY', 1, 'AKT', '250-250', 'D-Maddi Duran Varlıklar', 'C'),"
           " ('BILTABDETAY', 2, '', '257-257', 'Amortisman', 'C')");
    FakeWorkbench wb;
    BalanceSheetRows rows;
    BalanceSheetBuilder(f.host, wb, rows).CarDonem();
    QCOMPARE(rows.rows(BalanceSide::Assets).size(), 3);
    QVERIFY(rows.rows(BalanceSide::Assets).at(1).amount(2, QLatin1Char('C')) == 0.2);
}

void BalanceSheetTest::failureKeepsWhatWasBuilt_data()
{
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QStringList>("assets");

    // The template read fails before anything is emptied: the last build stays.
    QTest::newRow("template") << "DROP TABLE MUHBILTAN" << QStringList{row("AKTİFLER"), row("Kasa", 0, 1000, 1200, 1200)};
    // The amounts fail after the heading of the first row went in.
    QTest::newRow("amounts") << "DROP TABLE MUHHAR" << QStringList{row("AKTİFLER")};
}

void BalanceSheetTest::failureKeepsWhatWasBuilt()
{
    QFETCH(QString, drop);
    QFETCH(QStringList, assets);

    LedgerFixture f;
    f.exec(QString::fromUtf8(kLines));
    f.exec("INSERT INTO MUHBILTAN VALUES ('BILTABDETAY', 1, 'AKT', '100-100', 'Kasa', 'A'),"
           " ('BILTABDETAY', 2, 'PAS', '320-320', 'Satıcılar', 'B')");
    FakeWorkbench wb;
    BalanceSheetRows rows;
    BalanceSheetBuilder builder(f.host, wb, rows);
    builder.CarDonem();
    QCOMPARE(rows.rows(BalanceSide::Liabilities).size(), 2);

    f.exec(drop);
    QVERIFY_THROWS_EXCEPTION(AppError, builder.CarDonem());
    QCOMPARE(dump(rows, BalanceSide::Assets), assets);
    QCOMPARE(rows.rows(BalanceSide::Liabilities).isEmpty(), assets.size() == 1);
}

QTEST_GUILESS_MAIN(BalanceSheetTest)
#include "tst_balancesheet.moc"
