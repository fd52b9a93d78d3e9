#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QColor>
#include <QString>

// Reads and writes templates in the .fr3 XML format.
namespace Report::Fr3File {

// Parses a template; throws AppError naming the line when the XML is broken
// or the root is not a report.
Template parse(const QByteArray &xml);

// The template as .fr3 XML (UTF-8, numbers with a decimal point).
QByteArray toXml(const Template &report);

// Loads a template file. A missing file is no error: the result is an empty
// template and *found is false. A file that exists but cannot be read or
// parsed throws AppError.
Template load(const QString &path, bool *found = nullptr);

// A colour as templates write it: a colour name ("clRed", "clNone" = none)
// or the platform's number 0x00BBGGRR.
QColor toColor(const QString &text);

// Writes the template to the file in one step; throws AppError on failure.
void save(const Template &report, const QString &path);

} // namespace Report::Fr3File
