#pragma once

#include "RowStore.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

class HostConnection;
class RowStoreModel;

// The index editor: a grid over the index table. Its dataset qENFDEGER is
// also where the workbench's index lookups land.
class TEnfDegerForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TEnfDegerForm1(QWidget *parent = nullptr);

    // Fields Id, YIL, AY, DEGER. A posted row is written to the index table
    // at once (insert when new, else update); a removed one is deleted.
    RowStore *qENFDEGER;
    RowStoreModel *dsENFDEGER;
    QPushButton *Button1;
    QLabel *Label1;
    QTableView *cxGrid1;

    // Sets qENFDEGER's statement and opens it; the first row is current.
    void openIndex(HostConnection &connection, const QString &sql);
    const QString &indexSql() const { return m_sql; }
    // The table posted rows are written to (the master database's).
    void setWriteTarget(HostConnection *connection, const QString &master);
    // Deletes the current row from the table and the dataset.
    void deleteCurrent();

    // Drops, creates and fills the index table again, after asking.
    void Button1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeRow();

    QString m_sql;
    QAction *m_insertRow = nullptr;
    QAction *m_deleteRow = nullptr;
    HostConnection *m_target = nullptr;
    QString m_master;
};
