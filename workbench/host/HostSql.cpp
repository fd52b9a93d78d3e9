#include "HostSql.h"

#include "HostSchema.h"

namespace HostSql {

QString createIndexTable(HostConnection::Engine engine)
{
    if (engine == HostConnection::Engine::SqlServer)
        return QStringLiteral("CREATE TABLE [VEXU_ENFDEGER](  [Id] [int] IDENTITY(1,1) NOT NULL, [YIL] [INTEGER] NULL,      "
                              "[AY] [INTEGER] NULL, [DEGER] [float] NULL DEFAULT ((0)) ) ON [PRIMARY]");
    // The embedded engine's identity: a row id that never reuses a number.
    return QStringLiteral("CREATE TABLE [VEXU_ENFDEGER]( [Id] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, [YIL] INTEGER NULL, "
                          "[AY] INTEGER NULL, [DEGER] FLOAT NULL DEFAULT ((0)) )");
}

QString likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

QString stepVoucherReference(HostConnection::Engine engine)
{
    // The increment hands back the value it replaced, so no second writer can take it too.
    // OUTPUT goes into a table variable: a plain OUTPUT is refused on a table with triggers.
    // NOCOUNT goes back off: left on, the session's later statements report no row counts.
    if (engine == HostConnection::Engine::SqlServer)
        return QStringLiteral("SET NOCOUNT ON; DECLARE @old TABLE (HARREFDEGER INT); "
                              "UPDATE HARREFNO SET HARREFDEGER=HARREFDEGER+1 OUTPUT deleted.HARREFDEGER INTO @old "
                              "WHERE HARREFMODUL='4'; SELECT HARREFDEGER FROM @old; SET NOCOUNT OFF");
    return QStringLiteral("UPDATE HARREFNO SET HARREFDEGER=HARREFDEGER+1 WHERE HARREFMODUL='4' "
                          "RETURNING HARREFDEGER-1 AS HARREFDEGER");
}

QString stepDocumentNumber(HostConnection::Engine engine)
{
    if (engine == HostConnection::Engine::SqlServer)
        // The prefix passes through as Unicode: a table variable takes tempdb's collation,
        // whose code page may lack the company's Turkish letters.
        return QStringLiteral("SET NOCOUNT ON; DECLARE @old TABLE (EVRNO INT, EVRONTAKI NVARCHAR(4000), EVRHANEBOY INT); "
                              "UPDATE EVRAKNO SET EVRNO=EVRNO+1 OUTPUT deleted.EVRNO, deleted.EVRONTAKI, deleted.EVRHANEBOY "
                              "INTO @old WHERE EVRNOMODUL=4 AND EVRSIRANO=1; SELECT EVRNO, EVRONTAKI, EVRHANEBOY FROM @old; "
                              "SET NOCOUNT OFF");
    return QStringLiteral("UPDATE EVRAKNO SET EVRNO=EVRNO+1 WHERE EVRNOMODUL=4 AND EVRSIRANO=1 "
                          "RETURNING EVRNO-1 AS EVRNO, EVRONTAKI, EVRHANEBOY");
}

QVariant zeroDateTime(HostConnection::Engine engine)
{
    if (engine == HostConnection::Engine::SqlServer)
        return QVariant(0);
    return QVariant(HostSchema::zeroDateTime());
}

} // namespace HostSql

namespace HostSql {

QString lastIdentity(HostConnection::Engine engine)
{
    if (engine == HostConnection::Engine::SqlServer)
        return QStringLiteral("SELECT CAST(@@IDENTITY AS INT) AS Id");
    return QStringLiteral("SELECT last_insert_rowid() AS Id");
}

QString scriptBatch(const QString &script, bool ownTransaction)
{
    QString text = QStringLiteral("SET NOCOUNT ON;\r\nSET XACT_ABORT ON;\r\n");
    if (ownTransaction)
        text += QStringLiteral("BEGIN TRANSACTION;\r\n");
    text += script;
    if (ownTransaction)
        text += QStringLiteral("\r\nCOMMIT TRANSACTION;");
    return text;
}

QString afterScriptBatch(bool rollBack)
{
    const QString reset = QStringLiteral("SET XACT_ABORT OFF; SET NOCOUNT OFF;");
    return rollBack ? QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION; ") + reset : reset;
}

} // namespace HostSql
