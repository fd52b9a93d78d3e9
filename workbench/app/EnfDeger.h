#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVariant>
#include <QVector>

class HostConnection;

// The index table as a grid dataset: every row of a statement over
// VEXU_ENFDEGER, kept in memory; an edited or inserted row is written to the
// table as soon as it is posted, a deleted one at once.
class IndexDataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row
    {
        QVariant id, yil, ay, deger;
    };

    explicit IndexDataset(QObject *parent = nullptr);

    // Opens a statement that selects all four columns; throws on failure.
    void open(HostConnection &connection, const QString &sql);
    void close();
    bool isOpen() const { return m_open; }
    QString sql() const { return m_sql; }

    // Where posted rows go: the table of the master database.
    void setTarget(HostConnection *connection, const QString &master);

    const QVector<Row> &rows() const { return m_rows; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row) { m_current = row; }
    // The current row's DEGER (the first row after an open); null when empty.
    QVariant qENFDEGERDEGER() const;

    // Appends an empty row, to be written when it is posted.
    int appendRow();
    // Writes the row (insert when new, else update); throws on failure.
    void post(int row);
    void deleteRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString table() const;

    QVector<Row> m_rows;
    int m_current = -1;
    bool m_open = false;
    QString m_sql;
    HostConnection *m_target = nullptr;
    QString m_master;
};

// The index editor.
class TEnfDegerForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TEnfDegerForm1(QWidget *parent = nullptr);

    IndexDataset *qENFDEGER;
    QPushButton *Button1;
    QLabel *Label1;
    QTableView *cxGrid1;

    // Drops, creates and fills the index table again, after asking.
    void Button1Click();

private:
    void post();
};
