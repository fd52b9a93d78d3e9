#pragma once

#include "PreparedReport.h"

#include <QString>

// Files made from a prepared report. Each throws AppError naming the file
// when it cannot be written; an existing file is replaced.
namespace Report::Export {

// PDF, one page per prepared page, text kept as text.
void toPdf(const PreparedReport &report, const QString &path);
// Excel 97-2003 workbook (.xls).
void toXls(const PreparedReport &report, const QString &path);
// Excel workbook (.xlsx).
void toXlsx(const PreparedReport &report, const QString &path);
// XML Spreadsheet 2003 (.xml).
void toXmlSpreadsheet(const PreparedReport &report, const QString &path);

} // namespace Report::Export
