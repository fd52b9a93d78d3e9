#pragma once

#include "RowStore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include <functional>

// A table view's window on a row store: one row per record, one column per
// chosen field. Editing a cell moves the store to its record and puts that
// record in edit; storing stays with the store (post, or moving away).
class RowStoreModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Formatter = std::function<QString(const QVariant &)>;

    struct Column
    {
        QString field;
        QString caption;
        Formatter display = nullptr; // empty: by the field's type
    };

    // Every field in record order, captioned by its name.
    explicit RowStoreModel(RowStore &store, QObject *parent = nullptr);
    RowStoreModel(RowStore &store, const QList<Column> &columns, QObject *parent = nullptr);

    RowStore &store() const { return *m_store; }
    const QList<Column> &columns() const { return m_columns; }
    // The column showing a field, or -1.
    int columnOf(const QString &field) const;
    // The store's field index behind a column.
    int fieldOf(int column) const { return m_fieldIndex.value(column, -1); }

    // Display text of a value by its field's type (dates in the short date
    // format, amounts as currency, numbers with the locale's separator).
    static QString defaultText(const FieldDef &field, const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Failures show in the error box and return false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void connectStore();
    void resolveFields();

    QPointer<RowStore> m_store;
    QList<Column> m_columns;
    QList<int> m_fieldIndex;
    int m_rows = 0; // what the view was last told
};
