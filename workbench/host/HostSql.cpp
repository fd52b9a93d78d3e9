#include "HostSql.h"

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

} // namespace HostSql

namespace HostSql {

QString lastIdentity(HostConnection::Engine engine)
{
    if (engine == HostConnection::Engine::SqlServer)
        return QStringLiteral("SELECT CAST(@@IDENTITY AS INT) AS Id");
    return QStringLiteral("SELECT last_insert_rowid() AS Id");
}

} // namespace HostSql
