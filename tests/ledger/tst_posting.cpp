#include "LedgerFixture.h"

#include "AppError.h"
#include "ExpectThrow.h"
#include "Formats.h"
#include "HostSql.h"
#include "LocalZone.h"
#include "PostingRun.h"
#include "RunRecords.h"
#include "VoucherWriter.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QtTest>

#include <sqlite3.h>

Q_DECLARE_METATYPE(QVector<AdjustmentRow>)

namespace {

const QString kDone = QStringLiteral("İşlem Tamamlandı!\rLütfen işlemlerin sonunda MUHASEBE-Servis-Dosya "
                                     "İşlemleri-KART-HAREKET Kontrolu yapmayı unutmayın!");

QString posted(const QString &number)
{
    return number + QStringLiteral(" MAHSUP Fişi Oluşturuldu.");
}

// Headers as "reference|number|date|debit total|credit total", in reference order.
QStringList headers(LedgerFixture &f)
{
    QStringList out;
    for (const QSqlRecord &r : f.rows(QStringLiteral("SELECT * FROM MUHFIS ORDER BY MUHFISREFNO")))
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r.value(QStringLiteral("MUHFISREFNO")).toInt())
                   .arg(r.value(QStringLiteral("MUHFISNO")).toString(), r.value(QStringLiteral("MUHFISTAR")).toString())
                   .arg(r.value(QStringLiteral("MUHFISBORCTOP")).toDouble())
                   .arg(r.value(QStringLiteral("MUHFISALACAKTOP")).toDouble());
    return out;
}

// Lines as "reference|line|account|side|amount", in the order they were inserted.
QStringList lines(LedgerFixture &f, const QString &where = QString())
{
    QStringList out;
    for (const QSqlRecord &r : f.rows(QStringLiteral("SELECT * FROM MUHHAR %1 ORDER BY rowid").arg(where)))
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r.value(QStringLiteral("MUHHARREFNO")).toInt())
                   .arg(r.value(QStringLiteral("MUHHARSIRANO")).toInt())
                   .arg(r.value(QStringLiteral("MUHHARMUHKOD")).toString())
                   .arg(r.value(QStringLiteral("MUHHARBATIPI")).toInt())
                   .arg(r.value(QStringLiteral("MUHHARTUTAR")).toDouble());
    return out;
}

// Kind-1 and other totals as "account|year|month|kind|debit|credit".
QStringList totals(LedgerFixture &f)
{
    QStringList out;
    for (const QSqlRecord &r :
         f.rows(QStringLiteral("SELECT * FROM MUHMIZDEGER ORDER BY MUHKOD, MUHYIL, MUHAY, MUHRAKTIP")))
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(r.value(QStringLiteral("MUHKOD")).toString())
                   .arg(r.value(QStringLiteral("MUHYIL")).toInt())
                   .arg(r.value(QStringLiteral("MUHAY")).toInt())
                   .arg(r.value(QStringLiteral("MUHRAKTIP")).toInt())
                   .arg(r.value(QStringLiteral("MUHBORC")).toDouble())
                   .arg(r.value(QStringLiteral("MUHALACAK")).toDouble());
    return out;
}

} // namespace

class PostingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void voucherNumber_data();
    void voucherNumber();
    void headerColumns();
    void lineColumns_data();
    void lineColumns();
    void lineNumbers_data();
    void lineNumbers();
    void upkeep_data();
    void upkeep();
    void run_data();
    void run();
    void secondRunAndClear();
    void failureAtSecondRow_data();
    void failureAtSecondRow();
    void missingCounterRow_data();
    void missingCounterRow();
    void counterTakenOnce();
    void serverCounterStatements_data();
    void serverCounterStatements();
    void gridFileFailsAfterCommit_data();
    void gridFileFailsAfterCommit();
    void journalSettledByContent_data();
    void journalSettledByContent();
    void damagedJournal_data();
    void damagedJournal();
    void unreadableJournalIsReported();
    void alreadyPosted_data();
    void alreadyPosted();
    void openVoucherChangedBetweenRows_data();
    void openVoucherChangedBetweenRows();
    void journalAppends();
};

void PostingTest::voucherNumber_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("digits");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("six digits") << "EDF" << 6 << qint64(15) << "EDF000015";
    QTest::newRow("no digits") << "EDF" << 0 << qint64(15) << "EDF15";
    QTest::newRow("negative count") << "EDF" << -3 << qint64(15) << "EDF15";
    QTest::newRow("eleven") << "EDF" << 11 << qint64(15) << "EDF00000000015";
    QTest::newRow("twelve pads to eleven") << "EDF" << 12 << qint64(15) << "EDF00000000015";
    QTest::newRow("longer number whole") << "EDF" << 4 << qint64(123456) << "EDF123456";
    QTest::newRow("empty prefix") << "" << 14 << qint64(7) << "00000000007";
    QTest::newRow("zero prefix") << "0" << 3 << qint64(7) << "0007";
    QTest::newRow("hash") << "#" << 3 << qint64(7) << "#007";
    QTest::newRow("full stop") << "A." << 3 << qint64(7) << "A.007";
    QTest::newRow("comma") << "," << 3 << qint64(7) << ",007";
    QTest::newRow("semicolon") << ";" << 3 << qint64(7) << ";007";
    QTest::newRow("apostrophe") << "'" << 3 << qint64(7) << "'007";
    QTest::newRow("double quote") << "\"" << 3 << qint64(7) << "\"007";
    QTest::newRow("E+") << "E+" << 3 << qint64(7) << "E+007";
}

void PostingTest::voucherNumber()
{
    QFETCH(QString, prefix);
    QFETCH(int, digits);
    QFETCH(qint64, number);
    QFETCH(QString, expected);
    QCOMPARE(formVoucherNumber(prefix, digits, number), expected);
}

