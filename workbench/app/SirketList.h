#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <memory>

class CompanyList;
class HostQuery;
class RowStore;
class RowStoreModel;

// The company and period picker over the master database's SIRKET.
class TSirketForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSirketForm(QWidget *parent = nullptr);

    QLineEdit *cxTextEdit1;
    QPushButton *Button1;
    QTableView *DBGrid1;
    // All columns of SIRKET; the grid shows four of them.
    RowStore *qSirketList;
    RowStoreModel *DataSource1;

    // What the login window opens the list with.
    void openAll(const QString &master);
    void openCompany(const QString &master, const QString &companyCode);

    void cxTextEdit1KeyUp();
    void Button1Click();

private:
    void open(const QString &master, const std::function<std::unique_ptr<HostQuery>(CompanyList &)> &select);
};
