#include "AdjustmentRows.h"

namespace AdjustmentRows {

QList<FieldDef> fields()
{
    return {{HESKOD, FieldType::Text, 50},     {HESADI, FieldType::Text, 250},  {TARIH, FieldType::Date},
            {TUTAR, FieldType::Currency},      {KATSAYI, FieldType::Float},     {EDTUTAR, FieldType::Currency},
            {EDHESKOD, FieldType::Text, 50},   {AKTUTAR, FieldType::Currency},  {BA, FieldType::Text, 2},
            {EVRAKTAR, FieldType::Date},       {Sec, FieldType::Boolean}};
}

void define(RowStore &store)
{
    store.setFields(fields());
}

bool anyFilled(const RowStore &store)
{
    const int voucherDate = store.checkedFieldIndex(EVRAKTAR);
    const int flag = store.checkedFieldIndex(Sec);
    for (int record = 0; record < store.recordCount(); ++record) {
        for (int field = 0; field < store.fieldCount(); ++field) {
            const QVariant value = store.valueAt(record, field);
            if (field == voucherDate || value.isNull())
                continue;
            if (field == flag ? value.toBool() : !value.toString().isEmpty())
                return true;
        }
    }
    return false;
}

bool anyPosted(const RowStore &store)
{
    const int flag = store.checkedFieldIndex(Sec);
    for (int record = 0; record < store.recordCount(); ++record) {
        if (store.valueAt(record, flag).toBool())
            return true;
    }
    return false;
}

} // namespace AdjustmentRows
