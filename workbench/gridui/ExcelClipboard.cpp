#include "ExcelClipboard.h"

#include "RowStoreViewModel.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMimeData>
#include <QTableView>

namespace ExcelExport {

QList<QStringList> gridCells(const QTableView &view)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return {};
    const QHeaderView *header = view.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view.isColumnHidden(logical))
            columns.append(logical);
    }
    QList<QStringList> table;
    QStringList captions;
    for (int c : columns)
        captions.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    table.append(captions);
    for (int r = 0; r < model->rowCount(); ++r) {
        if (view.isRowHidden(r))
            continue;
        QStringList cells;
        for (int c : columns)
            cells.append(RowStoreViewModel::shownText(model->index(r, c)));
        table.append(cells);
    }
    return table;
}

namespace {

// The clipboard's three forms of one table, read from the view once.
using Table = QList<QStringList>;

QString asText(const Table &table)
{
    QStringList lines;
    for (const QStringList &cells : table)
        lines.append(cells.join(QLatin1Char('\t')));
    return lines.join(QLatin1String("\r\n"));
}

// One <td> per cell.
QString asHtml(const Table &table)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>");
    for (const QStringList &cells : table) {
        html += QLatin1String("<tr>");
        for (const QString &cell : cells)
            html += QLatin1String("<td>") + cell.toHtmlEscaped() + QLatin1String("</td>");
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</table></body></html>");
}

QByteArray asRtf(const Table &table)
{
    // Unicode escapes keep the text clear of any code page.
    auto escaped = [](const QString &text) {
        QByteArray out;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}')
                out += '\\' + QByteArray(1, char(u));
            else if (u < 0x80)
                out += char(u);
            else
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
        return out;
    };
    QByteArray rtf = "{\\rtf1\\ansi\\deff0\\uc1{\\fonttbl{\\f0 Arial;}}\n";
    for (const QStringList &cells : table) {
        rtf += "\\trowd";
        for (int c = 1; c <= cells.size(); ++c)
            rtf += "\\cellx" + QByteArray::number(c * 1440);
        rtf += "\n";
        for (const QString &cell : cells)
            rtf += "\\pard\\intbl " + escaped(cell) + "\\cell\n";
        rtf += "\\row\n";
    }
    return rtf + "}";
}

} // namespace

QString gridText(const QTableView &view)
{
    return asText(gridCells(view));
}

QMimeData *clipboardData(const QTableView &view)
{
    const Table table = gridCells(view);
    auto *data = new QMimeData;
    const QString text = asText(table);
    data->setText(text);
    // Without a charset a spreadsheet guesses one and garbles the Turkish letters.
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    // Spreadsheets paste HTML straight into cells; plain text opens an import dialog.
    data->setData(QStringLiteral("text/html"), asHtml(table).toUtf8());
    // Calc asks for a locale before it pastes HTML, but takes an RTF table as it is.
    data->setData(QStringLiteral("text/rtf"), asRtf(table));
    return data;
}

} // namespace ExcelExport
