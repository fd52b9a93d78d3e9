#include "AppError.h"
#include "ReportExport.h"
#include "SheetLayout.h"
#include "TextFile.h"
#include "ValueFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <vector>

namespace Report::Export {
namespace {

uint8_t borderStyle(const Frame &f)
{
    switch (f.style) {
    case LineStyle::Dash: return LXW_BORDER_DASHED;
    case LineStyle::Dot: return LXW_BORDER_DOTTED;
    case LineStyle::DashDot: return LXW_BORDER_DASH_DOT;
    case LineStyle::DashDotDot: return LXW_BORDER_DASH_DOT_DOT;
    case LineStyle::Double: return LXW_BORDER_DOUBLE;
    default: return f.width >= 2.5 ? LXW_BORDER_THICK : f.width >= 1.5 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

lxw_color_t rgb(const QColor &c)
{
    return lxw_color_t(c.rgb() & 0xFFFFFF);
}

lxw_format *makeFormat(lxw_workbook *wb, const SheetStyle &s)
{
    lxw_format *f = workbook_add_format(wb);
    const QByteArray font = s.font.name.toUtf8();
    format_set_font_name(f, font.constData());
    format_set_font_size(f, s.font.pointSize());
    if (s.font.color != Qt::black)
        format_set_font_color(f, rgb(s.font.color));
    if (s.font.style & FontBold)
        format_set_bold(f);
    if (s.font.style & FontItalic)
        format_set_italic(f);
    if (s.font.style & FontUnderline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.font.style & FontStrikeOut)
        format_set_font_strikeout(f);
    switch (s.hAlign) {
    case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
    case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
    case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
    case HAlign::Block: format_set_align(f, LXW_ALIGN_JUSTIFY); break;
    }
    switch (s.vAlign) {
    case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
    case VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
    case VAlign::Bottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
    }
    if (s.wrap)
        format_set_text_wrap(f);
    const uint8_t border = borderStyle(s.frame);
    const lxw_color_t borderColor = rgb(s.frame.color);
    if (s.frame.typ & FrameLeft) {
        format_set_left(f, border);
        format_set_left_color(f, borderColor);
    }
    if (s.frame.typ & FrameRight) {
        format_set_right(f, border);
        format_set_right_color(f, borderColor);
    }
    if (s.frame.typ & FrameTop) {
        format_set_top(f, border);
        format_set_top_color(f, borderColor);
    }
    if (s.frame.typ & FrameBottom) {
        format_set_bottom(f, border);
        format_set_bottom_color(f, borderColor);
    }
    if (s.fill.isValid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, rgb(s.fill));
    }
    if (!s.numberFormat.isEmpty()) {
        const QByteArray nf = s.numberFormat.toUtf8();
        format_set_num_format(f, nf.constData());
    }
    return f;
}

} // namespace

void toXlsx(const PreparedReport &report, const QString &path)
{
    const Sheet sheet = layoutSheet(report);
    // The library writes a file of its own; it is then saved as every other
    // export is (mode by umask, one rename over the old file).
    QTemporaryDir work;
    if (!work.isValid())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, work.errorString()));
    const QString tempPath = work.filePath(QStringLiteral("book.xlsx"));
    const QByteArray tempName = QFile::encodeName(tempPath);
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb)
        throw AppError(QStringLiteral("Cannot create file \"%1\".").arg(path));
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Rapor");
    worksheet_set_paper(ws, 9);
    if (sheet.landscape)
        worksheet_set_landscape(ws);
    worksheet_set_margins(ws, sheet.leftMargin / 25.4, sheet.rightMargin / 25.4, sheet.topMargin / 25.4,
                          sheet.bottomMargin / 25.4);
    worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    worksheet_set_print_scale(ws, uint16_t(sheet.printScale));
    std::vector<lxw_row_t> breaks;
    for (int row : sheet.pageBreaks)
        breaks.push_back(lxw_row_t(row));
    breaks.resize(std::min<size_t>(breaks.size(), 1023));
    breaks.push_back(0); // the list ends with a zero
    if (breaks.size() > 1)
        worksheet_set_h_pagebreaks(ws, breaks.data());
    for (qsizetype c = 0; c < sheet.columnWidths.size(); ++c)
        worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(std::lround(sheet.columnWidths.at(c))), nullptr);
    for (qsizetype r = 0; r < sheet.rowHeights.size(); ++r)
        worksheet_set_row_pixels(ws, lxw_row_t(r), uint32_t(std::max(1L, std::lround(sheet.rowHeights.at(r)))), nullptr);
    QList<lxw_format *> formats;
    for (const SheetStyle &s : sheet.styles)
        formats.append(makeFormat(wb, s));
    for (const SheetCell &cell : sheet.cells) {
        lxw_format *f = formats.at(cell.style);
        const lxw_row_t r = lxw_row_t(cell.row);
        const lxw_col_t c = lxw_col_t(cell.col);
        if (cell.rowSpan > 1 || cell.colSpan > 1)
            worksheet_merge_range(ws, r, c, lxw_row_t(cell.row + cell.rowSpan - 1), lxw_col_t(cell.col + cell.colSpan - 1), "", f);
        if (cell.value.typeId() == QMetaType::Double) {
            worksheet_write_number(ws, r, c, cell.value.toDouble(), f);
        } else if (cell.value.typeId() == QMetaType::QDateTime) {
            worksheet_write_number(ws, r, c, ValueFormat::toSerial(cell.value.toDateTime()), f);
        } else if (!cell.text.isEmpty()) {
            QString text = cell.text;
            text.remove(QLatin1Char('\r'));
            const QByteArray utf8 = text.toUtf8();
            worksheet_write_string(ws, r, c, utf8.constData(), f);
        } else if (cell.rowSpan == 1 && cell.colSpan == 1) {
            worksheet_write_blank(ws, r, c, f);
        }
    }
    const lxw_error result = workbook_close(wb);
    if (result != LXW_NO_ERROR)
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, QString::fromUtf8(lxw_strerror(result))));
    QFile written(tempPath);
    if (!written.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, written.errorString()));
    TextFile::writeAll(path, written.readAll());
}

} // namespace Report::Export
