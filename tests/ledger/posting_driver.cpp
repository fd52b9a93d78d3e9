// A posting process for the kill test: the workbench's own grid store, its
// grid files and its posting run on one company, as "Fiş Oluştur" runs them
// after the workbench has opened (grid file read, records settled).
//   ledger_posting_driver <host folder> <company database> <grid file> <1: one voucher | 0: per row>
// The current directory takes FISDATA.vexu, as the workbench's does.

#include "AdjustmentRows.h"
#include "AppError.h"
#include "GridEnvironment.h"
#include "GridHandlers.h"
#include "HostConnection.h"
#include "LedgerRowStores.h"
#include "PostingRun.h"
#include "RowStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

class Environment : public GridEnvironment
{
public:
    Environment(HostConnection &host, QString gridFile) : m_host(host), m_gridFile(std::move(gridFile)) {}

    HostConnection &connection() override { return m_host; }
    QString masterDatabase() const override { return {}; }
    QString defaultAdjustmentAccount() const override { return QStringLiteral("698"); }
    QStringList simpleAverageCodes() const override { return {}; }
    bool baseIndexFromVoucherMonth() const override { return false; }
    QString gridFileName() const override { return m_gridFile; }
    QDate rememberedDocumentDate() const override { return QDate(2024, 12, 31); }
    void setRememberedDocumentDate(const QDate &) override {}
    QString rememberedAccountCode() const override { return {}; }
    void setRememberedAccountCode(const QString &) override {}
    QString rememberedAdjustmentCode() const override { return {}; }
    void setRememberedAdjustmentCode(const QString &) override {}
    RowStore &indexDataset() override { throw AppError(QStringLiteral("no index")); }
    RowStore &accountRows() override { throw AppError(QStringLiteral("no accounts")); }
    void setAccountCodeFilter(const QString &) override {}
    void showAccountList() override {}
    bool askYesNo(const QString &, const QString &) override { return true; }
    void showAccountCard(const QString &, const QString &) override {}
    void setGridEnabled(bool) override {}

private:
    HostConnection &m_host;
    QString m_gridFile;
};

class Workbench : public LedgerWorkbench
{
public:
    Workbench(QString gridFile, bool single) : m_gridFile(std::move(gridFile)), m_single(single) {}

    QString voucherText() const override { return QStringLiteral("Enf. Düzeltme Fişi"); }
    QString specialCode() const override { return QStringLiteral("EDF"); }
    QString preparer() const override { return QStringLiteral("SMMM"); }
    QString closingDebitAccount() const override { return QStringLiteral("580"); }
    QString closingCreditAccount() const override { return QStringLiteral("570"); }
    bool singleVoucher() const override { return m_single; }
    QString balanceSheetKind() const override { return {}; }
    QString gridFileName() const override { return m_gridFile; }
    void addLogLine(const QString &line) override { QTextStream(stdout) << line << Qt::endl; }
    void showMessage(const QString &text) override { QTextStream(stdout) << text << Qt::endl; }
    bool confirm(const QString &, const QString &) override { return true; }
    void setWaitCursor(bool) override {}

private:
    QString m_gridFile;
    bool m_single;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: ledger_posting_driver <host folder> <company> <grid file> <1|0>\n", stderr);
        return 2;
    }
    try {
        HostConnection host;
        host.open({QStringLiteral("sqlite:") + args.at(1), QString(), QString(), args.at(2)});
        const QString gridFile = args.at(3);

        RowStore rows(QStringLiteral("dxMemData1"));
        AdjustmentRows::define(rows);
        rows.open();
        Environment environment(host, gridFile);
        GridHandlers handlers(rows, environment);
        handlers.install();
        handlers.readGridFile(gridFile);

        RowStoreGrid grid(rows, {});
        Workbench workbench(gridFile, args.at(4) == QLatin1String("1"));
        LedgerState state;
        PostingRun posting(host, grid, workbench, state);
        posting.reconcile();
        posting.run();
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
