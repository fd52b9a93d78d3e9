#include "Accounts.h"
#include "AdjustmentRows.h"
#include "AppError.h"
#include "ClosingRun.h"
#include "CompanyList.h"
#include "DemoData.h"
#include "DemoGrid.h"
#include "DemoHost.h"
#include "HostConnection.h"
#include "HostQuery.h"
#include "HostSchema.h"
#include "HostSql.h"
#include "GridFile.h"
#include "LedgerRowStores.h"
#include "RowStore.h"
#include "BalanceSheet.h"
#include "LedgerTypes.h"
#include "PostingRun.h"
#include "VoucherWriter.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlField>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kMaster = QStringLiteral("QAVRO_MASTERV8");

// Binds 0 to every parameter of the statement but those given.
void execWithZeros(HostConnection &host, const QString &sql, const QVariantHash &given)
{
    HostQuery q(host, sql);
    static const QRegularExpression param(QStringLiteral(":(p\\w+)"));
    for (auto it = param.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        q.bind(name, given.value(name, 0));
    }
    q.exec();
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

QByteArray readSource(const QString &relative)
{
    QFile f(QStringLiteral(KORVEN_SOURCE_DIR "/") + relative);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The ledger is whole: lines on charted accounts, balanced vouchers whose
// headers carry their line totals, kind-1 monthly totals equal to the lines'
// sums, counters one past the last voucher, and every balance-sheet account
// that holds lines inside one group of the detailed template.
void checkLedger(HostConnection &host, int period)
{
    // Every line's account is in the chart.
    HostQuery orphans(host, QStringLiteral("SELECT COUNT(*) AS N FROM MUHHAR WHERE MUHHARMUHKOD NOT IN (SELECT MUHKOD FROM MUHHESAP)"));
    orphans.exec().next();
    QCOMPARE(orphans.integer(QStringLiteral("N")), 0);

    // Each voucher balances and its header carries its line totals.
    HostQuery vouchers(host, QStringLiteral(
        "SELECT F.MUHFISREFNO AS REF, F.MUHFISBORCTOP AS FB, F.MUHFISALACAKTOP AS FA, "
        "SUM(CASE WHEN H.MUHHARBATIPI = 1 THEN H.MUHHARTUTAR ELSE 0 END) AS B, "
        "SUM(CASE WHEN H.MUHHARBATIPI = 2 THEN H.MUHHARTUTAR ELSE 0 END) AS A "
        "FROM MUHFIS F JOIN MUHHAR H ON H.MUHHARREFNO = F.MUHFISREFNO GROUP BY F.MUHFISREFNO, F.MUHFISBORCTOP, F.MUHFISALACAKTOP"));
    vouchers.exec();
    int count = 0;
    while (vouchers.next()) {
        ++count;
        const qint64 debit = cents(vouchers.number(QStringLiteral("B")));
        QCOMPARE(cents(vouchers.number(QStringLiteral("A"))), debit);
        QCOMPARE(cents(vouchers.number(QStringLiteral("FB"))), debit);
        QCOMPARE(cents(vouchers.number(QStringLiteral("FA"))), debit);
    }
    HostQuery headers(host, QStringLiteral("SELECT COUNT(*) AS N, MAX(MUHFISREFNO) AS R FROM MUHFIS"));
    headers.exec().next();
    QCOMPARE(headers.integer(QStringLiteral("N")), count);

    // The opening voucher: kind 4, dated the first day of the period.
    HostQuery opening(host, QStringLiteral("SELECT COUNT(*) AS N, MIN(MUHHARTAR) AS D1, MAX(MUHHARTAR) AS D2 FROM MUHHAR WHERE MUHHARCINSI = 4"));
    opening.exec().next();
    QVERIFY(opening.integer(QStringLiteral("N")) > 10);
    QCOMPARE(opening.dateTime(QStringLiteral("D1")).date(), QDate(period, 1, 1));
    QCOMPARE(opening.dateTime(QStringLiteral("D2")).date(), QDate(period, 1, 1));

    // Monthly totals of kind 1 are exactly the lines' sums per account and month, and nothing else.
    using Key = std::tuple<QString, int, int>;
    QMap<Key, QPair<qint64, qint64>> fromLines;
    HostQuery lines(host, QStringLiteral("SELECT MUHHARMUHKOD, MUHHAREVRAKTAR, MUHHARBATIPI, MUHHARTUTAR FROM MUHHAR"));
    lines.exec();
    while (lines.next()) {
        const QDate d = lines.dateTime(QStringLiteral("MUHHAREVRAKTAR")).date();
        QCOMPARE(d.year(), period);
        auto &t = fromLines[{lines.text(QStringLiteral("MUHHARMUHKOD")), d.year(), d.month()}];
        (lines.integer(QStringLiteral("MUHHARBATIPI")) == 1 ? t.first : t.second) += cents(lines.number(QStringLiteral("MUHHARTUTAR")));
    }
    QMap<Key, QPair<qint64, qint64>> totals;
    HostQuery mizan(host, QStringLiteral("SELECT * FROM MUHMIZDEGER WHERE MUHRAKTIP = 1"));
    mizan.exec();
    while (mizan.next())
        totals[{mizan.text(QStringLiteral("MUHKOD")), mizan.integer(QStringLiteral("MUHYIL")), mizan.integer(QStringLiteral("MUHAY"))}] =
            {cents(mizan.number(QStringLiteral("MUHBORC"))), cents(mizan.number(QStringLiteral("MUHALACAK")))};
    QCOMPARE(totals, fromLines);
    qint64 debit = 0;
    qint64 credit = 0;
    for (const auto &t : std::as_const(totals)) {
        debit += t.first;
        credit += t.second;
    }
    QCOMPARE(debit, credit);

    // The counters give the next reference and the next number.
    HostQuery ref(host, QStringLiteral("SELECT * From HARREFNO WITH (NOLOCK) Where HARREFMODUL='4' "));
    QVERIFY(ref.exec().next());
    QCOMPARE(ref.integer(QStringLiteral("HARREFDEGER")), headers.integer(QStringLiteral("R")) + 1);
    HostQuery doc(host, QStringLiteral("SELECT * FROM EVRAKNO WITH (NOLOCK) WHERE EVRNOMODUL=4 AND EVRSIRANO=1"));
    QVERIFY(doc.exec().next());
    const int next = doc.integer(QStringLiteral("EVRNO"));
    HostQuery last(host, QStringLiteral("SELECT MUHFISNO FROM MUHFIS WHERE MUHFISREFNO = :pRef"));
    last.bind(QStringLiteral("pRef"), headers.integer(QStringLiteral("R")));
    QVERIFY(last.exec().next());
    QCOMPARE(last.text(QStringLiteral("MUHFISNO")),
             formVoucherNumber(doc.text(QStringLiteral("EVRONTAKI")), doc.integer(QStringLiteral("EVRHANEBOY")), next - 1));

    // Each balance-sheet account that holds lines lies in exactly one group row of the detailed template.
    QStringList groups;
    HostQuery rows(host, QStringLiteral("SELECT * FROM MUHBILTAN where MUHBILTANKOD=:pTUR ORDER BY   MUHBILTANSIRANO      "));
    rows.bind(QStringLiteral("pTUR"), QStringLiteral("BILTABDETAY")).exec();
    QStringList sections;
    while (rows.next()) {
        if (!rows.text(QStringLiteral("MUHBILTANBOLUM")).isEmpty())
            sections.append(rows.text(QStringLiteral("MUHBILTANBOLUM")));
        const QString range = rows.text(QStringLiteral("MUHBILTANHESAP"));
        if (rows.text(QStringLiteral("MUHBILTANSATIR")) == QLatin1String("C") && range.left(3) != QLatin1String("257"))
            groups.append(range);
    }
    QCOMPARE(sections, QStringList({QStringLiteral("AKT"), QStringLiteral("PAS")}));
    for (const Key &k : fromLines.keys()) {
        const QString group = std::get<0>(k).left(3);
        if (group >= QLatin1String("600"))
            continue;
        int in = 0;
        for (const QString &range : std::as_const(groups))
            in += group >= range.mid(0, 3) && group <= range.mid(4, 3);
        QVERIFY2(in == 1, qPrintable(group));
    }
}

// The grid and the workbench window, as the posting run sees them.
class Grid : public AdjustmentGrid
{
public:
    QVector<AdjustmentRow> rows;
    int rowCount() const override { return int(rows.size()); }
    AdjustmentRow row(int index) const override { return rows.at(index); }
    void storeCurrent() override {}
    void storePending() override {}
    void setPosted(int index, bool posted) override { rows[index].Sec = posted; }
    void setLocked(bool) override {}
};

class Workbench : public LedgerWorkbench
{
public:
    QString voucherText() const override { return QStringLiteral("Enf. Düzeltme Fişi"); }
    QString specialCode() const override { return QStringLiteral("EDF"); }
    QString preparer() const override { return QStringLiteral("SMMM"); }
    QString closingDebitAccount() const override { return QStringLiteral("580"); }
    QString closingCreditAccount() const override { return QStringLiteral("570"); }
    bool singleVoucher() const override { return true; }
    QString balanceSheetKind() const override { return QStringLiteral("2-DETAY BİLANÇO"); }
    QString gridFileName() const override { return {}; }
    void addLogLine(const QString &) override {}
    void showMessage(const QString &) override {}
    bool confirm(const QString &, const QString &) override { return true; }
    void setWaitCursor(bool) override {}
};

} // namespace

class DemoHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void companyList();
    void masterHasNoIndexTable();
    void companyDatabase_data();
    void companyDatabase();
    void periodOpensWithLastClosing_data();
    void periodOpensWithLastClosing();
    void workbenchStatementsRun_data();
    void workbenchStatementsRun();
    void embeddedEngineStoresWhatTheServerStores();
    void indexScriptRunsTwice();
    void schemaScriptIsCurrent();
    void postingAndBalanceSheetOnADemoCompany();
    void demoAddsUpBeforeAndAfterAdjustment();

private:
    HostConnection::Settings settings(const QString &folder) const
    {
        return {QStringLiteral("sqlite:") + folder, QStringLiteral("sa"), QString(), kMaster};
    }

    QTemporaryDir m_demo;
};

