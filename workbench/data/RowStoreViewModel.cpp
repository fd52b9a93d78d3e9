#include "RowStoreViewModel.h"

#include "RowStoreModel.h"

#include <algorithm>

RowStoreViewModel::RowStoreViewModel(RowStoreModel &rows, QObject *parent) : QSortFilterProxyModel(parent), m_rows(rows)
{
    // Re-sorting on every typed value would move the row under the user's editor.
    setDynamicSortFilter(false);
    setSortRole(Qt::EditRole);
    setSourceModel(&rows);
    connect(&rows.store(), &RowStore::stateChanged, this, [this](RowStore::State state) {
        if (state == RowStore::State::Browse && (sortColumn() >= 0 || !m_filters.isEmpty()))
            invalidate();
    });
    // A new record is still blank when the view first sees it; it shows until stored.
    connect(&rows.store(), &RowStore::recordAboutToBeInserted, this, [this](int record) { m_newRecord = record; });
    connect(&rows.store(), &RowStore::recordInserted, this, [this] { m_newRecord = -1; });
}

QString RowStoreViewModel::shownText(const QModelIndex &index)
{
    const QVariant shown = index.data(Qt::DisplayRole);
    if (shown.isValid())
        return shown.toString();
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
    return QString();
}

void RowStoreViewModel::cycleSort(int column)
{
    if (sortColumn() != column)
        sort(column, Qt::AscendingOrder);
    else if (sortOrder() == Qt::AscendingOrder)
        sort(column, Qt::DescendingOrder);
    else
        sort(-1);
}

void RowStoreViewModel::setColumnFilter(int column, const QString &text)
{
    m_filters.insert(column, text);
    invalidateFilter();
}

void RowStoreViewModel::clearColumnFilter(int column)
{
    if (m_filters.remove(column))
        invalidateFilter();
}

QStringList RowStoreViewModel::columnValues(int column) const
{
    QList<QModelIndex> cells;
    for (int row = 0; row < m_rows.rowCount(); ++row)
        cells.append(m_rows.index(row, column));
    std::stable_sort(cells.begin(), cells.end(), [this](const QModelIndex &a, const QModelIndex &b) { return lessThan(a, b); });
    QStringList values;
    for (const QModelIndex &cell : cells) {
        const QString text = shownText(cell);
        if (!values.contains(text))
            values.append(text);
    }
    return values;
}

bool RowStoreViewModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const RowStore &store = m_rows.store();
    if (sourceRow == m_newRecord || (store.isEditing() && store.currentIndex() == sourceRow))
        return true;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (shownText(m_rows.index(sourceRow, it.key())) != it.value())
            return false;
    }
    return true;
}

bool RowStoreViewModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(Qt::EditRole);
    const QVariant b = right.data(Qt::EditRole);
    // Empty cells first, as the grid shows them.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}
