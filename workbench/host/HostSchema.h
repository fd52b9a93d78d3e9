#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The host accounting product's tables as the workbench uses them, described
// once; the embedded engine's DDL, the SQL Server script and the inserts of
// whole rows come from here.
namespace HostSchema {

enum class Type { Text, Integer, Decimal, DateTime };

struct Column
{
    QString name;
    Type type = Type::Text;
    int size = 0; // characters of a text, precision of a decimal
    int scale = 0; // decimals of a decimal
    // The host declares the column NOT NULL DEFAULT '': its screens and
    // queries test it with = '', so a NULL there is refused.
    bool filled = false;
};

struct Table
{
    QString name;
    QList<Column> columns;
    QStringList primaryKey;
    QStringList unique; // one unique key besides the primary key, when not empty

    const Column *column(const QString &columnName) const;
    QStringList columnNames() const;
};

// SIRKET, in the master database.
const QList<Table> &masterTables();
// MUHHESAP, MUHFIS, MUHHAR, MUHMIZDEGER, HARREFNO, EVRAKNO, MUHBILTAN.
const QList<Table> &companyTables();
const Table &table(const QString &name);

// The placeholder name of a column in insertStatement(), without its ':':
// "p" and the name in ASCII letters (MUHHARVADESİ gives pMUHHARVADESI), which
// every driver takes in a placeholder.
QString parameterName(const QString &column);
// INSERT of a whole row: every column in the table's order, each from its
// parameterName(). Build it once and keep it, as the connection caches its
// prepared statements by text.
QString insertStatement(const Table &table);

// CREATE TABLE for the embedded engine, followed by the triggers that make it
// store what SQL Server stores: a number sent to a date-time column becomes
// that many days after 1 January 1900. Text columns refuse an overlong value.
QStringList embeddedStatements(const Table &table);

// The whole schema as a T-SQL script for sqlcmd (variables MASTER, COMPANYDB).
QString sqlServerScript();

// The date-time that SQL Server stores for the number 0.
inline QString zeroDateTime() { return QStringLiteral("1900-01-01 00:00:00"); }

} // namespace HostSchema
