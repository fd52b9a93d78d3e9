#pragma once

#include "HostQuery.h"

#include <QString>
#include <QVariant>

#include <memory>

class HostConnection;

// The index table VEXU_ENFDEGER (Id, YIL, AY, DEGER) of the master database:
// every statement the workbench sends about it. The connection's current
// database may be another one; the table is named with its database.
class IndexTable
{
public:
    IndexTable(HostConnection &connection, const QString &masterDatabase);

    // The table, named with the master database.
    static QString qualified(const QString &masterDatabase);
    // Every row with every column, newest first, run: of the master
    // database, or of the connection's current one.
    std::unique_ptr<HostQuery> listing();
    static std::unique_ptr<HostQuery> listingOfCurrentDatabase(HostConnection &connection);

    // The rows (Id, YIL, AY, DEGER) of a month, of December 2004, or the newest
    // one, run.
    std::unique_ptr<HostQuery> month(int year, int month);
    std::unique_ptr<HostQuery> december2004();
    std::unique_ptr<HostQuery> newest();
    // YIL, AY, DEGER of every row in Id order, run.
    std::unique_ptr<HostQuery> allInIdOrder();

    // Writes a row; insert returns the server's Id of the new row (null when
    // it does not tell).
    QVariant insert(const QVariant &year, const QVariant &month, const QVariant &value);
    void update(const QVariant &id, const QVariant &year, const QVariant &month, const QVariant &value);
    void remove(const QVariant &id);

    // DROP TABLE; throws AppError when it fails (also when there is no table).
    void drop();
    // With the master database current: the table dropped where it is there,
    // made again and filled by VEXU_ENFDEGER.SQL.
    void rebuild();
    // CREATE TABLE in the connection's current database.
    static void create(HostConnection &connection);
    // Whether the current database has the table.
    static bool existsInCurrentDatabase(HostConnection &connection);
    // Runs VEXU_ENFDEGER.SQL of the current directory as one batch.
    static void runScript(HostConnection &connection);

private:
    std::unique_ptr<HostQuery> rows(const QString &where);

    HostConnection &m_connection;
    QString m_table;
};
