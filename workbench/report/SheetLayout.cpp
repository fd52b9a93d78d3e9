#include "SheetLayout.h"

#include "Formats.h"
#include "ValueFormat.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Report {
namespace {

// Edges closer than this are one grid line.
constexpr double Snap = 2.0;
constexpr double ScaleRoom = 0.10;

QList<double> gridLines(QList<double> edges)
{
    std::sort(edges.begin(), edges.end());
    QList<double> lines;
    for (double e : edges) {
        if (lines.isEmpty() || e - lines.last() > Snap)
            lines.append(e);
    }
    return lines;
}

int nearest(const QList<double> &lines, double v)
{
    const auto it = std::lower_bound(lines.begin(), lines.end(), v - Snap);
    int i = int(it - lines.begin());
    if (i >= lines.size())
        i = int(lines.size()) - 1;
    if (i + 1 < lines.size() && std::fabs(lines.at(i + 1) - v) < std::fabs(lines.at(i) - v))
        ++i;
    return i;
}

QString dateMask(const QString &delphi)
{
    // Minutes are "nn" on the desktop and "mm" in spreadsheets.
    QString out = delphi;
    out.replace(QRegularExpression(QStringLiteral("n{1,2}"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral("mm"));
    out.replace(QLatin1Char('\''), QLatin1Char('"'));
    return out;
}

QString defaultDateMask()
{
    QString f = Formats::shortDateFormat();
    f.replace(QLatin1String("MM"), QLatin1String("mm")).replace(QLatin1Char('M'), QLatin1Char('m'));
    return f;
}

} // namespace

QString spreadsheetNumberFormat(const DisplayFormat &format, ReportDataset::FieldType type, bool isDate)
{
    if (isDate)
        return format.kind == DisplayFormat::DateTime && !format.formatStr.isEmpty() ? dateMask(format.formatStr)
                                                                                     : defaultDateMask();
    if (format.kind == DisplayFormat::Numeric) {
        const QString f = format.formatStr;
        if (f.contains(QLatin1Char('%'))) {
            static const QRegularExpression spec(QStringLiteral("%-?\\d*(?:[.,](\\d+))?([dfnmge])"),
                                                 QRegularExpression::CaseInsensitiveOption);
            const auto m = spec.match(f);
            if (!m.hasMatch())
                return QString();
            const QString type_ = m.captured(2).toLower();
            const int decimals = m.captured(1).isEmpty() ? 2 : m.captured(1).toInt();
            const QString frac = decimals > 0 ? QLatin1Char('.') + QString(decimals, QLatin1Char('0')) : QString();
            if (type_ == QLatin1String("d"))
                return QStringLiteral("0");
            if (type_ == QLatin1String("f"))
                return QLatin1Char('0') + frac;
            if (type_ == QLatin1String("n") || type_ == QLatin1String("m"))
                return QStringLiteral("#,##0") + frac;
            return QString();
        }
        QString mask = f;
        mask.replace(QLatin1Char('\''), QLatin1Char('"'));
        return mask;
    }
    if (type == ReportDataset::FieldType::Currency)
        return QStringLiteral("#,##0.00");
    return QString();
}

Sheet layoutSheet(const PreparedReport &report)
{
    Sheet sheet;
    struct Placed
    {
        const PreparedObject *object;
        QRectF rect;
    };
    QList<Placed> placed;
    QList<double> xs, ys;
    QList<double> pageTops;
    double pageTop = 0;
    for (const PreparedPage &page : report.pages) {
        pageTops.append(pageTop);
        for (const PreparedObject &o : page.objects) {
            if (o.kind != ObjectKind::Memo && o.kind != ObjectKind::SysMemo)
                continue;
            const QRectF r = o.rect.normalized().translated(0, pageTop);
            if (r.width() < 1 || r.height() < 1)
                continue;
            placed.append({&o, r});
            xs << r.left() << r.right();
            ys << r.top() << r.bottom();
        }
        pageTop += page.heightPx();
    }
    if (!report.pages.isEmpty()) {
        const PreparedPage &first = report.pages.first();
        sheet.landscape = first.landscape || first.widthMm > first.heightMm;
        sheet.leftMargin = first.leftMargin;
        sheet.rightMargin = first.rightMargin;
        sheet.topMargin = first.topMargin;
        sheet.bottomMargin = first.bottomMargin;
    }
    if (placed.isEmpty())
        return sheet;
    const QList<double> cols = gridLines(xs);
    const QList<double> rows = gridLines(ys);
    for (qsizetype i = 0; i + 1 < cols.size(); ++i)
        sheet.columnWidths.append(cols.at(i + 1) - cols.at(i));
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        sheet.rowHeights.append(rows.at(i + 1) - rows.at(i));
    if (sheet.columnWidths.isEmpty())
        sheet.columnWidths.append(64);
    if (sheet.rowHeights.isEmpty())
        sheet.rowHeights.append(20);
    if (!report.pages.isEmpty()) {
        const PreparedPage &first = report.pages.first();
        const double printable = (first.widthMm - first.leftMargin - first.rightMargin) * PixelsPerMm;
        double total = 0;
        for (double w : sheet.columnWidths)
            total += w;
        // Spreadsheets round column widths to their own units: leave them a little room.
        if (printable > 0 && total * (1 + ScaleRoom) > printable)
            sheet.printScale = std::clamp(int(std::floor(100 * printable / (total * (1 + ScaleRoom)))), 10, 100);
    }
    for (qsizetype p = 1; p < pageTops.size(); ++p) {
        const auto it = std::lower_bound(rows.begin(), rows.end(), pageTops.at(p) - Snap);
        const int row = int(it - rows.begin());
        if (row > 0 && row < sheet.rowHeights.size() && (sheet.pageBreaks.isEmpty() || sheet.pageBreaks.last() < row))
            sheet.pageBreaks.append(row);
    }

    QSet<qint64> taken;
    // Cells in reading order, as the spreadsheet formats want them.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    for (const Placed &p : placed) {
        const int c0 = nearest(cols, p.rect.left());
        const int r0 = nearest(rows, p.rect.top());
        const int c1 = std::max(c0 + 1, nearest(cols, p.rect.right()));
        const int r1 = std::max(r0 + 1, nearest(rows, p.rect.bottom()));
        const int lastCol = int(sheet.columnWidths.size());
        const int lastRow = int(sheet.rowHeights.size());
        SheetCell cell;
        cell.row = std::min(r0, lastRow - 1);
        cell.col = std::min(c0, lastCol - 1);
        cell.rowSpan = std::max(1, std::min(r1, lastRow) - cell.row);
        cell.colSpan = std::max(1, std::min(c1, lastCol) - cell.col);
        bool overlap = false;
        for (int r = cell.row; r < cell.row + cell.rowSpan && !overlap; ++r) {
            for (int c = cell.col; c < cell.col + cell.colSpan; ++c) {
                if (taken.contains(qint64(r) << 32 | c)) {
                    overlap = true;
                    break;
                }
            }
        }
        if (overlap)
            continue;
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r) {
            for (int c = cell.col; c < cell.col + cell.colSpan; ++c)
                taken.insert(qint64(r) << 32 | c);
        }
        const PreparedObject &o = *p.object;
        cell.text = o.text;
        const bool isDate = o.value.typeId() == QMetaType::QDate || o.value.typeId() == QMetaType::QDateTime;
        const bool numeric = ValueFormat::isNumber(o.value)
                             && (o.displayFormat.kind == DisplayFormat::Numeric
                                 || o.displayFormat.kind == DisplayFormat::Text);
        SheetStyle style;
        style.font = o.font;
        style.hAlign = o.hAlign;
        style.vAlign = o.vAlign;
        style.wrap = o.wordWrap && o.text.size() > 0 && (cell.rowSpan > 1 || o.text.contains(QLatin1Char('\n')) || o.rect.height() > lineHeight(o.font) * 1.8);
        style.frame = o.frame;
        style.fill = o.fill;
        if (numeric) {
            cell.value = o.value.toDouble();
            style.numberFormat = spreadsheetNumberFormat(o.displayFormat, o.valueType, false);
        } else if (isDate && o.displayFormat.kind != DisplayFormat::Numeric) {
            cell.value = o.value.typeId() == QMetaType::QDate ? o.value.toDate().startOfDay() : o.value.toDateTime();
            style.numberFormat = spreadsheetNumberFormat(o.displayFormat, o.valueType, true);
        }
        int index = int(sheet.styles.indexOf(style));
        if (index < 0) {
            index = int(sheet.styles.size());
            sheet.styles.append(style);
        }
        cell.style = index;
        sheet.cells.append(cell);
    }
    if (sheet.styles.isEmpty())
        sheet.styles.append(SheetStyle());
    return sheet;
}

} // namespace Report
