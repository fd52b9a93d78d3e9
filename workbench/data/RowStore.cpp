#include "RowStore.h"

#include "AppError.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

RowStore::RowStore(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    // Windows find their datasets by name, as they find their controls.
    setObjectName(m_name);
}

RowStore::~RowStore() = default;

void RowStore::addField(const QString &name, FieldType type, int size)
{
    if (isOpen())
        throw AppError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(m_name));
    if (fieldIndex(name) >= 0)
        throw AppError(QStringLiteral("%1: Duplicate field name '%2'").arg(m_name, name));
    m_fields.append({name, type, size});
}

void RowStore::setFields(const QList<FieldDef> &fields)
{
    if (isOpen())
        throw AppError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(m_name));
    m_fields.clear();
    for (const FieldDef &field : fields)
        addField(field.name, field.type, field.size);
}

int RowStore::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int RowStore::checkedFieldIndex(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw AppError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
    return index;
}

void RowStore::open()
{
    if (isOpen())
        return;
    m_records.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_modified = false;
    setState(State::Browse);
    if (!quiet())
        Q_EMIT recordsReset();
}

void RowStore::close()
{
    if (!isOpen())
        return;
    m_records.clear();
    m_buffer.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_modified = false;
    setState(State::Inactive);
    if (!quiet())
        Q_EMIT recordsReset();
}

void RowStore::empty()
{
    checkOpen();
    m_records.clear();
    m_buffer.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_modified = false;
    setState(State::Browse);
    if (!quiet()) {
        Q_EMIT recordsReset();
        Q_EMIT currentChanged(-1);
    }
}

void RowStore::checkOpen() const
{
    if (!isOpen())
        throw AppError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
}

void RowStore::checkEditing() const
{
    checkOpen();
    if (!isEditing())
        throw AppError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
}

void RowStore::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (!quiet())
        Q_EMIT stateChanged(state);
}

void RowStore::setCurrent(int index)
{
    if (m_current == index)
        return;
    m_current = index;
    if (!quiet())
        Q_EMIT currentChanged(index);
}

void RowStore::runHook(const Hook &hook)
{
    if (hook && m_hooksEnabled)
        hook(*this);
}

QVariantList RowStore::blankRecord() const
{
    QVariantList record;
    record.resize(m_fields.size());
    return record;
}

