#pragma once

#include "AccountQuery.h"
#include "Coefficient.h"
#include "DemoHost.h"
#include "GridEnvironment.h"
#include "HostConnection.h"
#include "HostQuery.h"
#include "HostSql.h"
#include "RowStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// An embedded host in a temporary folder: master database MASTER with the
// host's tables and the index table, company database QAVRO_01_2024 with the
// host's tables, empty. The folder is also the current directory.
class HostFixture
{
public:
    HostFixture()
    {
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        DemoHost::createMasterFile(path(QStringLiteral("MASTER.sqlite")));
        DemoHost::createCompanyFile(path(QStringLiteral("QAVRO_01_2024.sqlite")));
        connection.open({QStringLiteral("sqlite:") + m_dir.path(), QString(), QString(), QStringLiteral("MASTER")});
        connection.execute(HostSql::createIndexTable(connection.engine()));
        connection.use(QStringLiteral("QAVRO_01_2024"));
    }
    ~HostFixture()
    {
        connection.close();
        QDir::setCurrent(m_previous);
    }

    void index(int year, int month, double value)
    {
        HostQuery(connection, QStringLiteral("INSERT INTO [MASTER].dbo.VEXU_ENFDEGER (YIL, AY, DEGER) VALUES (:pYIL, :pAY, :pDEGER)"))
            .bind(QStringLiteral(":pYIL"), year)
            .bind(QStringLiteral(":pAY"), month)
            .bind(QStringLiteral(":pDEGER"), value)
            .exec();
    }

    void account(const QString &code, const QString &name)
    {
        HostQuery(connection, QStringLiteral("INSERT INTO MUHHESAP (MUHKOD, MUHADI1) VALUES (:pKOD, :pADI)"))
            .bind(QStringLiteral(":pKOD"), code)
            .bind(QStringLiteral(":pADI"), name)
            .exec();
    }

    void totals(const QString &code, int kind, double debit, double credit, int month = 1)
    {
        HostQuery(connection, QStringLiteral("INSERT INTO MUHMIZDEGER (MUHKOD, MUHYIL, MUHAY, MUHRAKTIP, MUHBORC, MUHALACAK) "
                                               "VALUES (:pKOD, 2024, :pAY, :pTIP, :pB, :pA)"))
            .bind(QStringLiteral(":pKOD"), code)
            .bind(QStringLiteral(":pAY"), month)
            .bind(QStringLiteral(":pTIP"), kind)
            .bind(QStringLiteral(":pB"), debit)
            .bind(QStringLiteral(":pA"), credit)
            .exec();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    HostConnection connection{QStringLiteral("tst")};

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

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

    QString master = QStringLiteral("MASTER");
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
