#include "AppError.h"
#include "ReportExport.h"
#include "SheetLayout.h"
#include "TextFile.h"

#include <QDateTime>
#include <QMap>
#include <QXmlStreamWriter>

namespace Report::Export {
namespace {

using Attrs = QList<std::pair<QString, QString>>;

// The workbook as it has always been laid out, so that files compare with
// older ones: one element a line, one blank of indent a level, a cell's data
// on the cell's own line, carriage returns left out, line feeds as "&#10;".
class Lines
{
public:
    explicit Lines(QByteArray *out) : m_xml(out) {}

    void declaration(const QString &target, const QString &data)
    {
        m_xml.writeProcessingInstruction(target, data);
        m_xml.writeCharacters(QStringLiteral("\n"));
    }
    void open(int depth, const QString &tag, const Attrs &attrs = {})
    {
        start(depth, tag, attrs, false);
        m_xml.writeCharacters(QStringLiteral("\n"));
    }
    void close(int depth)
    {
        m_xml.writeCharacters(QString(depth, QLatin1Char(' ')));
        m_xml.writeEndElement();
        m_xml.writeCharacters(QStringLiteral("\n"));
    }
    void empty(int depth, const QString &tag, const Attrs &attrs = {})
    {
        start(depth, tag, attrs, true);
        m_xml.writeCharacters(QStringLiteral("\n"));
    }
    void text(int depth, const QString &tag, const QString &text)
    {
        m_xml.writeCharacters(QString(depth, QLatin1Char(' ')));
        m_xml.writeTextElement(tag, text);
        m_xml.writeCharacters(QStringLiteral("\n"));
    }
    // <Cell …><Data ss:Type="…">…</Data></Cell> on one line; no data: <Cell …/>.
    void cell(int depth, const Attrs &attrs, const QString &type, const QString &data)
    {
        if (type.isEmpty())
            return empty(depth, QStringLiteral("Cell"), attrs);
        start(depth, QStringLiteral("Cell"), attrs, false);
        m_xml.writeStartElement(QStringLiteral("Data"));
        m_xml.writeAttribute(QStringLiteral("ss:Type"), type);
        const QStringList lines = withoutCr(data).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(QStringLiteral("#10"));
            m_xml.writeCharacters(lines.at(i));
        }
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeCharacters(QStringLiteral("\n"));
    }

private:
    static QString withoutCr(QString text) { return text.remove(QLatin1Char('\r')); }

    void start(int depth, const QString &tag, const Attrs &attrs, bool empty)
    {
        m_xml.writeCharacters(QString(depth, QLatin1Char(' ')));
        if (empty)
            m_xml.writeEmptyElement(tag);
        else
            m_xml.writeStartElement(tag);
        for (const auto &[name, value] : attrs)
            m_xml.writeAttribute(name, withoutCr(value));
    }

