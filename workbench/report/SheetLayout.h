#pragma once

#include "PreparedReport.h"

#include <QList>
#include <QVariant>

// A prepared report laid on a spreadsheet grid: every memo becomes a cell,
// merged over the columns and rows it covers; pages follow one another with
// their page headers and footers.
namespace Report {

struct SheetStyle
{
    TextFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = false;
    Frame frame;
    QColor fill;
    QString numberFormat; // spreadsheet number format; empty = General
    bool operator==(const SheetStyle &) const = default;
};

struct SheetCell
{
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    QString text;
    QVariant value; // double or QDateTime when the cell holds a number or date
    int style = 0;
};

struct Sheet
{
    QList<double> columnWidths; // pixels at 96 dpi
    QList<double> rowHeights;
    QList<SheetCell> cells;
    QList<SheetStyle> styles;
    QList<int> pageBreaks; // the first row of every page but the first
    bool landscape = false;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10; // mm
    // Percent the sheet prints at so that it is one page wide. A fixed scale
    // rather than "fit to pages", which spreadsheets honour by dropping the
    // page breaks.
    int printScale = 100;
};

Sheet layoutSheet(const PreparedReport &report);

// A display format as a spreadsheet number format ("%2.2n" → "#,##0.00").
QString spreadsheetNumberFormat(const DisplayFormat &format, ReportDataset::FieldType type, bool isDate);

} // namespace Report
