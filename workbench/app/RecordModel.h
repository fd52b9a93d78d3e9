#pragma once

#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>

class HostConnection;

// A read-only, static result of one statement, shown in a grid. The fields it
// declares must all be in the result: a missing one fails the open, naming it.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    RecordModel(QString name, QStringList declaredFields, QStringList shownColumns, QObject *parent = nullptr);

    // Runs the statement with text parameters (":name" → value) and keeps all rows.
    void open(HostConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &params = {});
    void close();
    bool isOpen() const { return m_open; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The value of a field in a row; null when there is no such row.
    QVariant value(int row, const QString &field) const;
    QString sql() const { return m_sql; }

private:
    QString m_name;
    QStringList m_declared;
    QStringList m_shown;
    QVector<QSqlRecord> m_rows;
    QString m_sql;
    bool m_open = false;
};
