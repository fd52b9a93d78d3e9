#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class HostConnection;
class RowStore;

// What the grid's handlers need from the windows around them. The workbench
// implements it; tests use a fake. Every getter reads the current state at
// the moment of the call (a changed settings edit applies at once).
class GridEnvironment
{
public:
    virtual ~GridEnvironment() = default;

    // The login window's one connection, on the company database.
    virtual HostConnection &connection() = 0;
    // The login window's master database name (cxTextEdit1).
    virtual QString masterDatabase() const = 0;

    // Settings edits: Edit4 (EHESKOD), Edit5..Edit14 (HESKOD1..10, all ten,
    // untrimmed), CheckBox1 (YILTUFE).
    virtual QString defaultAdjustmentAccount() const = 0;
    virtual QStringList simpleAverageCodes() const = 0;
    virtual bool baseIndexFromVoucherMonth() const = 0;

    // Unit-wide state of the workbench.
    virtual QString gridFileName() const = 0;
    virtual QDate rememberedDocumentDate() const = 0;
    virtual void setRememberedDocumentDate(const QDate &date) = 0;
    virtual QString rememberedAccountCode() const = 0;
    virtual void setRememberedAccountCode(const QString &code) = 0;
    virtual QString rememberedAdjustmentCode() const = 0;
    virtual void setRememberedAdjustmentCode(const QString &code) = 0;

    // The index editor's dataset qENFDEGER (Id, YIL, AY, DEGER).
    virtual RowStore &indexDataset() = 0;

    // The account list MUHHESList: its dataset qHESKOD, its code filter
    // dxBarKOD (setting a different text reruns the list's own query), and
    // its modal showing; the caller reads qHESKOD's current row afterwards.
    virtual RowStore &accountRows() = 0;
    virtual void setAccountCodeFilter(const QString &text) = 0;
    virtual void showAccountList() = 0;

    // A Yes/No question without icon; true on Yes.
    virtual bool askYesNo(const QString &text, const QString &caption) = 0;
    // The new-account card, preset with code and name, shown modally.
    virtual void showAccountCard(const QString &code, const QString &name) = 0;

    // Enables or disables the grid cxGrid1 (locked after a posting run).
    virtual void setGridEnabled(bool enabled) = 0;
};
