#include "AppError.h"
#include "DemoHost.h"
#include "EmbeddedDialect.h"
#include "HostConnection.h"
#include "HostFixture.h"
#include "HostQuery.h"
#include "HostSql.h"
#include "IndexTable.h"
#include "LocalZone.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>
#include <QtTest>

#include <sqlite3.h>

namespace {

// A driver that answers a batch with a given number of results, one of them
// failing, and keeps what it was sent: the server side of a batch, as far as
// it can be had without a server.
struct FakeServer
{
    QStringList sent;
    int results = 1;
    int failingResult = -1; // 0 is the batch's first result
    int read = 0;           // results handed over
};

class FakeResult : public QSqlResult
{
public:
    FakeResult(const QSqlDriver *driver, FakeServer &server) : QSqlResult(driver), m_server(server) {}

protected:
    bool reset(const QString &query) override
    {
        m_server.sent << query;
        m_index = 0;
        return answer();
    }
    bool nextResult() override
    {
        ++m_index;
        if (m_index >= m_server.results)
            return false;
        return answer();
    }
    QVariant data(int) override { return {}; }
    bool isNull(int) override { return true; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return 0; }

private:
    bool answer()
    {
        ++m_server.read;
        if (m_index == m_server.failingResult) {
            setLastError(QSqlError(QString(), QStringLiteral("statement %1 failed").arg(m_index), QSqlError::StatementError));
            setActive(false);
            return false;
        }
        setActive(true);
        return true;
    }
    FakeServer &m_server;
    int m_index = 0;
};

class FakeDriver : public QSqlDriver
{
public:
    explicit FakeDriver(FakeServer &server) : m_server(server) {}
    bool hasFeature(DriverFeature f) const override { return f == MultipleResultSets; }
    bool open(const QString &, const QString &, const QString &, const QString &, int, const QString &) override
    {
        setOpen(true);
        return true;
    }
    void close() override { setOpen(false); }
    QSqlResult *createResult() const override { return new FakeResult(this, m_server); }

private:
    FakeServer &m_server;
};

// Live prepared statements on the connection.
int statementsOn(const HostConnection &c)
{
    const QVariant v = c.database().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(v.constData());
    int n = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        ++n;
    return n;
}

} // namespace

class HostTest : public QObject
{
    Q_OBJECT

    static QString failure(const std::function<void()> &job)
    {
        try {
            job();
        } catch (const AppError &e) {
            return e.message();
        }
        return QString();
    }

