#include "WorkbenchAdapters.h"

#include "AdjustmentGridWidget.h"
#include "EnfDeger.h"
#include "HesapKartForm.h"
#include "MUHHESList.h"
#include "Menuler.h"
#include "Program.h"
#include "RowStore.h"
#include "Workbench.h"

#include <QApplication>

HostConnection &MenulerGridEnvironment::connection()
{
    return m_workbench.connection();
}

QString MenulerGridEnvironment::masterDatabase() const
{
    return m_workbench.masterDatabase();
}

QString MenulerGridEnvironment::defaultAdjustmentAccount() const
{
    return m_window.Edit4->text();
}

QStringList MenulerGridEnvironment::simpleAverageCodes() const
{
    return m_window.simpleAverageCodes();
}

bool MenulerGridEnvironment::baseIndexFromVoucherMonth() const
{
    return m_window.CheckBox1->isChecked();
}

QString MenulerGridEnvironment::gridFileName() const
{
    return m_workbench.run().gridFileName;
}

QDate MenulerGridEnvironment::rememberedDocumentDate() const
{
    return m_workbench.run().rememberedDocDate;
}

void MenulerGridEnvironment::setRememberedDocumentDate(const QDate &date)
{
    m_workbench.run().rememberedDocDate = date;
}

QString MenulerGridEnvironment::rememberedAccountCode() const
{
    return m_workbench.run().rememberedHesKod;
}

void MenulerGridEnvironment::setRememberedAccountCode(const QString &code)
{
    m_workbench.run().rememberedHesKod = code;
}

QString MenulerGridEnvironment::rememberedAdjustmentCode() const
{
    return m_workbench.run().rememberedEdHesKod;
}

void MenulerGridEnvironment::setRememberedAdjustmentCode(const QString &code)
{
    m_workbench.run().rememberedEdHesKod = code;
}

RowStore &MenulerGridEnvironment::indexDataset()
{
    return *m_workbench.indexEditor().qENFDEGER;
}

RowStore &MenulerGridEnvironment::accountRows()
{
    return m_workbench.accountList().qHESKOD();
}

void MenulerGridEnvironment::setAccountCodeFilter(const QString &text)
{
    m_workbench.accountList().setCodeFilter(text);
}

void MenulerGridEnvironment::showAccountList()
{
    m_workbench.accountList().exec();
}

bool MenulerGridEnvironment::askYesNo(const QString &text, const QString &caption)
{
    return Program::ask(text, caption, Program::Icon::None, &m_window);
}

void MenulerGridEnvironment::showAccountCard(const QString &code, const QString &name)
{
    THesapKartForm &card = m_workbench.accountCard();
    card.cxTextEdit1()->setText(code);
    card.cxTextEdit2()->setText(name);
    card.exec();
}

void MenulerGridEnvironment::setGridEnabled(bool enabled)
{
    m_window.cxGrid1->setEnabled(enabled);
}

QString MenulerLedgerWorkbench::voucherText() const
{
    return m_window.Edit1->text();
}

QString MenulerLedgerWorkbench::specialCode() const
{
    return m_window.Edit2->text();
}

QString MenulerLedgerWorkbench::preparer() const
{
    return m_window.Edit3->text();
}

QString MenulerLedgerWorkbench::closingDebitAccount() const
{
    return m_window.Edit15->text();
}

QString MenulerLedgerWorkbench::closingCreditAccount() const
{
    return m_window.Edit16->text();
}

bool MenulerLedgerWorkbench::singleVoucher() const
{
    return m_window.cxCheckBox1->isChecked();
}

QString MenulerLedgerWorkbench::balanceSheetKind() const
{
    return m_window.cxComboBox1->currentText();
}

QString MenulerLedgerWorkbench::gridFileName() const
{
    return m_workbench.run().gridFileName;
}

void MenulerLedgerWorkbench::addLogLine(const QString &line)
{
    m_window.addLogLine(line);
}

void MenulerLedgerWorkbench::showMessage(const QString &text)
{
    Program::inform(text, &m_window);
}

bool MenulerLedgerWorkbench::confirm(const QString &caption, const QString &text)
{
    return Program::ask(text, caption, Program::Icon::None, &m_window);
}

void MenulerLedgerWorkbench::setWaitCursor(bool on)
{
    if (on)
        m_waits.emplace_back(WaitCursor::SqlWait);
    else if (!m_waits.empty())
        m_waits.pop_back();
}

QStringList RowStoreReportDataset::fieldNames() const
{
    QStringList names;
    for (const FieldDef &f : m_store.fields())
        names << f.name;
    if (m_recordNumbers)
        names << QStringLiteral("RecId");
    return names;
}

ReportDataset::FieldType RowStoreReportDataset::fieldType(int field) const
{
    if (field == m_store.fields().size())
        return FieldType::Integer; // RecId
    switch (m_store.fields().at(field).type) {
    case ::FieldType::Text: return FieldType::Text;
    case ::FieldType::Integer: return FieldType::Integer;
    case ::FieldType::Float: return FieldType::Float;
    case ::FieldType::Currency: return FieldType::Currency;
    case ::FieldType::Date: return FieldType::Date;
    case ::FieldType::DateTime: return FieldType::DateTime;
    case ::FieldType::Boolean: return FieldType::Boolean;
    }
    return FieldType::Text;
}

int RowStoreReportDataset::rowCount() const
{
    return m_store.isOpen() ? m_store.recordCount() : 0;
}

QVariant RowStoreReportDataset::value(int row, int field) const
{
    if (field == m_store.fields().size())
        return row + 1; // RecId
    return m_store.valueAt(row, field);
}

int RowStoreReportDataset::currentRow() const
{
    return m_store.isOpen() ? m_store.currentIndex() : -1;
}

void RowStoreReportDataset::first()
{
    if (m_store.isOpen())
        m_store.checkBrowseMode();
}
