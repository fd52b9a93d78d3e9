#include "AdjustmentRows.h"
#include "AppError.h"
#include "Coefficient.h"
#include "FakeEnvironment.h"
#include "Formats.h"
#include "GridFile.h"
#include "GridHandlers.h"
#include "HostFixture.h"
#include "TextFile.h"

#include <QTest>

using namespace AdjustmentRows;

using IndexRows = QList<QVariantList>; // {year, month, value} in insertion order

class TestGridHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
        m_host = std::make_unique<HostFixture>();
        m_host->connect();
        m_env = std::make_unique<FakeEnvironment>(m_host->connection);
        m_rows = std::make_unique<RowStore>(QStringLiteral("dxMemData1"));
        define(*m_rows);
        m_rows->open();
        m_handlers = std::make_unique<GridHandlers>(*m_rows, *m_env);
        m_handlers->install();
    }
    void cleanup()
    {
        m_handlers.reset();
        m_rows.reset();
        m_env.reset();
        m_host.reset();
    }

    void coefficient_data()
    {
        QTest::addColumn<IndexRows>("indexes");
        QTest::addColumn<bool>("yearIndex");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QVariant>("coefficient");
        // Why the coefficient cannot be computed, as the grid marks the row; empty when it is.
        QTest::addColumn<QString>("gap");

        const IndexRows plain{{2005, 3, 1000.25}, {2024, 12, 1200.5}};
        QTest::newRow("base over the month's index") << plain << false << "320" << QDate(2005, 3, 10) << 1000.0 << QVariant(1.2002)
            << QString();
        QTest::newRow("simple average") << IndexRows{{2005, 3, 1000.0}, {2024, 12, 1200.0}} << false << "153.01"
                                        << QDate(2005, 3, 10) << 1000.0 << QVariant(1.09091)
            << QString();
        QTest::newRow("base in single precision") << IndexRows{{2005, 3, 0.0001}, {2024, 12, 1859.38}} << false << "320"
                                                  << QDate(2005, 3, 1) << 1.0 << QVariant(18593800.04883)
            << QString();
        const IndexRows around2005{{2004, 6, 400.0}, {2004, 12, 500.0}, {2005, 1, 800.0}, {2024, 12, 1000.0}};
        QTest::newRow("June 2004 takes December 2004") << around2005 << false << "320" << QDate(2004, 6, 15) << 10.0 << QVariant(2.0)
            << QString();
        QTest::newRow("January 2005 takes its month") << around2005 << false << "320" << QDate(2005, 1, 1) << 10.0 << QVariant(1.25)
            << QString();
        QTest::newRow("empty date takes December 2004") << around2005 << false << "320" << QDate() << 10.0 << QVariant(2.0)
            << QString();
        QTest::newRow("two rows for the month keep it")
            << IndexRows{{2005, 3, 800.0}, {2005, 3, 800.0}, {2024, 12, 1000.0}} << false << "320" << QDate(2005, 3, 1) << 1000.0
            << QVariant(1.1)
            << QStringLiteral("Mart 2005 için 2 endeks satırı var (Tarih)");
        QTest::newRow("no row for the month keeps it") << plain << false << "320" << QDate(2006, 3, 1) << 1000.0 << QVariant(1.1)
            << QStringLiteral("Mart 2006 endeksi yok (Tarih)");
        QTest::newRow("base from the voucher month")
            << IndexRows{{2024, 6, 900.0}, {2005, 3, 450.0}, {2024, 12, 1000.0}} << true << "320" << QDate(2005, 3, 1) << 1000.0
            << QVariant(2.0) << QString();
        QTest::newRow("voucher month without index gives 0")
            << IndexRows{{2005, 3, 450.0}, {2024, 12, 1000.0}} << true << "320" << QDate(2005, 3, 1) << 1000.0 << QVariant(0.0)
            << QStringLiteral("Haziran 2024 endeksi yok (EVRAK TARİHİ)");
        QTest::newRow("row index 0 is not divided by")
            << IndexRows{{2005, 3, 0.0}, {2024, 12, 1000.0}} << false << "320" << QDate(2005, 3, 1) << 1000.0 << QVariant(1.1)
            << QStringLiteral("Mart 2005 endeksi 0 (Tarih)");
        QTest::newRow("simple-average mean 0 is not divided by")
            << IndexRows{{2005, 3, -1000.0}, {2024, 12, 1000.0}} << false << "150" << QDate(2005, 3, 1) << 1000.0 << QVariant(1.1)
            << QStringLiteral("Mart 2005 endeksi ile taban endeksin ortalaması 0 (Tarih)");
        QTest::newRow("empty index table") << IndexRows{} << false << "320" << QDate(2005, 3, 1) << 1000.0 << QVariant(1.1)
                                           << QStringLiteral("endeks tablosu boş; Mart 2005 endeksi yok (Tarih)");
        QTest::newRow("voucher month is the row's, without index")
            << IndexRows{{2024, 12, 1000.0}} << true << "320" << QDate(2024, 6, 1) << 1000.0 << QVariant(1.1)
            << QStringLiteral("Haziran 2024 endeksi yok (EVRAK TARİHİ, Tarih)");
        QTest::newRow("credit balance stays negative") << IndexRows{{2005, 3, 500.0}, {2024, 12, 1000.0}} << false << "150"
                                                       << QDate(2005, 3, 1) << -1000.0 << QVariant(1.33333)
            << QString();
    }

    void coefficient()
    {
        QFETCH(IndexRows, indexes);
        QFETCH(bool, yearIndex);
        QFETCH(QString, code);
        QFETCH(QDate, date);
        QFETCH(double, amount);
        QFETCH(QVariant, coefficient);
        QFETCH(QString, gap);
        m_host->connection.use(DemoHost::masterDatabase());
        for (const QVariantList &row : indexes)
            m_host->index(row.at(0).toInt(), row.at(1).toInt(), row.at(2).toDouble());
        m_host->connection.use(HostFixture::company2024());
        m_env->yearIndex = yearIndex;
        m_env->documentDate = QDate(2024, 6, 30);

        m_rows->append();
        m_rows->setValue(HESKOD, code);
        m_rows->setValue(TUTAR, amount);
        m_rows->setValue(KATSAYI, 1.1);
        m_rows->setValue(TARIH, date);
        m_handlers->cxGrid1DBTableView1TARIHPropertiesEditValueChanged();

        QCOMPARE(m_rows->state(), RowStore::State::Edit);
        QCOMPARE(m_rows->value(KATSAYI).toDouble(), coefficient.toDouble());
        const double adjusted = amount * coefficient.toDouble();
        QCOMPARE(m_rows->value(EDTUTAR).toDouble(), adjusted);
        QCOMPARE(m_rows->value(AKTUTAR).toDouble(), adjusted - amount);
        // The handler stored what it computed: the grid file holds the row as shown.
        QCOMPARE(TextFile::readAll(QStringLiteral("FISDATA.vexu")), GridFile::content(*m_rows));

        CoefficientCheck check(*m_rows, *m_env);
        check.refresh();
        QCOMPARE(check.gap(0), gap);
    }

    void emptyCoefficientGivesZeroAmount()
    {
        m_rows->append();
        m_rows->setValue(TUTAR, 250.0);
        m_rows->setValue(TARIH, QDate(2024, 1, 1));
        m_handlers->cxGrid1DBTableView1TARIHPropertiesEditValueChanged();
        QVERIFY(m_rows->value(KATSAYI).isNull());
        QCOMPARE(m_rows->value(EDTUTAR).toDouble(), 0.0);
        QCOMPARE(m_rows->value(AKTUTAR).toDouble(), -250.0);
    }

    void simpleAverageGroup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("inGroup");
        const QStringList defaults{QStringLiteral("150"), QStringLiteral("159")};
        QTest::newRow("sub-account") << "153.01" << QStringList{QStringLiteral("153")} << true;
        QTest::newRow("whole code") << "159" << defaults << true;
        QTest::newRow("longer code") << "1590" << defaults << true;
        QTest::newRow("shorter code") << "15" << defaults << false;
        QTest::newRow("other group") << "160.01" << defaults << false;
        QTest::newRow("edit with a blank") << "150.01" << QStringList{QStringLiteral("150 ")} << false;
        QTest::newRow("edit of four digits") << "1500" << QStringList{QStringLiteral("1500")} << false;
        QTest::newRow("case-sensitive") << "abc.1" << QStringList{QStringLiteral("ABC")} << false;
        QTest::newRow("empty edit, empty code") << "" << QStringList{QString()} << true;
        QTest::newRow("empty edit, a code") << "100" << QStringList{QString()} << false;
    }

    void simpleAverageGroup()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, codes);
        QFETCH(bool, inGroup);
        QCOMPARE(Coefficient::inSimpleAverageGroup(code, codes), inGroup);
    }

    void accountLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pick"); // row picked in the list, -1: none
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("side");
        QTest::addColumn<int>("listShown");

        QTest::newRow("prefix of one account") << "10" << -1 << "100" << "KASA" << 4000.0 << "B" << 0;
        QTest::newRow("150 matches two and opens the list") << "150" << 1 << "150.01" << "İLK MADDE ALT" << -700.0 << "B" << 1;
        QTest::newRow("debit below credit, outside groups") << "331" << -1 << "331" << "ORTAKLARA BORÇLAR" << 200.0 << "B" << 0;
        QTest::newRow("credit only, other kinds ignored") << "320" << -1 << "320" << "SATICILAR" << 500.0 << "A" << 0;
        QTest::newRow("no totals outside groups") << "600" << -1 << "600" << "YURT İÇİ SATIŞLAR" << 0.0 << "A" << 0;
        QTest::newRow("no totals in a group") << "159" << -1 << "159" << "SİPARİŞ AVANSLARI" << 0.0 << "B" << 0;
        QTest::newRow("pattern characters match themselves") << "A_B" << -1 << "A_B" << "ALT ÇİZGİ" << 0.0 << "A" << 0;
        QTest::newRow("no match and no row picked") << "999" << -1 << "" << "" << 0.0 << "A" << 1;
        QTest::newRow("star before any adjustment lookup") << "*" << 0 << "100" << "KASA" << 4000.0 << "B" << 1;
    }

    void accountLookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, pick);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(double, amount);
        QFETCH(QString, side);
        QFETCH(int, listShown);
        chartOfAccounts();
        m_env->pickInList = [pick](RowStore &accounts) {
            if (pick >= 0)
                accounts.moveTo(pick);
        };
        m_rows->append();
        m_rows->setValue(EVRAKTAR, QDate(2024, 3, 31));
        m_rows->setValue(EDHESKOD, QStringLiteral("689"));
        m_rows->setValue(HESKOD, typed);
        m_handlers->GETHESKOD();

        QCOMPARE(m_rows->text(HESKOD), code);
        QCOMPARE(m_rows->text(HESADI), name);
        QCOMPARE(m_rows->value(TUTAR).toDouble(), amount);
        QCOMPARE(m_rows->text(BA), side);
        QCOMPARE(m_env->listShown, listShown);
        QCOMPARE(m_rows->text(EDHESKOD), QStringLiteral("698"));
        QCOMPARE(m_env->filter, typed == QLatin1String("*") ? QString() : typed);
        QCOMPARE(m_env->documentDate, QDate(2024, 3, 31));
        QCOMPARE(m_rows->state(), RowStore::State::Edit);
    }

    void starTakesTheRememberedCodes()
    {
        chartOfAccounts();
        m_env->accountCode = QStringLiteral("320");
        m_env->adjustmentCode = QStringLiteral("331");
        m_rows->append();
        m_rows->setValue(HESKOD, QStringLiteral("*"));
        m_handlers->GETHESKOD();
        QCOMPARE(m_rows->text(HESKOD), QStringLiteral("320"));
        m_rows->setValue(EDHESKOD, QStringLiteral("*"));
        m_handlers->cxGrid1DBTableView1EDHESKODPropertiesEditValueChanged();
        QCOMPARE(m_rows->text(EDHESKOD), QStringLiteral("331"));
    }

    void emptyVoucherDateBecomesDayZero()
    {
        chartOfAccounts();
        m_rows->append();
        m_rows->setValue(EVRAKTAR, QVariant());
        m_rows->setValue(HESKOD, QStringLiteral("100"));
        m_handlers->GETHESKOD();
        QCOMPARE(m_env->documentDate, QDate(1899, 12, 30));
        m_rows->append();
        QCOMPARE(m_rows->value(EVRAKTAR).toDate(), QDate(1899, 12, 30));
    }

    void adjustmentLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("listShown");
        QTest::addColumn<QStringList>("cards");

        QTest::newRow("one match") << "69" << false << "698" << 0 << QStringList();
        QTest::newRow("several open the list") << "15" << false << "150.01" << 1 << QStringList();
        QTest::newRow("none, card declined") << "770" << false << "770" << 0 << QStringList();
        QTest::newRow("none, card opened") << " 770 " << true << " 770 " << 0 << QStringList{QStringLiteral("770|KASA")};
    }

    void adjustmentLookup()
    {
        QFETCH(QString, typed);
        QFETCH(bool, answer);
        QFETCH(QString, result);
        QFETCH(int, listShown);
        QFETCH(QStringList, cards);
        chartOfAccounts();
        m_env->answer = answer;
        m_env->pickInList = [](RowStore &accounts) { accounts.moveTo(1); };
        m_rows->append();
        m_rows->setValue(HESKOD, QStringLiteral("100"));
        m_rows->setValue(HESADI, QStringLiteral("KASA"));
        m_rows->setValue(EDHESKOD, typed);
        m_handlers->cxGrid1DBTableView1EDHESKODPropertiesEditValueChanged();

        QCOMPARE(m_rows->text(EDHESKOD), result);
        QCOMPARE(m_env->listShown, listShown);
        QCOMPARE(m_env->cards, cards);
        const bool asked = result.trimmed() == QLatin1String("770");
        QCOMPARE(m_env->questions,
                 asked ? QStringList{QStringLiteral("DİKKAT |Hesap Kodu Bulunamadı Açmak ister misiniz?")} : QStringList());
        QCOMPARE(m_env->accountCode, QStringLiteral("100"));
        QCOMPARE(m_env->adjustmentCode, result);
    }

    void ellipsisButtons()
    {
        chartOfAccounts();
        AccountQuery::run(m_host->connection, m_env->accounts, AccountQuery::By::Code, QStringLiteral("3"));
        m_env->pickInList = [](RowStore &accounts) { accounts.moveTo(1); }; // 331
        m_rows->append();
        m_handlers->cxGrid1DBTableView1HESKODPropertiesButtonClick();
        QCOMPARE(m_rows->text(HESKOD), QStringLiteral("331"));
        QCOMPARE(m_rows->value(TUTAR).toDouble(), 200.0);

        m_env->pickInList = [](RowStore &accounts) { accounts.moveTo(0); };
        m_handlers->cxGrid1DBTableView1EDHESKODPropertiesButtonClick();
        QCOMPARE(m_rows->text(EDHESKOD), QStringLiteral("331"));
        QCOMPARE(m_env->adjustmentCode, QString()); // the ellipsis changes no remembered code
    }

    void amountSetsDefaultAdjustmentAccount()
    {
        m_rows->append();
        m_rows->setValue(KATSAYI, 1.5);
        m_rows->setValue(EDHESKOD, QStringLiteral("689"));
        m_rows->setValue(TUTAR, 80.0);
        m_handlers->cxGrid1DBTableView1TUTARPropertiesEditValueChanged();
        QCOMPARE(m_rows->value(EDTUTAR).toDouble(), 120.0);
        QCOMPARE(m_rows->value(AKTUTAR).toDouble(), 40.0);
        QCOMPARE(m_rows->text(EDHESKOD), QStringLiteral("698"));
    }

    void lookupFailureLeavesRowInEdit()
    {
        m_host->connection.execute(QStringLiteral("DROP TABLE MUHHESAP"));
        m_rows->append();
        m_rows->setValue(HESKOD, QStringLiteral("100"));
        QVERIFY_THROWS_EXCEPTION(AppError, m_handlers->GETHESKOD());
        QCOMPARE(m_rows->state(), RowStore::State::Edit);
        QCOMPARE(m_rows->text(HESKOD), QStringLiteral("100"));
    }

    void storesWriteBothFiles()
    {
        m_env->documentDate = QDate(2024, 12, 31);
        m_rows->append();
        m_rows->setValue(HESKOD, QStringLiteral("100"));
        m_rows->post();
        const QByteArray header = "HESKOD\tHESADI\tTARIH\tTUTAR\tKATSAYI\tEDTUTAR\tEDHESKOD\tAKTUTAR\tBA\tEVRAKTAR\tSec\r\n";
        const QByteArray row = "100\t\t\t\t\t\t\t\t\t31.12.2024\t\r\n";
        QCOMPARE(TextFile::readAll(QStringLiteral("01_2024.vexu")), header + row);
        QCOMPARE(TextFile::readAll(QStringLiteral("FISDATA.vexu")), header + row);

        m_rows->remove(); // deleting writes nothing
        QCOMPARE(TextFile::readAll(QStringLiteral("FISDATA.vexu")), header + row);

        m_env->documentDate = QDate(2025, 1, 2);
        m_env->gridEnabled = false;
        m_rows->appendRecord({QStringLiteral("x")});
        m_rows->edit(); // a pending change is dropped by Yenile
        m_rows->setValue(HESKOD, QStringLiteral("y"));
        m_handlers->Yenile();
        QVERIFY(m_env->gridEnabled);
        QCOMPARE(m_rows->recordCount(), 1);
        const QByteArray fresh = header + "\t\t\t\t\t\t\t\t\t2.01.2025\t\r\n";
        QCOMPARE(TextFile::readAll(QStringLiteral("01_2024.vexu")), fresh);
        QCOMPARE(TextFile::readAll(QStringLiteral("FISDATA.vexu")), fresh);
    }

    void companyFileFailureSkipsSecondFile()
    {
        QDir().mkdir(QStringLiteral("01_2024.vexu")); // a folder in the file's place
        m_rows->append();
        m_rows->setValue(HESKOD, QStringLiteral("100"));
        QVERIFY_THROWS_EXCEPTION(AppError, m_rows->post());
        QVERIFY(!QFile::exists(QStringLiteral("FISDATA.vexu")));
        QCOMPARE(m_rows->state(), RowStore::State::Browse);
        QCOMPARE(m_rows->text(HESKOD), QStringLiteral("100"));
    }

    // A file read only in part is kept beside itself, and the stores replace it
    // only after the user, told which line stopped the read, agreed.
    void partlyReadFileIsKeptUntilTheUserAgrees_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("go on") << true;
        QTest::newRow("keep the file") << false;
    }
    void partlyReadFileIsKeptUntilTheUserAgrees()
    {
        QFETCH(bool, goOn);
        const QByteArray original = "HESKOD\tTUTAR\r\n100\t1,50\r\n101\t2.50\r\n102\t3,50\r\n";
        TextFile::writeAll(QStringLiteral("01_2024.vexu"), original);
        m_env->answer = goOn;
        m_handlers->readGridFile(QStringLiteral("01_2024.vexu"));
        QCOMPARE(m_rows->recordCount(), 1);
        QCOMPARE(TextFile::readAll(QStringLiteral("01_2024.vexu.bak")), original);
        QCOMPARE(m_env->questions.size(), 1);
        QVERIFY2(m_env->questions.first().contains(QStringLiteral("01_2024.vexu, line 3: '2.50'"))
                     && m_env->questions.first().contains(QStringLiteral("ilk sorunlu satır: 3"))
                     && m_env->questions.first().contains(QStringLiteral("01_2024.vexu.bak")),
                 qPrintable(m_env->questions.first()));

        m_rows->edit();
        m_rows->setValue(HESKOD, QStringLiteral("199"));
        m_rows->post();
        QVERIFY(TextFile::readAll(QStringLiteral("FISDATA.vexu")).contains("199"));
        QCOMPARE(TextFile::readAll(QStringLiteral("01_2024.vexu")) == original, !goOn);
        QCOMPARE(m_handlers->heldBackFile().isEmpty(), goOn);

        // A file read whole is neither copied nor held back.
        QFile::remove(QStringLiteral("01_2024.vexu.bak"));
        TextFile::writeAll(QStringLiteral("01_2024.vexu"), "HESKOD\r\n100\r\n");
        m_handlers->readGridFile(QStringLiteral("01_2024.vexu"));
        QVERIFY(!QFile::exists(QStringLiteral("01_2024.vexu.bak")));
        QVERIFY(m_handlers->heldBackFile().isEmpty());
        QCOMPARE(m_env->questions.size(), 1);
    }

