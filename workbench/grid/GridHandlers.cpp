#include "GridHandlers.h"

#include "AccountQuery.h"
#include "AdjustmentRows.h"
#include "Coefficient.h"
#include "GridEnvironment.h"
#include "GridFile.h"
#include "RowStore.h"
#include "TextFile.h"

#include <QFileInfo>

using namespace AdjustmentRows;

namespace {

const QString MUHKOD = QStringLiteral("MUHKOD");
const QString MUHADI1 = QStringLiteral("MUHADI1");

} // namespace

GridHandlers::GridHandlers(RowStore &rows, GridEnvironment &environment) : m_rows(rows), m_env(environment) {}

void GridHandlers::install()
{
    m_rows.setNewRecordHook([this](RowStore &) { dxMemData1NewRecord(); });
    m_rows.setAfterPostHook([this](RowStore &) { dxMemData1AfterPost(); });
}

void GridHandlers::dxMemData1NewRecord()
{
    m_rows.setValue(EVRAKTAR, m_env.rememberedDocumentDate());
}

void GridHandlers::dxMemData1AfterPost()
{
    QStringList targets;
    const QString company = m_env.gridFileName();
    if (!company.isEmpty() && company != m_heldBack)
        targets.append(company);
    targets.append(fisDataFileName());
    GridFile::write(m_rows, targets);
}

void GridHandlers::writeGridFile(const QString &path)
{
    GridFile::write(m_rows, path);
}

void GridHandlers::readGridFile(const QString &path)
{
    m_heldBack.clear();
    try {
        GridFile::read(m_rows, path);
    } catch (const GridFile::PartialRead &partial) {
        // The rows after the stop exist only in the file: keep it whole beside
        // itself, and replace it only when the user says so.
        // Held back first: a backup that cannot be made must not let the
        // next store replace the only whole copy.
        m_heldBack = path;
        const QString backup = backupFileName(path);
        TextFile::copy(path, backup);
        const QString name = QFileInfo(path).fileName();
        const QString text =
            QStringLiteral("%1\r\r%2 dosyası tam okunamadı (ilk sorunlu satır: %3); okunabilen satırlar yüklendi. "
                           "Dosyanın özgün hali %4 olarak saklandı.\r\rDosyanın üzerine ekrandaki satırlar yazılsın mı?\r"
                           "(Hayır: %2 bu oturumda değişmez, kayıtlar yalnızca %5 dosyasına yazılır.)")
                .arg(partial.message(), name)
                .arg(partial.line())
                .arg(QFileInfo(backup).fileName(), fisDataFileName());
        if (m_env.askYesNo(text, QStringLiteral("Dikkat")))
            m_heldBack.clear();
    }
}

void GridHandlers::Yenile()
{
    m_env.setGridEnabled(true);
    m_rows.close();
    m_rows.open();
    m_rows.append();
    m_rows.post();
}

void GridHandlers::storeAndEdit()
{
    m_rows.post();
    m_rows.edit();
}

double GridHandlers::number(const QString &field) const
{
    return m_rows.value(field).toDouble();
}

void GridHandlers::GETHESKOD()
{
    m_rows.post();
    const QVariant voucherDate = m_rows.value(EVRAKTAR);
    m_env.setRememberedDocumentDate(voucherDate.isNull() ? Coefficient::zeroDate() : voucherDate.toDate());
    m_rows.edit();

    if (m_rows.text(HESKOD) == QLatin1String("*"))
        m_rows.setValue(HESKOD, m_env.rememberedAccountCode());
    const QString code = m_rows.text(HESKOD);
    m_env.setAccountCodeFilter(code);
    RowStore &accounts = m_env.accountRows();
    const int found = AccountQuery::run(m_env.connection(), accounts, AccountQuery::By::Code, code);
    if (found == 1) {
        m_rows.setValue(HESADI, accounts.value(MUHADI1));
        m_rows.setValue(HESKOD, accounts.value(MUHKOD));
    } else {
        m_env.showAccountList();
        m_rows.setValue(HESKOD, accounts.value(MUHKOD));
        m_rows.setValue(HESADI, accounts.value(MUHADI1));
    }

    const double debit = accounts.value(QStringLiteral("BORC")).toDouble();
    if (Coefficient::inSimpleAverageGroup(m_rows.text(HESKOD), m_env.simpleAverageCodes())) {
        m_rows.setValue(TUTAR, accounts.value(QStringLiteral("BAKIYE")).toDouble());
        m_rows.setValue(BA, QStringLiteral("B"));
    } else if (debit > 0) {
        m_rows.setValue(TUTAR, debit);
        m_rows.setValue(BA, QStringLiteral("B"));
    } else {
        m_rows.setValue(TUTAR, accounts.value(QStringLiteral("ALACAK")).toDouble());
        m_rows.setValue(BA, QStringLiteral("A"));
    }
    m_rows.setValue(EDHESKOD, m_env.defaultAdjustmentAccount());
    // A new amount, and a new account may change the simple-average group.
    recomputeRow();
    storeAndEdit();
}

