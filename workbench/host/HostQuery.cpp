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
    const int i = colon ? m_statement->placeholders.value(name.mid(1), -1) : m_statement->placeholders.value(name, -1);
    if (!m_statement->positional) {
        m_query.bindValue(colon ? name : QLatin1Char(':') + name, value);
    } else if (i >= 0) {
        const QVariant *v = &value;
        QVariant iso;
        if (!value.isNull()) {
            if (value.metaType().id() == QMetaType::QDateTime)
                v = &(iso = isoText(value.toDateTime()));
            else if (value.metaType().id() == QMetaType::QDate)
                v = &(iso = isoText(value.toDate().startOfDay()));
        }
        for (const int position : m_statement->positions.at(i))
            m_query.bindValue(position, *v);
    }
    if (i >= 0)
        m_bound[i] = true;
    return *this;
}

HostQuery &HostQuery::exec()
{
    // A placeholder this query left unbound is NULL, as on a fresh statement, not
    // what the statement's last use bound.
    if (m_bound.contains(false))
        for (auto it = m_statement->placeholders.cbegin(); it != m_statement->placeholders.cend(); ++it)
            if (!m_bound.at(it.value()))
                bind(it.key(), QVariant());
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