    HostConnection::Settings settings(const HostFixture &f, const QString &master = QStringLiteral("QAVRO_MASTERV8"))
    {
        return {f.server(), QStringLiteral("sa"), QString(), master};
    }

private slots:
    void missingDatabasesAreRefusedNeverCreated()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t1"));
        QCOMPARE(failure([&] { c.open(settings(f, QStringLiteral("NOPE"))); }),
                 QStringLiteral("Cannot open database \"NOPE\" requested by the login. The login failed."));
        QVERIFY(!QFile::exists(f.file(QStringLiteral("NOPE"))));
        c.open(settings(f));
        QCOMPARE(c.currentDatabase(), QStringLiteral("QAVRO_MASTERV8"));
        QCOMPARE(failure([&] { c.use(QStringLiteral("QAVRO__2023")); }),
                 QStringLiteral("Database 'QAVRO__2023' does not exist. Make sure that the name is entered correctly."));
        QCOMPARE(c.currentDatabase(), QStringLiteral("QAVRO_MASTERV8"));
        QVERIFY(!QFile::exists(f.file(QStringLiteral("QAVRO__2023"))));
    }

    void namesNeverLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << QStringLiteral("../QAVRO_MASTERV8");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        QTest::newRow("backslash") << QStringLiteral("..\\x");
        QTest::newRow("dots") << QStringLiteral("..");
        QTest::newRow("empty") << QString();
    }
    void namesNeverLeaveTheFolder()
    {
        QFETCH(QString, name);
        QVERIFY(HostConnection::embeddedFile(QStringLiteral("/tmp/host"), name).isEmpty());
    }

    void quotingAndConnectionStrings()
    {
        QCOMPARE(HostConnection::quoteName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
        QCOMPARE(HostConnection::qualified(QStringLiteral("M"), QStringLiteral("T")), QStringLiteral("[M].dbo.[T]"));
        const QString cs = HostConnection::odbcConnectionString(
            {QStringLiteral(".\\QAVRO"), QStringLiteral("sa"), QStringLiteral("p}w;DATABASE=evil"), QStringLiteral("QAVRO_MASTERV8")},
            QStringLiteral("FreeTDS"));
        QCOMPARE(cs, QStringLiteral("DRIVER={FreeTDS};SERVER={localhost\\QAVRO};UID={sa};PWD={p}}w;DATABASE=evil};"
                                    "DATABASE={QAVRO_MASTERV8};APP=KORVEN"));
    }

    // T-SQL as the workbench writes it, as the embedded engine gets it.
    void embeddedDialect_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("databases"); // to attach
        const QString master = QStringLiteral("QAVRO_MASTERV8");
        const QString company = QStringLiteral("QAVRO_01_2023");
        const auto row = [](const char *name, const char *sql, const QString &current, const char *expected,
                            const QStringList &databases = {}) {
            QTest::newRow(name) << QString::fromUtf8(sql) << current << QString::fromUtf8(expected) << databases;
        };
        row("nolock", "SELECT * FROM SIRKET WITH (NOLOCK) WHERE A=1", master, "SELECT * FROM SIRKET  WHERE A=1");
        row("nolock, any case and spacing", "FROM MUHHESAP H with( nolock ) WHERE", company, "FROM MUHHESAP H  WHERE");
        row("on primary", "CREATE TABLE T (A INT) ON [PRIMARY]", master, "CREATE TABLE T (A INT) ");
        row("isnull", "SET A=ISNULL(A,0)+:p, B=isnull (B,0)", company, "SET A=IFNULL(A,0)+:p, B=IFNULL(B,0)");
        row("getdate", "VALUES (GETDATE( ))", master, "VALUES (datetime('now','localtime'))");
        row("current database", "SELECT * FROM [QAVRO_MASTERV8].dbo.[SIRKET]", master, "SELECT * FROM [SIRKET]");
        row("current database, other case", "FROM qavro_masterv8.DBO.SIRKET", master, "FROM SIRKET");
        row("other database", "SELECT * FROM [QAVRO_MASTERV8].dbo.[SIRKET] S", company,
            "SELECT * FROM \"QAVRO_MASTERV8\".[SIRKET] S", {master});
        row("other database, no brackets", "FROM QAVRO_MASTERV8.dbo.SIRKET", company, "FROM \"QAVRO_MASTERV8\".SIRKET",
            {master});
        row("other database, no schema", "FROM [QAVRO_MASTERV8]..[SIRKET]", company, "FROM \"QAVRO_MASTERV8\".[SIRKET]",
            {master});
        row("other database, bracketed schema", "FROM [QAVRO_MASTERV8] . [dbo] . [SIRKET]", company,
            "FROM \"QAVRO_MASTERV8\". [SIRKET]", {master});
        row("named twice, attached once", "SELECT * FROM [M].dbo.[A] JOIN [m].dbo.[B]", company,
            "SELECT * FROM \"M\".[A] JOIN \"m\".[B]", {QStringLiteral("M")});
        row("two databases", "FROM [A].dbo.[T], [B].dbo.[T]", company, "FROM \"A\".[T], \"B\".[T]",
            {QStringLiteral("A"), QStringLiteral("B")});
        row("bracket and quote in a name", "FROM [a]]b\"c].dbo.[T]", company, "FROM \"a]b\"\"c\".[T]",
            {QStringLiteral("a]b\"c")});
        row("dbo alone", "INSERT INTO dbo.MUHHESAP (A) SELECT A FROM [dbo].[X]", company,
            "INSERT INTO MUHHESAP (A) SELECT A FROM [X]");
        row("columns, numbers and placeholders stay", "SELECT H.MUHKOD, M.B/100.0 FROM MUHHESAP H WHERE H.A=:pKOD",
            company, "SELECT H.MUHKOD, M.B/100.0 FROM MUHHESAP H WHERE H.A=:pKOD");
    }
    void embeddedDialect()
    {
        QFETCH(QString, sql);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        QFETCH(QStringList, databases);
        const EmbeddedDialect::Statement statement = EmbeddedDialect::rewrite(sql, current);
        QCOMPARE(statement.text, expected);
        QCOMPARE(statement.databases, databases);
    }

    void crossDatabaseNamesAndNolock()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t2"));
        c.open(settings(f));
        c.use(QStringLiteral("QAVRO_01_2023"));
        HostQuery q(c, QStringLiteral("SELECT SIRKOD FROM [QAVRO_MASTERV8].dbo.[SIRKET] WITH (NOLOCK) WHERE SIRDONEM=:pYIL ORDER BY SIRKOD"));
        q.bind(QStringLiteral("pYIL"), 2024).exec();
        QStringList codes;
        while (q.next())
            codes << q.text(QStringLiteral("SIRKOD"));
        QCOMPARE(codes, QStringList({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("O'NEIL")}));
        // The company database stays current for unqualified names.
        HostQuery(c, QStringLiteral("INSERT INTO dbo.MUHHESAP (MUHKOD, MUHADI1) VALUES (:k, :a)"))
            .bind(QStringLiteral("k"), QStringLiteral("100"))
            .bind(QStringLiteral("a"), QStringLiteral("KASA"))
            .exec();
        QCOMPARE(f.rows(QStringLiteral("QAVRO_01_2023"), QStringLiteral("SELECT MUHKOD FROM MUHHESAP")), QStringList{QStringLiteral("100")});
    }

    void serverKindOfErrors()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t3"));
        c.open(settings(f));
        QCOMPARE(failure([&] { c.execute(QStringLiteral("SELECT * FROM VEXU_ENFDEGER")); }),
                 QStringLiteral("Invalid object name 'VEXU_ENFDEGER'."));
        c.execute(HostSql::createIndexTable(c.engine()));
        QCOMPARE(failure([&] { c.execute(HostSql::createIndexTable(c.engine())); }),
                 QStringLiteral("There is already an object named 'VEXU_ENFDEGER' in the database."));
        QCOMPARE(failure([&] { HostQuery(c, QStringLiteral("SELECT NOPE FROM SIRKET")).exec(); }),
                 QStringLiteral("Invalid column name 'NOPE'."));
        QCOMPARE(failure([&] { c.execute(QStringLiteral("INSERT INTO SIRKET (NOPE) VALUES (1)")); }),
                 QStringLiteral("Invalid column name 'NOPE'."));
        c.execute(QStringLiteral("CREATE TABLE K (A INTEGER PRIMARY KEY)"));
        c.execute(QStringLiteral("INSERT INTO K VALUES (1)"));
        QCOMPARE(failure([&] { c.execute(QStringLiteral("INSERT INTO K VALUES (1)")); }),
                 QStringLiteral("Violation of PRIMARY KEY constraint. Cannot insert duplicate key in object 'dbo.K'."));
        c.use(QStringLiteral("QAVRO_01_2023"));
        QCOMPARE(failure([&] {
                     HostQuery(c, QStringLiteral("INSERT INTO MUHHESAP (MUHKOD, MUHDOVKOD1) VALUES ('100', :p)"))
                         .bind(QStringLiteral("p"), QVariant())
                         .exec();
                 }),
                 QStringLiteral("Cannot insert the value NULL into column 'MUHDOVKOD1', table 'MUHHESAP'; column does "
                                "not allow nulls."));
    }

    void scriptRunsAsOneBatchAndAgainWithoutChange()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t4"));
        c.open(settings(f));
        c.execute(HostSql::createIndexTable(c.engine()));
        c.executeBatch(HostFixture::defaultScript());
        const QStringList first = f.rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT Id, YIL, AY, DEGER FROM VEXU_ENFDEGER ORDER BY Id"));
        QCOMPARE(first.size(), 4);
        QCOMPARE(first.first(), QStringLiteral("1|2004|12|118"));
        c.executeBatch(HostFixture::defaultScript());
        QCOMPARE(f.rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT Id, YIL, AY, DEGER FROM VEXU_ENFDEGER ORDER BY Id")), first);
    }

    // The index table lives in the master database while the company's is current.
    void indexTableIsWrittenAndReadFromTheCompanyDatabase()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t4b"));
        c.open(settings(f));
        IndexTable::create(c);
        QVERIFY(IndexTable::existsInCurrentDatabase(c));
        c.use(QStringLiteral("QAVRO_01_2023"));
        QVERIFY(!IndexTable::existsInCurrentDatabase(c));
        IndexTable table(c, QStringLiteral("QAVRO_MASTERV8"));
        QCOMPARE(table.insert(2004, 12, 8403.0).toInt(), 1);
        QCOMPARE(table.insert(2025, 1, 0.0).toInt(), 2);
        QCOMPARE(table.insert(2025, 1, 9000.5).toInt(), 3);
        table.update(2, 2025, 2, 8999.25);
        auto values = [](std::unique_ptr<HostQuery> q) {
            QStringList out;
            while (q->next())
                out << QStringLiteral("%1/%2 %3").arg(q->integer(QStringLiteral("YIL"))).arg(q->integer(QStringLiteral("AY"))).arg(q->number(QStringLiteral("DEGER")));
            return out;
        };
        QCOMPARE(values(table.month(2025, 1)), QStringList{QStringLiteral("2025/1 9000.5")});
        QCOMPARE(values(table.december2004()), QStringList{QStringLiteral("2004/12 8403")});
        QCOMPARE(values(table.newest()), QStringList{QStringLiteral("2025/1 9000.5")});
        table.remove(3);
        QCOMPARE(values(table.newest()), QStringList{QStringLiteral("2025/2 8999.25")});
        QCOMPARE(values(table.allInIdOrder()), (QStringList{QStringLiteral("2004/12 8403"), QStringLiteral("2025/2 8999.25")}));
        table.drop();
        QVERIFY_THROWS_EXCEPTION(AppError, table.allInIdOrder());
    }

    void datesAreStoredAsIsoText_data()
    {
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("day"); // read back by date()
        QTest::addColumn<QByteArray>("zone"); // TZ for the case, when not empty
        const auto at = [](int y, int m, int d, QTime t = QTime(0, 0)) { return QDateTime(QDate(y, m, d), t); };
        QTest::newRow("day") << QVariant(QDate(2023, 12, 31)) << "2023-12-31 00:00:00" << QDate(2023, 12, 31) << QByteArray();
        QTest::newRow("moment") << QVariant(at(2024, 1, 2, QTime(13, 4, 5))) << "2024-01-02 13:04:05" << QDate(2024, 1, 2) << QByteArray();
        QTest::newRow("milliseconds dropped") << QVariant(at(2024, 1, 2, QTime(23, 59, 59, 999)))
                                              << "2024-01-02 23:59:59" << QDate(2024, 1, 2) << QByteArray();
        QTest::newRow("first year") << QVariant(QDate(1, 1, 1)) << "0001-01-01 00:00:00" << QDate(1, 1, 1) << QByteArray();
        QTest::newRow("last year") << QVariant(at(9999, 12, 31, QTime(23, 59, 59))) << "9999-12-31 23:59:59"
                                   << QDate(9999, 12, 31) << QByteArray();
        // Sunday's midnight is skipped there: the day is still stored at its midnight.
        QTest::newRow("midnight the clocks skip") << QVariant(QDate(2024, 9, 8)) << "2024-09-08 00:00:00"
                                                  << QDate(2024, 9, 8) << QByteArray(LocalZone::kSkippedMidnight);
        QTest::newRow("empty date") << QVariant(QDate()) << "NULL" << QDate() << QByteArray();
        QTest::newRow("empty moment") << QVariant(QDateTime()) << "NULL" << QDate() << QByteArray();
    }

    void datesAreStoredAsIsoText()
    {
        QFETCH(QVariant, bound);
        QFETCH(QString, stored);
        QFETCH(QDate, day);
        QFETCH(QByteArray, zone);
        const LocalZone localZone(zone);
        if (!zone.isEmpty())
            QVERIFY2(day.startOfDay().time() != QTime(0, 0), "the zone rule did not take effect");
        HostFixture f;
        HostConnection c(QStringLiteral("t5"));
        c.open(settings(f));
        c.execute(QStringLiteral("CREATE TABLE D (T DATETIME)"));
        HostQuery(c, QStringLiteral("INSERT INTO D (T) VALUES (:t)")).bind(QStringLiteral("t"), bound).exec();
        QCOMPARE(f.rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT IFNULL(T, 'NULL') FROM D")),
                 QStringList{stored});
        HostQuery q(c, QStringLiteral("SELECT T FROM D"));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.date(QStringLiteral("T")), day);
        QCOMPARE(q.dateTime(QStringLiteral("T")), day.isValid() ? HostQuery::toDateTime(stored) : QDateTime());
    }

    // The day of a stored text, read directly or through its date-time, is the same.
    void dayOfStoredText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("date") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("date-time") << "2024-02-29 23:59:59" << QDate(2024, 2, 29);
        QTest::newRow("ISO with T") << "2024-02-29T10:00:00" << QDate(2024, 2, 29);
        QTest::newRow("ISO with ms") << "2024-02-29T10:00:00.123" << QDate(2024, 2, 29);
        QTest::newRow("blanks around") << " 2024-02-29 10:00:00 " << QDate(2024, 2, 29);
        QTest::newRow("no such day") << "2023-02-29 00:00:00" << QDate();
        QTest::newRow("no such hour") << "2024-02-29 24:00:01" << QDate();
        QTest::newRow("letters") << "2024-0a-29 00:00:00" << QDate();
        QTest::newRow("year 0") << "0000-01-01 00:00:00" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }

    void dayOfStoredText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QCOMPARE(HostQuery::toDate(text), day);
        QCOMPARE(HostQuery::toDateTime(text).date(), day);
    }

    void transactionRollsBackWhatItWrote()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t6"));
        c.open(settings(f));
        c.use(QStringLiteral("QAVRO_01_2023"));
        {
            HostTransaction t(c);
            c.execute(QStringLiteral("INSERT INTO MUHHESAP (MUHKOD) VALUES ('120')"));
        }
        QVERIFY(f.rows(QStringLiteral("QAVRO_01_2023"), QStringLiteral("SELECT * FROM MUHHESAP")).isEmpty());
        {
            HostTransaction t(c);
            c.execute(QStringLiteral("INSERT INTO MUHHESAP (MUHKOD) VALUES ('120')"));
            t.commit();
        }
        QCOMPARE(f.rows(QStringLiteral("QAVRO_01_2023"), QStringLiteral("SELECT MUHKOD FROM MUHHESAP")).size(), 1);
    }

    void statementsArePreparedOncePerConnectionAndDatabase()
    {
        HostFixture f;
        QCOMPARE(f.exec(QStringLiteral("QAVRO_01_2024"), {QStringLiteral("INSERT INTO MUHHESAP (MUHKOD, MUHADI1) VALUES ('100', 'KASA 2024')")}),
                 QStringList());
        HostConnection c(QStringLiteral("t8"));
        c.open(settings(f));
        c.use(QStringLiteral("QAVRO_01_2023"));
        const QString insert = QStringLiteral("INSERT INTO MUHHESAP (MUHKOD, MUHADI1) VALUES (:k, :a)");
        const QString select = QStringLiteral("SELECT MUHADI1 FROM MUHHESAP WHERE MUHKOD=:k");
        auto name = [&](const QString &code) {
            HostQuery q(c, select);
            q.bind(QStringLiteral("k"), code).exec();
            return q.next() ? q.value(QStringLiteral("MUHADI1")) : QVariant(QStringLiteral("<none>"));
        };
        const int before = statementsOn(c);
        for (int i = 0; i < 50; ++i)
            HostQuery(c, insert).bind(QStringLiteral("k"), QString::number(i)).bind(QStringLiteral("a"), QStringLiteral("A")).exec();
        QCOMPARE(statementsOn(c), before + 1);

        // A placeholder left unbound is NULL, as on a fresh statement.
        HostQuery(c, insert).bind(QStringLiteral("k"), QStringLiteral("X")).exec();
        QVERIFY(name(QStringLiteral("X")).isNull());
        QCOMPARE(name(QStringLiteral("7")).toString(), QStringLiteral("A"));

        // A read left half-way ends with its query; the next one starts at the top.
        {
            HostQuery q(c, QStringLiteral("SELECT MUHKOD FROM MUHHESAP ORDER BY MUHKOD"));
            q.exec().next();
        }
        HostQuery all(c, QStringLiteral("SELECT MUHKOD FROM MUHHESAP ORDER BY MUHKOD"));
        QCOMPARE(all.exec().all().size(), 51);

        // The same text read inside its own read gets a statement of its own.
        HostQuery outer(c, select);
        outer.bind(QStringLiteral("k"), QStringLiteral("1")).exec();
        QCOMPARE(name(QStringLiteral("2")).toString(), QStringLiteral("A"));
        QVERIFY(outer.next());
        QCOMPARE(outer.text(QStringLiteral("MUHADI1")), QStringLiteral("A"));
        QVERIFY(!outer.next());

        // A failed run does not spoil the text's next run.
        c.execute(QStringLiteral("CREATE UNIQUE INDEX K ON MUHHESAP (MUHKOD)"));
        QCOMPARE(failure([&] {
                     HostQuery(c, insert).bind(QStringLiteral("k"), QStringLiteral("1")).bind(QStringLiteral("a"), QStringLiteral("B")).exec();
                 }).left(21),
                 QStringLiteral("Violation of PRIMARY "));
        HostQuery(c, insert).bind(QStringLiteral("k"), QStringLiteral("Y")).bind(QStringLiteral("a"), QStringLiteral("B")).exec();
        QCOMPARE(name(QStringLiteral("Y")).toString(), QStringLiteral("B"));

        // Unqualified names follow the current database.
        c.use(QStringLiteral("QAVRO_01_2024"));
        QCOMPARE(name(QStringLiteral("100")).toString(), QStringLiteral("KASA 2024"));
        QCOMPARE(name(QStringLiteral("7")).toString(), QStringLiteral("<none>"));
    }

    void placeholdersBindWhereverTheyStand_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");
        const QVariantMap ab{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}};
        QTest::newRow("a name twice") << QStringLiteral("SELECT :a || '-' || :b || '-' || :a AS V") << ab << QStringLiteral("x-y-x");
        QTest::newRow("names in quotes are text")
            << QStringLiteral("SELECT ':a' || \":b\" || :b AS V FROM (SELECT 1 AS \":b\") AS [:a]") << ab << QStringLiteral(":a1y");
        QTest::newRow("bound with its colon")
            << QStringLiteral("SELECT :b || :a AS V") << QVariantMap{{QStringLiteral(":a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}}
            << QStringLiteral("yx");
        QTest::newRow("unbound is NULL, unknown is ignored")
            << QStringLiteral("SELECT IFNULL(:b, 'none') || :a AS V") << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("c"), QStringLiteral("z")}}
            << QStringLiteral("nonex");
    }

    // Runs each text twice and once unbound, so that the reused statement is bound anew.
    void placeholdersBindWhereverTheyStand()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        HostFixture f;
        HostConnection c(QStringLiteral("t12"));
        c.open(settings(f));
        for (int round = 0; round < 2; ++round) {
            HostQuery q(c, sql);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                q.bind(it.key(), it.value());
            QVERIFY(q.exec().next());
            QCOMPARE(q.text(QStringLiteral("V")), expected);
        }
        HostQuery q(c, sql);
        QVERIFY(q.exec().next());
        QVERIFY(q.value(QStringLiteral("V")).isNull());
    }

    void embeddedDatabasesAreDurableAndShared()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t9"));
        c.open(settings(f));
        c.use(QStringLiteral("QAVRO_01_2023"));
        // Attached on demand by a qualified name.
        HostQuery(c, QStringLiteral("SELECT COUNT(*) AS N FROM [QAVRO_MASTERV8].dbo.[SIRKET]")).exec();
        for (const QString &schema : {QStringLiteral("main"), QStringLiteral("\"QAVRO_MASTERV8\"")}) {
            HostQuery mode(c, QStringLiteral("PRAGMA %1.journal_mode").arg(schema));
            QVERIFY(mode.exec().next());
            QCOMPARE(mode.record().value(0).toString(), QStringLiteral("wal"));
            HostQuery sync(c, QStringLiteral("PRAGMA %1.synchronous").arg(schema));
            QVERIFY(sync.exec().next());
            QCOMPARE(sync.record().value(0).toInt(), 2); // FULL
        }
        // Another process's connection reads the committed rows while a write is open.
        QCOMPARE(f.exec(QStringLiteral("QAVRO_01_2023"), {QStringLiteral("INSERT INTO MUHHESAP (MUHKOD, MUHADI1) VALUES ('100', 'KASA')")}),
                 QStringList());
        HostTransaction t(c);
        c.execute(QStringLiteral("INSERT INTO MUHHESAP (MUHKOD, MUHADI1) VALUES ('102', 'BANKA')"));
        QCOMPARE(f.rows(QStringLiteral("QAVRO_01_2023"), QStringLiteral("SELECT MUHKOD FROM MUHHESAP")), QStringList{QStringLiteral("100")});

        // The demo host's files are made in the same mode.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("C.sqlite"));
        DemoHost::createCompanyFile(file);
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray header = raw.read(20);
        QCOMPARE(int(header.at(18)), 2); // write format: WAL
        raw.close();

        // A log left by a crash beside the file is not replayed into a database built anew there.
        {
            HostConnection w(QStringLiteral("t9w"));
            w.open({QStringLiteral("sqlite:") + dir.path(), QStringLiteral("sa"), QString(), QStringLiteral("C")});
            w.execute(QStringLiteral("INSERT INTO HARREFNO (HARREFMODUL, HARREFDEGER) VALUES ('4', 1)"));
            QVERIFY(QFile::copy(file + QStringLiteral("-wal"), dir.filePath(QStringLiteral("left-wal"))));
        }
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("left-wal")), file + QStringLiteral("-wal")));
        DemoHost::createCompanyFile(file);
        HostConnection again(QStringLiteral("t9a"));
        again.open({QStringLiteral("sqlite:") + dir.path(), QStringLiteral("sa"), QString(), QStringLiteral("C")});
        HostQuery rows(again, QStringLiteral("SELECT COUNT(*) AS N FROM HARREFNO"));
        QVERIFY(rows.exec().next());
        QCOMPARE(rows.integer(QStringLiteral("N")), 0);
    }

    void scriptIsAllOrNothing()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t10"));
        c.open(settings(f));
        c.execute(HostSql::createIndexTable(c.engine()));
        const QString broken = HostFixture::defaultScript() + QStringLiteral("INSERT INTO NOPE VALUES (1);\r\n");
        QCOMPARE(failure([&] { c.executeBatch(broken); }), QStringLiteral("Invalid object name 'NOPE'."));
        QVERIFY(!c.inTransaction());
        QVERIFY(f.rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT * FROM VEXU_ENFDEGER")).isEmpty());
        // Inside a running transaction the script is part of it.
        {
            HostTransaction t(c);
            c.executeBatch(HostFixture::defaultScript());
            QVERIFY(c.inTransaction());
        }
        QVERIFY(f.rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT * FROM VEXU_ENFDEGER")).isEmpty());
        c.executeBatch(HostFixture::defaultScript());
        QCOMPARE(f.rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT * FROM VEXU_ENFDEGER")).size(), 4);
    }

    void serverBatchSendsOneTransactionAndReadsEveryResult_data()
    {
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("error");
        QTest::newRow("all succeed") << 5 << -1 << QString();
        QTest::newRow("first fails") << 5 << 0 << QStringLiteral("statement 0 failed");
        QTest::newRow("a later one fails") << 5 << 3 << QStringLiteral("statement 3 failed");
        QTest::newRow("the last fails") << 5 << 4 << QStringLiteral("statement 4 failed");
    }
    void serverBatchSendsOneTransactionAndReadsEveryResult()
    {
        QFETCH(int, results);
        QFETCH(int, failing);
        QFETCH(QString, error);
        FakeServer server;
        server.results = results;
        server.failingResult = failing;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(new FakeDriver(server), QStringLiteral("fake"));
            QVERIFY(db.open());
            const QString script = QStringLiteral("INSERT INTO T VALUES (1);\r\nINSERT INTO T VALUES (2)");
            QSqlQuery q(db);
            QCOMPARE(HostConnection::runBatch(q, HostSql::scriptBatch(script, true)), error);
            QCOMPARE(server.read, failing < 0 ? results : failing + 1);
            QCOMPARE(server.sent, QStringList{QStringLiteral("SET NOCOUNT ON;\r\nSET XACT_ABORT ON;\r\nBEGIN TRANSACTION;\r\n") + script
                                              + QStringLiteral("\r\nCOMMIT TRANSACTION;")});
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fake"));
        // Inside a running transaction the batch opens none of its own; after a failure its own is rolled back.
        QCOMPARE(HostSql::scriptBatch(QStringLiteral("X"), false), QStringLiteral("SET NOCOUNT ON;\r\nSET XACT_ABORT ON;\r\nX"));
        QCOMPARE(HostSql::afterScriptBatch(true),
                 QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION; SET XACT_ABORT OFF; SET NOCOUNT OFF;"));
        QCOMPARE(HostSql::afterScriptBatch(false), QStringLiteral("SET XACT_ABORT OFF; SET NOCOUNT OFF;"));
    }

    // Two processes post at once: each row reads before it writes, and neither fails.
    void twoProcessesWriteAtOnce()
    {
        QTemporaryDir dir;
        const QString company = QStringLiteral("QAVRO_01_2024");
        DemoHost::createCompanyFile(dir.filePath(company + QStringLiteral(".sqlite")));
        HostConnection c(QStringLiteral("t11"));
        c.open({QStringLiteral("sqlite:") + dir.path(), QStringLiteral("sa"), QString(), company});
        c.execute(QStringLiteral("INSERT INTO HARREFNO (HARREFMODUL, HARREFDEGER) VALUES ('4', 100)"));

        const int rows = 40;
        QProcess a, b;
        for (QProcess *p : {&a, &b})
            p->start(QStringLiteral(HOST_WRITER), {dir.path(), company, QStringLiteral("post"), QString::number(rows)});
        QSet<int> references;
        for (QProcess *p : {&a, &b}) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    references.insert(line.toInt());
        }
        QCOMPARE(references.size(), 2 * rows);
        HostQuery counter(c, QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='4'"));
        QVERIFY(counter.exec().next());
        QCOMPARE(counter.integer(QStringLiteral("HARREFDEGER")), 100 + 2 * rows);
    }

    // A writer waits for another process's write; when the wait runs out it says so in Turkish.
    void aWriterWaitsThenGivesUpClearly_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("gets");
        QTest::newRow("released in time") << 700 << true;
        QTest::newRow("held past the timeout") << HostConnection::kBusyTimeoutMs + 2000 << false;
    }
    void aWriterWaitsThenGivesUpClearly()
    {
        QFETCH(int, heldMs);
        QFETCH(bool, gets);
        QTemporaryDir dir;
        const QString company = QStringLiteral("QAVRO_01_2024");
        DemoHost::createCompanyFile(dir.filePath(company + QStringLiteral(".sqlite")));
        HostConnection c(QStringLiteral("t12"));
        c.open({QStringLiteral("sqlite:") + dir.path(), QStringLiteral("sa"), QString(), company});
        QProcess holder;
        holder.start(QStringLiteral(HOST_WRITER), {dir.path(), company, QStringLiteral("hold"), QString::number(heldMs)});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        QElapsedTimer waited;
        waited.start();
        const QString message = failure([&] {
            HostTransaction t(c);
            c.execute(QStringLiteral("INSERT INTO HARREFNO (HARREFMODUL, HARREFDEGER) VALUES ('4', 1)"));
            t.commit();
        });
        if (gets) {
            QCOMPARE(message, QString());
            QVERIFY(waited.elapsed() >= heldMs / 2);
        } else {
            QCOMPARE(message, HostConnection::busyMessage());
            QVERIFY(message.startsWith(QStringLiteral("Veritabanı başka bir işlem tarafından kullanılıyor")));
        }
        QVERIFY(holder.waitForFinished(20000));
        QCOMPARE(holder.exitCode(), 0);
    }

    void likeLiteralMatchesItself()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t7"));
        c.open(settings(f));
        c.execute(QStringLiteral("CREATE TABLE L (K VARCHAR(20))"));
        c.execute(QStringLiteral("INSERT INTO L VALUES ('1%0'), ('100'), ('1_1'), ('121'), ('[a'), ('ba')"));
        auto match = [&](const QString &typed) {
            HostQuery q(c, QStringLiteral("SELECT K FROM L WHERE K LIKE :p ESCAPE '\\' ORDER BY K"));
            q.bind(QStringLiteral("p"), HostSql::likeLiteral(typed) + QLatin1Char('%')).exec();
            QStringList out;
            while (q.next())
                out << q.text(QStringLiteral("K"));
            return out;
        };
        QCOMPARE(match(QStringLiteral("1%")), QStringList{QStringLiteral("1%0")});
        QCOMPARE(match(QStringLiteral("1_")), QStringList{QStringLiteral("1_1")});
        QCOMPARE(match(QStringLiteral("[")), QStringList{QStringLiteral("[a")});
    }

    // LIKE pairs letters as a Turkish case-insensitive collation does; "=" stays exact.
    void likeComparesTheTurkishWay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("escape"); // empty: no ESCAPE clause
        QTest::addColumn<QVariant>("result");
        const auto row = [](const char *name, const char *text, const char *pattern, bool matches, const char *escape = "") {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(pattern) << QString::fromUtf8(escape)
                                << QVariant(int(matches));
        };
        row("karadeniz finds KARADENİZ", "KARADENİZ YAPI", "karadeniz%", true);
        row("KARADENİZ finds karadeniz", "karadeniz", "KARADENİZ", true);
        row("ılık / ILIK", "ILIK", "ılık", true);
        row("ILIK / ılık", "ılık", "ILIK", true);
        row("istanbul / İSTANBUL", "İSTANBUL", "istanbul", true);
        row("İSTANBUL / istanbul", "istanbul", "İSTANBUL", true);
        row("i is not I", "ISTANBUL", "istanbul", false);
        row("I is not i", "istanbul", "ISTANBUL", false);
        row("ı is not i", "ılık", "ilik", false);
        row("İ is not I", "İ", "I", false);
        row("ç ğ ö ş ü with their capitals", "ÇĞÖŞÜ", "çğöşü", true);
        row("capitals with ç ğ ö ş ü", "çğöşü", "ÇĞÖŞÜ", true);
        row("accents still count", "CGOSU", "çğöşü", false);
        row("ASCII letters fold", "Anadolu", "aNADOLU", true);
        row("% inside", "ANADOLU TEKSTİL", "%tekstil", true);
        row("% goes back", "abXcXyd", "%x_d", true);
        row("_ is one letter", "TEKSTİL", "t_kst_l", true);
        row("_ is not two", "TEKSTİL", "t_kst_", false);
        row("empty text and %", "", "%", true);
        row("empty pattern", "a", "", false);
        row("escaped %", "1%0", "1\\%%", true, "\\");
        row("escaped % is no wildcard", "100", "1\\%%", false, "\\");
        row("escaped _", "1_1", "1\\_1", true, "\\");
        row("escaped letter folds", "İL", "\\il", true, "\\");
        row("escape at the end", "1", "1\\", false, "\\");
        QTest::newRow("NULL text") << QString() << QStringLiteral("%") << QString() << QVariant();
    }

    void likeComparesTheTurkishWay()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, escape);
        QFETCH(QVariant, result);
        HostFixture f;
        HostConnection c(QStringLiteral("tLike"));
        c.open(settings(f));
        HostQuery q(c, escape.isEmpty() ? QStringLiteral("SELECT :t LIKE :p AS R")
                                        : QStringLiteral("SELECT :t LIKE :p ESCAPE '%1' AS R").arg(escape));
        q.bind(QStringLiteral("t"), text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text));
        q.bind(QStringLiteral("p"), pattern);
        QVERIFY(q.exec().next());
        QCOMPARE(q.value(QStringLiteral("R")).isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(q.integer(QStringLiteral("R")), result.toInt());

        // Equality, as the posting statements use it, compares exactly.
        HostQuery same(c, QStringLiteral("SELECT CASE WHEN :a = :b THEN 1 ELSE 0 END AS R"));
        same.bind(QStringLiteral("a"), QStringLiteral("KARADENİZ")).bind(QStringLiteral("b"), QStringLiteral("karadeniz"));
        QVERIFY(same.exec().next());
        QCOMPARE(same.integer(QStringLiteral("R")), 0);
    }

    void likeEscapeIsOneCharacter()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("tEscape"));
        c.open(settings(f));
        HostQuery q(c, QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'ab' AS R"));
        QVERIFY_THROWS_EXCEPTION(AppError, q.exec());
    }
};

QTEST_GUILESS_MAIN(HostTest)
#include "test_host.moc"
