#include "VoucherWriter.h"

#include "AppError.h"
#include "Formats.h"
#include "HostConnection.h"
#include "HostQuery.h"
#include "HostSchema.h"
#include "HostSql.h"
#include "Money.h"

#include <QTime>

namespace {

const char kHighestLine[] = "SELECT MAX(MUHHARSIRANO) AS SIRA FROM MUHHAR WHERE MUHHARREFNO=:pMUHREF ";

// Whether the account's kind-1 totals row for the month is there. Asked rather
// than inferred from an update's row count, which a server may not report.
const char kTotalsFind[] = "SELECT COUNT(*) AS N FROM MUHMIZDEGER WHERE MUHKOD=:pKOD AND MUHYIL=:pYIL AND MUHAY=:pAY "
                           "AND MUHRAKTIP=1";

// Adds the line to the stored totals in one statement; an empty total counts as 0.
const char kTotalsAdd[] = "UPDATE MUHMIZDEGER SET MUHBORC=ISNULL(MUHBORC,0)+:pBORC,MUHALACAK=ISNULL(MUHALACAK,0)+:pALACAK "
                          "WHERE MUHKOD=:pKOD AND MUHYIL=:pYIL AND MUHAY=:pAY AND MUHRAKTIP=1";

const char kTotalsInsert[] =
    "INSERT INTO MUHMIZDEGER(MUHKOD,MUHYIL,MUHAY,MUHRAKTIP,MUHBORC,MUHALACAK) VALUES (:pKOD,:pYIL,:pAY,:pTIP,:pBORC,:pALACAK )";

// The header's totals from the lines this row wrote, summed by the server in
// whole kuruş, so that they come out exactly as the lines' sums on either
// engine (the embedded one keeps amounts as doubles).
// %1 is empty for a header written with this row, else the column itself.
const char kHeaderTotals[] =
    "UPDATE MUHFIS SET "
    "MUHFISBORCTOP=(%1(SELECT ISNULL(SUM(ROUND(MUHHARTUTAR*100,0)),0) FROM MUHHAR WHERE MUHHARREFNO=:pREF1 "
    "AND MUHHARSIRANO>=:pSIRA1 AND MUHHARBATIPI=1))/100.0,"
    "MUHFISALACAKTOP=(%2(SELECT ISNULL(SUM(ROUND(MUHHARTUTAR*100,0)),0) FROM MUHHAR WHERE MUHHARREFNO=:pREF2 "
    "AND MUHHARSIRANO>=:pSIRA2 AND MUHHARBATIPI<>1))/100.0 "
    "WHERE MUHFISREFNO=:pREF";

const char kNet698[] = "SELECT ISNULL(SUM(CASE WHEN MUHHARBATIPI=1 THEN MUHHARTUTAR ELSE 0 END),0)"
                       "-ISNULL(SUM(CASE WHEN MUHHARBATIPI=2 THEN MUHHARTUTAR ELSE 0 END),0) AS NET "
                       "FROM MUHHAR WHERE MUHHARREFNO=:pREF AND MUHHARMUHKOD LIKE '698%'";

QString sql(const char *text)
{
    return QString::fromUtf8(text);
}

// Qt binds a null QString as SQL NULL; the host's text columns want the empty text.
QString filled(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

const QString &VoucherWriter::headerInsert()
{
    static const QString text = HostSchema::insertStatement(HostSchema::table(QStringLiteral("MUHFIS")));
    return text;
}

const QString &VoucherWriter::lineInsert()
{
    static const QString text = HostSchema::insertStatement(HostSchema::table(QStringLiteral("MUHHAR")));
    return text;
}

QString formVoucherNumber(const QString &prefix, int digits, qint64 number)
{
    const int width = qMin(digits, 11);
    QString part = QString::number(number < 0 ? -number : number);
    if (width > 0 && part.size() < width)
        part = part.rightJustified(width, QLatin1Char('0'));
    return prefix + (number < 0 ? QStringLiteral("-") : QString()) + part;
}

VoucherWriter::VoucherWriter(HostConnection &host, const LedgerWorkbench &workbench, LedgerState &state)
    : m_host(host), m_workbench(workbench), m_state(state)
{
}

QDate VoucherWriter::storedDay(const QDate &date)
{
    // An empty date goes as the date-time value 0.
    return date.isValid() ? date : QDate(1899, 12, 30);
}

QVariant VoucherWriter::sentDate(const QDate &date) const
{
    return QDateTime(storedDay(date), QTime(0, 0));
}

std::array<VoucherWriter::Line, 2> VoucherWriter::rowLines(const AdjustmentRow &row)
{
    const bool debit = row.BA == QLatin1String("B");
    Line account{row.EVRAKTAR, debit ? 0 : 1, row.HESKOD, row.HESADI, debit ? 1 : 2, Money::lira(postedKurus(row))};
    Line adjustment = account;
    adjustment.number = debit ? 1 : 0;
    adjustment.account = row.EDHESKOD;
    adjustment.side = debit ? 2 : 1;
    return debit ? std::array<Line, 2>{account, adjustment} : std::array<Line, 2>{adjustment, account};
}

void VoucherWriter::MuhFisInsert(const AdjustmentRow &row)
{
    const HostConnection::Engine engine = m_host.engine();

    HostQuery reference(m_host, HostSql::stepVoucherReference(engine));
    reference.exec();
    if (!reference.next())
        throw AppError(QStringLiteral("Fiş referans sayacı bulunamadı: HARREFNO tablosunda HARREFMODUL='4' satırı yok."));
    const qint32 voucherReference = reference.integer(QStringLiteral("HARREFDEGER"));

    HostQuery document(m_host, HostSql::stepDocumentNumber(engine));
    document.exec();
    if (!document.next())
        throw AppError(
            QStringLiteral("Evrak numarası sayacı bulunamadı: EVRAKNO tablosunda EVRNOMODUL=4, EVRSIRANO=1 satırı yok."));
    const QString voucherNumber = formVoucherNumber(document.text(QStringLiteral("EVRONTAKI")),
                                                    document.integer(QStringLiteral("EVRHANEBOY")),
                                                    document.integer(QStringLiteral("EVRNO")));

    const qint64 amount = postedKurus(row);
    const QVariant date = sentDate(row.EVRAKTAR);
    const QVariant zeroDate = HostSql::zeroDateTime(engine);
    const QString preparer = filled(m_workbench.preparer());
    const QString empty = filled(QString());

    HostQuery insert(m_host, headerInsert());
    insert.bind(QStringLiteral("pMUHFISTAR"), date)
        .bind(QStringLiteral("pMUHFISNO"), voucherNumber)
        .bind(QStringLiteral("pMUHFISCINSI"), WorkbenchVoucher::kKind)
        .bind(QStringLiteral("pMUHFISYEVNO"), 0)
        .bind(QStringLiteral("pMUHFISREFNO"), voucherReference)
        .bind(QStringLiteral("pMUHFISKAYITONC"), WorkbenchVoucher::kEntry)
        .bind(QStringLiteral("pMUHFISBORCTOP"), Money::lira(amount))
        .bind(QStringLiteral("pMUHFISALACAKTOP"), Money::lira(amount))
        .bind(QStringLiteral("pMUHFISDOVBORCTOP"), 0)
        .bind(QStringLiteral("pMUHFISDOVALACAKTOP"), 0)
        .bind(QStringLiteral("pMUHFISMASMER"), empty)
        .bind(QStringLiteral("pMUHFISOZELKOD1"), filled(m_workbench.specialCode()))
        .bind(QStringLiteral("pMUHFISOZELKOD2"), empty)
        .bind(QStringLiteral("pMUHFISOZELKOD3"), empty)
        .bind(QStringLiteral("pMUHFISOZELFLAG"), 0)
        .bind(QStringLiteral("pMUHFISKAYNAK"), WorkbenchVoucher::kSource)
        .bind(QStringLiteral("pMUHFISBASFLAG"), 0)
        .bind(QStringLiteral("pMUHFISMATATEFLAG"), 1)
        .bind(QStringLiteral("pMUHFISHAZKOD"), preparer)
        .bind(QStringLiteral("pMUHFISHAZTAR"), date)
        .bind(QStringLiteral("pMUHFISHAZNOT"), empty)
        .bind(QStringLiteral("pMUHFISKONTKOD"), preparer)
        .bind(QStringLiteral("pMUHFISKONTTAR"), date)
        .bind(QStringLiteral("pMUHFISKONTNOT"), empty)
        .bind(QStringLiteral("pMUHFISONAYKOD"), preparer)
        .bind(QStringLiteral("pMUHFISONAYTAR"), date)
        .bind(QStringLiteral("pMUHFISONAYNOT"), empty)
        .bind(QStringLiteral("pMUHFISSEVNO"), 1)
        .bind(QStringLiteral("pMUHFISISYKOD"), QStringLiteral("MERKEZ"))
        .bind(QStringLiteral("pMUHFISDOVTAR"), zeroDate)
        .bind(QStringLiteral("pMUHFISDOVKOD"), 0)
        .bind(QStringLiteral("pMUHFISDOVTUR"), 0)
        .bind(QStringLiteral("pMUHFISDOVKUR"), 0)
        .bind(QStringLiteral("pMUHFISKASDOVTOP"), 0)
        .bind(QStringLiteral("pMUHFISTRNTAR"), zeroDate)
        .bind(QStringLiteral("pMUHFISTRNREFNO"), 0)
        .bind(QStringLiteral("pMUHFISTRNTIPI"), 0)
        .bind(QStringLiteral("pMUHFISTFRSFLAG"), 0)
        .bind(QStringLiteral("pMUHFISBELTUR"), empty)
        .bind(QStringLiteral("pMUHFISEKCHAR1"), empty)
        .bind(QStringLiteral("pMUHFISEKCHAR2"), filled(m_workbench.voucherText()))
        .bind(QStringLiteral("pMUHFISEKINT1"), 0)
        .bind(QStringLiteral("pMUHFISEKINT2"), 0)
        .bind(QStringLiteral("pMUHFISEKTUT1"), 0)
        .bind(QStringLiteral("pMUHFISEKTUT2"), 0)
        .bind(QStringLiteral("pMUHFISEDURUM"), 0)
        .bind(QStringLiteral("pMUHFISSAAT"), Formats::longTime(QTime::currentTime()).left(5))
        .bind(QStringLiteral("pMUHFISEKCHAR3"), empty)
        .bind(QStringLiteral("pMUHFISEKCHAR4"), empty)
        .bind(QStringLiteral("pMUHFISEKCHAR5"), empty);
    insert.exec();

    m_state.voucherReference = voucherReference;
    m_state.voucherNumber = voucherNumber;
    m_state.headerDebit = amount;
    m_state.headerCredit = amount;
    m_state.lineDebit = 0;
    m_state.lineCredit = 0;
    m_headerWritten = true;
}

qint32 VoucherWriter::highestLineNumber()
{
    HostQuery query(m_host, sql(kHighestLine));
    query.bind(QStringLiteral("pMUHREF"), m_state.voucherReference).exec();
    // A voucher without lines gives no value, read as 0.
    return query.next() ? query.integer(QStringLiteral("SIRA")) : 0;
}

void VoucherWriter::insertLine(const Line &line)
{
    const QVariant date = sentDate(line.date);
    const QVariant zeroDate = HostSql::zeroDateTime(m_host.engine());
    const QString empty = filled(QString());

    HostQuery insert(m_host, lineInsert());
    insert.bind(QStringLiteral("pMUHHARTAR"), date)
        .bind(QStringLiteral("pMUHHARREFNO"), m_state.voucherReference)
        .bind(QStringLiteral("pMUHHARSIRANO"), line.number)
        .bind(QStringLiteral("pMUHHARMUHKOD"), filled(line.account))
        .bind(QStringLiteral("pMUHHARACIKLAMA"), filled(line.text))
        .bind(QStringLiteral("pMUHHARBATIPI"), line.side)
        .bind(QStringLiteral("pMUHHARTUTAR"), line.amount)
        .bind(QStringLiteral("pMUHHARDOVKOD"), empty)
        .bind(QStringLiteral("pMUHHARDOVTUR"), empty)
        .bind(QStringLiteral("pMUHHARDOVTUTAR"), 0)
        .bind(QStringLiteral("pMUHHARMASMER"), empty)
        .bind(QStringLiteral("pMUHHAREVRAKNO"), empty)
        .bind(QStringLiteral("pMUHHAROZELKOD"), filled(m_workbench.specialCode()))
        .bind(QStringLiteral("pMUHHARACIKLAMA1"), empty)
        .bind(QStringLiteral("pMUHHARACIKLAMA2"), empty)
        .bind(QStringLiteral("pMUHHARACIKLAMA3"), empty)
        .bind(QStringLiteral("pMUHHARMIKTUT"), 0)
        .bind(QStringLiteral("pMUHHARNO"), filled(m_state.voucherNumber))
        .bind(QStringLiteral("pMUHHARCINSI"), 1)
        .bind(QStringLiteral("pMUHHARYEVNO"), 0)
        .bind(QStringLiteral("pMUHHARKAYITONC"), 4)
        .bind(QStringLiteral("pMUHHAROZELFLAG"), 0)
        .bind(QStringLiteral("pMUHHARKAYNAK"), 4)
        .bind(QStringLiteral("pMUHHARMATATEFLAG"), 1)
        .bind(QStringLiteral("pMUHHAREKCHAR1"), empty)
        .bind(QStringLiteral("pMUHHAREKCHAR2"), empty)
        .bind(QStringLiteral("pMUHHAREKINT1"), 0)
        .bind(QStringLiteral("pMUHHAREKINT2"), 0)
        .bind(QStringLiteral("pMUHHAREKDATE1"), zeroDate)
        .bind(QStringLiteral("pMUHHAREKDATE2"), zeroDate)
        .bind(QStringLiteral("pMUHHAREKTUT1"), 0)
        .bind(QStringLiteral("pMUHHAREKTUT2"), 0)
        .bind(QStringLiteral("pMUHHAREKMIK1"), 0)
        .bind(QStringLiteral("pMUHHAREKMIK2"), 0)
        .bind(QStringLiteral("pMUHHAREKDOVTUT1"), 0)
        .bind(QStringLiteral("pMUHHAREKDOVTUT2"), 0)
        .bind(QStringLiteral("pMUHHAREKORAN1"), 0)
        .bind(QStringLiteral("pMUHHAREKORAN2"), 0)
        .bind(QStringLiteral("pMUHHARDOVKUR"), 0)
        .bind(QStringLiteral("pMUHHAREVRAKTAR"), date)
        .bind(QStringLiteral("pMUHHARTFRSFLAG"), 0)
        .bind(QStringLiteral("pMUHHARVADESI"), zeroDate)
        .bind(QStringLiteral("pMUHHARVADEORAN"), 0)
        .bind(QStringLiteral("pMUHHARVADETUTAR"), 0)
        .bind(QStringLiteral("pMUHHARBELTUR"), empty)
        .bind(QStringLiteral("pMUHHARVKNTCKNO"), empty)
        .bind(QStringLiteral("pMUHHARTEVKOD"), empty)
        .bind(QStringLiteral("pMUHHARTEVORAN"), 0)
        .bind(QStringLiteral("pMUHHARISTISNAKOD"), empty)
        .bind(QStringLiteral("pMUHHARSTKKOD"), empty)
        .bind(QStringLiteral("pMUHHARSTKCINSI"), empty)
        .bind(QStringLiteral("pMUHHARSTKBIRIM"), empty)
        .bind(QStringLiteral("pMUHHARSTKFIYAT"), 0)
        .bind(QStringLiteral("pMUHHARSTKINDTUT"), 0);
    insert.exec();

    if (m_firstLine == 0 || line.number < m_firstLine)
        m_firstLine = line.number;
    m_written.append(line);
    m_written.last().reference = m_state.voucherReference;
    if (line.side == 1)
        m_state.lineDebit += Money::kurus(line.amount);
    else
        m_state.lineCredit += Money::kurus(line.amount);
}

void VoucherWriter::MuhHarInsert(const AdjustmentRow &row)
{
    const qint32 sira = highestLineNumber();
    std::array<Line, 2> lines = rowLines(row);
    // The account's line first, as the host's own vouchers have it.
    const bool debit = row.BA == QLatin1String("B");
    for (int k : {debit ? 0 : 1, debit ? 1 : 0}) {
        lines[k].number += sira + 1;
        insertLine(lines[k]);
    }
}

void VoucherWriter::MuhMizanIsle()
{
    if (m_state.carry.reference != m_state.voucherReference)
        m_state.carry = CarryPoint{m_state.voucherReference, 0};

    for (; m_carried < m_written.size(); ++m_carried) {
        const Line &line = m_written.at(m_carried);
        const bool debit = line.side == 1;
        const QDate day = storedDay(line.date);
        const int year = day.year();
        const int month = day.month();
        HostQuery find(m_host, sql(kTotalsFind));
        find.bind(QStringLiteral("pKOD"), line.account)
            .bind(QStringLiteral("pYIL"), year)
            .bind(QStringLiteral("pAY"), month)
            .exec();
        if (find.next() && find.integer(QStringLiteral("N")) > 0) {
            HostQuery add(m_host, sql(kTotalsAdd));
            add.bind(QStringLiteral("pBORC"), debit ? line.amount : 0.0)
                .bind(QStringLiteral("pALACAK"), debit ? 0.0 : line.amount)
                .bind(QStringLiteral("pKOD"), line.account)
                .bind(QStringLiteral("pYIL"), year)
                .bind(QStringLiteral("pAY"), month)
                .exec();
        } else {
            HostQuery insert(m_host, sql(kTotalsInsert));
            insert.bind(QStringLiteral("pKOD"), line.account)
                .bind(QStringLiteral("pYIL"), year)
                .bind(QStringLiteral("pAY"), month)
                .bind(QStringLiteral("pTIP"), 1)
                .bind(QStringLiteral("pBORC"), debit ? QVariant(line.amount) : QVariant(0))
                .bind(QStringLiteral("pALACAK"), debit ? QVariant(0) : QVariant(line.amount))
                .exec();
        }
        m_state.carry.line = line.number;
    }
}

void VoucherWriter::MUHKapatmaYap(const AdjustmentRow &row)
{
    const bool debit = row.BA == QLatin1String("B");
    insertLine(Line{row.EVRAKTAR, highestLineNumber() + 1, row.EDHESKOD, row.HESADI, debit ? 1 : 2,
                    Money::lira(postedKurus(row))});
}

void VoucherWriter::KapatSONU(const QDate &voucherDate)
{
    HostQuery query(m_host, sql(kNet698));
    query.bind(QStringLiteral("pREF"), m_state.voucherReference).exec();
    // The lines are whole kuruş: so is their net, once the engine's binary sum is read back.
    const qint64 net = query.next() ? Money::kurus(query.number(QStringLiteral("NET"))) : 0;

    Line line;
    line.date = voucherDate;
    if (net > 0) {
        line.account = m_workbench.closingCreditAccount();
        line.side = 2;
        line.text = QStringLiteral("GEÇMİŞ YILLAR ZARARLARI");
        line.amount = Money::lira(net);
    } else {
        line.account = m_workbench.closingDebitAccount();
        line.side = 1;
        line.text = QStringLiteral("GEÇMİŞ YILLAR KARLARI");
        line.amount = Money::lira(-net);
    }
    line.number = highestLineNumber() + 1;
    insertLine(line);
}

void VoucherWriter::syncHeaderTotals()
{
    if (m_state.headerDebit == m_state.lineDebit && m_state.headerCredit == m_state.lineCredit)
        return;
    // A header written with this row covers these lines alone; an earlier one
    // already holds the lines before them.
    const QString base = m_headerWritten ? QString() : QStringLiteral("ROUND(MUHFISBORCTOP*100,0)+");
    const QString baseCredit = m_headerWritten ? QString() : QStringLiteral("ROUND(MUHFISALACAKTOP*100,0)+");
    HostQuery update(m_host, sql(kHeaderTotals).arg(base, baseCredit));
    update.bind(QStringLiteral("pREF1"), m_state.voucherReference)
        .bind(QStringLiteral("pSIRA1"), m_firstLine)
        .bind(QStringLiteral("pREF2"), m_state.voucherReference)
        .bind(QStringLiteral("pSIRA2"), m_firstLine)
        .bind(QStringLiteral("pREF"), m_state.voucherReference)
        .exec();
    m_state.headerDebit = m_state.lineDebit;
    m_state.headerCredit = m_state.lineCredit;
}
