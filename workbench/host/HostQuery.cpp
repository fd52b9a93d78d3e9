#include "HostQuery.h"

#include "AppError.h"
#include "HostConnection.h"

#include <QSqlError>

HostQuery::HostQuery(HostConnection &connection, const QString &sql)
    : m_connection(connection), m_sql(sql), m_statement(connection.prepared(sql)), m_query(m_statement->query),
      m_bound(m_statement->placeholders.size(), false)
{
}

HostQuery::~HostQuery()
{
    // Ends any read still open and leaves the statement ready for its next use.
    m_query.finish();
    m_statement->busy = false;
}

QString HostQuery::isoText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime HostQuery::toDateTime(const QVariant &value)
{
    if (value.isNull())
        return QDateTime();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString t = value.toString().trimmed();
    QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) {
        const QDate day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            d = day.startOfDay();
    }
    return d;
}

HostQuery &HostQuery::bind(const QString &name, const QVariant &value)
{
    const bool colon = name.startsWith(QLatin1Char(':'));
    const int i = m_statement->placeholders.value(colon ? name.mid(1) : name, -1);
    QVariant v = value;
    if (m_connection.engine() == HostConnection::Engine::Embedded && !v.isNull()) {
        if (v.metaType().id() == QMetaType::QDateTime)
            v = isoText(v.toDateTime());
        else if (v.metaType().id() == QMetaType::QDate)
            v = isoText(v.toDate().startOfDay());
    }
    if (i >= 0) {
        m_query.bindValue(m_statement->keys.at(i), v);
        m_bound[i] = true;
    } else {
        m_query.bindValue(colon ? name : QLatin1Char(':') + name, v);
    }
    return *this;
}

HostQuery &HostQuery::exec()
{
    // A placeholder this query left unbound is NULL, as on a fresh statement, not
    // what the statement's last use bound.
    if (m_bound.contains(false))
        for (auto it = m_statement->placeholders.cbegin(); it != m_statement->placeholders.cend(); ++it)
            if (!m_bound.at(it.value()))
                m_query.bindValue(m_statement->keys.at(it.value()), QVariant());
    if (!m_query.exec()) {
        const QString message = m_connection.errorText(m_query.lastError());
        m_connection.discard(m_sql, m_statement);
        throw AppError(message);
    }
    return *this;
}

bool HostQuery::next()
{
    return m_query.next();
}

QVariant HostQuery::value(const QString &column) const
{
    const int i = m_query.record().indexOf(column);
    if (i < 0)
        throw AppError(QStringLiteral("%1: Field '%2' not found").arg(QStringLiteral("HostQuery"), column));
    return m_query.value(i);
}

QString HostQuery::text(const QString &column) const
{
    return value(column).toString();
}

int HostQuery::integer(const QString &column) const
{
    return value(column).toInt();
}

double HostQuery::number(const QString &column) const
{
    return value(column).toDouble();
}

QDateTime HostQuery::dateTime(const QString &column) const
{
    return toDateTime(value(column));
}

QSqlRecord HostQuery::record() const
{
    return m_query.record();
}

int HostQuery::rowsAffected() const
{
    return m_query.numRowsAffected();
}

QVector<QSqlRecord> HostQuery::all()
{
    QVector<QSqlRecord> rows;
    while (m_query.next())
        rows.append(m_query.record());
    return rows;
}