    QXmlStreamWriter m_xml;
};

QString pt(double px)
{
    return QString::number(px * 0.75, 'f', 2);
}

QString lineStyle(const Frame &f)
{
    switch (f.style) {
    case LineStyle::Dash: return QStringLiteral("Dash");
    case LineStyle::Dot: return QStringLiteral("Dot");
    case LineStyle::DashDot: return QStringLiteral("DashDot");
    case LineStyle::DashDotDot: return QStringLiteral("DashDotDot");
    case LineStyle::Double: return QStringLiteral("Double");
    default: return QStringLiteral("Continuous");
    }
}

void writeStyle(Lines &w, int index, const SheetStyle &s)
{
    w.open(2, QStringLiteral("Style"), {{QStringLiteral("ss:ID"), QStringLiteral("s%1").arg(index + 1)}});
    const char *h = s.hAlign == HAlign::Right ? "Right" : s.hAlign == HAlign::Center ? "Center" : s.hAlign == HAlign::Block ? "Justify" : "Left";
    const char *v = s.vAlign == VAlign::Bottom ? "Bottom" : s.vAlign == VAlign::Center ? "Center" : "Top";
    Attrs alignment{{QStringLiteral("ss:Horizontal"), QLatin1String(h)}, {QStringLiteral("ss:Vertical"), QLatin1String(v)}};
    if (s.wrap)
        alignment.append({QStringLiteral("ss:WrapText"), QStringLiteral("1")});
    w.empty(3, QStringLiteral("Alignment"), alignment);
    if (s.frame.typ) {
        w.open(3, QStringLiteral("Borders"));
        const int weight = s.frame.width >= 2.5 ? 3 : s.frame.width >= 1.5 ? 2 : 1;
        const struct
        {
            int bit;
            const char *name;
        } sides[] = {{FrameLeft, "Left"}, {FrameTop, "Top"}, {FrameRight, "Right"}, {FrameBottom, "Bottom"}};
        for (const auto &side : sides) {
            if (s.frame.typ & side.bit)
                w.empty(4, QStringLiteral("Border"),
                        {{QStringLiteral("ss:Position"), QLatin1String(side.name)},
                         {QStringLiteral("ss:LineStyle"), lineStyle(s.frame)},
                         {QStringLiteral("ss:Weight"), QString::number(weight)},
                         {QStringLiteral("ss:Color"), s.frame.color.name().toUpper()}});
        }
        w.close(3);
    }
    Attrs font{{QStringLiteral("ss:FontName"), s.font.name},
               {QStringLiteral("ss:Size"), QString::number(s.font.pointSize(), 'g', 4)},
               {QStringLiteral("ss:Color"), s.font.color.name().toUpper()}};
    const struct
    {
        int bit;
        const char *name;
        const char *value;
    } styles[] = {{FontBold, "ss:Bold", "1"}, {FontItalic, "ss:Italic", "1"}, {FontUnderline, "ss:Underline", "Single"},
                  {FontStrikeOut, "ss:StrikeThrough", "1"}};
    for (const auto &style : styles) {
        if (s.font.style & style.bit)
            font.append({QLatin1String(style.name), QLatin1String(style.value)});
    }
    w.empty(3, QStringLiteral("Font"), font);
    if (s.fill.isValid())
        w.empty(3, QStringLiteral("Interior"),
                {{QStringLiteral("ss:Color"), s.fill.name().toUpper()}, {QStringLiteral("ss:Pattern"), QStringLiteral("Solid")}});
    if (!s.numberFormat.isEmpty()) {
        // Separators inside a date format are written as literals, or some readers take them for decimals.
        QString format = s.numberFormat;
        if (format.contains(QLatin1Char('y')) || format.contains(QLatin1Char('d')))
            format.replace(QLatin1Char('.'), QLatin1String("\\."));
        w.empty(3, QStringLiteral("NumberFormat"), {{QStringLiteral("ss:Format"), format}});
    }
    w.close(2);
}

} // namespace

