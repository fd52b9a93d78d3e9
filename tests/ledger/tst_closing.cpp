#include "LedgerFixture.h"

#include "AppError.h"
#include "ClosingRun.h"
#include "PostingRun.h"

#include <QtTest>

Q_DECLARE_METATYPE(QVector<AdjustmentRow>)

namespace {

const QString kQuestion = "Dikkat|698 li hesapların Kapatma fişini oluşturur.\rSabitlerdeki Kapatma hesabını "
                          "kullanır.\rİşlemi Başlatmak istiyor musunuz?";
const QString kDone = "Kapat İşlemi Tamamlandı!\rLütfen işlemlerin sonunda MUHASEBE-Servis-Dosya "
                      "İşlemleri-KART-HAREKET Kontrolu yapmayı unutmayın!";

// Lines as "reference|line|account|text|side|amount|date", by reference and line.
QStringList lines(LedgerFixture &f)
{
    QStringList out;
    for (const QSqlRecord &r : f.rows("SELECT * FROM MUHHAR ORDER BY MUHHARREFNO, MUHHARSIRANO"))
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(r.value("MUHHARREFNO").toInt())
                   .arg(r.value("MUHHARSIRANO").toInt())
                   .arg(r.value("MUHHARMUHKOD").toString(), r.value("MUHHARACIKLAMA").toString())
                   .arg(r.value("MUHHARBATIPI").toInt())
                   .arg(r.value("MUHHARTUTAR").toDouble(), 0, 'f', 2)
                   .arg(r.value("MUHHAREVRAKTAR").toString().left(10));
    return out;
}

AdjustmentRow postedRow(const QString &adjustment, double difference, const QString &side,
                        const QDate &date = QDate(2024, 12, 31))
{
    return adjustmentRow("153", adjustment, difference, side, date, true);
}

// Two posted rows closed once, on a fresh host: what a second closing meets.
struct ClosedOnce
{
    ClosedOnce()
    {
        grid.rows = {postedRow("698.1", 100, "B"), postedRow("698.2", 30, "A")};
        wb.gridFile = f.m_dir.filePath("001_2024.vexu");
        ClosingRun(f.host, grid, wb, state).run();
    }
    LedgerFixture f;
    FakeGrid grid;
    FakeWorkbench wb;
    LedgerState state;
};

} // namespace

class ClosingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closing_data();
    void closing();
    void nothingToClose_data();
    void nothingToClose();
    void answeredNo();
    void afterPosting();
    void failureAtSecondRow_data();
    void failureAtSecondRow();
    void rerunAfterFailure_data();
    void rerunAfterFailure();
    void secondClosingAsks();
    void markCountsByContent_data();
    void markCountsByContent();
};

