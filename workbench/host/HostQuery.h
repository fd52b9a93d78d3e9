#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

#include "HostConnection.h"

#include <memory>

// One statement on the host connection with named parameters (":pKOD").
// Values are bound the way the server stores them: on the embedded engine a
// date or date-time becomes ISO text "YYYY-MM-DD HH:MM:SS".
// Every failure throws AppError with the server's kind of message.
// The statement is prepared once per connection; the next HostQuery of the
// same text reuses it with new bindings.
class HostQuery
{
public:
    HostQuery(HostConnection &connection, const QString &sql);
    ~HostQuery();
    HostQuery(const HostQuery &) = delete;
    HostQuery &operator=(const HostQuery &) = delete;

    HostQuery &bind(const QString &name, const QVariant &value);
    // Runs the statement; returns itself so a SELECT can be read.
    HostQuery &exec();

    bool next();
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    int integer(const QString &column) const;
    double number(const QString &column) const;
    QDateTime dateTime(const QString &column) const;
    QDate date(const QString &column) const;
    QSqlRecord record() const;
    int rowsAffected() const;

    // All rows at once, for static datasets.
    QVector<QSqlRecord> all();

    // A date-time as the embedded engine stores it.
    static QString isoText(const QDateTime &moment);
    // Reads a date-time whichever way the engine handed it over.
    static QDateTime toDateTime(const QVariant &value);
    // The day of a date or date-time, without going through the local time.
    static QDate toDate(const QVariant &value);

private:
    HostConnection &m_connection;
    QString m_sql;
    std::shared_ptr<HostConnection::Statement> m_statement;
    QSqlQuery &m_query;
    QList<bool> m_bound; // per placeholder: bound by this query
    mutable QSqlRecord m_record; // the result's columns, read once per run
    mutable bool m_haveRecord = false;
};