void PostingTest::headerColumns()
{
    LedgerFixture f;
    f.exec(QStringLiteral("UPDATE EVRAKNO SET EVRONTAKI='E''+#' WHERE EVRNOMODUL=4"));
    FakeGrid grid;
    grid.rows = {adjustmentRow(QStringLiteral("153"), QStringLiteral("698"), -12.3456789)};
    FakeWorkbench wb;
    wb.single = false;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();

    const QVector<QSqlRecord> rows = f.rows(QStringLiteral("SELECT * FROM MUHFIS"));
    QCOMPARE(rows.size(), 1);
    const QSqlRecord h = rows.first();
    auto text = [&h](const char *column) { return h.value(QString::fromLatin1(column)).toString(); };
    const QString day = QStringLiteral("2024-12-31 00:00:00");
    const QString zeroDay = QStringLiteral("1900-01-01 00:00:00");
    for (const char *c : {"MUHFISTAR", "MUHFISHAZTAR", "MUHFISKONTTAR", "MUHFISONAYTAR"})
        QCOMPARE(text(c), day);
    for (const char *c : {"MUHFISDOVTAR", "MUHFISTRNTAR"})
        QCOMPARE(text(c), zeroDay);
    // The integer 0 in a text column is the text "0".
    QCOMPARE(h.value(QStringLiteral("MUHFISDOVKOD")).metaType().id(), QMetaType::QString);
    QCOMPARE(text("MUHFISDOVKOD"), QStringLiteral("0"));
    QCOMPARE(text("MUHFISDOVTUR"), QStringLiteral("0"));
    QCOMPARE(text("MUHFISNO"), QStringLiteral("E'+#000015"));
    QCOMPARE(h.value(QStringLiteral("MUHFISREFNO")).toInt(), 100);
    // The difference in kuruş, as the grid shows it.
    QCOMPARE(h.value(QStringLiteral("MUHFISBORCTOP")).toDouble(), -12.35);
    QCOMPARE(h.value(QStringLiteral("MUHFISALACAKTOP")).toDouble(), -12.35);
    QCOMPARE(text("MUHFISOZELKOD1"), wb.edit2);
    QCOMPARE(text("MUHFISEKCHAR2"), wb.edit1);
    for (const char *c : {"MUHFISHAZKOD", "MUHFISKONTKOD", "MUHFISONAYKOD"})
        QCOMPARE(text(c), wb.edit3);
    QCOMPARE(text("MUHFISISYKOD"), QStringLiteral("MERKEZ"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(text("MUHFISSAAT")).hasMatch());
    const QList<QPair<const char *, int>> integers = {
        {"MUHFISCINSI", 1},    {"MUHFISYEVNO", 0},   {"MUHFISKAYITONC", 4},   {"MUHFISOZELFLAG", 0},
        {"MUHFISKAYNAK", 4},   {"MUHFISBASFLAG", 0}, {"MUHFISMATATEFLAG", 1}, {"MUHFISSEVNO", 1},
        {"MUHFISTRNREFNO", 0}, {"MUHFISEDURUM", 0},  {"MUHFISDOVKUR", 0},     {"MUHFISEKTUT2", 0}};
    for (const auto &[column, value] : integers)
        QCOMPARE(h.value(QString::fromLatin1(column)).toInt(), value);
    for (const char *c : {"MUHFISMASMER", "MUHFISOZELKOD2", "MUHFISHAZNOT", "MUHFISBELTUR", "MUHFISEKCHAR5"})
        QCOMPARE(text(c), QString());

    QCOMPARE(state.voucherReference, 100);
    QCOMPARE(state.voucherNumber, QStringLiteral("E'+#000015"));
    // Only module 4's counters moved.
    QCOMPARE(f.scalar(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='1'")).toInt(), 900);
    QCOMPARE(f.scalar(QStringLiteral("SELECT EVRNO FROM EVRAKNO WHERE EVRNOMODUL=1")).toInt(), 70);
    f.checkInvariants(true);
}

void PostingTest::lineColumns_data()
{
    QTest::addColumn<AdjustmentRow>("row");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QByteArray>("zone"); // TZ for the case, when not empty

    QTest::newRow("negative difference") << adjustmentRow(QStringLiteral("153"), QStringLiteral("698"), -40.125)
                                         << -40.13 << "2024-12-31 00:00:00" << QByteArray();
    AdjustmentRow empty = adjustmentRow(QStringLiteral("153"), QStringLiteral("698"), 0);
    empty.AKTUTAR.reset();
    empty.EVRAKTAR = QDate();
    QTest::newRow("empty difference and date") << empty << 0.0 << "1899-12-30 00:00:00" << QByteArray();
    // Sunday's midnight is skipped there; the voucher is still dated at its midnight.
    QTest::newRow("midnight the clocks skip")
        << adjustmentRow(QStringLiteral("153"), QStringLiteral("698"), 5, QStringLiteral("B"), QDate(2024, 9, 8)) << 5.0
        << "2024-09-08 00:00:00" << QByteArray(LocalZone::kSkippedMidnight);
}

void PostingTest::lineColumns()
{
    QFETCH(AdjustmentRow, row);
    QFETCH(double, amount);
    QFETCH(QString, date);
    QFETCH(QByteArray, zone);
    const LocalZone localZone(zone);
    if (!zone.isEmpty())
        QVERIFY2(row.EVRAKTAR.startOfDay().time() != QTime(0, 0), "the zone rule did not take effect");

    LedgerFixture f;
    FakeGrid grid;
    grid.rows = {row};
    FakeWorkbench wb;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();

    const QVector<QSqlRecord> rows = f.rows(QStringLiteral("SELECT * FROM MUHHAR ORDER BY rowid"));
    QCOMPARE(rows.size(), 2);
    for (const QSqlRecord &l : rows) {
        auto text = [&l](const char *column) { return l.value(QString::fromUtf8(column)).toString(); };
        QCOMPARE(l.value(QStringLiteral("MUHHARTUTAR")).toDouble(), amount);
        QCOMPARE(text("MUHHARTAR"), date);
        QCOMPARE(text("MUHHAREVRAKTAR"), date);
        for (const char *c : {"MUHHAREKDATE1", "MUHHAREKDATE2", "MUHHARVADESİ"})
            QCOMPARE(text(c), QStringLiteral("1900-01-01 00:00:00"));
        QCOMPARE(text("MUHHARACIKLAMA"), row.HESADI);
        QCOMPARE(text("MUHHARNO"), QStringLiteral("EDF000015"));
        QCOMPARE(text("MUHHAREVRAKNO"), QString());
        QCOMPARE(text("MUHHAROZELKOD"), wb.edit2);
        QCOMPARE(l.value(QStringLiteral("MUHHARREFNO")).toInt(), 100);
        QCOMPARE(l.value(QStringLiteral("MUHHARCINSI")).toInt(), 1);
        QCOMPARE(l.value(QStringLiteral("MUHHARKAYITONC")).toInt(), 4);
        QCOMPARE(l.value(QStringLiteral("MUHHARKAYNAK")).toInt(), 4);
        QCOMPARE(l.value(QStringLiteral("MUHHARMATATEFLAG")).toInt(), 1);
        QCOMPARE(text("MUHHARSTKKOD"), QString());
    }
    f.checkInvariants(true);
}

void PostingTest::lineNumbers_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QStringList>("expected"); // the row's lines in insert order

    QTest::newRow("first, debit") << QList<int>{} << "B" << QStringList{"100|1|153|1|10", "100|2|698|2|10"};
    QTest::newRow("first, credit") << QList<int>{} << "A" << QStringList{"100|2|153|2|10", "100|1|698|1|10"};
    QTest::newRow("lower-case b is credit") << QList<int>{} << "b" << QStringList{"100|2|153|2|10", "100|1|698|1|10"};
    QTest::newRow("empty side is credit") << QList<int>{} << "" << QStringList{"100|2|153|2|10", "100|1|698|1|10"};
    QTest::newRow("after line 7") << QList<int>{1, 2, 3, 4, 5, 6, 7} << "B"
                                  << QStringList{"100|8|153|1|10", "100|9|698|2|10"};
    QTest::newRow("gaps stay") << QList<int>{1, 2, 5} << "A" << QStringList{"100|7|153|2|10", "100|6|698|1|10"};
}

void PostingTest::lineNumbers()
{
    QFETCH(QList<int>, existing);
    QFETCH(QString, side);
    QFETCH(QStringList, expected);

    LedgerFixture f;
    for (int n : existing)
        f.exec(QStringLiteral("INSERT INTO MUHHAR (MUHHARREFNO, MUHHARSIRANO, MUHHARMUHKOD, MUHHARBATIPI, MUHHARTUTAR)"
                              " VALUES (100, %1, '100', 1, 0)")
                   .arg(n));
    FakeGrid grid;
    grid.rows = {adjustmentRow(QStringLiteral("153"), QStringLiteral("698"), 10, side)};
    FakeWorkbench wb;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();

    QCOMPARE(lines(f, QStringLiteral("WHERE MUHHARMUHKOD<>'100'")), expected);
}

void PostingTest::upkeep_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QVector<AdjustmentRow>>("rows");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QStringList>("expected");

    const QString none;
    const QDate dec(2024, 12, 31);
    QTest::newRow("new totals rows") << none << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10)} << true
                                     << QStringList{"153|2024|12|1|10|0", "698|2024|12|1|0|10"};
    QTest::newRow("existing row added to")
        << "INSERT INTO MUHMIZDEGER VALUES ('153', 2024, 12, 1, 500, 20);"
        << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10, "A")} << true
        << QStringList{"153|2024|12|1|500|30", "698|2024|12|1|10|0"};
    QTest::newRow("empty totals count as 0")
        << "INSERT INTO MUHMIZDEGER VALUES ('153', 2024, 12, 1, NULL, NULL);"
        << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10)} << true
        << QStringList{"153|2024|12|1|10|0", "698|2024|12|1|0|10"};
    QTest::newRow("kind 2 beside")
        << "INSERT INTO MUHMIZDEGER VALUES ('153', 2024, 12, 2, 7, 8);"
        << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10)} << true
        << QStringList{"153|2024|12|1|10|0", "153|2024|12|2|7|8", "698|2024|12|1|0|10"};
    QTest::newRow("account equals adjustment account")
        << none << QVector<AdjustmentRow>{adjustmentRow("698", "698", 10)} << true << QStringList{"698|2024|12|1|10|10"};
    QTest::newRow("three rows, one voucher")
        << none
        << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10), adjustmentRow("153", "698", 20, "A"),
                                  adjustmentRow("253", "698", 5)}
        << true << QStringList{"153|2024|12|1|10|20", "253|2024|12|1|5|0", "698|2024|12|1|20|15"};
    QTest::newRow("three rows, three vouchers")
        << none
        << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10), adjustmentRow("153", "698", 20, "A"),
                                  adjustmentRow("253", "698", 5)}
        << false << QStringList{"153|2024|12|1|10|20", "253|2024|12|1|5|0", "698|2024|12|1|20|15"};
    QTest::newRow("two months")
        << none
        << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10, "B", dec),
                                  adjustmentRow("153", "698", 20, "B", QDate(2024, 11, 30))}
        << true
        << QStringList{"153|2024|11|1|20|0", "153|2024|12|1|10|0", "698|2024|11|1|0|20", "698|2024|12|1|0|10"};
    // Lines another program left under the voucher's reference are not the run's: never carried.
    QTest::newRow("lines of others under the reference")
        << "INSERT INTO MUHHAR (MUHHARREFNO, MUHHARSIRANO, MUHHARMUHKOD, MUHHARBATIPI, MUHHARTUTAR, MUHHAREVRAKTAR)"
           " VALUES (100, 1, '320', 0, 4, '2024-12-31 00:00:00'), (100, 2, '320', 3, 6, '2024-12-31 00:00:00');"
        << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10)} << true
        << QStringList{"153|2024|12|1|10|0", "698|2024|12|1|0|10"};
}