void toXmlSpreadsheet(const PreparedReport &report, const QString &path)
{
    const Sheet sheet = layoutSheet(report);
    const QString office = QStringLiteral("urn:schemas-microsoft-com:office:office");
    const QString excel = QStringLiteral("urn:schemas-microsoft-com:office:excel");
    QByteArray out;
    {
        Lines w(&out);
        w.declaration(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\""));
        w.declaration(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
        w.open(0, QStringLiteral("Workbook"),
               {{QStringLiteral("xmlns"), QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet")},
                {QStringLiteral("xmlns:o"), office},
                {QStringLiteral("xmlns:x"), excel},
                {QStringLiteral("xmlns:ss"), QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet")},
                {QStringLiteral("xmlns:html"), QStringLiteral("http://www.w3.org/TR/REC-html40")}});
        w.open(1, QStringLiteral("DocumentProperties"), {{QStringLiteral("xmlns"), office}});
        w.text(2, QStringLiteral("Author"), QStringLiteral("FastReport"));
        w.close(1);
        w.open(1, QStringLiteral("Styles"));
        w.open(2, QStringLiteral("Style"), {{QStringLiteral("ss:ID"), QStringLiteral("Default")}, {QStringLiteral("ss:Name"), QStringLiteral("Normal")}});
        w.empty(3, QStringLiteral("Font"), {{QStringLiteral("ss:FontName"), QStringLiteral("Arial")}, {QStringLiteral("ss:Size"), QStringLiteral("10")}});
        w.close(2);
        for (qsizetype i = 0; i < sheet.styles.size(); ++i)
            writeStyle(w, int(i), sheet.styles.at(i));
        w.close(1);
        w.open(1, QStringLiteral("Worksheet"), {{QStringLiteral("ss:Name"), QStringLiteral("Rapor")}});
        w.open(2, QStringLiteral("Table"),
               {{QStringLiteral("ss:ExpandedColumnCount"), QString::number(sheet.columnWidths.size())},
                {QStringLiteral("ss:ExpandedRowCount"), QString::number(sheet.rowHeights.size())},
                {QStringLiteral("x:FullColumns"), QStringLiteral("1")},
                {QStringLiteral("x:FullRows"), QStringLiteral("1")}});
        for (double width : sheet.columnWidths)
            w.empty(3, QStringLiteral("Column"), {{QStringLiteral("ss:AutoFitWidth"), QStringLiteral("0")}, {QStringLiteral("ss:Width"), pt(width)}});
        QMap<int, QList<const SheetCell *>> byRow;
        for (const SheetCell &c : sheet.cells)
            byRow[c.row].append(&c);
        for (qsizetype r = 0; r < sheet.rowHeights.size(); ++r) {
            w.open(3, QStringLiteral("Row"),
                   {{QStringLiteral("ss:Index"), QString::number(r + 1)},
                    {QStringLiteral("ss:AutoFitHeight"), QStringLiteral("0")},
                    {QStringLiteral("ss:Height"), pt(sheet.rowHeights.at(r))}});
            QList<const SheetCell *> cells = byRow.value(int(r));
            std::sort(cells.begin(), cells.end(), [](const SheetCell *a, const SheetCell *b) { return a->col < b->col; });
            for (const SheetCell *c : cells) {
                Attrs attrs{{QStringLiteral("ss:Index"), QString::number(c->col + 1)},
                            {QStringLiteral("ss:StyleID"), QStringLiteral("s%1").arg(c->style + 1)}};
                if (c->colSpan > 1)
                    attrs.append({QStringLiteral("ss:MergeAcross"), QString::number(c->colSpan - 1)});
                if (c->rowSpan > 1)
                    attrs.append({QStringLiteral("ss:MergeDown"), QString::number(c->rowSpan - 1)});
                if (c->value.typeId() == QMetaType::Double)
                    w.cell(4, attrs, QStringLiteral("Number"), QString::number(c->value.toDouble(), 'g', 17));
                else if (c->value.typeId() == QMetaType::QDateTime)
                    w.cell(4, attrs, QStringLiteral("DateTime"),
                           c->value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
                else if (!c->text.isEmpty())
                    w.cell(4, attrs, QStringLiteral("String"), c->text);
                else
                    w.cell(4, attrs, QString(), QString());
            }
            w.close(3);
        }
        w.close(2);
        w.open(2, QStringLiteral("WorksheetOptions"), {{QStringLiteral("xmlns"), excel}});
        w.open(3, QStringLiteral("PageSetup"));
        if (sheet.landscape)
            w.empty(4, QStringLiteral("Layout"), {{QStringLiteral("x:Orientation"), QStringLiteral("Landscape")}});
        const auto inches = [](double mm) { return QString::number(mm / 25.4, 'f', 3); };
        w.empty(4, QStringLiteral("PageMargins"),
                {{QStringLiteral("x:Bottom"), inches(sheet.bottomMargin)},
                 {QStringLiteral("x:Left"), inches(sheet.leftMargin)},
                 {QStringLiteral("x:Right"), inches(sheet.rightMargin)},
                 {QStringLiteral("x:Top"), inches(sheet.topMargin)}});
        w.close(3);
        w.open(3, QStringLiteral("Print"));
        w.text(4, QStringLiteral("PaperSizeIndex"), QStringLiteral("9"));
        w.text(4, QStringLiteral("Scale"), QString::number(sheet.printScale));
        w.close(3);
        w.empty(3, QStringLiteral("DoNotDisplayGridlines"));
        w.close(2);
        if (!sheet.pageBreaks.isEmpty()) {
            w.open(2, QStringLiteral("PageBreaks"), {{QStringLiteral("xmlns"), excel}});
            w.open(3, QStringLiteral("RowBreaks"));
            for (int row : sheet.pageBreaks) {
                w.open(4, QStringLiteral("RowBreak"));
                w.text(5, QStringLiteral("Row"), QString::number(row));
                w.close(4);
            }
            w.close(3);
            w.close(2);
        }
        w.close(1);
        w.close(0);
    }
    TextFile::writeAll(path, out);
}

} // namespace Report::Export
