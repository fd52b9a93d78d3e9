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

} // namespace AdjustmentRows