void ClosingTest::closing_data()
{
    QTest::addColumn<QVector<AdjustmentRow>>("rows");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("balanced");

    const QString h = "Hesap 153";
    const QDate nov(2024, 11, 30);
    const QString v15 = "EDF000015 MAHSUP Fişi Oluşturuldu.";
    const QVector<AdjustmentRow> three = {postedRow("698", 100, "B"), postedRow("698", 30, "A", nov),
                                          postedRow("698.01", 20, "B", nov)};

    QTest::newRow("three rows, one voucher")
        << three << true
        << QStringList{"100|1|698|" + h + "|1|100.00|2024-12-31", "100|2|698|" + h + "|2|30.00|2024-11-30",
                       "100|3|698.01|" + h + "|1|20.00|2024-11-30",
                       "100|4|570|GEÇMİŞ YILLAR ZARARLARI|2|90.00|2024-11-30"}
        << QStringList{v15, v15, v15} << true;
    QTest::newRow("three rows, three vouchers")
        << three << false
        << QStringList{"100|1|698|" + h + "|1|100.00|2024-12-31", "101|1|698|" + h + "|2|30.00|2024-11-30",
                       "102|1|698.01|" + h + "|1|20.00|2024-11-30",
                       "102|2|570|GEÇMİŞ YILLAR ZARARLARI|2|20.00|2024-11-30"}
        << QStringList{v15, "EDF000016 MAHSUP Fişi Oluşturuldu.", "EDF000017 MAHSUP Fişi Oluşturuldu."} << false;
    QTest::newRow("debit row, credit balancing")
        << QVector<AdjustmentRow>{postedRow("698", 100, "B")} << true
        << QStringList{"100|1|698|" + h + "|1|100.00|2024-12-31", "100|2|570|GEÇMİŞ YILLAR ZARARLARI|2|100.00|2024-12-31"}
        << QStringList{v15} << true;
    QTest::newRow("credit row, debit balancing")
        << QVector<AdjustmentRow>{postedRow("698", 100, "A")} << true
        << QStringList{"100|1|698|" + h + "|2|100.00|2024-12-31", "100|2|580|GEÇMİŞ YILLAR KARLARI|1|100.00|2024-12-31"}
        << QStringList{v15} << true;
    QTest::newRow("net zero")
        << QVector<AdjustmentRow>{postedRow("698", 100, "B"), postedRow("698", 100, "A")} << true
        << QStringList{"100|1|698|" + h + "|1|100.00|2024-12-31", "100|2|698|" + h + "|2|100.00|2024-12-31",
                       "100|3|580|GEÇMİŞ YILLAR KARLARI|1|0.00|2024-12-31"}
        << QStringList{v15, v15} << true;
    QTest::newRow("other adjustment account stays out of the net")
        << QVector<AdjustmentRow>{postedRow("648", 100, "B")} << true
        << QStringList{"100|1|648|" + h + "|1|100.00|2024-12-31", "100|2|580|GEÇMİŞ YILLAR KARLARI|1|0.00|2024-12-31"}
        << QStringList{v15} << false;
    QTest::newRow("any side but B is credit")
        << QVector<AdjustmentRow>{postedRow("698", 1, "b"), postedRow("698", 2, ""), postedRow("698", 4, "A")} << true
        << QStringList{"100|1|698|" + h + "|2|1.00|2024-12-31", "100|2|698|" + h + "|2|2.00|2024-12-31",
                       "100|3|698|" + h + "|2|4.00|2024-12-31", "100|4|580|GEÇMİŞ YILLAR KARLARI|1|7.00|2024-12-31"}
        << QStringList{v15, v15, v15} << true;
    QTest::newRow("negative difference keeps its sign")
        << QVector<AdjustmentRow>{postedRow("698", -50, "B")} << true
        << QStringList{"100|1|698|" + h + "|1|-50.00|2024-12-31", "100|2|580|GEÇMİŞ YILLAR KARLARI|1|50.00|2024-12-31"}
        << QStringList{v15} << false;
    QTest::newRow("cents of a large net")
        << QVector<AdjustmentRow>{postedRow("698", 1234567.89, "B")} << true
        << QStringList{"100|1|698|" + h + "|1|1234567.89|2024-12-31",
                       "100|2|570|GEÇMİŞ YILLAR ZARARLARI|2|1234567.89|2024-12-31"}
        << QStringList{v15} << true;

    // Only flagged rows naming both accounts; a blank code counts. The
    // balancing line takes the last grid row's date.
    AdjustmentRow unflagged = postedRow("698", 1, "B");
    unflagged.Sec = false;
    AdjustmentRow noAccount = postedRow("698", 2, "B");
    noAccount.HESKOD.clear();
    AdjustmentRow blank = postedRow("698", 4, "B");
    blank.HESKOD = " ";
    AdjustmentRow lastNoAdjustment = postedRow("698", 8, "B", QDate(2025, 1, 31));
    lastNoAdjustment.EDHESKOD.clear();
    QTest::newRow("rows that do not qualify")
        << QVector<AdjustmentRow>{unflagged, noAccount, blank, lastNoAdjustment} << true
        << QStringList{"100|1|698|" + h + "|1|4.00|2024-12-31", "100|2|570|GEÇMİŞ YILLAR ZARARLARI|2|4.00|2025-01-31"}
        << QStringList{v15} << true;
}

