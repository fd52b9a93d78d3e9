#pragma once

#include "AccountQuery.h"
#include "Coefficient.h"
#include "DemoHost.h"
#include "GridEnvironment.h"
#include "HostConnection.h"
#include "RowStore.h"

#include <functional>

// The windows around the grid, as far as its handlers see them.
class FakeEnvironment : public GridEnvironment
{
public:
    explicit FakeEnvironment(HostConnection &connection) : m_connection(connection)
    {
        IndexLookup::define(index);
        AccountQuery::define(accounts);
        groups = {QStringLiteral("150"), QStringLiteral("151"), QStringLiteral("152"), QStringLiteral("153"),
                  QStringLiteral("154"), QStringLiteral("155"), QStringLiteral("156"), QStringLiteral("157"),
                  QStringLiteral("158"), QStringLiteral("159")};
    }

    HostConnection &connection() override { return m_connection; }
    QString masterDatabase() const override { return master; }
    QString defaultAdjustmentAccount() const override { return adjustmentAccount; }
    QStringList simpleAverageCodes() const override { return groups; }
    bool baseIndexFromVoucherMonth() const override { return yearIndex; }
    QString gridFileName() const override { return QStringLiteral("01_2024.vexu"); }
    QDate rememberedDocumentDate() const override { return documentDate; }
    void setRememberedDocumentDate(const QDate &date) override { documentDate = date; }
    QString rememberedAccountCode() const override { return accountCode; }
    void setRememberedAccountCode(const QString &code) override { accountCode = code; }
    QString rememberedAdjustmentCode() const override { return adjustmentCode; }
    void setRememberedAdjustmentCode(const QString &code) override { adjustmentCode = code; }
    RowStore &indexDataset() override { return index; }
    RowStore &accountRows() override { return accounts; }
    void setAccountCodeFilter(const QString &text) override { filter = text; }
    void showAccountList() override
    {
        ++listShown;
        if (pickInList)
            pickInList(accounts);
    }
    bool askYesNo(const QString &text, const QString &caption) override
    {
        questions.append(caption + QLatin1Char('|') + text);
        return answer;
    }
    void showAccountCard(const QString &code, const QString &name) override { cards.append(code + QLatin1Char('|') + name); }
    void setGridEnabled(bool enabled) override { gridEnabled = enabled; }

    QString master = DemoHost::masterDatabase();
    QString adjustmentAccount = QStringLiteral("698");
    QStringList groups;
    bool yearIndex = false;
    QDate documentDate = QDate(2024, 12, 31);
    QString accountCode;
    QString adjustmentCode;
    RowStore index{QStringLiteral("qENFDEGER")};
    RowStore accounts{QStringLiteral("qHESKOD")};
    QString filter;
    int listShown = 0;
    std::function<void(RowStore &)> pickInList;
    bool answer = false;
    QStringList questions;
    QStringList cards;
    bool gridEnabled = false;

private:
    HostConnection &m_connection;
};
