#include "LedgerRowStores.h"

#include "RowStore.h"

namespace {

std::optional<double> amountAt(const RowStore &store, int record, const QString &field)
{
    const QVariant v = store.valueAt(record, store.checkedFieldIndex(field));
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

QString textAt(const RowStore &store, int record, const QString &field)
{
    return store.valueAt(record, store.checkedFieldIndex(field)).toString();
}

} // namespace

RowStoreGrid::RowStoreGrid(RowStore &rows, std::function<void(bool)> lock, std::function<QString(int)> gap)
    : m_rows(rows), m_lock(std::move(lock)), m_gap(std::move(gap))
{
}

int RowStoreGrid::rowCount() const
{
    return m_rows.recordCount();
}

AdjustmentRow RowStoreGrid::row(int index) const
{
    AdjustmentRow r;
    r.HESKOD = textAt(m_rows, index, QStringLiteral("HESKOD"));
    r.HESADI = textAt(m_rows, index, QStringLiteral("HESADI"));
    r.TARIH = m_rows.valueAt(index, m_rows.checkedFieldIndex(QStringLiteral("TARIH"))).toDate();
    r.TUTAR = amountAt(m_rows, index, QStringLiteral("TUTAR"));
    r.KATSAYI = amountAt(m_rows, index, QStringLiteral("KATSAYI"));
    r.EDTUTAR = amountAt(m_rows, index, QStringLiteral("EDTUTAR"));
    r.EDHESKOD = textAt(m_rows, index, QStringLiteral("EDHESKOD"));
    r.AKTUTAR = amountAt(m_rows, index, QStringLiteral("AKTUTAR"));
    r.BA = textAt(m_rows, index, QStringLiteral("BA"));
    r.EVRAKTAR = m_rows.valueAt(index, m_rows.checkedFieldIndex(QStringLiteral("EVRAKTAR"))).toDate();
    r.Sec = m_rows.valueAt(index, m_rows.checkedFieldIndex(QStringLiteral("Sec"))).toBool();
    if (m_gap)
        r.coefficientGap = m_gap(index);
    return r;
}

RowStoreGrid::~RowStoreGrid()
{
    showFlags();
}

void RowStoreGrid::showFlags()
{
    if (m_flagsHidden) {
        m_flagsHidden = false;
        m_rows.enableControls();
    }
}

void RowStoreGrid::storeCurrent()
{
    showFlags();
    m_rows.edit();
    m_rows.post();
}

void RowStoreGrid::storePending()
{
    // Moving to the first row stores a changed row and drops an untouched new one.
    if (m_rows.isEmpty())
        m_rows.checkBrowseMode();
    else
        m_rows.first();
}

void RowStoreGrid::setPosted(int index, bool posted)
{
    // Once per run, not once per row, are the grid files written, and the
    // grid shown again: by the next store.
    if (!m_flagsHidden) {
        m_flagsHidden = true;
        m_rows.disableControls();
    }
    const HooksDisabled quiet(m_rows);
    m_rows.moveTo(index);
    m_rows.edit();
    m_rows.setValue(QStringLiteral("Sec"), posted);
    m_rows.post();
}

void RowStoreGrid::setLocked(bool locked)
{
    if (m_lock)
        m_lock(locked);
}

RowStoreBalanceSheet::RowStoreBalanceSheet(RowStore &assets, RowStore &liabilities)
    : m_assets(assets), m_liabilities(liabilities)
{
}

void RowStoreBalanceSheet::define(RowStore &store, BalanceSide side)
{
    QList<FieldDef> fields{{QStringLiteral("ACIK"), FieldType::Text, side == BalanceSide::Assets ? 200 : 500}};
    for (const QString &name : BalanceRow::fieldNames().mid(1))
        fields.append({name, FieldType::Currency, 0});
    store.setFields(fields);
}

void RowStoreBalanceSheet::reset()
{
    for (RowStore *s : {&m_assets, &m_liabilities}) {
        s->close();
        s->open();
    }
}

void RowStoreBalanceSheet::write(RowStore &s, const BalanceRow &row)
{
    const QStringList &names = BalanceRow::fieldNames();
    for (const QString &name : names)
        s.setValue(name, row.field(name));
    s.post();
}

void RowStoreBalanceSheet::append(BalanceSide side, const BalanceRow &row)
{
    RowStore &s = store(side);
    s.append();
    write(s, row);
}

int RowStoreBalanceSheet::rowCount(BalanceSide side) const
{
    return store(side).recordCount();
}

BalanceRow RowStoreBalanceSheet::row(BalanceSide side, int index) const
{
    const RowStore &s = store(side);
    BalanceRow r;
    r.ACIK = textAt(s, index, QStringLiteral("ACIK"));
    const QStringList names = BalanceRow::fieldNames().mid(1);
    for (qsizetype i = 0; i < names.size(); ++i)
        r.amounts[i] = amountAt(s, index, names.at(i));
    return r;
}

void RowStoreBalanceSheet::replace(BalanceSide side, int index, const BalanceRow &row)
{
    RowStore &s = store(side);
    s.moveTo(index);
    s.edit();
    write(s, row);
}
