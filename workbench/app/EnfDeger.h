#pragma once

#include "HostQuery.h"
#include "RowStore.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <memory>

class CompanySession;
class RowStoreModel;

// The index editor: a grid over the index table. Its dataset qENFDEGER is
// also where the workbench's index lookups land.
class TEnfDegerForm1 : public QDialog
{
    Q_OBJECT
public:
    TEnfDegerForm1(CompanySession &session, QWidget *parent = nullptr);

    // Fields Id, YIL, AY, DEGER. A posted row is written to the index table
    // at once (insert when new, else update); a removed one is deleted.
    RowStore *qENFDEGER;
    RowStoreModel *dsENFDEGER;
    QPushButton *Button1;
    QLabel *Label1;
    QTableView *cxGrid1;

    // Opens qENFDEGER on the master database's table, newest first; the first
    // row is current. From then on posted rows are written to that table.
    void openListing();
    // Deletes the current row from the table and the dataset.
    void deleteCurrent();

    // Drops, creates and fills the index table again, after asking.
    void Button1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The store is emptied before the listing runs, so a failed one shows no stale rows.
    void openMasterListing();
    void openIndex(const std::function<std::unique_ptr<HostQuery>()> &listing);
    void requireWritable() const;
    void writeRow();

    CompanySession &m_session;
    QAction *m_insertRow = nullptr;
    QAction *m_deleteRow = nullptr;
    bool m_writable = false;
};
