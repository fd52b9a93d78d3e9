#pragma once

#include "ReportDataset.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// How a memo shows a value: the template's display format, or the locale's
// conventions when it has none.
namespace Report::ValueFormat {

// Whether the value is a number; booleans are not.
bool isNumber(const QVariant &value);

// The value as text. type tells what the field was (currency fields show as money).
QString format(const QVariant &value, const DisplayFormat &format,
               ReportDataset::FieldType type = ReportDataset::FieldType::Text);

// A number by a mask of the desktop's float formatting ("#,##0.00", "0.00;(0.00)").
QString formatFloat(const QString &mask, double value, QChar decimal, QChar thousands);
// A number by a printf-like pattern of the desktop's Format ("%2.2n", "%g", "%d", "%2.2m").
QString formatPercent(const QString &pattern, double value, QChar decimal, QChar thousands);
// A date-time by a pattern of the desktop's date formatting ("dd.mm.yyyy hh:nn").
QString formatDateTime(const QString &pattern, const QDateTime &value);

// A number with no format: up to 15 significant digits, locale decimal separator.
QString plainNumber(double value);

// Days since 30 December 1899, fraction = time of day (the desktop's date number).
double toSerial(const QDateTime &value);
QDateTime fromSerial(double days);

} // namespace Report::ValueFormat
