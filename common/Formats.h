#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// The user's locale formats, as the desktop gives them. Under the C/POSIX
// locale (a bare machine, CI) Turkish conventions stand in: d.MM.yyyy,
// HH:mm:ss, decimal comma, dot for thousands, two currency decimals.
namespace Formats {

const QLocale &locale();
// Tests switch the conventions; pass a null locale to go back to the system's.
void setLocaleForTesting(const QLocale &locale);

QString shortDateFormat();
QString longTimeFormat();
QChar decimalSeparator();
QChar thousandsSeparator();
int currencyDecimals();

QString shortDate(const QDate &date);
QString longTime(const QTime &time);
// Date, a blank and the time; at exactly midnight the date alone.
QString dateTime(const QDateTime &moment);
// Parses a date typed or stored in the short date format; null date when it isn't one.
QDate parseShortDate(const QString &text);

// A number with the locale's decimal separator and no grouping ("1234,50").
QString fixed(double value, int decimals);
// fixed() in ASCII with '.' as the separator, written to `out` (room for 64
// bytes) without building a string; returns its length, or -1 where only
// fixed() can say (not finite, 1e15 and beyond).
int fixedAscii(double value, int decimals, char *out);
// Parses a number with the locale's decimal separator (grouping allowed); ok=false otherwise.
double parseNumber(const QString &text, bool *ok);
// Money as the locale shows it ("1.234,50 ₺" / "$1,234.50"), in kuruş as Money::kurus rounds it.
QString currency(double value);
// A number grouped by thousands with no decimals ("12.345").
QString grouped(qint64 value);

} // namespace Formats
