#pragma once

#include "AnsiCodec.h"
#include "RowStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVector>

#include <memory>
#include <vector>

class KeyboardStatePanel;
class AdjustmentGridWidget;
class GridHandlers;
class MenulerGridEnvironment;
class MenulerLedgerWorkbench;
class RowStoreGrid;
class CoefficientCheck;
class RowStoreBalanceSheet;
class RowStoreReportDataset;
class ReportDataset;
class Workbench;

// The workbench: the window in which the accountant works on the company and
// period chosen at login.
class TMenuler1 : public QDialog
{
    Q_OBJECT
public:
    explicit TMenuler1(Workbench &workbench, QWidget *parent = nullptr);
    ~TMenuler1() override;

    QMenuBar *MainMenu1;
    QToolBar *dxBarManager1Bar1;
    QTabWidget *cxPageControl1;
    QWidget *tabIslem; // "İŞLEM ALANI"
    QWidget *tabSabitler;
    QWidget *tabLog;
    QCheckBox *cxCheckBox1; // "Tek Fiş Oluştur:"
    QPushButton *Button1;   // "[x]"
    QStatusBar *dxStatusBar1;
    QLabel *statusPanels[3];
    KeyboardStatePanel *keyboardPanel;

    // Settings edits of "SABİTLER".
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QLineEdit *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12, *Edit13, *Edit14;
    QLineEdit *Edit15, *Edit16;
    QCheckBox *CheckBox1;
    QComboBox *cxComboBox1;
    QPlainTextEdit *Memo1;

    QAction *actPost, *actClose, *actRefresh, *actUpdate, *actPrintBalance, *actPrint, *actExcel;

    // The company row for reports: SIRKOD, SIRUNVAN, SIRDONEM; one per login,
    // the latest current.
    RowStore *dxMemData2;
    // The adjustment rows, their grid and the handlers on them.
    RowStore *dxMemData1;
    AdjustmentGridWidget *cxGrid1;
    GridHandlers *gridHandlers;
    // The balance sheet's assets and liabilities.
    RowStore *dxABILANCO1;
    RowStore *dxPBILANCO;
    // The four datasets the report templates read.
    QList<ReportDataset *> reportDatasets() const;
    void addCompanyRow(const QString &code, const QString &title, const QString &period);

    // Simple-average codes Edit5..Edit14, in order.
    QStringList simpleAverageCodes() const;

    void setStatusPanel(int panel, const QString &text);
    QString statusPanel(int panel) const;

    // Adds a line at the end of the operation log.
    void addLogLine(const QString &line);

    void FormShow();
    // Returns false when a step failed (the close is then cancelled).
    bool FormClose();
    void Kapat();
    void dxBarLargeButton2Click();
    void StkGrupMenu1Click();
    void AboutMenu1Click();
    void Yenile();
    void dxBarLargeButton3Click();
    void dxBarLargeButton10Click();
    void dxBarLargeButton9Click();
    void dxBarLargeButton7Click();
    void dxBarLargeButton8Click();
    void BilanoDizayn1Click();
    void Dizayn1Click();
    void Button1Click();

    // The index listing: every row of the index table, newest first.
    void indexListing();

    void readSettings();
    void writeSettings();
    void loadLog();
    void saveLog();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QWidget *buildSettingsTab();
    void buildCommands();
    // Runs a menu or toolbar command under the one error guard.
    void runCommand(void (TMenuler1::*handler)());
    void storeCurrentRow();
    void openGridFile();
    // Reads the index table again for the KATSAYI marks and the runs.
    void refreshCoefficientCheck();

    Workbench &m_workbench;
    Ansi::Encoding m_logEncoding = Ansi::Encoding::Ansi;
    std::unique_ptr<MenulerGridEnvironment> m_gridEnvironment;
    std::unique_ptr<MenulerLedgerWorkbench> m_ledgerWorkbench;
    std::unique_ptr<CoefficientCheck> m_coefficientCheck;
    std::unique_ptr<RowStoreGrid> m_ledgerGrid;
    std::unique_ptr<RowStoreBalanceSheet> m_balanceSheet;
    std::vector<std::unique_ptr<RowStoreReportDataset>> m_reportDatasets;
    bool m_leaving = false;
    bool m_placed = false;
};
