#include "AppError.h"
#include "HostConnection.h"
#include "HostFixture.h"
#include "HostQuery.h"
#include "HostSql.h"

#include <QSqlRecord>
#include <QtTest>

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
        QCOMPARE(first.first(), QStringLiteral("1|2004|12|8403"));
        c.executeBatch(HostFixture::defaultScript());
        QCOMPARE(f.rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT Id, YIL, AY, DEGER FROM VEXU_ENFDEGER ORDER BY Id")), first);
    }

    void datesAreStoredAsIsoText()
    {
        HostFixture f;
        HostConnection c(QStringLiteral("t5"));
        c.open(settings(f));
        c.execute(QStringLiteral("CREATE TABLE D (T DATETIME)"));
        HostQuery(c, QStringLiteral("INSERT INTO D (T) VALUES (:t)")).bind(QStringLiteral("t"), QDate(2023, 12, 31)).exec();
        HostQuery(c, QStringLiteral("INSERT INTO D (T) VALUES (:t)"))
            .bind(QStringLiteral("t"), QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5)))
            .exec();
        QCOMPARE(f.rows(QStringLiteral("QAVRO_MASTERV8"), QStringLiteral("SELECT T FROM D")),
                 QStringList({QStringLiteral("2023-12-31 00:00:00"), QStringLiteral("2024-01-02 13:04:05")}));
        HostQuery q(c, QStringLiteral("SELECT T FROM D"));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.dateTime(QStringLiteral("T")), QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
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
};

QTEST_GUILESS_MAIN(HostTest)
#include "test_host.moc"