void DemoHostTest::initTestCase()
{
    QVERIFY(m_demo.isValid());
    const QStringList built = DemoHost::build(m_demo.path());
    QCOMPARE(built.first(), kMaster);
}

void DemoHostTest::companyList()
{
    HostConnection host;
    host.open(settings(m_demo.path()));
    HostQuery q(host, QStringLiteral("SELECT * FROM [QAVRO_MASTERV8].dbo.SIRKET"));
    q.exec();
    const QStringList expected = {
        QStringLiteral("SIRKOD"),       QStringLiteral("SIRDONEM"),     QStringLiteral("SIRKISAADI"),
        QStringLiteral("SIRUZUNADI1"),  QStringLiteral("SIRUZUNADI2"),  QStringLiteral("SIRYASALADI"),
        QStringLiteral("SIRACIKLAMA1"), QStringLiteral("SIRACIKLAMA2"), QStringLiteral("SIRACIKLAMA3"),
        QStringLiteral("SIROZELKOD1"),  QStringLiteral("SIROZELKOD2"),  QStringLiteral("SIROZELKOD3"),
        QStringLiteral("SIRPATH"),      QStringLiteral("SIRDBSERVER"),  QStringLiteral("SIRDBNAME"),
        QStringLiteral("SIRDBALIAS"),   QStringLiteral("SIRABAGFIRKOD"), QStringLiteral("SIRDONBASTAR"),
        QStringLiteral("SIRDONSONTAR")};
    QStringList columns;
    for (int i = 0; i < q.record().count(); ++i)
        columns.append(q.record().fieldName(i));
    QCOMPARE(columns, expected);

    QMap<QString, int> periods;
    while (q.next()) {
        const QString code = q.text(QStringLiteral("SIRKOD"));
        const int period = q.integer(QStringLiteral("SIRDONEM"));
        ++periods[code];
        QVERIFY(!q.text(QStringLiteral("SIRUZUNADI1")).isEmpty());
        QCOMPARE(q.dateTime(QStringLiteral("SIRDONBASTAR")).date(), QDate(period, 1, 1));
        QVERIFY(QFile::exists(m_demo.filePath(CompanyList::databaseName(code, period) + QStringLiteral(".sqlite"))));
    }
    QVERIFY(periods.size() >= 3);
    for (int count : std::as_const(periods))
        QVERIFY(count >= 2);
}