void ClosingTest::closing()
{
    QFETCH(QVector<AdjustmentRow>, rows);
    QFETCH(bool, single);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, log);
    QFETCH(bool, balanced);

    LedgerFixture f;
    FakeGrid grid;
    grid.rows = rows;
    FakeWorkbench wb;
    wb.single = single;
    LedgerState state;
    ClosingRun(f.host, grid, wb, state).run();

    QCOMPARE(lines(f), expected);
    QCOMPARE(wb.log, log);
    QCOMPARE(wb.questions, QStringList{kQuestion});
    QCOMPARE(wb.messages, QStringList{kDone});
    QVERIFY(!wb.waiting);
    // The closing run stores, flags and locks nothing.
    QCOMPARE(grid.stores, 0);
    QVERIFY(!grid.locked);
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(grid.rows.at(i).Sec, rows.at(i).Sec);
    QCOMPARE(state.voucherNumber, QString(log.last()).left(9));
    f.checkInvariants(balanced);
}

void ClosingTest::nothingToClose_data()
{
    QTest::addColumn<QVector<AdjustmentRow>>("rows");
    QTest::newRow("empty grid") << QVector<AdjustmentRow>{};
    QTest::newRow("no row posted") << QVector<AdjustmentRow>{adjustmentRow("153", "698", 10)};
}

void ClosingTest::nothingToClose()
{
    QFETCH(QVector<AdjustmentRow>, rows);

    LedgerFixture f;
    FakeGrid grid;
    grid.rows = rows;
    FakeWorkbench wb;
    LedgerState state;
    ClosingRun(f.host, grid, wb, state).run();

    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHFIS").toInt(), 0);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHHAR").toInt(), 0);
    QCOMPARE(wb.messages, QStringList{"Kapatılacak satır bulunamadı: kapatma fişi oluşturulmadı."});
    QVERIFY(wb.log.isEmpty());
    QVERIFY(!wb.waiting);
    f.checkInvariants(true);
}

void ClosingTest::answeredNo()
{
    LedgerFixture f;
    FakeGrid grid;
    grid.rows = {postedRow("698", 100, "B")};
    FakeWorkbench wb;
    wb.answer = false;
    LedgerState state;
    ClosingRun(f.host, grid, wb, state).run();

    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHHAR").toInt(), 0);
    QVERIFY(wb.messages.isEmpty());
    QCOMPARE(wb.cursorChanges, 0);
}

void ClosingTest::afterPosting()
{
    // Posting, then closing twice: the same rows close again in new vouchers.
    LedgerFixture f;
    FakeGrid grid;
    grid.rows = {adjustmentRow("153", "698", 100, "B"), adjustmentRow("253", "698", 40, "A"),
                 adjustmentRow("320", "", 5, "A")};
    FakeWorkbench wb;
    LedgerState state;
    PostingRun(f.host, grid, wb, state).run();
    ClosingRun closing(f.host, grid, wb, state);
    closing.run();
    closing.run();

    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHFIS").toInt(), 3);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARREFNO=102").toInt(), 3);
    QCOMPARE(state.voucherReference, 102);
    QCOMPARE(state.voucherNumber, QStringLiteral("EDF000017"));
    f.checkInvariants(true);
}

void ClosingTest::failureAtSecondRow_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("fault");

    const QString header = "CREATE TRIGGER fault BEFORE INSERT ON MUHFIS WHEN NEW.MUHFISREFNO=101 "
                           "BEGIN SELECT RAISE(ABORT, 'header refused'); END;";
    const QString line = "CREATE TRIGGER fault BEFORE INSERT ON MUHHAR WHEN NEW.MUHHARMUHKOD='698.2' "
                         "BEGIN SELECT RAISE(ABORT, 'line refused'); END;";
    const QString totals = "CREATE TRIGGER fault BEFORE INSERT ON MUHMIZDEGER WHEN NEW.MUHKOD='698.2' "
                           "BEGIN SELECT RAISE(ABORT, 'totals refused'); END;";
    const QString balancing = "CREATE TRIGGER fault BEFORE INSERT ON MUHHAR WHEN NEW.MUHHARMUHKOD IN ('570','580') "
                              "BEGIN SELECT RAISE(ABORT, 'balancing refused'); END;";

    QTest::newRow("per row: header") << false << header;
    QTest::newRow("per row: closing line") << false << line;
    QTest::newRow("per row: totals") << false << totals;
    QTest::newRow("one voucher: closing line") << true << line;
    QTest::newRow("one voucher: totals") << true << totals;
    QTest::newRow("per row: balancing line") << false << balancing;
    QTest::newRow("one voucher: balancing line") << true << balancing;
}

