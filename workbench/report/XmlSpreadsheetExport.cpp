#include "AppError.h"
#include "ReportExport.h"
#include "SheetLayout.h"
#include "TextFile.h"

#include <QDateTime>
#include <QMap>

namespace Report::Export {
namespace {

QString esc(const QString &text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\r': break;
        case '\n': out += QLatin1String("&#10;"); break;
        default: out += c;
        }
    }
    return out;
}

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

QString styleXml(int index, const SheetStyle &s)
{
    QString x = QStringLiteral("  <Style ss:ID=\"s%1\">\n").arg(index + 1);
    const char *h = s.hAlign == HAlign::Right ? "Right" : s.hAlign == HAlign::Center ? "Center" : s.hAlign == HAlign::Block ? "Justify" : "Left";
    const char *v = s.vAlign == VAlign::Bottom ? "Bottom" : s.vAlign == VAlign::Center ? "Center" : "Top";
    x += QStringLiteral("   <Alignment ss:Horizontal=\"%1\" ss:Vertical=\"%2\"%3/>\n")
             .arg(QLatin1String(h), QLatin1String(v), s.wrap ? QStringLiteral(" ss:WrapText=\"1\"") : QString());
    if (s.frame.typ) {
        x += QStringLiteral("   <Borders>\n");
        const int weight = s.frame.width >= 2.5 ? 3 : s.frame.width >= 1.5 ? 2 : 1;
        const struct
        {
            int bit;
            const char *name;
        } sides[] = {{FrameLeft, "Left"}, {FrameTop, "Top"}, {FrameRight, "Right"}, {FrameBottom, "Bottom"}};
        for (const auto &side : sides) {
            if (s.frame.typ & side.bit)
                x += QStringLiteral("    <Border ss:Position=\"%1\" ss:LineStyle=\"%2\" ss:Weight=\"%3\" ss:Color=\"%4\"/>\n")
                         .arg(QLatin1String(side.name), lineStyle(s.frame))
                         .arg(weight)
                         .arg(s.frame.color.name().toUpper());
        }
        x += QStringLiteral("   </Borders>\n");
    }
    x += QStringLiteral("   <Font ss:FontName=\"%1\" ss:Size=\"%2\" ss:Color=\"%3\"%4%5%6%7/>\n")
             .arg(esc(s.font.name))
             .arg(QString::number(s.font.pointSize(), 'g', 4))
             .arg(s.font.color.name().toUpper())
             .arg((s.font.style & FontBold) ? QStringLiteral(" ss:Bold=\"1\"") : QString())
             .arg((s.font.style & FontItalic) ? QStringLiteral(" ss:Italic=\"1\"") : QString())
             .arg((s.font.style & FontUnderline) ? QStringLiteral(" ss:Underline=\"Single\"") : QString())
             .arg((s.font.style & FontStrikeOut) ? QStringLiteral(" ss:StrikeThrough=\"1\"") : QString());
    if (s.fill.isValid())
        x += QStringLiteral("   <Interior ss:Color=\"%1\" ss:Pattern=\"Solid\"/>\n").arg(s.fill.name().toUpper());
    if (!s.numberFormat.isEmpty()) {
        // Separators inside a date format are written as literals, or some readers take them for decimals.
        QString format = s.numberFormat;
        if (format.contains(QLatin1Char('y')) || format.contains(QLatin1Char('d')))
            format.replace(QLatin1Char('.'), QLatin1String("\\."));
        x += QStringLiteral("   <NumberFormat ss:Format=\"%1\"/>\n").arg(esc(format));
    }
    x += QStringLiteral("  </Style>\n");
    return x;
}

} // namespace

