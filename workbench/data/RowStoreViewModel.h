#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QStringList>

class RowStoreModel;

// What a grid shows of its row store: the rows sorted by one column and
// filtered by the shown text of some columns. The store keeps its own order;
// only the view changes. A row being edited stays in view, and the view sorts
// and filters again once the row is stored or dropped.
class RowStoreViewModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RowStoreViewModel(RowStoreModel &rows, QObject *parent = nullptr);

    // A cell's text as the grid shows it; a check box reads "True" or "False".
    static QString shownText(const QModelIndex &index);

    // A header click: ascending, then descending, then the store's order again.
    // Another column starts ascending.
    void cycleSort(int column);

    // Only rows whose cell in the column shows this text; an empty text too.
    void setColumnFilter(int column, const QString &text);
    void clearColumnFilter(int column);
    bool isFiltered(int column) const { return m_filters.contains(column); }
    QString columnFilter(int column) const { return m_filters.value(column); }
    QList<int> filteredColumns() const { return m_filters.keys(); }
    // The column's shown texts over every row of the store, in the column's sort order, each once.
    QStringList columnValues(int column) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    RowStoreModel &m_rows;
    QMap<int, QString> m_filters;
    int m_newRecord = -1;
};
