#pragma once

#include "CompanySession.h"
#include "HostConnection.h"
#include "LedgerTypes.h"

#include <QDate>
#include <QString>

#include <memory>

class TEnfDegerForm1;
class THesapKartForm;
class TLogin1;
class TMUHHESList;
class TMenuler1;
class TSirketForm;
class TStokList1;
class TXLSForm1;
class QWidget;

// What the login window asks for and the settings file keeps between starts.
struct LoginValues
{
    QString server;
    QString user;
    QString password; // only on its way from the window to the connection
    QString master;
    QString company;
    QString period;
    QString title; // the company's, never shown on the login
};

// Values of the workbench that live for the whole run.
struct RunState
{
    // Current voucher reference and number, count of posted rows, carry point.
    LedgerState ledger;
    QString gridFileName;
    QDate rememberedDocDate = QDate::currentDate();
    QString rememberedHesKod;
    QString rememberedEdHesKod;
};

// The running program: the one connection, the values of the last connect,
// the run's shared state and the windows, created once in their fixed order.
// The login window comes first and is the main window; the others belong to
// it, so they share its task-bar button. Windows reach one another only
// through here.
class Workbench final : public CompanySession
{
public:
    // Also removes what a write killed half-way left beside the files this
    // program replaces whole.
    Workbench();
    ~Workbench() override;
    Workbench(const Workbench &) = delete;
    Workbench &operator=(const Workbench &) = delete;

    TLogin1 &loginWindow() { return *m_login; }
    TMenuler1 &workbenchWindow() { return *m_menuler; }
    TEnfDegerForm1 &indexEditor() { return *m_indexEditor; }
    TSirketForm &companyPicker() { return *m_companyPicker; }
    TMUHHESList &accountList() { return *m_accountList; }
    THesapKartForm &accountCard() { return *m_accountCard; }

    HostConnection &connection() override { return m_connection; }
    QString masterDatabase() const override { return m_values.master; }
    QString companyDatabase() const override;
    // The company and period's grid file in the current directory.
    QString gridFileName() const;
    RunState &run() { return m_run; }

    // The login values of the last start, the password opened for this user.
    static LoginValues storedLogin();
    // Opens the connection anew; once open, keeps the values (the password
    // only inside the connection) and stores them for the next start.
    void connectHost(const LoginValues &values);
    // After a connect: readies the index table, locks the company and period's
    // grid file and runs the workbench window on them until it closes.
    void openCompany();
    // After a connect: the company picker over every company, or over the
    // periods of the company code its search box was given.
    void pickCompany();
    void setCompanySearch(const QString &code);
    void pickPeriod(const QString &code);

    // The index editor, for the workbench window: its listing, the table built
    // anew (after asking), and the editor itself until it closes.
    void listIndexes();
    void rebuildIndexes();
    void editIndexes();

private:
    void prepareIndexTable();

    HostConnection m_connection;
    LoginValues m_values;
    RunState m_run;
    // The others belong to the login window.
    std::unique_ptr<TLogin1> m_login;
    TMenuler1 *m_menuler = nullptr;
    TEnfDegerForm1 *m_indexEditor = nullptr;
    TStokList1 *m_stockList = nullptr;
    TSirketForm *m_companyPicker = nullptr;
    TMUHHESList *m_accountList = nullptr;
    THesapKartForm *m_accountCard = nullptr;
    TXLSForm1 *m_sheet = nullptr;
};