void PostingTest::upkeep()
{
    QFETCH(QString, setup);
    QFETCH(QVector<AdjustmentRow>, rows);
    QFETCH(bool, single);
    QFETCH(QStringList, expected);

    LedgerFixture f;
    if (!setup.isEmpty())
        f.exec(setup);
    f.snapshot();
    FakeGrid grid;
    grid.rows = rows;
    FakeWorkbench wb;
    wb.single = single;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();

    QCOMPARE(totals(f), expected);
    if (!QTest::currentDataTag() || qstrcmp(QTest::currentDataTag(), "lines of others under the reference") != 0)
        f.checkInvariants(true);
}

void PostingTest::run_data()
{
    QTest::addColumn<QVector<AdjustmentRow>>("rows");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QStringList>("expectedHeaders");
    QTest::addColumn<int>("expectedLines");
    QTest::addColumn<QStringList>("expectedLog");

    const QDate d1(2024, 12, 31);
    const QDate d2(2024, 11, 30);
    const QVector<AdjustmentRow> three = {adjustmentRow("153", "698", 10, "B", d1), adjustmentRow("253", "698", 20, "A", d2),
                                          adjustmentRow("255", "698", 5.5, "B", d2)};
    const QString a = posted(QStringLiteral("EDF000015"));
    QTest::newRow("three rows, one voucher")
        << three << true << QStringList{"100|EDF000015|2024-12-31 00:00:00|35.5|35.5"} << 6
        << QStringList{a, a, a, "Toplam:3 Fiş Oluşturuldu.", "İşlem Tamamlandı."};
    QTest::newRow("three rows, three vouchers")
        << three << false
        << QStringList{"100|EDF000015|2024-12-31 00:00:00|10|10", "101|EDF000016|2024-11-30 00:00:00|20|20",
                       "102|EDF000017|2024-11-30 00:00:00|5.5|5.5"}
        << 6
        << QStringList{a, posted(QStringLiteral("EDF000016")), posted(QStringLiteral("EDF000017")),
                       "Toplam:3 Fiş Oluşturuldu.", "İşlem Tamamlandı."};

    QVector<AdjustmentRow> firstFlagged = three;
    firstFlagged[0].Sec = true;
    QTest::newRow("header for the first row posted")
        << firstFlagged << true << QStringList{"100|EDF000015|2024-11-30 00:00:00|25.5|25.5"} << 4
        << QStringList{a, a, "Toplam:2 Fiş Oluşturuldu.", "İşlem Tamamlandı."};

    QVector<AdjustmentRow> gap = three;
    gap[1].EDHESKOD.clear();
    QTest::newRow("row without adjustment account")
        << gap << false
        << QStringList{"100|EDF000015|2024-12-31 00:00:00|10|10", "101|EDF000016|2024-11-30 00:00:00|5.5|5.5"} << 4
        << QStringList{a, posted(QStringLiteral("EDF000016")), "Toplam:2 Fiş Oluşturuldu.", "İşlem Tamamlandı."};

    QTest::newRow("blank account code is an account")
        << QVector<AdjustmentRow>{adjustmentRow(" ", "698", 3)} << true
        << QStringList{"100|EDF000015|2024-12-31 00:00:00|3|3"} << 2
        << QStringList{a, "Toplam:1 Fiş Oluşturuldu.", "İşlem Tamamlandı."};

    QTest::newRow("empty grid") << QVector<AdjustmentRow>{} << true << QStringList{} << 0
                                << QStringList{"Toplam:0 Fiş Oluşturuldu.", "İşlem Tamamlandı."};
}

