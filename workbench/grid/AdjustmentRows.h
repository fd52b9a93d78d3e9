#pragma once

#include "RowStore.h"

// The adjustment rows of the workbench grid (dxMemData1): field names and layout.
namespace AdjustmentRows {

inline const QString HESKOD = QStringLiteral("HESKOD");
inline const QString HESADI = QStringLiteral("HESADI");
inline const QString TARIH = QStringLiteral("TARIH");
inline const QString TUTAR = QStringLiteral("TUTAR");
inline const QString KATSAYI = QStringLiteral("KATSAYI");
inline const QString EDTUTAR = QStringLiteral("EDTUTAR");
inline const QString EDHESKOD = QStringLiteral("EDHESKOD");
inline const QString AKTUTAR = QStringLiteral("AKTUTAR");
inline const QString BA = QStringLiteral("BA");
inline const QString EVRAKTAR = QStringLiteral("EVRAKTAR");
inline const QString Sec = QStringLiteral("Sec");

// The eleven fields in record order, which is also the grid file's column order.
QList<FieldDef> fields();

// Defines the fields on a closed store (named dxMemData1 by the workbench).
void define(RowStore &store);

// Whether a row holds anything beyond the voucher date that every new row
// gets (a cleared flag counts as empty).
bool anyFilled(const RowStore &store);
// Whether a row is flagged as posted.
bool anyPosted(const RowStore &store);

} // namespace AdjustmentRows
