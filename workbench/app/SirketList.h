#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <memory>

class CompanyList;
class CompanySession;
class HostQuery;
class RowStore;
class RowStoreModel;

// The company and period picker over the master database's SIRKET.
class TSirketForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSirketForm(CompanySession &session, QWidget *parent = nullptr);

    QLineEdit *cxTextEdit1;
    QPushButton *Button1;
    QTableView *DBGrid1;
    // All columns of SIRKET; the grid shows four of them.
    RowStore *qSirketList;
    RowStoreModel *DataSource1;

    // What the list opens with: every company, or one code's periods.
    void openAll();
    void openCompany(const QString &companyCode);
    // What the search box holds when the list opens next.
    void setSearchText(const QString &text);

    void cxTextEdit1KeyUp();
    void Button1Click();

signals:
    // The current row's code, period and title, all empty without one.
    void chosen(const QString &code, const QString &period, const QString &title);

private:
    void open(const std::function<std::unique_ptr<HostQuery>(CompanyList &)> &select);

    CompanySession &m_session;
};
