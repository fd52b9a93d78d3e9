#pragma once

#include "ReportDataset.h"
#include "ReportTemplate.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

class QPainter;
class QFont;
class QPageLayout;

// A prepared report: pages with every object at its place and its text
// evaluated. Previews, printing and every export read only this.
namespace Report {

// A stretch of a memo's text that its formatting tags set apart.
struct TextRun
{
    int start = 0;
    int length = 0;
    int style = 0;  // FontStyle bits added to the memo's font
    QColor color;   // invalid: the memo's colour
    bool operator==(const TextRun &) const = default;
};

struct PreparedObject
{
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    BandType band = BandType::MasterData;
    QRectF rect; // pixels at 96 dpi from the paper's top left corner
    QString text;
    QList<TextRun> runs; // formatting of memos that allow text tags
    QVariant value; // the value when the memo is one expression (spreadsheets keep numbers as numbers)
    ReportDataset::FieldType valueType = ReportDataset::FieldType::Text;
    DisplayFormat displayFormat;
    TextFont font;
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    QColor fill;
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
};

struct PreparedPage
{
    double widthMm = 210, heightMm = 297;
    bool landscape = false;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    QList<PreparedObject> objects;

    double widthPx() const { return widthMm * PixelsPerMm; }
    double heightPx() const { return heightMm * PixelsPerMm; }
};

struct PreparedReport
{
    QList<PreparedPage> pages;

    // A stable text form of the pages (objects, positions, texts) for comparisons.
    QString toText() const;
};

// Padding between a memo's frame and its text, in pixels at 96 dpi.
constexpr double MemoGapX = 2;
constexpr double MemoGapY = 1;

// The font a memo prints with, sized in pixels at 96 dpi.
QFont qtFont(const TextFont &font);
// Alignment flags of a memo for QPainter::drawText.
int textFlags(HAlign h, VAlign v, bool wordWrap);

// Height of one line of memo text: that of Arial (1.15 em), whatever font stands in for it.
double lineHeight(const TextFont &font);
// Number of lines a memo's text takes in a width.
int lineCount(const QString &text, const TextFont &font, double width, bool wordWrap,
              const QList<TextRun> &runs = {});
// Draws a memo's text inside a rectangle, lines lineHeight() apart.
void drawMemoText(QPainter &painter, const QRectF &rect, const QString &text, const TextFont &font, HAlign h,
                  VAlign v, bool wordWrap, const QList<TextRun> &runs = {});
// A memo text with formatting tags (<b>, <i>, <u>, <s>, <font color="...">)
// as plain text and the runs they mark. Anything else stays as written.
QString parseTextTags(const QString &text, QList<TextRun> *runs);

// The paper of a page for printers and PDF: a standard size in its
// orientation where the page has one (so a printer picks the tray and turns
// the page), else a custom size; no margins.
QPageLayout pageLayout(const PreparedPage &page);

// Paints one page; the painter's units must be pixels at 96 dpi.
void paintPage(QPainter &painter, const PreparedPage &page);

} // namespace Report