void PostingTest::run()
{
    QFETCH(QVector<AdjustmentRow>, rows);
    QFETCH(bool, single);
    QFETCH(QStringList, expectedHeaders);
    QFETCH(int, expectedLines);
    QFETCH(QStringList, expectedLog);

    LedgerFixture f;
    FakeGrid grid;
    grid.rows = rows;
    FakeWorkbench wb;
    wb.single = single;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();

    QCOMPARE(headers(f), expectedHeaders);
    QCOMPARE(lines(f).size(), expectedLines);
    QCOMPARE(wb.log, expectedLog);
    QCOMPARE(wb.messages, QStringList{kDone});
    QCOMPARE(state.postedCount, expectedLog.size() - 2);
    QVERIFY(!grid.rows.isEmpty());
    for (const AdjustmentRow &r : std::as_const(grid.rows))
        QVERIFY(r.Sec);
    QVERIFY(grid.locked);
    QVERIFY(!wb.waiting);
    f.checkInvariants(true);
}

void PostingTest::secondRunAndClear()
{
    LedgerFixture f;
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10), adjustmentRow("253", "698", 20)};
    FakeWorkbench wb;
    LedgerState state;
    PostingRun posting(f.host, grid, wb, state);
    posting.run();

    // Flags are the guard: a second run posts nothing and stays locked.
    wb.log.clear();
    posting.run();
    QCOMPARE(wb.log, (QStringList{"Toplam:0 Fiş Oluşturuldu.", "İşlem Tamamlandı."}));
    QCOMPARE(headers(f).size(), 1);
    QVERIFY(grid.locked);

    // "[x]" clears the flags and unlocks without touching the host; the next run posts again.
    wb.log.clear();
    posting.clearPosted();
    QCOMPARE(grid.rows[0].Sec, false);
    QCOMPARE(grid.rows[1].Sec, false);
    QVERIFY(!grid.locked);
    QVERIFY(!wb.waiting);
    QVERIFY(wb.log.isEmpty());
    QCOMPARE(headers(f).size(), 1);
    posting.run();
    QCOMPARE(headers(f).size(), 2);
    QCOMPARE(lines(f).size(), 8);
    f.checkInvariants(true);
}

void PostingTest::failureAtSecondRow_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<AdjustmentRow>("second");

    const AdjustmentRow plain = adjustmentRow("253", "698", 20, "A", QDate(2024, 11, 30));
    AdjustmentRow longName = plain;
    longName.HESADI = QString(81, QLatin1Char('x'));
    AdjustmentRow failLine = plain;
    failLine.EDHESKOD = QStringLiteral("FAIL");

    const QString counter = "CREATE TRIGGER fault BEFORE UPDATE ON HARREFNO WHEN OLD.HARREFDEGER=101 "
                            "BEGIN SELECT RAISE(ABORT, 'counter refused'); END;";
    const QString header = "CREATE TRIGGER fault BEFORE INSERT ON MUHFIS WHEN NEW.MUHFISREFNO=101 "
                           "BEGIN SELECT RAISE(ABORT, 'header refused'); END;";
    const QString line = "CREATE TRIGGER fault BEFORE INSERT ON MUHHAR WHEN NEW.MUHHARMUHKOD='FAIL' "
                         "BEGIN SELECT RAISE(ABORT, 'line refused'); END;";
    const QString totals = "CREATE TRIGGER fault BEFORE INSERT ON MUHMIZDEGER WHEN NEW.MUHKOD='253' "
                           "BEGIN SELECT RAISE(ABORT, 'totals refused'); END;";
    const QString headerTotals = "CREATE TRIGGER fault BEFORE UPDATE ON MUHFIS "
                                 "BEGIN SELECT RAISE(ABORT, 'header totals refused'); END;";

    QTest::newRow("per row: counter") << false << counter << plain;
    QTest::newRow("per row: header") << false << header << plain;
    QTest::newRow("per row: first line too long") << false << QString() << longName;
    QTest::newRow("per row: second line") << false << line << failLine;
    QTest::newRow("per row: totals") << false << totals << plain;
    QTest::newRow("one voucher: first line too long") << true << QString() << longName;
    QTest::newRow("one voucher: second line") << true << line << failLine;
    QTest::newRow("one voucher: totals") << true << totals << plain;
    QTest::newRow("one voucher: header totals") << true << headerTotals << plain;
}