void GridHandlers::cxGrid1DBTableView1HESKODPropertiesButtonClick()
{
    m_env.showAccountList();
    m_rows.edit();
    m_rows.setValue(HESKOD, m_env.accountRows().value(MUHKOD));
    GETHESKOD();
}

void GridHandlers::cxGrid1DBTableView1EDHESKODPropertiesEditValueChanged()
{
    storeAndEdit();
    if (m_rows.text(EDHESKOD) == QLatin1String("*"))
        m_rows.setValue(EDHESKOD, m_env.rememberedAdjustmentCode());
    const QString code = m_rows.text(EDHESKOD);
    m_env.setAccountCodeFilter(code);
    RowStore &accounts = m_env.accountRows();
    const int found = AccountQuery::run(m_env.connection(), accounts, AccountQuery::By::Code, code);
    if (found == 1) {
        m_rows.setValue(EDHESKOD, accounts.value(MUHKOD));
    } else if (found > 1) {
        m_env.showAccountList();
        m_rows.setValue(EDHESKOD, accounts.value(MUHKOD));
    } else if (m_env.askYesNo(QStringLiteral("Hesap Kodu Bulunamadı Açmak ister misiniz?"), QStringLiteral("DİKKAT "))) {
        m_env.showAccountCard(code.trimmed(), m_rows.text(HESADI));
    }
    m_env.setRememberedAccountCode(m_rows.text(HESKOD));
    m_env.setRememberedAdjustmentCode(m_rows.text(EDHESKOD));
    storeAndEdit();
}

void GridHandlers::cxGrid1DBTableView1EDHESKODPropertiesButtonClick()
{
    m_env.showAccountList();
    m_rows.edit();
    m_rows.setValue(EDHESKOD, m_env.accountRows().value(MUHKOD));
    storeAndEdit();
}

void GridHandlers::cxGrid1DBTableView1TARIHPropertiesEditValueChanged()
{
    storeAndEdit();
    computeCoefficient();
    recomputeAmounts();
    storeAndEdit();
}

void GridHandlers::cxGrid1DBTableView1EVRAKTARPropertiesEditValueChanged()
{
    if (!m_env.baseIndexFromVoucherMonth())
        return;
    storeAndEdit();
    recomputeRow();
    storeAndEdit();
}

void GridHandlers::recomputeRow()
{
    // An undated row has no coefficient of its own yet; one typed by hand stays.
    if (!m_rows.value(TARIH).isNull()) {
        computeCoefficient();
        recomputeAmounts();
    } else if (!m_rows.value(KATSAYI).isNull() || !m_rows.value(EDTUTAR).isNull() || !m_rows.value(AKTUTAR).isNull()) {
        recomputeAmounts();
    }
}

void GridHandlers::computeCoefficient()
{
    IndexLookup lookup(m_env.connection(), m_env.indexDataset(), m_env.masterDatabase());

    if (m_env.baseIndexFromVoucherMonth()) {
        const QVariant voucher = m_rows.value(EVRAKTAR);
        const QDate date = voucher.isNull() ? Coefficient::zeroDate() : voucher.toDate();
        lookup.byMonth(date.year(), date.month());
    } else {
        lookup.newest();
    }
    // The base index is carried in single precision.
    const float base = float(lookup.value());

    const bool simpleAverage = Coefficient::inSimpleAverageGroup(m_rows.text(HESKOD), m_env.simpleAverageCodes());
    const QVariant dateValue = m_rows.value(TARIH);
    const QDate date = dateValue.isNull() ? Coefficient::zeroDate() : dateValue.toDate();
    if (lookup.forRowDate(date) == 1) {
        // A zero divisor leaves the coefficient as it was, like a missing index row.
        if (const auto coefficient = Coefficient::compute(base, lookup.value(), simpleAverage))
            m_rows.setValue(KATSAYI, *coefficient);
    }
}

void GridHandlers::cxGrid1DBTableView1TUTARPropertiesEditValueChanged()
{
    storeAndEdit();
    recomputeAmounts();
    m_rows.setValue(EDHESKOD, m_env.defaultAdjustmentAccount());
    storeAndEdit();
}

void GridHandlers::cxGrid1DBTableView1KATSAYIPropertiesEditValueChanged()
{
    storeAndEdit();
    recomputeAmounts();
    storeAndEdit();
}

void GridHandlers::recomputeAmounts()
{
    const double amount = number(TUTAR);
    const double adjusted = amount * number(KATSAYI);
    m_rows.setValue(EDTUTAR, adjusted);
    m_rows.setValue(AKTUTAR, adjusted - amount);
}