void ClosingTest::failureAtSecondRow()
{
    QFETCH(bool, single);
    QFETCH(QString, fault);

    // The run is one transaction: a failure anywhere leaves none of its vouchers.
    LedgerFixture f;
    f.exec(fault);
    FakeGrid grid;
    grid.rows = {postedRow("698.1", 100, "B"), postedRow("698.2", 30, "A"), postedRow("698.3", 20, "B")};
    FakeWorkbench wb;
    wb.single = single;
    LedgerState state;
    QVERIFY_THROWS_EXCEPTION(AppError, ClosingRun(f.host, grid, wb, state).run());

    QVERIFY(lines(f).isEmpty());
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHFIS").toInt(), 0);
    QVERIFY(wb.log.isEmpty());
    QVERIFY(wb.messages.isEmpty());
    QVERIFY(!wb.waiting);
    QCOMPARE(state.voucherReference, 0);
    QCOMPARE(state.carry, CarryPoint{});
    f.checkInvariants(false);
}

void ClosingTest::rerunAfterFailure_data()
{
    addVoucherModes();
}

// A failure injected at every write of a closing run, then the run again: each
// row is closed exactly once, whichever write failed.
void ClosingTest::rerunAfterFailure()
{
    QFETCH(bool, single);

    const QStringList tables{"MUHFIS", "MUHHAR", "MUHMIZDEGER", "HARREFNO", "EVRAKNO"};
    auto injectAt = [&](LedgerFixture &f, int position) {
        f.exec("CREATE TABLE writes (n INTEGER); INSERT INTO writes VALUES (0);");
        for (const QString &table : tables)
            for (const QString &event : {QStringLiteral("INSERT"), QStringLiteral("UPDATE")})
                f.exec(QStringLiteral("CREATE TRIGGER fault_%1_%2 BEFORE %2 ON %1 BEGIN UPDATE writes SET n=n+1; "
                                      "SELECT RAISE(ABORT, 'injected') WHERE (SELECT n FROM writes)=%3; END;")
                           .arg(table, event)
                           .arg(position));
    };
    auto removeFaults = [&](LedgerFixture &f) {
        for (const QString &table : tables)
            for (const QString &event : {QStringLiteral("INSERT"), QStringLiteral("UPDATE")})
                f.exec(QStringLiteral("DROP TRIGGER fault_%1_%2").arg(table, event));
    };
    auto setUp = [&](LedgerFixture &f, FakeGrid &grid, FakeWorkbench &wb, LedgerState &state) {
        grid.rows = {adjustmentRow("153", "698.1", 100, "B"), adjustmentRow("253", "698.2", 40, "A"),
                     adjustmentRow("320", "698.3", 5, "B", QDate(2024, 11, 30))};
        wb.single = single;
        wb.gridFile = f.m_dir.filePath("001_2024.vexu");
        PostingRun(f.host, grid, wb, state).run();
        f.snapshot();
    };

    int writes = 0;
    {
        LedgerFixture f;
        FakeGrid grid;
        FakeWorkbench wb;
        LedgerState state;
        setUp(f, grid, wb, state);
        injectAt(f, 0);
        ClosingRun(f.host, grid, wb, state).run();
        writes = f.scalar("SELECT n FROM writes").toInt();
    }
    QVERIFY(writes > 10);

    int tried = 0;
    int closedTwice = 0;
    for (int position = 1; position <= writes; ++position) {
        LedgerFixture f;
        FakeGrid grid;
        FakeWorkbench wb;
        LedgerState state;
        setUp(f, grid, wb, state);
        const QStringList before = lines(f);
        injectAt(f, position);
        QVERIFY_THROWS_EXCEPTION(AppError, ClosingRun(f.host, grid, wb, state).run());
        QCOMPARE(lines(f), before);
        removeFaults(f);

        wb.questions.clear();
        ClosingRun(f.host, grid, wb, state).run();
        ++tried;
        QCOMPARE(wb.questions.size(), 1); // no "already closed" question after a failed run
        for (const char *account : {"698.1", "698.2", "698.3"}) {
            // the adjustment line of the posting and one closing line
            const int count = f.scalar(QStringLiteral("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='%1'").arg(account)).toInt();
            if (count > 2)
                ++closedTwice;
            QCOMPARE(count, 2);
        }
        f.checkInvariants(single);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("closing %s: %d failure positions tried, %d rows closed twice", single ? "one voucher" : "per row", tried,
          closedTwice);
    QCOMPARE(tried, writes);
    QCOMPARE(closedTwice, 0);
}

void ClosingTest::secondClosingAsks()
{
    ClosedOnce c;
    auto &[f, grid, wb, state] = c;
    QCOMPARE(wb.questions.size(), 1);
    QVERIFY(QFile::exists(wb.gridFile + ".kapatma"));
    const QStringList once = lines(f);

    // Asked again, answered No: nothing written.
    wb.questions.clear();
    wb.answers = {true, false};
    ClosingRun(f.host, grid, wb, state).run();
    QCOMPARE(wb.questions.size(), 2);
    QVERIFY(wb.questions.at(1).contains("Kapatma fişi bu satırlar için zaten oluşturuldu."));
    QCOMPARE(lines(f), once);

    // Other rows: no second question.
    FakeGrid other;
    other.rows = {postedRow("698.4", 10, "B")};
    wb.questions.clear();
    wb.answers.clear();
    ClosingRun(f.host, other, wb, state).run();
    QCOMPARE(wb.questions.size(), 1);

    // Answered Yes: closed again, and asked the next time too.
    wb.questions.clear();
    wb.answers = {true, true};
    ClosingRun(f.host, other, wb, state).run();
    QCOMPARE(wb.questions.size(), 2);
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM MUHHAR WHERE MUHHARMUHKOD='698.4'").toInt(), 2);

    // A mark whose vouchers the host lost (the run died before its commit) asks nothing and goes.
    f.exec("DELETE FROM MUHHAR WHERE MUHHARMUHKOD IN ('570','580')");
    wb.questions.clear();
    wb.answers.clear();
    ClosingRun(f.host, grid, wb, state).reconcile();
    QVERIFY(!QFile::exists(wb.gridFile + ".kapatma"));
}

void ClosingTest::markCountsByContent_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("asked");
    QTest::newRow("as written") << QString() << true;
    QTest::newRow("amount within half a kuruş") << "UPDATE MUHHAR SET MUHHARTUTAR=MUHHARTUTAR+0.004" << true;
    // The run's commit rolled back and another program's voucher took its references and line numbers.
    QTest::newRow("another program's lines on the same places")
        << "UPDATE MUHHAR SET MUHHAROZELKOD='', MUHHARACIKLAMA='Kasa'" << false;
    QTest::newRow("the same lines under another kind of header") << "UPDATE MUHFIS SET MUHFISKAYNAK=1" << false;
    QTest::newRow("a closing line gone") << "DELETE FROM MUHHAR WHERE MUHHARMUHKOD='698.2'" << false;
    QTest::newRow("the balancing line gone") << "DELETE FROM MUHHAR WHERE MUHHARMUHKOD IN ('570','580')" << false;
}

// The mark counts only while the host holds the closing lines and the
// balancing line it names, with their content.
void ClosingTest::markCountsByContent()
{
    QFETCH(QString, between);
    QFETCH(bool, asked);
    ClosedOnce c;
    auto &[f, grid, wb, state] = c;
    if (!between.isEmpty())
        f.exec(between);

    wb.questions.clear();
    wb.answers = {true, false};
    ClosingRun(f.host, grid, wb, state).run();
    QCOMPARE(wb.questions.size(), asked ? 2 : 1);
}

QTEST_GUILESS_MAIN(ClosingTest)
#include "tst_closing.moc"