void RowStore::checkBrowseMode()
{
    checkOpen();
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void RowStore::first()
{
    checkBrowseMode();
    setCurrent(m_records.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_records.isEmpty();
}

void RowStore::last()
{
    checkBrowseMode();
    setCurrent(int(m_records.size()) - 1);
    m_eof = true;
    m_bof = m_records.isEmpty();
}

void RowStore::next()
{
    checkBrowseMode();
    m_bof = false;
    if (m_current + 1 < m_records.size()) {
        setCurrent(m_current + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void RowStore::prior()
{
    checkBrowseMode();
    m_eof = false;
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void RowStore::moveTo(int index)
{
    checkOpen();
    // Dropping an unchanged new record shifts the records after it.
    if (m_state == State::Insert && !m_modified && index > m_current)
        --index;
    checkBrowseMode();
    if (index < 0 || index >= m_records.size())
        throw AppError(QStringLiteral("%1: Record index out of range").arg(m_name));
    setCurrent(index);
    m_eof = m_bof = false;
}

void RowStore::edit()
{
    checkOpen();
    if (isEditing())
        return;
    if (m_records.isEmpty()) {
        append();
        return;
    }
    m_buffer = m_records.at(m_current);
    m_modified = false;
    setState(State::Edit);
}

void RowStore::append()
{
    checkBrowseMode();
    beginNew(int(m_records.size()));
}

void RowStore::insert()
{
    checkBrowseMode();
    beginNew(m_current < 0 ? 0 : m_current);
}

void RowStore::beginNew(int at)
{
    const int returnTo = m_current;
    if (!quiet())
        Q_EMIT recordAboutToBeInserted(at);
    m_records.insert(at, blankRecord());
    if (!quiet())
        Q_EMIT recordInserted(at);
    m_buffer = blankRecord();
    m_current = -2; // forces currentChanged below
    setCurrent(at);
    setState(State::Insert);
    m_eof = m_bof = false;
    try {
        runHook(m_onNewRecord);
    } catch (...) {
        if (!quiet())
            Q_EMIT recordAboutToBeRemoved(at);
        m_records.removeAt(at);
        if (!quiet())
            Q_EMIT recordRemoved(at);
        m_buffer.clear();
        setState(State::Browse);
        m_current = -2;
        setCurrent(returnTo);
        throw;
    }
    m_modified = false;
    if (!quiet())
        Q_EMIT recordChanged(at);
}

void RowStore::post()
{
    checkOpen();
    if (!isEditing())
        return;
    runHook(m_beforePost);
    m_records[m_current] = m_buffer;
    m_buffer.clear();
    m_modified = false;
    setState(State::Browse);
    if (!quiet())
        Q_EMIT recordChanged(m_current);
    runHook(m_afterPost);
}

void RowStore::cancel()
{
    checkOpen();
    if (m_state == State::Edit) {
        m_buffer.clear();
        m_modified = false;
        setState(State::Browse);
        if (!quiet())
            Q_EMIT recordChanged(m_current);
        return;
    }
    if (m_state != State::Insert)
        return;
    // Browse state first: a view reacting to the removal must find no pending record.
    const int at = m_current;
    m_buffer.clear();
    m_modified = false;
    setState(State::Browse);
    if (!quiet())
        Q_EMIT recordAboutToBeRemoved(at);
    m_records.removeAt(at);
    if (!quiet())
        Q_EMIT recordRemoved(at);
    // Back to the record that was current before the new one came.
    const int count = int(m_records.size());
    m_current = -2;
    setCurrent(count == 0 ? -1 : std::min(at == count ? at - 1 : at, count - 1));
}

void RowStore::remove()
{
    checkOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_records.isEmpty())
        throw AppError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    const int at = m_current;
    if (!quiet())
        Q_EMIT recordAboutToBeRemoved(at);
    m_records.removeAt(at);
    if (!quiet())
        Q_EMIT recordRemoved(at);
    const int count = int(m_records.size());
    m_current = -2;
    setCurrent(count == 0 ? -1 : std::min(at, count - 1));
    m_eof = m_bof = count == 0;
}

void RowStore::appendRecord(const QVariantList &values)
{
    append();
    try {
        for (int i = 0; i < values.size() && i < m_fields.size(); ++i)
            setValue(i, values.at(i));
    } catch (...) {
        cancel();
        throw;
    }
    post();
}

void RowStore::appendLoaded(QVariantList values)
{
    checkBrowseMode();
    values.resize(m_fields.size());
    const int at = int(m_records.size());
    if (!quiet())
        Q_EMIT recordAboutToBeInserted(at);
    m_records.append(std::move(values));
    if (!quiet())
        Q_EMIT recordInserted(at);
}

QVariant RowStore::value(const QString &field) const
{
    return value(checkedFieldIndex(field));
}

QVariant RowStore::value(int field) const
{
    checkOpen();
    if (field < 0 || field >= m_fields.size())
        throw AppError(QStringLiteral("%1: Field index out of range").arg(m_name));
    if (isEditing())
        return m_buffer.at(field);
    if (m_current < 0)
        return {};
    return m_records.at(m_current).at(field);
}

void RowStore::setValue(const QString &field, const QVariant &value)
{
    setValue(checkedFieldIndex(field), value);
}

void RowStore::setValue(int field, const QVariant &value)
{
    checkEditing();
    if (field < 0 || field >= m_fields.size())
        throw AppError(QStringLiteral("%1: Field index out of range").arg(m_name));
    m_buffer[field] = convert(m_fields.at(field), value);
    m_modified = true;
    if (!quiet())
        Q_EMIT recordChanged(m_current);
}

QVariant RowStore::valueAt(int record, int field) const
{
    if (record < 0 || record >= m_records.size() || field < 0 || field >= m_fields.size())
        return {};
    if (record == m_current && isEditing())
        return m_buffer.at(field);
    return m_records.at(record).at(field);
}

namespace {

[[noreturn]] void notValid(const FieldDef &field, const QVariant &value, const char *what)
{
    throw AppError(QStringLiteral("'%1' is not a valid %2 for field '%3'")
                       .arg(value.toString(), QLatin1String(what), field.name));
}

} // namespace

QVariant RowStore::convert(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    // An invalid date is an empty one, as a null QDate in the models.
    if ((value.typeId() == QMetaType::QDate && !value.toDate().isValid())
        || (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid()))
        return {};
    bool ok = true;
    switch (field.type) {
    case FieldType::Text: {
        const QString text = value.toString();
        return field.size > 0 ? text.left(field.size) : text;
    }
    case FieldType::Integer: {
        qlonglong number = 0;
        if (value.typeId() == QMetaType::QString)
            number = value.toString().trimmed().toLongLong(&ok);
        else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            ok = std::isfinite(d) && d == std::trunc(d);
            number = qlonglong(d);
        } else
            number = value.toLongLong(&ok);
        if (!ok)
            notValid(field, value, "integer value");
        return number;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const double number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                                   : value.toDouble(&ok);
        if (!ok)
            notValid(field, value, "floating point value");
        return number;
    }
    case FieldType::Date: {
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QString)
            date = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        if (!date.isValid())
            notValid(field, value, "date");
        return date;
    }
    case FieldType::DateTime: {
        QDateTime moment;
        if (value.typeId() == QMetaType::QDateTime)
            moment = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            moment = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QString)
            moment = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
        if (!moment.isValid())
            notValid(field, value, "date and time");
        return moment;
    }
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            notValid(field, value, "boolean value");
        }
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            notValid(field, value, "boolean value");
        return number != 0;
    }
    }
    return value;
}

bool RowStore::quiet()
{
    if (m_disabled > 0)
        m_changedWhileDisabled = true;
    return m_disabled > 0;
}

void RowStore::disableControls()
{
    ++m_disabled;
}

void RowStore::enableControls()
{
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        Q_EMIT recordsReset();
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentChanged(m_current);
    }
}