void PostingTest::failureAtSecondRow()
{
    QFETCH(bool, single);
    QFETCH(QString, fault);
    QFETCH(AdjustmentRow, second);

    LedgerFixture f;
    if (!fault.isEmpty())
        f.exec(fault);
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10), second, adjustmentRow("255", "698", 5)};
    FakeWorkbench wb;
    wb.single = single;
    LedgerState state;
    PostingRun posting(f.host, grid, wb, state);
    QVERIFY_THROWS_EXCEPTION(AppError, posting.run());

    // The first row stays posted and flagged; nothing of the second remains.
    QCOMPARE(headers(f), QStringList{"100|EDF000015|2024-12-31 00:00:00|10|10"});
    QCOMPARE(lines(f), (QStringList{"100|1|153|1|10", "100|2|698|2|10"}));
    QCOMPARE(totals(f), (QStringList{"153|2024|12|1|10|0", "698|2024|12|1|0|10"}));
    QCOMPARE(grid.rows[0].Sec, true);
    QCOMPARE(grid.rows[1].Sec, false);
    QCOMPARE(grid.rows[2].Sec, false);
    QVERIFY(!grid.locked);
    QVERIFY(!wb.waiting);
    QCOMPARE(wb.log, QStringList{posted(QStringLiteral("EDF000015"))});
    QVERIFY(wb.messages.isEmpty());
    QCOMPARE(state.voucherReference, 100);
    QCOMPARE(state.voucherNumber, QStringLiteral("EDF000015"));
    QCOMPARE(state.carry, (CarryPoint{100, 2}));
    QCOMPARE(state.postedCount, 1);
    f.checkInvariants(true);
    if (QTest::currentTestFailed())
        return;

    // Once the fault is gone, the next run posts the rest in a new voucher.
    if (!fault.isEmpty())
        f.exec(QStringLiteral("DROP TRIGGER fault"));
    grid.rows[1] = adjustmentRow("253", "698", 20, "A", QDate(2024, 11, 30));
    posting.run();
    QCOMPARE(headers(f).size(), single ? 2 : 3);
    QCOMPARE(lines(f).size(), 6);
    f.checkInvariants(true);
}

void PostingTest::missingCounterRow_data()
{
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("named");

    QTest::newRow("reference") << "DELETE FROM HARREFNO WHERE HARREFMODUL='4'" << "HARREFNO";
    QTest::newRow("document number") << "DELETE FROM EVRAKNO WHERE EVRNOMODUL=4" << "EVRAKNO";
}

void PostingTest::missingCounterRow()
{
    QFETCH(QString, remove);
    QFETCH(QString, named);

    LedgerFixture f;
    f.exec(remove);
    f.snapshot();
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10)};
    FakeWorkbench wb;
    LedgerState state;
    const auto e = thrownBy<AppError>([&] { PostingRun(f.host, grid, wb, state).run(); });
    QVERIFY2(e, "the run went through without its counter");
    QVERIFY2(e->message().contains(named), qPrintable(e->message()));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT SUM(HARREFDEGER) FROM HARREFNO")).toInt(), named == QLatin1String("HARREFNO") ? 900 : 1000);
    QCOMPARE(f.scalar(QStringLiteral("SELECT SUM(EVRNO) FROM EVRAKNO")).toInt(), named == QLatin1String("EVRAKNO") ? 70 : 85);
    QCOMPARE(grid.rows[0].Sec, false);
    QCOMPARE(state.voucherReference, 0);
}

namespace {

// A second writer on its own connection that takes references the atomic way.
struct OtherWriter
{
    sqlite3 *db = nullptr;
    QList<int> taken;

    explicit OtherWriter(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 20);
    }
    ~OtherWriter() { sqlite3_close(db); }

    void take()
    {
        sqlite3_stmt *step = nullptr;
        sqlite3_prepare_v2(db,
                           "UPDATE HARREFNO SET HARREFDEGER=HARREFDEGER+1 WHERE HARREFMODUL='4' "
                           "RETURNING HARREFDEGER-1",
                           -1, &step, nullptr);
        if (sqlite3_step(step) == SQLITE_ROW)
            taken.append(sqlite3_column_int(step, 0));
        sqlite3_finalize(step);
    }
};

int takeAtHeader(unsigned, void *context, void *statement, void *)
{
    if (qstrncmp(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)), "INSERT INTO MUHFIS", 18) == 0)
        static_cast<OtherWriter *>(context)->take();
    return 0;
}

} // namespace

void PostingTest::counterTakenOnce()
{
    // Another writer tries to take a reference while each header is being
    // written; no reference may ever go to both.
    LedgerFixture f;
    OtherWriter other(f.m_dir.filePath(LedgerFixture::kCompany + QStringLiteral(".sqlite")));
    sqlite3 *own = *static_cast<sqlite3 *const *>(f.host.database().driver()->handle().constData());
    sqlite3_trace_v2(own, SQLITE_TRACE_STMT, takeAtHeader, &other);
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10), adjustmentRow("253", "698", 20)};
    FakeWorkbench wb;
    wb.single = false;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();
    sqlite3_trace_v2(own, 0, nullptr, nullptr);
    other.take();

    QList<int> references = other.taken;
    for (const QSqlRecord &r : f.rows("SELECT MUHFISREFNO FROM MUHFIS"))
        references.append(r.value(0).toInt());
    QCOMPARE(references.size(), 2 + other.taken.size());
    QCOMPARE(QSet<int>(references.cbegin(), references.cend()).size(), references.size());
    QVERIFY(other.taken.contains(102));
}

void PostingTest::serverCounterStatements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("reference") << HostSql::stepVoucherReference(HostConnection::Engine::SqlServer);
    QTest::newRow("document number") << HostSql::stepDocumentNumber(HostConnection::Engine::SqlServer);
}

