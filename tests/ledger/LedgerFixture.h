#pragma once

#include "HostConnection.h"
#include "LedgerTypes.h"
#include "Money.h"

#include <QMap>
#include <QPair>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <functional>

// A fresh company database on the embedded engine with the few host tables
// the ledger needs. Counters: HARREFNO '4' = 100, EVRAKNO 4/1 = "EDF", 6 digits, 15.
class LedgerFixture
{
public:
    static const QString kCompany;

    explicit LedgerFixture(const QString &connectionName = QStringLiteral("ledger-test"));
    // A host that populate writes into the folder; opens the company database it names.
    LedgerFixture(const QString &connectionName, const std::function<QString(const QString &folder)> &populate);

    void exec(const QString &sql);
    QVariant scalar(const QString &sql);
    QVector<QSqlRecord> rows(const QString &sql);

    // Remembers the host tables as they stand, for checkInvariants (the
    // constructor takes one after seeding; take another after seeding more).
    void snapshot();
    // The ledger is whole: every header's totals equal its lines; every line
    // written since the snapshot is in the kind-1 monthly totals exactly once;
    // other kinds untouched; the counters moved once per header. With
    // balanced, the new lines' debits equal their credits.
    void checkInvariants(bool balanced);

    QTemporaryDir m_dir;
    HostConnection host;

private:
    qint64 m_lastLine = 0;
    int m_headers = 0;
    int m_reference = 0;
    int m_number = 0;
    QMap<QPair<QString, QPair<int, int>>, QPair<double, double>> m_totals;
    QVector<QSqlRecord> m_otherKinds;
};

// The grid's rows in memory.
class FakeGrid : public AdjustmentGrid
{
public:
    QVector<AdjustmentRow> rows;
    bool locked = false;
    int stores = 0;
    int failStoreAt = -1; // the store with this number (0: the first) throws

    int rowCount() const override { return int(rows.size()); }
    AdjustmentRow row(int index) const override { return rows.at(index); }
    void storeCurrent() override;
    void storePending() override {}
    void setPosted(int index, bool posted) override { rows[index].Sec = posted; }
    void setLocked(bool on) override { locked = on; }
};

// The workbench's settings, log and message boxes.
class FakeWorkbench : public LedgerWorkbench
{
public:
    QString edit1 = QStringLiteral("Enflasyon düzeltmesi");
    QString edit2 = QStringLiteral("ENF");
    QString edit3 = QStringLiteral("Ayşe Yılmaz");
    QString edit15 = QStringLiteral("580");
    QString edit16 = QStringLiteral("570");
    bool single = true;
    QString kind = QStringLiteral("2-DETAY BİLANÇO");
    QString gridFile; // empty: the runs keep no records
    bool answer = true;
    QList<bool> answers; // taken first, one per question

    QStringList log;
    QStringList messages;
    QStringList questions;
    bool waiting = false;
    int cursorChanges = 0;

    QString voucherText() const override { return edit1; }
    QString specialCode() const override { return edit2; }
    QString preparer() const override { return edit3; }
    QString closingDebitAccount() const override { return edit15; }
    QString closingCreditAccount() const override { return edit16; }
    bool singleVoucher() const override { return single; }
    QString balanceSheetKind() const override { return kind; }
    QString gridFileName() const override { return gridFile; }
    void addLogLine(const QString &line) override { log.append(line); }
    void showMessage(const QString &text) override { messages.append(text); }
    bool confirm(const QString &caption, const QString &text) override
    {
        questions.append(caption + QLatin1Char('|') + text);
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    void setWaitCursor(bool on) override
    {
        waiting = on;
        ++cursorChanges;
    }
};

// The amount is the double that stands for a whole number of kuruş, as the runs send it.
inline bool wholeKurus(double amount)
{
    return amount == Money::rounded(amount);
}

// The column "single" with both modes: "one voucher" (true) and "per row" (false).
void addVoucherModes();

// A complete row: account, adjustment account, difference, side, voucher date.
AdjustmentRow adjustmentRow(const QString &account, const QString &adjustment, double difference,
                            const QString &side = QStringLiteral("B"), const QDate &date = QDate(2024, 12, 31),
                            bool posted = false);