private:
    void chartOfAccounts()
    {
        HostFixture &h = *m_host;
        h.account(QStringLiteral("100"), QStringLiteral("KASA"));
        h.totals(QStringLiteral("100"), 1, 3000, 600, 1);
        h.totals(QStringLiteral("100"), 1, 1000, 0, 2);
        h.account(QStringLiteral("150"), QStringLiteral("İLK MADDE"));
        h.account(QStringLiteral("150.01"), QStringLiteral("İLK MADDE ALT"));
        h.totals(QStringLiteral("150.01"), 1, 200, 900);
        h.account(QStringLiteral("159"), QStringLiteral("SİPARİŞ AVANSLARI"));
        h.account(QStringLiteral("320"), QStringLiteral("SATICILAR"));
        h.totals(QStringLiteral("320"), 1, 0, 500);
        h.totals(QStringLiteral("320"), 2, 999, 0);
        h.account(QStringLiteral("331"), QStringLiteral("ORTAKLARA BORÇLAR"));
        h.totals(QStringLiteral("331"), 1, 200, 900);
        h.account(QStringLiteral("600"), QStringLiteral("YURT İÇİ SATIŞLAR"));
        h.account(QStringLiteral("698"), QStringLiteral("ENFLASYON DÜZELTMESİ HESABI"));
        h.account(QStringLiteral("A_B"), QStringLiteral("ALT ÇİZGİ"));
        h.account(QStringLiteral("AXB"), QStringLiteral("İKS"));
    }

    std::unique_ptr<HostFixture> m_host;
    std::unique_ptr<FakeEnvironment> m_env;
    std::unique_ptr<RowStore> m_rows;
    std::unique_ptr<GridHandlers> m_handlers;
};

QTEST_GUILESS_MAIN(TestGridHandlers)
#include "tst_gridhandlers.moc"