void DemoHostTest::masterHasNoIndexTable()
{
    // The first login creates it; the demo host must leave that path open.
    HostConnection host;
    host.open(settings(m_demo.path()));
    QVERIFY_THROWS_EXCEPTION(AppError, host.execute(QStringLiteral("SELECT * FROM VEXU_ENFDEGER")));
}

void DemoHostTest::companyDatabase_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("period");
    for (const DemoData::Company &c : DemoData::companies())
        for (int period : c.periods)
            QTest::addRow("%s", qPrintable(CompanyList::databaseName(c.code, period))) << c.code << period;
}

void DemoHostTest::companyDatabase()
{
    QFETCH(QString, company);
    QFETCH(int, period);
    HostConnection host;
    host.open(settings(m_demo.path()));
    host.use(CompanyList::databaseName(company, period));
    checkLedger(host, period);
}

void DemoHostTest::periodOpensWithLastClosing_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("period");
    for (const DemoData::Company &c : DemoData::companies())
        for (qsizetype i = 1; i < c.periods.size(); ++i)
            QTest::addRow("%s", qPrintable(CompanyList::databaseName(c.code, c.periods.at(i)))) << c.code << c.periods.at(i);
}

void DemoHostTest::periodOpensWithLastClosing()
{
    QFETCH(QString, company);
    QFETCH(int, period);
    HostConnection host;
    host.open(settings(m_demo.path()));
    // Balance-sheet accounts below the retained earnings, debit positive, in cents.
    const auto balances = [&host](const QString &where) {
        QMap<QString, qint64> out;
        HostQuery q(host, QStringLiteral("SELECT MUHHARMUHKOD AS K, SUM(CASE WHEN MUHHARBATIPI = 1 THEN MUHHARTUTAR "
                                         "ELSE -MUHHARTUTAR END) AS S FROM MUHHAR WHERE MUHHARMUHKOD < '570' %1 "
                                         "GROUP BY MUHHARMUHKOD").arg(where));
        q.exec();
        while (q.next())
            if (const qint64 c = cents(q.number(QStringLiteral("S"))))
                out.insert(q.text(QStringLiteral("K")), c);
        return out;
    };
    host.use(CompanyList::databaseName(company, period - 1));
    const QMap<QString, qint64> closing = balances(QString());
    host.use(CompanyList::databaseName(company, period));
    QCOMPARE(balances(QStringLiteral("AND MUHHARCINSI = 4")), closing);
}