void PostingTest::serverCounterStatements()
{
    // Left on, NOCOUNT would take the row counts from every later statement of
    // the session; a text passing through tempdb must keep the Turkish letters.
    QFETCH(QString, statement);
    QVERIFY(statement.startsWith(QLatin1String("SET NOCOUNT ON;")));
    QVERIFY2(statement.trimmed().endsWith(QLatin1String("SET NOCOUNT OFF")), qPrintable(statement));
    QVERIFY2(!statement.contains(QLatin1String(" VARCHAR(")), qPrintable(statement));
}

void PostingTest::gridFileFailsAfterCommit_data()
{
    addVoucherModes();
}

// Every row's voucher is committed and the flags cannot be stored: the
// journal beside the grid file lets the next start flag them, so they are not
// posted again.
void PostingTest::gridFileFailsAfterCommit()
{
    QFETCH(bool, single);

    LedgerFixture f;
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10), adjustmentRow("253", "698", 20, "A"), adjustmentRow("320", "698", 5)};
    grid.failStoreAt = 1; // the run's one store of the flags, after its first
    FakeWorkbench wb;
    wb.single = single;
    wb.gridFile = f.m_dir.filePath("001_2024.vexu");
    LedgerState state;
    QVERIFY_THROWS_EXCEPTION(AppError, PostingRun(f.host, grid, wb, state).run());
    QVERIFY(QFile::exists(wb.gridFile + ".fis"));
    QCOMPARE(grid.stores, 2);

    // After a restart the file shows the rows unflagged; the journal flags them.
    grid.failStoreAt = -1;
    for (AdjustmentRow &row : grid.rows)
        row.Sec = false;
    wb.log.clear();
    LedgerState restarted;
    PostingRun(f.host, grid, wb, restarted).reconcile();
    QCOMPARE(grid.rows[0].Sec && grid.rows[1].Sec && grid.rows[2].Sec, true);
    QVERIFY(!QFile::exists(wb.gridFile + ".fis"));
    QCOMPARE(wb.log.size(), 1);
    QVERIFY2(wb.log.first().contains("3 satır kaydedilmiş") && wb.log.first().contains("2. satır EDF00001"),
             qPrintable(wb.log.first()));
    QCOMPARE(wb.messages, wb.log);

    PostingRun(f.host, grid, wb, restarted).run();
    QVERIFY(wb.questions.isEmpty());
    for (const char *account : {"153", "253", "320"})
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='%1'").arg(account)).toInt(), 1);
    f.checkInvariants(true);
}

void PostingTest::journalSettledByContent_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<QString>("told");

    // What the host holds between the kill and the restart. The run's
    // commit rolled back ("undone") and another program took the same
    // reference, number and line numbers.
    const QString undone = "DELETE FROM MUHHAR; DELETE FROM MUHFIS; DELETE FROM MUHMIZDEGER;";
    const QString header = "INSERT INTO MUHFIS (MUHFISREFNO, MUHFISNO, MUHFISTAR, MUHFISCINSI, MUHFISKAYITONC, "
                           "MUHFISKAYNAK) VALUES (100, 'EDF000015', '2024-12-31 00:00:00', 1, %1, %2);";
    const QString line = "INSERT INTO MUHHAR (MUHHARREFNO, MUHHARSIRANO, MUHHARMUHKOD, MUHHARACIKLAMA, MUHHARBATIPI, "
                         "MUHHARTUTAR, MUHHARTAR, MUHHAREVRAKTAR, MUHHAROZELKOD, MUHHARNO) VALUES "
                         "(100, %1, '%2', '%3', %4, %5, '2024-12-31 00:00:00', '2024-12-31 00:00:00', '%6', 'EDF000015');";
    auto pair = [&](const QString &text, const QString &code, double amount) {
        return line.arg(1).arg("153", text).arg(1).arg(amount).arg(code)
               + line.arg(2).arg("698", text).arg(2).arg(amount).arg(code);
    };
    QTest::newRow("committed") << QString() << true << "1. satır EDF000015 numaralı fişle kaydedilmiş";
    QTest::newRow("rolled back, nothing else") << undone << false << "1. satırın fişi kaydedilmemiş";
    QTest::newRow("another voucher on the same place")
        << undone + header.arg(1).arg(1) + pair("Kasa", "", 10) << false << "1. satırın fişi kaydedilmemiş";
    QTest::newRow("same lines under another kind of header")
        << undone + header.arg(1).arg(1) + pair("Hesap 153", "ENF", 10) << false << "1. satırın fişi kaydedilmemiş";
    QTest::newRow("another amount") << undone + header.arg(4).arg(4) + pair("Hesap 153", "ENF", 10.01) << false
                                    << "1. satırın fişi kaydedilmemiş";
    QTest::newRow("another special code") << undone + header.arg(4).arg(4) + pair("Hesap 153", "XYZ", 10) << false
                                          << "1. satırın fişi kaydedilmemiş";
    QTest::newRow("line number alone") << "DELETE FROM MUHHAR WHERE MUHHARSIRANO=2;" << false
                                       << "1. satırın fişi kaydedilmemiş";
    QTest::newRow("amount within half a kuruş")
        << "UPDATE MUHHAR SET MUHHARTUTAR=10.004;" << true << "1. satır EDF000015 numaralı fişle kaydedilmiş";
}

// A row counts as posted at the next start only when the host holds its lines
// with their content under a header of the workbench's kind.
void PostingTest::journalSettledByContent()
{
    QFETCH(QString, between);
    QFETCH(bool, flagged);
    QFETCH(QString, told);

    LedgerFixture f;
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10)};
    grid.failStoreAt = 1;
    FakeWorkbench wb;
    wb.gridFile = f.m_dir.filePath("001_2024.vexu");
    LedgerState state;
    QVERIFY_THROWS_EXCEPTION(AppError, PostingRun(f.host, grid, wb, state).run());
    for (const QString &statement : between.split(';', Qt::SkipEmptyParts))
        f.exec(statement);
    const int before = f.scalar("SELECT COUNT(*) FROM MUHHAR WHERE MUHHAROZELKOD='ENF'").toInt();

    grid.failStoreAt = -1;
    grid.rows[0].Sec = false;
    LedgerState restarted;
    PostingRun(f.host, grid, wb, restarted).reconcile();
    QCOMPARE(grid.rows[0].Sec, flagged);
    QVERIFY2(wb.messages.value(0).contains(told), qPrintable(wb.messages.value(0)));
    QVERIFY(!QFile::exists(wb.gridFile + ".fis"));

    // A row the journal could not prove posted is posted by the next run, without a question.
    wb.answer = false;
    PostingRun(f.host, grid, wb, restarted).run();
    QCOMPARE(grid.rows[0].Sec, true);
    const int after = f.scalar("SELECT COUNT(*) FROM MUHHAR WHERE MUHHAROZELKOD='ENF'").toInt();
    QCOMPARE(after - before, flagged ? 0 : 2);
    QVERIFY(wb.questions.isEmpty());
}

