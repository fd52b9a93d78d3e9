#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;
class QTableView;

// The forms the spreadsheet export puts the grid in on the clipboard.
namespace ExcelExport {

// The grid as its copy to the clipboard gives it: the captions of the visible
// columns in the order shown, then every row the view shows in its order,
// cells as displayed.
QList<QStringList> gridCells(const QTableView &view);

// Tabs between cells, CR LF between lines, nothing after the last line.
QString gridText(const QTableView &view);

// The text as plain text (also explicitly UTF-8) and the same table as an
// HTML document and in RTF (non-ASCII letters as Unicode escapes).
QMimeData *clipboardData(const QTableView &view);

} // namespace ExcelExport
