#pragma once

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A small embedded host for tests: a folder with a master database (SIRKET)
// and company databases, and an index script in the current directory.
class HostFixture
{
public:
    HostFixture()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("host"));
        QDir(m_dir.path()).mkpath(QStringLiteral("work"));
        exec(QStringLiteral("QAVRO_MASTERV8"),
             {QStringLiteral("CREATE TABLE SIRKET (SIRKOD VARCHAR(40), SIRDONEM INTEGER, SIRKISAADI VARCHAR(40), "
                             "SIRUZUNADI1 VARCHAR(80), SIRUZUNADI2 VARCHAR(80), SIRYASALADI VARCHAR(80), "
                             "SIRACIKLAMA1 VARCHAR(80), SIRACIKLAMA2 VARCHAR(80), SIRACIKLAMA3 VARCHAR(80), "
                             "SIROZELKOD1 VARCHAR(10), SIROZELKOD2 VARCHAR(10), SIROZELKOD3 VARCHAR(10), "
                             "SIRPATH VARCHAR(80), SIRDBSERVER VARCHAR(80), SIRDBNAME VARCHAR(80), SIRDBALIAS VARCHAR(80), "
                             "SIRABAGFIRKOD VARCHAR(40), SIRDONBASTAR DATETIME, SIRDONSONTAR DATETIME)"),
              QStringLiteral("INSERT INTO SIRKET (SIRKOD, SIRDONEM, SIRKISAADI, SIRUZUNADI1) VALUES "
                             "('01', 2023, 'ANADOLU', 'Anadolu Gıda Sanayi A.Ş.'), "
                             "('01', 2024, 'ANADOLU', 'Anadolu Gıda Sanayi A.Ş.'), "
                             "('02', 2024, 'BOĞAZİÇİ', 'Boğaziçi Tekstil Ltd. Şti.'), "
                             "('O''NEIL', 2024, 'ONEIL', 'O''Neil Ticaret')")});
        company(QStringLiteral("01"), QStringLiteral("2023"));
        company(QStringLiteral("01"), QStringLiteral("2024"));
        writeScript(defaultScript());
    }

    QString hostFolder() const { return m_dir.filePath(QStringLiteral("host")); }
    QString workFolder() const { return m_dir.filePath(QStringLiteral("work")); }
    QString server() const { return QStringLiteral("sqlite:") + hostFolder(); }
    QString file(const QString &db) const { return hostFolder() + QLatin1Char('/') + db + QStringLiteral(".sqlite"); }

    void company(const QString &code, const QString &period)
    {
        exec(QStringLiteral("QAVRO_%1_%2").arg(code, period),
             {QStringLiteral("CREATE TABLE MUHHESAP (MUHKOD VARCHAR(50), MUHADI1 VARCHAR(100))")});
    }

    static QString defaultScript()
    {
        QString s;
        const int rows[][3] = {{2004, 12, 8403}, {2005, 1, 8430}, {2005, 2, 8500}, {2023, 12, 30000}};
        for (const auto &r : rows)
            s += QStringLiteral("INSERT INTO VEXU_ENFDEGER (YIL, AY, DEGER) SELECT %1, %2, %3 WHERE NOT EXISTS "
                                "(SELECT 1 FROM VEXU_ENFDEGER WHERE YIL = %1 AND AY = %2);\r\n")
                     .arg(r[0]).arg(r[1]).arg(r[2]);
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

private:
    QTemporaryDir m_dir;
};
