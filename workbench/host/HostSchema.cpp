#include "HostSchema.h"

#include "AppError.h"

namespace HostSchema {

namespace {

Column text(const char *name, int size)
{
    return {QString::fromUtf8(name), Type::Text, size, 0};
}

Column filled(const char *name, int size)
{
    Column c = text(name, size);
    c.filled = true;
    return c;
}

Column integer(const char *name)
{
    return {QString::fromUtf8(name), Type::Integer, 0, 0};
}

Column amount(const char *name, int precision = 28, int scale = 9)
{
    return {QString::fromUtf8(name), Type::Decimal, precision, scale};
}

Column dateTime(const char *name)
{
    return {QString::fromUtf8(name), Type::DateTime, 0, 0};
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out.append(QString::fromUtf8(n));
    return out;
}

Table sirket()
{
    return {QStringLiteral("SIRKET"),
            {text("SIRKOD", 40), integer("SIRDONEM"), text("SIRKISAADI", 40), text("SIRUZUNADI1", 80),
             text("SIRUZUNADI2", 80), text("SIRYASALADI", 80), text("SIRACIKLAMA1", 80), text("SIRACIKLAMA2", 80),
             text("SIRACIKLAMA3", 80), text("SIROZELKOD1", 10), text("SIROZELKOD2", 10), text("SIROZELKOD3", 10),
             text("SIRPATH", 80), text("SIRDBSERVER", 80), text("SIRDBNAME", 80), text("SIRDBALIAS", 80),
             text("SIRABAGFIRKOD", 40), dateTime("SIRDONBASTAR"), dateTime("SIRDONSONTAR")},
            names({"SIRKOD", "SIRDONEM"}),
            {}};
}

Table muhhesap()
{
    return {QStringLiteral("MUHHESAP"),
            {text("MUHKOD", 40),          text("MUHADI1", 80),          text("MUHADI2", 80),
             text("MUHADI3", 80),         text("MUHMASMER", 40),        text("MUHOZKOD1", 40),
             text("MUHOZKOD2", 40),       text("MUHOZKOD3", 40),        text("MUHOZKOD4", 40),
             text("MUHOZKOD5", 40),       filled("MUHDOVKOD1", 40),       filled("MUHDOVTUR1", 40),
             filled("MUHDOVKOD2", 40),      filled("MUHDOVTUR2", 40),       filled("MUHDOVKOD3", 40),
             filled("MUHDOVTUR3", 40),      filled("MUHDOVKOD4", 40),       filled("MUHDOVTUR4", 40),
             filled("MUHDOVKOD5", 40),      filled("MUHDOVTUR5", 40),       filled("MUHMIKKOD", 40),
             filled("MUHACIK1", 80),        filled("MUHACIK2", 80),         filled("MUHACIK3", 80),
             filled("MUHACIK4", 80),        filled("MUHACIK5", 80),         integer("MUHHESTIP"),
             integer("MUHKASFLAG"),       integer("MUHGIDFLAG"),        integer("MUHGELFLAG"),
             integer("MUHOZLFLAG"),       integer("MUHCALFLAG"),        integer("MUHKAYPROG"),
             text("MUHKAYKOD", 40),       integer("MUHSEVNO"),          filled("MUHKDVKOD", 40),
             amount("MUHKDVORAN"),        integer("MUHKDVDAHIL"),       filled("MUHKDVACIKLAMA", 80),
             integer("MUHKDVACKKOPYA"),   integer("MUHKDVDOVKOPYA"),    integer("MUHKDVDIGKOPYA"),
             filled("MUHKAPKOD", 40),       filled("MUHKAPACIKLAMA", 80),   integer("MUHKAPACKKOPYA"),
             integer("MUHKAPDOVKOPYA"),   integer("MUHKAPDIGKOPYA"),    filled("MUHONCKOD", 40),
             filled("MUHUNVANI", 80),       filled("MUHTCKIMLIKNO", 20),    filled("MUHVERGIDAIRE", 40),
             filled("MUHVERGIKIMLIKNO", 20), filled("MUHULKEKODU", 10),     filled("MUHADRES1", 80),
             filled("MUHADRES2", 80),       filled("MUHTELEFON", 40),       filled("MUHEPOSTA", 80),
             filled("MUHBRCBELTUR", 40),    filled("MUHALCBELTUR", 40),     filled("MUHEKCHAR1", 80),
             filled("MUHEKCHAR2", 80),      integer("MUHEKINT1"),         integer("MUHEKINT2"),
             amount("MUHEKTUT1"),         amount("MUHEKTUT2"),          amount("MUHEKORAN1"),
             amount("MUHEKORAN2"),        filled("MUHTEVKOD", 10)},
            names({"MUHKOD"}),
            {}};
}

Table muhfis()
{
    return {QStringLiteral("MUHFIS"),
            {dateTime("MUHFISTAR"),       text("MUHFISNO", 40),         integer("MUHFISCINSI"),
             integer("MUHFISYEVNO"),      integer("MUHFISREFNO"),       integer("MUHFISKAYITONC"),
             amount("MUHFISBORCTOP"),     amount("MUHFISALACAKTOP"),    amount("MUHFISDOVBORCTOP"),
             amount("MUHFISDOVALACAKTOP"), filled("MUHFISMASMER", 40),    text("MUHFISOZELKOD1", 40),
             filled("MUHFISOZELKOD2", 40),  filled("MUHFISOZELKOD3", 40),   integer("MUHFISOZELFLAG"),
             integer("MUHFISKAYNAK"),     integer("MUHFISBASFLAG"),     integer("MUHFISMATATEFLAG"),
             text("MUHFISHAZKOD", 40),    dateTime("MUHFISHAZTAR"),     filled("MUHFISHAZNOT", 80),
             text("MUHFISKONTKOD", 40),   dateTime("MUHFISKONTTAR"),    filled("MUHFISKONTNOT", 80),
             text("MUHFISONAYKOD", 40),   dateTime("MUHFISONAYTAR"),    filled("MUHFISONAYNOT", 80),
             integer("MUHFISSEVNO"),      text("MUHFISISYKOD", 40),     dateTime("MUHFISDOVTAR"),
             text("MUHFISDOVKOD", 40),    text("MUHFISDOVTUR", 40),     amount("MUHFISDOVKUR"),
             amount("MUHFISKASDOVTOP"),   dateTime("MUHFISTRNTAR"),     integer("MUHFISTRNREFNO"),
             integer("MUHFISTRNTIPI"),    integer("MUHFISTFRSFLAG"),    filled("MUHFISBELTUR", 40),
             filled("MUHFISEKCHAR1", 80),   text("MUHFISEKCHAR2", 80),    integer("MUHFISEKINT1"),
             integer("MUHFISEKINT2"),     amount("MUHFISEKTUT1"),       amount("MUHFISEKTUT2"),
             integer("MUHFISEDURUM"),     text("MUHFISSAAT", 40),       filled("MUHFISEKCHAR3", 80),
             filled("MUHFISEKCHAR4", 80),   filled("MUHFISEKCHAR5", 80)},
            {},
            names({"MUHFISREFNO"})};
}

Table muhhar()
{
    return {QStringLiteral("MUHHAR"),
            {dateTime("MUHHARTAR"),       integer("MUHHARREFNO"),       integer("MUHHARSIRANO"),
             text("MUHHARMUHKOD", 40),    filled("MUHHARACIKLAMA", 80),   integer("MUHHARBATIPI"),
             amount("MUHHARTUTAR"),       filled("MUHHARDOVKOD", 40),     filled("MUHHARDOVTUR", 40),
             amount("MUHHARDOVTUTAR"),    filled("MUHHARMASMER", 40),     filled("MUHHAREVRAKNO", 40),
             text("MUHHAROZELKOD", 40),   filled("MUHHARACIKLAMA1", 80),  filled("MUHHARACIKLAMA2", 80),
             filled("MUHHARACIKLAMA3", 80), amount("MUHHARMIKTUT"),       text("MUHHARNO", 40),
             integer("MUHHARCINSI"),      integer("MUHHARYEVNO"),       integer("MUHHARKAYITONC"),
             integer("MUHHAROZELFLAG"),   integer("MUHHARKAYNAK"),      integer("MUHHARMATATEFLAG"),
             filled("MUHHAREKCHAR1", 80),   filled("MUHHAREKCHAR2", 80),    integer("MUHHAREKINT1"),
             integer("MUHHAREKINT2"),     dateTime("MUHHAREKDATE1"),    dateTime("MUHHAREKDATE2"),
             amount("MUHHAREKTUT1"),      amount("MUHHAREKTUT2"),       amount("MUHHAREKMIK1"),
             amount("MUHHAREKMIK2"),      amount("MUHHAREKDOVTUT1"),    amount("MUHHAREKDOVTUT2"),
             amount("MUHHAREKORAN1"),     amount("MUHHAREKORAN2"),      amount("MUHHARDOVKUR"),
             dateTime("MUHHAREVRAKTAR"),  integer("MUHHARTFRSFLAG"),    dateTime("MUHHARVADESİ"),
             amount("MUHHARVADEORAN", 10, 2), amount("MUHHARVADETUTAR"), filled("MUHHARBELTUR", 40),
             filled("MUHHARVKNTCKNO", 20),  filled("MUHHARTEVKOD", 10),     amount("MUHHARTEVORAN"),
             filled("MUHHARISTISNAKOD", 10), filled("MUHHARSTKKOD", 40),    filled("MUHHARSTKCINSI", 40),
             filled("MUHHARSTKBIRIM", 10),  amount("MUHHARSTKFIYAT"),     amount("MUHHARSTKINDTUT")},
            {},
            names({"MUHHARREFNO", "MUHHARSIRANO"})};
}

Table muhmizdeger()
{
    return {QStringLiteral("MUHMIZDEGER"),
            {text("MUHKOD", 40), integer("MUHYIL"), integer("MUHAY"), integer("MUHRAKTIP"), amount("MUHBORC"),
             amount("MUHALACAK")},
            {},
            names({"MUHKOD", "MUHYIL", "MUHAY", "MUHRAKTIP"})};
}

Table harrefno()
{
    return {QStringLiteral("HARREFNO"), {text("HARREFMODUL", 10), integer("HARREFDEGER")}, names({"HARREFMODUL"}), {}};
}

Table evrakno()
{
    return {QStringLiteral("EVRAKNO"),
            {integer("EVRNOMODUL"), integer("EVRSIRANO"), text("EVRONTAKI", 40), integer("EVRHANEBOY"),
             integer("EVRNO")},
            names({"EVRNOMODUL", "EVRSIRANO"}),
            {}};
}

Table muhbiltan()
{
    return {QStringLiteral("MUHBILTAN"),
            {text("MUHBILTANKOD", 20), integer("MUHBILTANSIRANO"), text("MUHBILTANBOLUM", 10),
             text("MUHBILTANHESAP", 20), text("MUHBILTANBASLIK", 100), text("MUHBILTANSATIR", 2)},
            names({"MUHBILTANKOD", "MUHBILTANSIRANO"}),
            {}};
}

QString bracket(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString bracketList(const QStringList &list)
{
    QStringList out;
    for (const QString &n : list)
        out.append(bracket(n));
    return out.join(QStringLiteral(", "));
}

QString embeddedType(const Column &c)
{
    switch (c.type) {
    case Type::Text:
        return QStringLiteral("VARCHAR(%1)").arg(c.size);
    case Type::Integer:
        return QStringLiteral("INTEGER");
    case Type::Decimal:
        // NUMERIC: the engine keeps numbers as numbers and Qt reads them as doubles.
        return QStringLiteral("NUMERIC(%1,%2)").arg(c.size).arg(c.scale);
    case Type::DateTime:
        return QStringLiteral("DATETIME");
    }
    return QString();
}

QString serverType(const Column &c)
{
    switch (c.type) {
    case Type::Text:
        return QStringLiteral("varchar(%1)").arg(c.size);
    case Type::Integer:
        return QStringLiteral("int");
    case Type::Decimal:
        return QStringLiteral("decimal(%1,%2)").arg(c.size).arg(c.scale);
    case Type::DateTime:
        return QStringLiteral("datetime");
    }
    return QString();
}

QString serverCreate(const Table &t)
{
    QStringList lines;
    for (const Column &c : t.columns) {
        const bool key = t.primaryKey.contains(c.name);
        QString nullability = key ? QStringLiteral("NOT NULL") : QStringLiteral("NULL");
        if (c.filled)
            nullability = QStringLiteral("NOT NULL CONSTRAINT [DF_%1_%2] DEFAULT ('')").arg(t.name, c.name);
        lines.append(QStringLiteral("    %1 %2 %3").arg(bracket(c.name), serverType(c), nullability));
    }
    if (!t.primaryKey.isEmpty())
        lines.append(QStringLiteral("    CONSTRAINT [PK_%1] PRIMARY KEY (%2)").arg(t.name, bracketList(t.primaryKey)));
    if (!t.unique.isEmpty())
        lines.append(QStringLiteral("    CONSTRAINT [UQ_%1] UNIQUE (%2)").arg(t.name, bracketList(t.unique)));
    return QStringLiteral("IF OBJECT_ID(N'dbo.%1', N'U') IS NULL\nCREATE TABLE [dbo].[%1] (\n%2\n);\nGO\n")
        .arg(t.name, lines.join(QStringLiteral(",\n")));
}

} // namespace

const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList Table::columnNames() const
{
    QStringList out;
    for (const Column &c : columns)
        out.append(c.name);
    return out;
}

const QList<Table> &masterTables()
{
    static const QList<Table> tables = {sirket()};
    return tables;
}

const QList<Table> &companyTables()
{
    static const QList<Table> tables = {muhhesap(), muhfis(), muhhar(), muhmizdeger(), harrefno(), evrakno(), muhbiltan()};
    return tables;
}

const Table &table(const QString &name)
{
    for (const QList<Table> *list : {&masterTables(), &companyTables()})
        for (const Table &t : *list)
            if (t.name == name)
                return t;
    throw AppError(QStringLiteral("Invalid object name '%1'.").arg(name));
}

QString parameterName(const QString &column)
{
    QString name = QStringLiteral("p");
    // A letter with a mark decomposes into its ASCII letter and the mark, which goes.
    for (const QChar c : column.normalized(QString::NormalizationForm_D))
        if (c.unicode() < 0x80)
            name += c;
    return name;
}

QString insertStatement(const Table &t)
{
    QStringList params;
    for (const Column &c : t.columns)
        params.append(QLatin1Char(':') + parameterName(c.name));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(t.name, bracketList(t.columnNames()), params.join(QStringLiteral(", ")));
}

QStringList embeddedStatements(const Table &t)
{
    QStringList columns;
    QStringList dates;
    for (const Column &c : t.columns) {
        QString line = bracket(c.name) + QLatin1Char(' ') + embeddedType(c);
        if (c.filled)
            line += QStringLiteral(" NOT NULL DEFAULT ''");
        else if (t.primaryKey.contains(c.name))
            line += QStringLiteral(" NOT NULL");
        // SQL Server refuses a text longer than its column; so does this engine.
        if (c.type == Type::Text)
            line += QStringLiteral(" CONSTRAINT [%1_%2_LEN] CHECK (length(%3) <= %4)")
                        .arg(t.name, c.name, bracket(c.name))
                        .arg(c.size);
        columns.append(line);
        if (c.type == Type::DateTime)
            dates.append(c.name);
    }
    if (!t.primaryKey.isEmpty())
        columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(bracketList(t.primaryKey)));
    if (!t.unique.isEmpty())
        columns.append(QStringLiteral("UNIQUE (%1)").arg(bracketList(t.unique)));