void PostingTest::damagedJournal_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("told");
    // How much of the first entry is kept, then what fills the rest (empty: nothing).
    QTest::newRow("cut inside its first line") << QByteArray("cut") << true;
    QTest::newRow("zero-filled") << QByteArray("zeros") << true;
    QTest::newRow("emptied") << QByteArray("empty") << false;
    QTest::newRow("from an earlier version") << QByteArray("old") << true;
    QTest::newRow("naming another row") << QByteArray("other") << true;
}

// A journal that cannot be read, or names a row the grid does not hold, is
// never dropped in silence and never lets a posted row be posted again
// without asking.
void PostingTest::damagedJournal()
{
    QFETCH(QByteArray, damage);
    QFETCH(bool, told);

    LedgerFixture f;
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10), adjustmentRow("253", "698", 20, "A")};
    grid.failStoreAt = 1;
    FakeWorkbench wb;
    wb.gridFile = f.m_dir.filePath("001_2024.vexu");
    const QString journal = wb.gridFile + ".fis";
    LedgerState state;
    QVERIFY_THROWS_EXCEPTION(AppError, PostingRun(f.host, grid, wb, state).run());

    QFile file(journal);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    if (damage == "cut")
        bytes = bytes.left(bytes.indexOf('\t', 10));
    else if (damage == "zeros")
        bytes.fill('\0');
    else if (damage == "empty")
        bytes.clear();
    else if (damage == "old")
        bytes = "0\t100\t1\tEDF000015\n153\n";
    QVERIFY(file.resize(0) && file.seek(0));
    file.write(bytes);
    file.close();
    if (damage == "other")
        grid.rows = {adjustmentRow("500", "698", 1), adjustmentRow("501", "698", 2)};

    grid.failStoreAt = -1;
    for (AdjustmentRow &row : grid.rows)
        row.Sec = false;
    LedgerState restarted;
    PostingRun(f.host, grid, wb, restarted).reconcile();
    QCOMPARE(grid.rows[0].Sec || grid.rows[1].Sec, false);
    QCOMPARE(!wb.messages.isEmpty(), told);
    QVERIFY(!QFile::exists(journal));
    if (damage == "other")
        return;

    // The next run finds both rows' lines in the host and asks; "Hayır" posts none and flags them.
    wb.answer = false;
    PostingRun(f.host, grid, wb, restarted).run();
    QCOMPARE(wb.questions.size(), 1);
    QVERIFY2(wb.questions.first().contains("EDF000015 numaralı fiş: 1., 2. satırlar"), qPrintable(wb.questions.first()));
    QCOMPARE(grid.rows[0].Sec && grid.rows[1].Sec, true);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHHAR").toInt(), 4);
    f.checkInvariants(true);
}

// A journal that is there but cannot be read (a folder in its place stands
// for one this user may not read: file modes do not stop root) is told.
void PostingTest::unreadableJournalIsReported()
{
    LedgerFixture f;
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10)};
    FakeWorkbench wb;
    wb.gridFile = f.m_dir.filePath("001_2024.vexu");
    QVERIFY(QDir().mkpath(wb.gridFile + ".fis"));
    LedgerState state;
    PostingRun(f.host, grid, wb, state).reconcile();
    QCOMPARE(wb.messages.size(), 1);
    QVERIFY2(wb.messages.first().contains("Yarıda kalan fiş oluşturmanın kaydı tam okunamadı"),
             qPrintable(wb.messages.first()));
    QCOMPARE(grid.rows[0].Sec, false);
}

void PostingTest::alreadyPosted_data()
{
    QTest::addColumn<QVector<AdjustmentRow>>("earlier");
    QTest::addColumn<QString>("between");
    QTest::addColumn<QVector<AdjustmentRow>>("rows");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<int>("newLines");

    const AdjustmentRow a = adjustmentRow("153", "698", 10);
    const AdjustmentRow b = adjustmentRow("253", "698", 20, "A");
    AdjustmentRow aPosted = a;
    aPosted.Sec = true;
    QTest::newRow("[x] then run, No") << QVector<AdjustmentRow>{a, b} << QString() << QVector<AdjustmentRow>{a, b}
                                      << false << QStringList{"EDF000015 numaralı fiş: 1., 2. satırlar"} << 0;
    QTest::newRow("[x] then run, Yes") << QVector<AdjustmentRow>{a, b} << QString() << QVector<AdjustmentRow>{a, b}
                                       << true << QStringList{"EDF000015 numaralı fiş: 1., 2. satırlar"} << 4;
    QTest::newRow("rows in two vouchers")
        << QVector<AdjustmentRow>{a, b} << "UPDATE MUHHAR SET MUHHARNO='EDF000099' WHERE MUHHARSIRANO>2;"
        << QVector<AdjustmentRow>{b, a} << false
        << QStringList{"EDF000099 numaralı fiş: 1. satır", "EDF000015 numaralı fiş: 2. satır"} << 0;
    QTest::newRow("vouchers deleted by the accountant")
        << QVector<AdjustmentRow>{a, b} << "DELETE FROM MUHHAR; DELETE FROM MUHFIS;" << QVector<AdjustmentRow>{a, b}
        << false << QStringList{} << 4;
    QTest::newRow("two like rows, one in the host")
        << QVector<AdjustmentRow>{a} << QString() << QVector<AdjustmentRow>{a, a} << false
        << QStringList{"EDF000015 numaralı fiş: 1. satır"} << 2;
    QTest::newRow("a flagged row answers for its own lines")
        << QVector<AdjustmentRow>{a} << QString() << QVector<AdjustmentRow>{aPosted, a} << false << QStringList{} << 2;
}

