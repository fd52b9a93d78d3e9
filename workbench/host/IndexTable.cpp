#include "IndexTable.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "HostConnection.h"
#include "HostSql.h"

#include <QDir>
#include <QFile>

namespace {
const QString kName = QStringLiteral("VEXU_ENFDEGER");
const QString kScript = QStringLiteral("VEXU_ENFDEGER.SQL");
} // namespace

IndexTable::IndexTable(HostConnection &connection, const QString &masterDatabase)
    : m_connection(connection), m_table(qualified(masterDatabase))
{
}

QString IndexTable::qualified(const QString &masterDatabase)
{
    return HostConnection::qualified(masterDatabase, kName);
}

std::unique_ptr<HostQuery> IndexTable::listing()
{
    auto query = std::make_unique<HostQuery>(m_connection, QStringLiteral("SELECT * FROM %1 ORDER BY Id DESC").arg(m_table));
    query->exec();
    return query;
}

std::unique_ptr<HostQuery> IndexTable::listingOfCurrentDatabase(HostConnection &connection)
{
    auto query = std::make_unique<HostQuery>(connection, QStringLiteral("SELECT * FROM [VEXU_ENFDEGER] ORDER BY Id Desc"));
    query->exec();
    return query;
}

std::unique_ptr<HostQuery> IndexTable::rows(const QString &where)
{
    return std::make_unique<HostQuery>(m_connection,
                                       QStringLiteral("SELECT Id, YIL, AY, DEGER FROM %1 WHERE %2").arg(m_table, where));
}

std::unique_ptr<HostQuery> IndexTable::month(int year, int month)
{
    auto query = rows(QStringLiteral("YIL = :pYIL AND AY = :pAY"));
    query->bind(QStringLiteral(":pYIL"), year);
    query->bind(QStringLiteral(":pAY"), month);
    query->exec();
    return query;
}

std::unique_ptr<HostQuery> IndexTable::december2004()
{
    auto query = rows(QStringLiteral("YIL = 2004 AND AY = 12"));
    query->exec();
    return query;
}

std::unique_ptr<HostQuery> IndexTable::newest()
{
    auto query = rows(QStringLiteral("Id = (SELECT MAX(Id) FROM %1)").arg(m_table));
    query->exec();
    return query;
}

std::unique_ptr<HostQuery> IndexTable::allInIdOrder()
{
    auto query = std::make_unique<HostQuery>(m_connection, QStringLiteral("SELECT YIL, AY, DEGER FROM %1 ORDER BY Id").arg(m_table));
    query->exec();
    return query;
}

QVariant IndexTable::insert(const QVariant &year, const QVariant &month, const QVariant &value)
{
    HostQuery(m_connection, QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (YIL, AY, DEGER) VALUES (:pYIL, :pAY, :pDEGER)"))
        .bind(QStringLiteral("pYIL"), year)
        .bind(QStringLiteral("pAY"), month)
        .bind(QStringLiteral("pDEGER"), value)
        .exec();
    HostQuery last(m_connection, HostSql::lastIdentity(m_connection.engine()));
    last.exec();
    return last.next() ? last.value(QStringLiteral("Id")) : QVariant();
}

void IndexTable::update(const QVariant &id, const QVariant &year, const QVariant &month, const QVariant &value)
{
    HostQuery(m_connection, QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET YIL=:pYIL, AY=:pAY, DEGER=:pDEGER WHERE Id=:pId"))
        .bind(QStringLiteral("pYIL"), year)
        .bind(QStringLiteral("pAY"), month)
        .bind(QStringLiteral("pDEGER"), value)
        .bind(QStringLiteral("pId"), id)
        .exec();
}

void IndexTable::remove(const QVariant &id)
{
    HostQuery(m_connection, QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE Id=:pId"))
        .bind(QStringLiteral("pId"), id)
        .exec();
}

void IndexTable::drop()
{
    m_connection.execute(QStringLiteral("DROP TABLE ") + m_table);
}

void IndexTable::rebuild()
{
    try {
        drop();
    } catch (...) {
        // A table that is not there need not go. One that stays would fail
        // the create below with "already an object", hiding why it stayed.
        if (existsInCurrentDatabase(m_connection))
            throw;
    }
    create(m_connection);
    runScript(m_connection);
}

void IndexTable::create(HostConnection &connection)
{
    connection.execute(HostSql::createIndexTable(connection.engine()));
}

bool IndexTable::existsInCurrentDatabase(HostConnection &connection)
{
    try {
        HostQuery(connection, QStringLiteral("SELECT 1 FROM VEXU_ENFDEGER WHERE 1 = 0")).exec();
        return true;
    } catch (const AppError &) {
        return false;
    }
}

void IndexTable::runScript(HostConnection &connection)
{
    QFile file(kScript);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". The system cannot find the file specified")
                           .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(kScript))));
    connection.executeBatch(Ansi::decodeFile(file.readAll()));
}
