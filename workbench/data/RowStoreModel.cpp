#include "RowStoreModel.h"

#include "AppError.h"
#include "Formats.h"

RowStoreModel::RowStoreModel(RowStore &store, QObject *parent) : QAbstractTableModel(parent), m_store(&store)
{
    for (const FieldDef &field : store.fields())
        m_columns.append({field.name, field.name});
    resolveFields();
    connectStore();
}

RowStoreModel::RowStoreModel(RowStore &store, const QList<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_store(&store), m_columns(columns)
{
    resolveFields();
    connectStore();
}

void RowStoreModel::resolveFields()
{
    m_fieldIndex.clear();
    for (const Column &column : m_columns)
        m_fieldIndex.append(m_store->checkedFieldIndex(column.field));
    m_rows = m_store->recordCount();
}

void RowStoreModel::connectStore()
{
    RowStore *store = m_store.data();
    connect(store, &RowStore::recordsReset, this, [this] {
        beginResetModel();
        m_rows = m_store->recordCount();
        endResetModel();
    });
    connect(store, &RowStore::recordAboutToBeInserted, this, [this](int record) { beginInsertRows({}, record, record); });
    connect(store, &RowStore::recordInserted, this, [this] {
        ++m_rows;
        endInsertRows();
    });
    connect(store, &RowStore::recordAboutToBeRemoved, this, [this](int record) { beginRemoveRows({}, record, record); });
    connect(store, &RowStore::recordRemoved, this, [this] {
        --m_rows;
        endRemoveRows();
    });
    connect(store, &RowStore::recordChanged, this, [this](int record) {
        if (record >= 0 && record < m_rows && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(record, 0), index(record, int(m_columns.size()) - 1));
    });
}

int RowStoreModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString RowStoreModel::defaultText(const FieldDef &field, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        return Formats::locale().toString(value.toDouble(), 'g', 15);
    case FieldType::Currency:
        return Formats::currency(value.toDouble());
    case FieldType::Date:
        return Formats::shortDate(value.toDate());
    case FieldType::DateTime:
        return Formats::dateTime(value.toDateTime());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return value.toString();
}

int RowStoreModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RowStoreModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowStoreModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || !m_store)
        return {};
    const int field = fieldOf(index.column());
    const FieldDef &def = m_store->fields().at(field);
    const QVariant value = m_store->valueAt(index.row(), field);
    switch (role) {
    case Qt::DisplayRole: {
        if (def.type == FieldType::Boolean)
            return {};
        const Formatter &display = m_columns.at(index.column()).display;
        return display ? display(value) : defaultText(def, value);
    }
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (def.type == FieldType::Boolean)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        switch (def.type) {
        case FieldType::Integer:
        case FieldType::Float:
        case FieldType::Currency:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant RowStoreModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowStoreModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (m_store && m_store->fields().at(fieldOf(index.column())).type == FieldType::Boolean)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool RowStoreModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows || !m_store)
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    const int field = fieldOf(index.column());
    QVariant stored = value;
    if (role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked;
    return ErrorBox::guard([&] {
        RowStore &store = *m_store;
        int row = index.row();
        if (store.currentIndex() != row)
            store.moveTo(row);
        store.edit();
        store.setValue(field, stored);
    });
}
