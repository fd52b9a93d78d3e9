#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

// The template model: the part of the .fr3 format our engine understands.
// Coordinates are pixels at 96 dpi, paper sizes and margins millimetres,
// as in the file. Attributes and elements we do not understand are kept
// as read, so a template saved again loses nothing.
namespace Report {

constexpr double PixelsPerMm = 3.77953;

using AttrList = QList<QPair<QString, QString>>;

// An element kept as read (picture data, format lists, data pages ...).
struct RawNode
{
    QString tag;
    AttrList attrs;
    QList<RawNode> children;
};
// Written out: a defaulted comparison cannot see through the recursive list.
bool operator==(const RawNode &a, const RawNode &b);
inline bool operator!=(const RawNode &a, const RawNode &b) { return !(a == b); }
bool operator==(const QList<RawNode> &a, const QList<RawNode> &b);

enum FrameSide { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };
enum class LineStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double };

struct Frame
{
    int typ = 0; // FrameSide bits
    QColor color = Qt::black;
    double width = 1;
    LineStyle style = LineStyle::Solid;
    bool operator==(const Frame &) const = default;
};

enum FontStyle { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

struct TextFont
{
    QString name = QStringLiteral("Arial");
    int height = -13; // pixels at 96 dpi; negative = character height
    int style = 0;    // FontStyle bits
    QColor color = Qt::black;
    int charset = 1;
    bool operator==(const TextFont &) const = default;
    double pixelSize() const { return height < 0 ? -height : height * 0.82; }
    double pointSize() const { return pixelSize() * 72.0 / 96.0; }
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };

struct DisplayFormat
{
    enum Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Text;
    QString formatStr;
    QString decimalSeparator;
    bool operator==(const DisplayFormat &) const = default;
};

enum class ObjectKind { Memo, SysMemo, Line, Shape, Other };
enum class StretchMode { None, ActualHeight, MaxHeight };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };

struct ReportObject
{
    ObjectKind kind = ObjectKind::Memo;
    QString tag = QStringLiteral("TfrxMemoView");
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    QString text;       // memo text with [expressions]
    QString dataSetName; // memo bound to one field
    QString dataField;
    TextFont font;
    bool parentFont = true;
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool allowExpressions = true;
    DisplayFormat displayFormat;
    QColor fill; // invalid = no fill
    StretchMode stretch = StretchMode::None;
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    AttrList extra;
    QList<RawNode> children;
    bool operator==(const ReportObject &) const = default;
};

enum class BandType {
    ReportTitle, PageHeader, Header, MasterData, DetailData, SubdetailData, Footer, PageFooter,
    ReportSummary, Child, GroupHeader, GroupFooter, ColumnHeader, ColumnFooter, Overlay
};

struct Band
{
    BandType type = BandType::MasterData;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    QString dataSetName;
    int rowCount = 0;
    bool stretched = false;
    bool reprintOnNewPage = false;
    bool startNewPage = false;
    bool printOnFirstPage = true;
    QString child;
    QList<ReportObject> objects;
    AttrList extra;
    QList<RawNode> children;
    bool operator==(const Band &) const = default;
    bool isData() const
    {
        return type == BandType::MasterData || type == BandType::DetailData || type == BandType::SubdetailData;
    }
};

struct Page
{
    QString name;
    double paperWidth = 210, paperHeight = 297; // mm, already oriented
    int paperSize = 9;
    bool landscape = false;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    TextFont font;
    QList<Band> bands;
    QList<ReportObject> objects; // placed on the page outside any band
    AttrList extra;
    QList<RawNode> children;
    bool operator==(const Page &) const = default;

    double widthPx() const { return paperWidth * PixelsPerMm; }
    double heightPx() const { return paperHeight * PixelsPerMm; }
    double printableWidthPx() const { return (paperWidth - leftMargin - rightMargin) * PixelsPerMm; }
};

struct DatasetRef
{
    QString dataSet;
    QString dataSetName;
    bool operator==(const DatasetRef &) const = default;
};

struct Variable
{
    QString name;
    QString value; // an expression
    bool operator==(const Variable &) const = default;
};

struct Template
{
    QString version = QStringLiteral("6.9.15");
    QString scriptText;
    QList<DatasetRef> datasets;
    QList<Variable> variables;
    QList<Page> pages;
    AttrList extra;
    QList<RawNode> children; // data pages and other elements we keep as read
    bool operator==(const Template &) const = default;

    bool isEmpty() const { return pages.isEmpty(); }
};

QString bandTag(BandType type);
// False when the tag is no band we know.
bool bandTypeFromTag(const QString &tag, BandType *type);
// The caption the designer shows for a band type ("Ana Veri").
QString bandTitle(BandType type);

} // namespace Report