void DemoHostTest::workbenchStatementsRun_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantHash>("given");
    QTest::newRow("voucher header") << VoucherWriter::headerInsert() << QVariantHash{{QStringLiteral("pMUHFISREFNO"), 900000}};
    QTest::newRow("voucher line") << VoucherWriter::lineInsert() << QVariantHash{{QStringLiteral("pMUHHARREFNO"), 900000}};
    QTest::newRow("new account") << Accounts::insertCardStatement() << QVariantHash{{QStringLiteral("pMUHKOD"), QStringLiteral("698.99")},
                                                                    {QStringLiteral("pMUHKAYPROG"), QStringLiteral("4")},
                                                                    {QStringLiteral("pMUHSEVNO"), QStringLiteral("1")}};
    QTest::newRow("monthly totals") << QStringLiteral("INSERT INTO MUHMIZDEGER(MUHKOD,MUHYIL,MUHAY,MUHRAKTIP,MUHBORC,MUHALACAK) VALUES (:pKOD,:pYIL,:pAY,:pTIP,:pBORC,:pALACAK )")
                                    << QVariantHash{{QStringLiteral("pKOD"), QStringLiteral("698")}, {QStringLiteral("pTIP"), 1}};
    QTest::newRow("reference counter") << QStringLiteral("UPDATE HARREFNO  SET HARREFDEGER=HARREFDEGER+1 Where HARREFMODUL='4'") << QVariantHash();
    QTest::newRow("document counter") << QStringLiteral("UPDATE EVRAKNO SET EVRNO=EVRNO+1 WHERE EVRNOMODUL=4 AND EVRSIRANO=1") << QVariantHash();
}

