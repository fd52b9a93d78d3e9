#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <optional>

// One adjustment row as the runs read it from the grid. An empty field reads
// as an empty text, a null date or an empty optional.
struct AdjustmentRow
{
    QString HESKOD;
    QString HESADI;
    QDate TARIH;
    std::optional<double> TUTAR;
    std::optional<double> KATSAYI;
    std::optional<double> EDTUTAR;
    QString EDHESKOD;
    std::optional<double> AKTUTAR;
    QString BA;
    QDate EVRAKTAR;
    bool Sec = false;
    // Why the row's coefficient cannot be computed, naming the index months
    // it lacks; empty when it can. The grid knows; the runs leave such a row out.
    QString coefficientGap;
};

// The grid's rows (dxMemData1) as the posting and closing runs see them.
// The workbench adapts its row store to this.
class AdjustmentGrid
{
public:
    virtual ~AdjustmentGrid() = default;

    virtual int rowCount() const = 0;
    virtual AdjustmentRow row(int index) const = 0;
    // Puts the current row into editing and stores it; in an empty grid this
    // appends one new row with the new-row defaults and stores it.
    virtual void storeCurrent() = 0;
    // Stores the current row when it is being edited; otherwise does nothing.
    virtual void storePending() = 0;
    // Sets the row's Sec. The grid files are not written: the next
    // storeCurrent() writes them once for all rows set before it.
    virtual void setPosted(int index, bool posted) = 0;
    // Disables (true) or enables (false) the grid for the user.
    virtual void setLocked(bool locked) = 0;
};

// What the runs read from and show on the workbench window: the settings
// edits of the "SABİTLER" tab (read at the moment of use), the
// "Tek Fiş Oluştur:" check box, the operation log and the message boxes.
class LedgerWorkbench
{
public:
    virtual ~LedgerWorkbench() = default;

    virtual QString voucherText() const = 0;          // Edit1, ACIKLAMA
    virtual QString specialCode() const = 0;          // Edit2, OZELKOD
    virtual QString preparer() const = 0;             // Edit3, HAZIRLAYAN
    virtual QString closingDebitAccount() const = 0;  // Edit15, HESKOD11
    virtual QString closingCreditAccount() const = 0; // Edit16, HESKOD12
    virtual bool singleVoucher() const = 0;           // cxCheckBox1
    virtual QString balanceSheetKind() const = 0;     // cxComboBox1's text
    // The company's grid file; the runs keep their records beside it. Empty: none kept.
    virtual QString gridFileName() const = 0;

    // Adds a line at the end of Memo1.
    virtual void addLogLine(const QString &line) = 0;
    // A plain message box, OK only.
    virtual void showMessage(const QString &text) = 0;
    // A Yes/No box without icon; true on Yes.
    virtual bool confirm(const QString &caption, const QString &text) = 0;
    // The SQL-wait cursor on or off.
    virtual void setWaitCursor(bool on) = 0;
};

// The upkeep's carry point: the voucher it last worked on and the highest
// line number of that voucher already in the monthly totals.
struct CarryPoint
{
    qint32 reference = 0;
    qint32 line = 0;

    friend bool operator==(const CarryPoint &, const CarryPoint &) = default;
};

// The workbench's unit-wide state that posting and closing share. One value
// for the whole program run; it only ever follows what was committed.
struct LedgerState
{
    qint32 voucherReference = 0; // the current voucher reference
    QString voucherNumber;       // the current voucher number
    qint32 postedCount = 0;      // rows posted by the last posting run
    CarryPoint carry;

    // Totals of the current voucher's lines and what its header holds now, in
    // kuruş, so that the header can be kept equal to its lines.
    qint64 lineDebit = 0;
    qint64 lineCredit = 0;
    qint64 headerDebit = 0;
    qint64 headerCredit = 0;
};

// What a row posts: its difference in whole kuruş, rounded as the grid shows
// it (an empty difference posts 0).
inline qint64 postedKurus(const AdjustmentRow &row)
{
    return Money::kurus(row.AKTUTAR.value_or(0.0));
}
