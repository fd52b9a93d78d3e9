#include "RecordModel.h"

#include "AppError.h"
#include "HostConnection.h"
#include "HostQuery.h"

RecordModel::RecordModel(QString name, QStringList declaredFields, QStringList shownColumns, QObject *parent)
    : QAbstractTableModel(parent), m_name(std::move(name)), m_declared(std::move(declaredFields)),
      m_shown(std::move(shownColumns))
{
}

void RecordModel::open(HostConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    beginResetModel();
    m_rows.clear();
    m_open = false;
    m_sql = sql;
    try {
        HostQuery q(connection, sql);
        for (const auto &p : params)
            q.bind(p.first, p.second);
        q.exec();
        const QSqlRecord shape = q.record();
        for (const QString &f : std::as_const(m_declared))
            if (shape.indexOf(f) < 0)
                throw AppError(QStringLiteral("%1: Field '%2' not found").arg(m_name, f));
        m_rows = q.all();
        m_open = true;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void RecordModel::close()
{
    beginResetModel();
    m_rows.clear();
    m_open = false;
    endResetModel();
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return value(index.row(), m_shown.value(index.column()));
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_shown.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant RecordModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(field);
}
