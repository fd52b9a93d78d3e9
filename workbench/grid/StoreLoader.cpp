#include "StoreLoader.h"

#include "AppError.h"
#include "HostQuery.h"
#include "RowStore.h"

#include <QSqlField>

namespace {

FieldType typeOf(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::Text;
    }
}

} // namespace

void loadStore(RowStore &store, HostQuery &query)
{
    // A store binds the fields it declares by name: each must be in the result.
    const QSqlRecord shape = query.record();
    for (const FieldDef &field : store.fields())
        if (shape.indexOf(field.name) < 0)
            throw AppError(QStringLiteral("%1: Field '%2' not found").arg(store.name(), field.name));
    ControlsDisabled quiet(store);
    HooksDisabled silent(store);
    store.close();
    QList<int> target;
    bool first = true;
    while (query.next()) {
        const QSqlRecord record = query.record();
        if (first) {
            if (store.fieldCount() == 0) {
                for (int c = 0; c < record.count(); ++c)
                    store.addField(record.fieldName(c), typeOf(record.field(c)));
            }
            for (int c = 0; c < record.count(); ++c)
                target.append(store.fieldIndex(record.fieldName(c)));
            store.open();
            first = false;
        }
        store.append();
        for (int c = 0; c < record.count(); ++c) {
            if (target.at(c) < 0)
                continue;
            QVariant value = record.value(c);
            const FieldType type = store.fields().at(target.at(c)).type;
            if (type == FieldType::Date || type == FieldType::DateTime)
                value = value.isNull() ? QVariant() : QVariant(HostQuery::toDateTime(value));
            store.setValue(target.at(c), value);
        }
        store.post();
    }
    if (first)
        store.open();
    store.first();
}
