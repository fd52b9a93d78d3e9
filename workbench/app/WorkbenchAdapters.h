#pragma once

#include "GridEnvironment.h"
#include "LedgerTypes.h"
#include "ReportDataset.h"
#include "WaitCursor.h"

#include <list>

class RowStore;
class TMenuler1;
class Workbench;

// The workbench as the grid's handlers see it.
class MenulerGridEnvironment : public GridEnvironment
{
public:
    MenulerGridEnvironment(TMenuler1 &window, Workbench &workbench) : m_window(window), m_workbench(workbench) {}

    HostConnection &connection() override;
    QString masterDatabase() const override;
    QString defaultAdjustmentAccount() const override;
    QStringList simpleAverageCodes() const override;
    bool baseIndexFromVoucherMonth() const override;
    QString gridFileName() const override;
    QDate rememberedDocumentDate() const override;
    void setRememberedDocumentDate(const QDate &date) override;
    QString rememberedAccountCode() const override;
    void setRememberedAccountCode(const QString &code) override;
    QString rememberedAdjustmentCode() const override;
    void setRememberedAdjustmentCode(const QString &code) override;
    RowStore &indexDataset() override;
    RowStore &accountRows() override;
    void setAccountCodeFilter(const QString &text) override;
    void showAccountList() override;
    bool askYesNo(const QString &text, const QString &caption) override;
    void showAccountCard(const QString &code, const QString &name) override;
    void setGridEnabled(bool enabled) override;

private:
    TMenuler1 &m_window;
    Workbench &m_workbench;
};

// The workbench as the posting, closing and balance-sheet runs see it.
class MenulerLedgerWorkbench : public LedgerWorkbench
{
public:
    MenulerLedgerWorkbench(TMenuler1 &window, Workbench &workbench) : m_window(window), m_workbench(workbench) {}

    QString voucherText() const override;
    QString specialCode() const override;
    QString preparer() const override;
    QString closingDebitAccount() const override;
    QString closingCreditAccount() const override;
    bool singleVoucher() const override;
    QString balanceSheetKind() const override;
    QString gridFileName() const override;
    void addLogLine(const QString &line) override;
    void showMessage(const QString &text) override;
    bool confirm(const QString &caption, const QString &text) override;
    void setWaitCursor(bool on) override;

private:
    TMenuler1 &m_window;
    Workbench &m_workbench;
    std::list<WaitCursor> m_waits; // one per run that asked, released in turn
};

// A row store offered to the report templates under a dataset name; with
// recordNumbers, a last field "RecId" holds each record's number from 1.
class RowStoreReportDataset : public ReportDataset
{
public:
    RowStoreReportDataset(RowStore &store, QString userName, bool recordNumbers = false)
        : m_store(store), m_userName(std::move(userName)), m_recordNumbers(recordNumbers)
    {
    }

    QString userName() const override { return m_userName; }
    QStringList fieldNames() const override;
    FieldType fieldType(int field) const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    int currentRow() const override;
    void first() override;

private:
    RowStore &m_store;
    QString m_userName;
    bool m_recordNumbers;
};