void toXmlSpreadsheet(const PreparedReport &report, const QString &path)
{
    const Sheet sheet = layoutSheet(report);
    QString x;
    x += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n");
    x += QStringLiteral(
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n");
    x += QStringLiteral(" <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n  <Author>FastReport</Author>\n </DocumentProperties>\n");
    x += QStringLiteral(" <Styles>\n  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n   <Font ss:FontName=\"Arial\" ss:Size=\"10\"/>\n  </Style>\n");
    for (qsizetype i = 0; i < sheet.styles.size(); ++i)
        x += styleXml(int(i), sheet.styles.at(i));
    x += QStringLiteral(" </Styles>\n <Worksheet ss:Name=\"Rapor\">\n");
    x += QStringLiteral("  <Table ss:ExpandedColumnCount=\"%1\" ss:ExpandedRowCount=\"%2\" x:FullColumns=\"1\" x:FullRows=\"1\">\n")
             .arg(sheet.columnWidths.size())
             .arg(sheet.rowHeights.size());
    for (double w : sheet.columnWidths)
        x += QStringLiteral("   <Column ss:AutoFitWidth=\"0\" ss:Width=\"%1\"/>\n").arg(pt(w));
    QMap<int, QList<const SheetCell *>> byRow;
    for (const SheetCell &c : sheet.cells)
        byRow[c.row].append(&c);
    for (qsizetype r = 0; r < sheet.rowHeights.size(); ++r) {
        x += QStringLiteral("   <Row ss:Index=\"%1\" ss:AutoFitHeight=\"0\" ss:Height=\"%2\">\n").arg(r + 1).arg(pt(sheet.rowHeights.at(r)));
        QList<const SheetCell *> cells = byRow.value(int(r));
        std::sort(cells.begin(), cells.end(), [](const SheetCell *a, const SheetCell *b) { return a->col < b->col; });
        for (const SheetCell *c : cells) {
            x += QStringLiteral("    <Cell ss:Index=\"%1\" ss:StyleID=\"s%2\"").arg(c->col + 1).arg(c->style + 1);
            if (c->colSpan > 1)
                x += QStringLiteral(" ss:MergeAcross=\"%1\"").arg(c->colSpan - 1);
            if (c->rowSpan > 1)
                x += QStringLiteral(" ss:MergeDown=\"%1\"").arg(c->rowSpan - 1);
            if (c->value.typeId() == QMetaType::Double)
                x += QStringLiteral("><Data ss:Type=\"Number\">%1</Data></Cell>\n")
                         .arg(QString::number(c->value.toDouble(), 'g', 17));
            else if (c->value.typeId() == QMetaType::QDateTime)
                x += QStringLiteral("><Data ss:Type=\"DateTime\">%1</Data></Cell>\n")
                         .arg(c->value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
            else if (!c->text.isEmpty())
                x += QStringLiteral("><Data ss:Type=\"String\">%1</Data></Cell>\n").arg(esc(c->text));
            else
                x += QStringLiteral("/>\n");
        }
        x += QStringLiteral("   </Row>\n");
    }
    x += QStringLiteral("  </Table>\n  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n   <PageSetup>\n");
    if (sheet.landscape)
        x += QStringLiteral("    <Layout x:Orientation=\"Landscape\"/>\n");
    x += QStringLiteral("    <PageMargins x:Bottom=\"%1\" x:Left=\"%2\" x:Right=\"%3\" x:Top=\"%4\"/>\n")
             .arg(sheet.bottomMargin / 25.4, 0, 'f', 3)
             .arg(sheet.leftMargin / 25.4, 0, 'f', 3)
             .arg(sheet.rightMargin / 25.4, 0, 'f', 3)
             .arg(sheet.topMargin / 25.4, 0, 'f', 3);
    x += QStringLiteral("   </PageSetup>\n   <Print>\n    <PaperSizeIndex>9</PaperSizeIndex>\n    <Scale>%1</Scale>\n   </Print>\n")
             .arg(sheet.printScale);
    x += QStringLiteral("   <DoNotDisplayGridlines/>\n  </WorksheetOptions>\n");
    if (!sheet.pageBreaks.isEmpty()) {
        x += QStringLiteral("  <PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">\n   <RowBreaks>\n");
        for (int row : sheet.pageBreaks)
            x += QStringLiteral("    <RowBreak>\n     <Row>%1</Row>\n    </RowBreak>\n").arg(row);
        x += QStringLiteral("   </RowBreaks>\n  </PageBreaks>\n");
    }
    x += QStringLiteral(" </Worksheet>\n</Workbook>\n");
    TextFile::writeAll(path, x.toUtf8());
}

} // namespace Report::Export