void DemoHostTest::workbenchStatementsRun()
{
    QFETCH(QString, sql);
    QFETCH(QVariantHash, given);
    const DemoData::Company &first = DemoData::companies().first();
    HostConnection host;
    host.open(settings(m_demo.path()));
    host.use(CompanyList::databaseName(first.code, first.periods.first()));
    HostTransaction undo(host);
    try {
        execWithZeros(host, sql, given);
    } catch (const AppError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void DemoHostTest::embeddedEngineStoresWhatTheServerStores()
{
    QTemporaryDir dir;
    DemoHost::createMasterFile(dir.filePath(kMaster + QStringLiteral(".sqlite")));
    DemoHost::createCompanyFile(dir.filePath(QStringLiteral("QAVRO_9_2024.sqlite")));
    HostConnection host;
    host.open(settings(dir.path()));
    host.use(QStringLiteral("QAVRO_9_2024"));

    // The number 0 in a date-time column is 1 January 1900; in a text column the text "0".
    execWithZeros(host, VoucherWriter::lineInsert(), {{QStringLiteral("pMUHHARTAR"), QDateTime(QDate(2024, 6, 30), QTime())}});
    HostQuery line(host, QStringLiteral("SELECT * FROM MUHHAR"));
    QVERIFY(line.exec().next());
    QCOMPARE(line.text(QStringLiteral("MUHHARVADESİ")), HostSchema::zeroDateTime());
    QCOMPARE(line.text(QStringLiteral("MUHHAREKDATE1")), HostSchema::zeroDateTime());
    QCOMPARE(line.text(QStringLiteral("MUHHARTAR")), QStringLiteral("2024-06-30 00:00:00"));
    QCOMPARE(line.value(QStringLiteral("MUHHARDOVKOD")), QVariant(QStringLiteral("0")));

    // A text longer than its column is refused and nothing is written.
    QVERIFY_THROWS_EXCEPTION(AppError, execWithZeros(host, VoucherWriter::lineInsert(),
                                                     {{QStringLiteral("pMUHHARSIRANO"), 2},
                                                      {QStringLiteral("pMUHHARACIKLAMA"), QString(81, QLatin1Char('A'))}}));
    HostQuery count(host, QStringLiteral("SELECT COUNT(*) AS N FROM MUHHAR"));
    count.exec().next();
    QCOMPARE(count.integer(QStringLiteral("N")), 1);
}

void DemoHostTest::indexScriptRunsTwice()
{
    const QString script = QString::fromLatin1(readSource(QStringLiteral("deploy/VEXU_ENFDEGER.SQL")));
    QVERIFY(!script.isEmpty());
    static const QRegularExpression separator(QStringLiteral("^\\s*GO\\s*$"),
                                              QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QVERIFY(!script.contains(separator));

    QTemporaryDir dir;
    DemoHost::createMasterFile(dir.filePath(kMaster + QStringLiteral(".sqlite")));
    HostConnection host;
    host.open(settings(dir.path()));
    host.execute(HostSql::createIndexTable(host.engine()));

    const auto rows = [&host] {
        QStringList out;
        HostQuery q(host, QStringLiteral("SELECT * FROM [QAVRO_MASTERV8].dbo.[VEXU_ENFDEGER] ORDER BY Id"));
        q.exec();
        while (q.next())
            out.append(QStringLiteral("%1 %2-%3 %4").arg(q.text(QStringLiteral("Id")), q.text(QStringLiteral("YIL")),
                                                         q.text(QStringLiteral("AY")), q.text(QStringLiteral("DEGER"))));
        return out;
    };

    host.executeBatch(script);
    const QStringList first = rows();
    QCOMPARE(first.size(), int(script.count(QStringLiteral("INSERT INTO"))));
    QCOMPARE(first.first(), QStringLiteral("1 2004-12 118"));
    QVERIFY(first.contains(QStringLiteral("229 2023-12 2915.02")));
    // Consecutive months, oldest first: the newest month has the highest Id.
    for (int i = 1; i < first.size(); ++i) {
        const QStringList a = first.at(i - 1).split(QLatin1Char(' ')).at(1).split(QLatin1Char('-'));
        const QStringList b = first.at(i).split(QLatin1Char(' ')).at(1).split(QLatin1Char('-'));
        const QDate before(a.at(0).toInt(), a.at(1).toInt(), 1);
        QCOMPARE(QDate(b.at(0).toInt(), b.at(1).toInt(), 1), before.addMonths(1));
    }

    host.executeBatch(script);
    QCOMPARE(rows(), first);

    // A value corrected in the index editor and a month added there survive the next login's run.
    host.execute(QStringLiteral("UPDATE VEXU_ENFDEGER SET DEGER = 119.13 WHERE YIL = 2004 AND AY = 12"));
    host.execute(QStringLiteral("INSERT INTO VEXU_ENFDEGER (YIL, AY, DEGER) VALUES (2099, 1, 1.5)"));
    const QStringList edited = rows();
    host.executeBatch(script);
    QCOMPARE(rows(), edited);
}

void DemoHostTest::schemaScriptIsCurrent()
{
    // deploy/host-schema.sql is written by "korven-demohost --schema-sql"; a change of the tables must reach it.
    const QByteArray committed = readSource(QStringLiteral("deploy/host-schema.sql"));
    QCOMPARE(committed, QByteArray("\xEF\xBB\xBF") + HostSchema::sqlServerScript().toUtf8());
}

void DemoHostTest::postingAndBalanceSheetOnADemoCompany()
{
    QTemporaryDir dir;
    DemoHost::build(dir.path());
    HostConnection host;
    host.open(settings(dir.path()));
    host.use(CompanyList::databaseName(QStringLiteral("001"), 2024));

    Grid grid;
    const QDate yearEnd(2024, 12, 31);
    grid.rows = {{QStringLiteral("153.01"), QStringLiteral("TİCARİ MALLAR MERKEZ DEPO"), QDate(2024, 1, 1), 625572.88, 1.2,
                  {}, QStringLiteral("698"), 12345.67, QStringLiteral("B"), yearEnd, false, {}},
                 {QStringLiteral("500.01"), QStringLiteral("ÖDENMİŞ SERMAYE"), QDate(2024, 1, 1), 1500000.0, 1.1, {},
                  QStringLiteral("698"), 50000.0, QStringLiteral("A"), yearEnd, false, {}}};
    Workbench workbench;
    LedgerState state;
    PostingRun(host, grid, workbench, state).run();
    QCOMPARE(state.postedCount, 2);
    checkLedger(host, 2024);
    if (QTest::currentTestFailed())
        return;

    // The inserts name every column of the host's tables; the writer gives each a value.
    for (const auto &[table, entry] : {std::pair{"MUHFIS", "MUHFISKAYITONC"}, std::pair{"MUHHAR", "MUHHARKAYITONC"}}) {
        for (const HostSchema::Column &c : HostSchema::table(QLatin1String(table)).columns) {
            HostQuery empty(host, QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE %2 = %3 AND [%4] IS NULL")
                                      .arg(QLatin1String(table), QLatin1String(entry))
                                      .arg(WorkbenchVoucher::kEntry)
                                      .arg(c.name));
            QVERIFY(empty.exec().next());
            QVERIFY2(empty.integer(QStringLiteral("N")) == 0, qPrintable(c.name));
        }
    }

    // The host's own lines carry no special code: the adjustment shows in the
    // adjusted column only.
    BalanceSheetRows sheet;
    BalanceSheetBuilder(host, workbench, sheet).CarDonem();
    const QVector<BalanceRow> &assets = sheet.rows(BalanceSide::Assets);
    const QVector<BalanceRow> &liabilities = sheet.rows(BalanceSide::Liabilities);
    QVERIFY(!assets.isEmpty() && !liabilities.isEmpty());
    QCOMPARE(assets.first().ACIK, QStringLiteral("AKTİFLER"));
    QCOMPARE(liabilities.first().ACIK, QStringLiteral("PASİFLER"));
    const auto find = [](const QVector<BalanceRow> &rows, const QString &title) {
        for (const BalanceRow &r : rows)
            if (r.ACIK == title)
                return r;
        return BalanceRow{};
    };
    const BalanceRow stock = find(assets, QStringLiteral("E-Stoklar"));
    QCOMPARE(cents(stock.amount(3, QLatin1Char('C')).value_or(0) - stock.amount(2, QLatin1Char('C')).value_or(0)), 1234567);
    const BalanceRow capital = find(liabilities, QStringLiteral("A-Ödenmiş Sermaye"));
    QCOMPARE(cents(capital.amount(2, QLatin1Char('C')).value_or(0)), 150000000);
    QCOMPARE(cents(capital.amount(3, QLatin1Char('C')).value_or(0)), 155000000);
    QVERIFY(!find(assets, QStringLiteral("D-Maddi Duran Varlıklar")).ACIK.isEmpty());
}

namespace {

// Balances per account, debit positive, in kuruş: all lines, or those dated on or before a day.
QMap<QString, qint64> balances(HostConnection &host, const QDate &through = QDate())
{
    QMap<QString, qint64> out;
    HostQuery q(host, QStringLiteral("SELECT MUHHARMUHKOD AS K, SUM(CASE WHEN MUHHARBATIPI = 1 THEN MUHHARTUTAR "
                                     "ELSE -MUHHARTUTAR END) AS S FROM MUHHAR WHERE MUHHARTAR <= :pTAR "
                                     "GROUP BY MUHHARMUHKOD"));
    q.bind(QStringLiteral("pTAR"), (through.isValid() ? through : QDate(9999, 12, 31)).toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
    q.exec();
    while (q.next())
        out.insert(q.text(QStringLiteral("K")), cents(q.number(QStringLiteral("S"))));
    return out;
}

// Assets against liabilities plus equity, the ledger's balance-sheet accounts
// read with their signs (a contra account counts against its side); and the
// income and expense accounts, which must hold nothing.
void checkBalanceSheetAccounts(HostConnection &host, const char *when)
{
    qint64 assets = 0;
    qint64 liabilitiesAndEquity = 0;
    const QMap<QString, qint64> all = balances(host);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QChar group = it.key().at(0);
        if (group == QLatin1Char('1') || group == QLatin1Char('2'))
            assets += it.value();
        else if (group >= QLatin1Char('3') && group <= QLatin1Char('5'))
            liabilitiesAndEquity -= it.value();
        else
            QVERIFY2(it.value() == 0, qPrintable(QStringLiteral("%1: %2 holds %3").arg(QLatin1String(when), it.key()).arg(it.value())));
    }
    QVERIFY2(assets > 0, when);
    QVERIFY2(assets == liabilitiesAndEquity,
             qPrintable(QStringLiteral("%1: assets %2, liabilities and equity %3").arg(QLatin1String(when)).arg(assets).arg(liabilitiesAndEquity)));
}

} // namespace

// The README's demo as an accountant reads it: the grid file's rows adjust
// balances that the ledger holds, and posting and closing them keeps the
// balance sheet in balance.
void DemoHostTest::demoAddsUpBeforeAndAfterAdjustment()
{
    QTemporaryDir dir;
    DemoHost::build(dir.path());
    const QString file = dir.filePath(DemoGrid::fileName());
    DemoGrid::write(file, QStringLiteral(KORVEN_SOURCE_DIR "/deploy/VEXU_ENFDEGER.SQL"));
    RowStore store(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(store);
    store.open();
    GridFile::read(store, file);
    RowStoreGrid grid(store, {});
    QCOMPARE(grid.rowCount(), 12);

    HostConnection host;
    host.open(settings(dir.path()));
    host.use(CompanyList::databaseName(QStringLiteral("001"), 2024));
    checkLedger(host, 2024);
    checkBalanceSheetAccounts(host, "before");
    if (QTest::currentTestFailed())
        return;

    // Each row's amount is its account's balance at its date (the opening
    // voucher carries what a row dated in the year before holds).
    QMap<QString, qint64> adjusted = balances(host);
    for (int i = 0; i < grid.rowCount(); ++i) {
        const AdjustmentRow r = grid.row(i);
        const qint64 amount = cents(*r.TUTAR) * (r.BA == QLatin1String("B") ? 1 : -1);
        QCOMPARE(balances(host, qMax(r.TARIH, QDate(2024, 1, 1))).value(r.HESKOD), amount);
        adjusted[r.HESKOD] += cents(*r.AKTUTAR) * (r.BA == QLatin1String("B") ? 1 : -1);
    }

    Workbench workbench;
    LedgerState state;
    PostingRun(host, grid, workbench, state).run();
    QCOMPARE(state.postedCount, 12);
    ClosingRun(host, grid, workbench, state).run();
    checkLedger(host, 2024);
    checkBalanceSheetAccounts(host, "after");
    if (QTest::currentTestFailed())
        return;
    // Each adjusted account now holds its balance and its difference.
    const QMap<QString, qint64> after = balances(host);
    for (int i = 0; i < grid.rowCount(); ++i) {
        const QString code = grid.row(i).HESKOD;
        QCOMPARE(after.value(code), adjusted.value(code));
    }

    // The adjusted balance sheet shows no difference without a balance beside it.
    BalanceSheetRows sheet;
    BalanceSheetBuilder(host, workbench, sheet).CarDonem();
    for (BalanceSide side : {BalanceSide::Assets, BalanceSide::Liabilities}) {
        for (const BalanceRow &row : sheet.rows(side)) {
            for (QChar column : {QLatin1Char('A'), QLatin1Char('B'), QLatin1Char('C')}) {
                const qint64 historical = cents(row.amount(2, column).value_or(0));
                const qint64 withAdjustment = cents(row.amount(3, column).value_or(0));
                QVERIFY2(withAdjustment == historical || historical != 0, qPrintable(row.ACIK));
            }
        }
    }
}

QTEST_GUILESS_MAIN(DemoHostTest)
#include "tst_demohost.moc"
