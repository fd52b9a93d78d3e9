#pragma once

#include "CompanyList.h"
#include "DemoHost.h"
#include "HostConnection.h"
#include "HostQuery.h"
#include "HostSql.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

// A small embedded host for tests: a folder with a master database (SIRKET)
// and company databases, each with the host's own tables, and an index script
// in the work folder. Tests below the windows connect() and fill it through
// the fixture's own connection.
class HostFixture
{
public:
    HostFixture()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("host"));
        QDir(m_dir.path()).mkpath(QStringLiteral("work"));
        DemoHost::createMasterFile(file(QStringLiteral("QAVRO_MASTERV8")));
        const QStringList errors = exec(QStringLiteral("QAVRO_MASTERV8"),
             {QStringLiteral("INSERT INTO SIRKET (SIRKOD, SIRDONEM, SIRKISAADI, SIRUZUNADI1) VALUES "
                             "('01', 2023, 'ANADOLU', 'Anadolu Gıda Sanayi A.Ş.'), "
                             "('01', 2024, 'ANADOLU', 'Anadolu Gıda Sanayi A.Ş.'), "
                             "('02', 2024, 'BOĞAZİÇİ', 'Boğaziçi Tekstil Ltd. Şti.'), "
                             "('O''NEIL', 2024, 'ONEIL', 'O''Neil Ticaret')")});
        // The tests count on these companies; a host that refused them is no host to test on.
        if (!errors.isEmpty())
            qFatal("HostFixture: %s", qPrintable(errors.join(QLatin1Char('\n'))));
        company(QStringLiteral("01"), QStringLiteral("2023"));
        company(QStringLiteral("01"), QStringLiteral("2024"));
        writeScript(defaultScript());
    }
    ~HostFixture()
    {
        connection.close();
        if (!m_previous.isEmpty())
            QDir::setCurrent(m_previous);
    }
    HostFixture(const HostFixture &) = delete;
    HostFixture &operator=(const HostFixture &) = delete;

    // Opens the connection on the master database, lays out the index table
    // as the first login does and goes on in the company 01's 2024 database.
    // The work folder is the current directory until the fixture goes.
    HostConnection &connect()
    {
        m_previous = QDir::currentPath();
        QDir::setCurrent(workFolder());
        connection.open({server(), QString(), QString(), DemoHost::masterDatabase()});
        connection.execute(HostSql::createIndexTable(connection.engine()));
        connection.use(company2024());
        return connection;
    }
    static QString company2024() { return QStringLiteral("QAVRO_01_2024"); }

    // Rows written through the connection, into the database it uses.
    void index(int year, int month, double value)
    {
        HostQuery(connection, QStringLiteral("INSERT INTO %1 (YIL, AY, DEGER) VALUES (:pYIL, :pAY, :pDEGER)")
                                  .arg(HostConnection::qualified(DemoHost::masterDatabase(), QStringLiteral("VEXU_ENFDEGER"))))
            .bind(QStringLiteral(":pYIL"), year)
            .bind(QStringLiteral(":pAY"), month)
            .bind(QStringLiteral(":pDEGER"), value)
            .exec();
    }
    void account(const QString &code, const QString &name)
    {
        HostQuery(connection, QStringLiteral("INSERT INTO MUHHESAP (MUHKOD, MUHADI1) VALUES (:pKOD, :pADI)"))
            .bind(QStringLiteral(":pKOD"), code)
            .bind(QStringLiteral(":pADI"), name)
            .exec();
    }
    void totals(const QString &code, int kind, double debit, double credit, int month = 1)
    {
        HostQuery(connection, QStringLiteral("INSERT INTO MUHMIZDEGER (MUHKOD, MUHYIL, MUHAY, MUHRAKTIP, MUHBORC, MUHALACAK) "
                                               "VALUES (:pKOD, 2024, :pAY, :pTIP, :pB, :pA)"))
            .bind(QStringLiteral(":pKOD"), code)
            .bind(QStringLiteral(":pAY"), month)
            .bind(QStringLiteral(":pTIP"), kind)
            .bind(QStringLiteral(":pB"), debit)
            .bind(QStringLiteral(":pA"), credit)
            .exec();
    }

    QString hostFolder() const { return m_dir.filePath(QStringLiteral("host")); }
    QString workFolder() const { return m_dir.filePath(QStringLiteral("work")); }
    QString server() const { return QStringLiteral("sqlite:") + hostFolder(); }
    QString path(const QString &name) const { return workFolder() + QLatin1Char('/') + name; }
    QString file(const QString &db) const { return hostFolder() + QLatin1Char('/') + db + QStringLiteral(".sqlite"); }

    void company(const QString &code, const QString &period)
    {
        DemoHost::createCompanyFile(file(CompanyList::databaseName(code, period)));
    }

    // Four months of the index script the product ships, its lines as they stand.
    static QString defaultScript()
    {
        QFile shipped(QStringLiteral(KORVEN_DEPLOY_DIR "/VEXU_ENFDEGER.SQL"));
        if (!shipped.open(QIODevice::ReadOnly))
            qFatal("HostFixture: %s", qPrintable(shipped.errorString()));
        const QStringList months = {QStringLiteral("SELECT 2004, 12,"), QStringLiteral("SELECT 2005, 1,"),
                                    QStringLiteral("SELECT 2005, 2,"), QStringLiteral("SELECT 2023, 12,")};
        QString s;
        for (const QString &line : QString::fromLatin1(shipped.readAll()).split(QStringLiteral("\r\n"))) {
            if (std::any_of(months.begin(), months.end(), [&](const QString &m) { return line.contains(m); }))
                s += line + QStringLiteral("\r\n");
        }
        if (s.count(QLatin1Char('\n')) != months.size())
            qFatal("HostFixture: the shipped index script lacks a month the tests use");
        return s;
    }
    void writeScript(const QString &text)
    {
        QFile f(workFolder() + QStringLiteral("/VEXU_ENFDEGER.SQL"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toLatin1());
    }
    void removeScript() { QFile::remove(workFolder() + QStringLiteral("/VEXU_ENFDEGER.SQL")); }

    // Runs statements on one database file directly, outside the program's connection.
    QStringList exec(const QString &db, const QStringList &statements)
    {
        QStringList errors;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            c.setDatabaseName(file(db));
            c.open();
            for (const QString &s : statements) {
                QSqlQuery q(c);
                if (!q.exec(s))
                    errors << q.lastError().text();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return errors;
    }

    // Rows of a query on one database, each as "a|b|c".
    QStringList rows(const QString &db, const QString &sql)
    {
        QStringList out;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            c.setDatabaseName(file(db));
            c.open();
            QSqlQuery q(c);
            if (q.exec(sql)) {
                while (q.next()) {
                    QStringList cells;
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << q.value(i).toString();
                    out << cells.join(QLatin1Char('|'));
                }
            } else {
                out << QStringLiteral("ERROR: ") + q.lastError().text();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return out;
    }

    HostConnection connection{QStringLiteral("fixture-host")};

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