// Before anything is written, due rows whose two lines the host already holds
// are named in one question.
void PostingTest::alreadyPosted()
{
    QFETCH(QVector<AdjustmentRow>, earlier);
    QFETCH(QString, between);
    QFETCH(QVector<AdjustmentRow>, rows);
    QFETCH(bool, answer);
    QFETCH(QStringList, named);
    QFETCH(int, newLines);

    LedgerFixture f;
    FakeGrid grid;
    FakeWorkbench wb;
    LedgerState state;
    if (!earlier.isEmpty()) {
        grid.rows = earlier;
        PostingRun(f.host, grid, wb, state).run();
    }
    for (const QString &statement : between.split(';', Qt::SkipEmptyParts))
        f.exec(statement);
    f.snapshot();
    const int before = f.scalar("SELECT COUNT(*) FROM MUHHAR").toInt();

    grid.rows = rows;
    wb.answer = answer;
    wb.questions.clear();
    wb.log.clear();
    PostingRun(f.host, grid, wb, state).run();
    QCOMPARE(wb.questions.size(), named.isEmpty() ? 0 : 1);
    if (!named.isEmpty()) {
        const QString question = wb.questions.first();
        QVERIFY2(question.contains("\r" + named.join('\r') + "\r"), qPrintable(question));
        QCOMPARE(question.count(QStringLiteral(" numaralı fiş")), named.size());
    }
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHHAR").toInt() - before, newLines);
    for (const AdjustmentRow &row : std::as_const(grid.rows))
        QVERIFY(row.Sec);
    f.checkInvariants(true);
}

void PostingTest::openVoucherChangedBetweenRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a line added") << "INSERT INTO MUHHAR (MUHHARREFNO, MUHHARSIRANO, MUHHARMUHKOD, MUHHARBATIPI, "
                                     "MUHHARTUTAR, MUHHAREVRAKTAR) VALUES (100, 3, '999', 1, 7, '2024-12-31 00:00:00')";
    QTest::newRow("its last line deleted") << "DELETE FROM MUHHAR WHERE MUHHARSIRANO=2";
    QTest::newRow("its first line deleted") << "DELETE FROM MUHHAR WHERE MUHHARSIRANO=1";
    // As the host product changes a voucher: with its header's totals.
    QTest::newRow("a line changed with the header's totals")
        << "UPDATE MUHHAR SET MUHHARTUTAR=11 WHERE MUHHARSIRANO=1; UPDATE MUHFIS SET MUHFISBORCTOP=11";
    QTest::newRow("the voucher deleted") << "DELETE FROM MUHHAR; DELETE FROM MUHFIS";
}

namespace {

struct Between
{
    sqlite3 *db = nullptr;
    QString change;
    int commits = 0;
};

// Runs the change on a second connection just before the run's second row begins.
int changeAtSecondRow(unsigned, void *context, void *statement, void *)
{
    auto *b = static_cast<Between *>(context);
    if (qstrncmp(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)), "BEGIN", 5) == 0 && ++b->commits == 2)
        for (const QString &s : b->change.split(';', Qt::SkipEmptyParts))
            sqlite3_exec(b->db, s.toUtf8().constData(), nullptr, nullptr, nullptr);
    return 0;
}

} // namespace

// One voucher for all rows: a second program changes the open voucher between
// two rows; the run stops naming it, writes nothing more, and the foreign
// line never reaches the monthly totals.
void PostingTest::openVoucherChangedBetweenRows()
{
    QFETCH(QString, change);

    LedgerFixture f;
    f.snapshot();
    Between between;
    between.change = change;
    sqlite3_open_v2(f.m_dir.filePath(LedgerFixture::kCompany + ".sqlite").toUtf8().constData(), &between.db,
                    SQLITE_OPEN_READWRITE, nullptr);
    sqlite3 *own = *static_cast<sqlite3 *const *>(f.host.database().driver()->handle().constData());
    sqlite3_trace_v2(own, SQLITE_TRACE_STMT, changeAtSecondRow, &between);
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 10), adjustmentRow("253", "698", 20), adjustmentRow("320", "698", 5)};
    FakeWorkbench wb;
    LedgerState state;
    const auto e = thrownBy<AppError>([&] { PostingRun(f.host, grid, wb, state).run(); });
    QVERIFY2(e, "the run went on over a changed voucher");
    QVERIFY2(e->message().startsWith("EDF000015 numaralı fiş bu işlemin bıraktığı gibi değil"), qPrintable(e->message()));
    sqlite3_trace_v2(own, 0, nullptr, nullptr);
    sqlite3_close(between.db);

    QCOMPARE(grid.rows[0].Sec, true);
    QCOMPARE(grid.rows[1].Sec, false);
    QCOMPARE(grid.rows[2].Sec, false);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD IN ('253', '320')").toInt(), 0);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHMIZDEGER WHERE MUHKOD IN ('253', '320', '999')").toInt(), 0);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHMIZDEGER").toInt(), 2);
}

// The journal grows in blocks and keeps its size while entries go in; what a
// run adds goes after what an earlier one left.
void PostingTest::journalAppends()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("001_2024.vexu.fis");
    AdjustmentRow row = adjustmentRow("153\t1", "698\n", 10.005);
    row.HESADI = "Yüzde %, sekme\t";
    {
        RunRecords::Journal journal(path);
        journal.append({0, row, 100, 1, "EDF000015", "ENF"});
        QCOMPARE(QFileInfo(path).size(), 64 * 1024);
        for (int i = 1; i < 400; ++i)
            journal.append({i, row, 100, 1 + 2 * i, "EDF000015", "ENF"});
        QCOMPARE(QFileInfo(path).size() % (64 * 1024), 0);
    }
    RunRecords::Journal(path).append({400, row, 101, 1, "EDF000016", "ENF"});
    const RunRecords::JournalContent read = RunRecords::readJournal(path);
    QCOMPARE(read.damaged, 0);
    QCOMPARE(read.intents.size(), 401);
    const RunRecords::Intent &last = read.intents.last();
    QCOMPARE(last.row, 400);
    QCOMPARE(last.reference, 101);
    QCOMPARE(last.voucherNumber, QString("EDF000016"));
    QCOMPARE(last.specialCode, QString("ENF"));
    QCOMPARE(last.content.HESKOD, row.HESKOD);
    QCOMPARE(last.content.EDHESKOD, row.EDHESKOD);
    QCOMPARE(last.content.HESADI, row.HESADI);
    QCOMPARE(*last.content.AKTUTAR, 10.01);
    QCOMPARE(last.content.EVRAKTAR, row.EVRAKTAR);
}

QTEST_GUILESS_MAIN(PostingTest)
#include "tst_posting.moc"