    QStringList out;
    out.append(QStringLiteral("CREATE TABLE %1 (%2)").arg(bracket(t.name), columns.join(QStringLiteral(", "))));
    if (!dates.isEmpty()) {
        QStringList when;
        QStringList set;
        for (const QString &d : dates) {
            when.append(QStringLiteral("typeof(NEW.%1) IN ('integer', 'real')").arg(bracket(d)));
            set.append(QStringLiteral("%1 = CASE WHEN typeof(%1) IN ('integer', 'real') "
                                      "THEN strftime('%Y-%m-%d %H:%M:%S', julianday('1900-01-01') + %1) ELSE %1 END")
                           .arg(bracket(d)));
        }
        out.append(QStringLiteral("CREATE TRIGGER [%1_DATES] AFTER INSERT ON %2 WHEN %3 BEGIN UPDATE %2 SET %4 "
                                  "WHERE rowid = NEW.rowid; END")
                       .arg(t.name, bracket(t.name), when.join(QStringLiteral(" OR ")), set.join(QStringLiteral(", "))));
    }
    return out;
}

QString sqlServerScript()
{
    QString s;
    s += QStringLiteral(
        "-- Tables of the host accounting product that KORVEN reads and writes, for SQL Server.\n"
        "-- Run with sqlcmd, naming the master database and one company database\n"
        "-- (\"QAVRO_\" + company code + \"_\" + period):\n"
        "--   sqlcmd -S .\\QAVRO -i host-schema.sql -v MASTER=\"QAVRO_MASTERV8\" COMPANYDB=\"QAVRO_001_2023\"\n"
        "-- Missing databases and tables are created; existing ones are left as they are.\n"
        "-- KORVEN creates its own index table VEXU_ENFDEGER in the master database at the first login.\n"
        "SET NOCOUNT ON;\nGO\n\n");
    const auto database = [&s](const QString &variable) {
        s += QStringLiteral("IF DB_ID(N'$(%1)') IS NULL\n    CREATE DATABASE [$(%1)] COLLATE Turkish_CI_AS;\nGO\n"
                            "USE [$(%1)];\nGO\n\n")
                 .arg(variable);
    };
    database(QStringLiteral("MASTER"));
    for (const Table &t : masterTables())
        s += serverCreate(t) + QLatin1Char('\n');
    database(QStringLiteral("COMPANYDB"));
    for (const Table &t : companyTables())
        s += serverCreate(t) + QLatin1Char('\n');
    return s;
}

} // namespace HostSchema
