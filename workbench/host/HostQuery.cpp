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

namespace {

void putDigits(char16_t *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char16_t(u'0' + value % 10);
}

// "yyyy-MM-dd HH:mm:ss" for years 1 to 9999, written in place: a posting run
// binds several per row. Empty for anything else.
QString isoOf(const QDate &day, const QTime &time)
{
    if (!day.isValid() || day.year() < 1 || day.year() > 9999 || !time.isValid())
        return QString();
    char16_t text[19] = {};
    putDigits(text, day.year(), 4);
    text[4] = u'-';
    putDigits(text + 5, day.month(), 2);
    text[7] = u'-';
    putDigits(text + 8, day.day(), 2);
    text[10] = u' ';
    putDigits(text + 11, time.hour(), 2);
    text[13] = u':';
    putDigits(text + 14, time.minute(), 2);
    text[16] = u':';
    putDigits(text + 17, time.second(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

// The number of `width` digits at text[pos], or -1.
int digitsAt(QStringView text, qsizetype pos, int width)
{
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const char16_t c = text.at(pos + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A day as the date-time of its midnight, however the local clock runs that night.
QString isoDay(const QDate &day)
{
    const QString text = isoOf(day, QTime(0, 0));
    return text.isEmpty() ? HostQuery::isoText(day.startOfDay()) : text;
}

} // namespace

QString HostQuery::isoText(const QDateTime &moment)
{
    const QString fast = isoOf(moment.date(), moment.time());
    return fast.isEmpty() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : fast;
}

QDate HostQuery::toDate(const QVariant &value)
{
    if (value.isNull())
        return QDate();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QString) {
        // "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", as the embedded engine keeps them.
        const QString t = value.toString();
        if ((t.size() == 10 || t.size() == 19) && t.at(4) == u'-' && t.at(7) == u'-') {
            const int y = digitsAt(t, 0, 4), m = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
            const bool timeOk = t.size() == 10
                                || (t.at(10) == u' ' && t.at(13) == u':' && t.at(16) == u':'
                                    && QTime::isValid(digitsAt(t, 11, 2), digitsAt(t, 14, 2), digitsAt(t, 17, 2)));
            if (y > 0 && timeOk && QDate::isValid(y, m, d))
                return QDate(y, m, d);
        }
    }
    return toDateTime(value).date();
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
            v = isoDay(v.toDate());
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
    m_haveRecord = false;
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
    if (!m_haveRecord) {
        m_record = m_query.record();
        m_haveRecord = true;
    }
    const int i = m_record.indexOf(column);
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

QDate HostQuery::date(const QString &column) const
{
    return toDate(value(column));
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
