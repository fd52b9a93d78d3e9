#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

class RecordModel;

// The company and period picker over the master database's SIRKET.
class TSirketForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSirketForm(QWidget *parent = nullptr);

    QLineEdit *cxTextEdit1;
    QPushButton *Button1;
    QTableView *DBGrid1;
    RecordModel *qSirketList;

    // What the login window opens the list with.
    void openAll(const QString &master);
    void openCompany(const QString &master, const QString &companyCode);

    void cxTextEdit1KeyUp();
    void Button1Click();

private:
    void showFromFirstRow();
};
