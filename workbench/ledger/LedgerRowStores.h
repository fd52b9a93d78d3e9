#pragma once

#include "BalanceSheet.h"
#include "LedgerTypes.h"

#include <functional>

class RowStore;

// The grid's row store (dxMemData1, fields as the grid defines them) seen as
// the runs' AdjustmentGrid. A store goes through the store's post, so its
// after-post hook (the grid files) runs as for any other store; the flags set
// before it are posted quietly and reach the grid files and the view with it.
class RowStoreGrid : public AdjustmentGrid
{
public:
    // lock(true) disables the grid widget, lock(false) enables it; gap gives a
    // record's AdjustmentRow::coefficientGap (none: every coefficient counts as computed).
    RowStoreGrid(RowStore &rows, std::function<void(bool)> lock, std::function<QString(int)> gap = {});
    ~RowStoreGrid() override;
    RowStoreGrid(const RowStoreGrid &) = delete;
    RowStoreGrid &operator=(const RowStoreGrid &) = delete;

    int rowCount() const override;
    AdjustmentRow row(int index) const override;
    void storeCurrent() override;
    void storePending() override;
    void setPosted(int index, bool posted) override;
    void setLocked(bool locked) override;

private:
    void showFlags();

    RowStore &m_rows;
    std::function<void(bool)> m_lock;
    std::function<QString(int)> m_gap;
    bool m_flagsHidden = false; // flags set since the last store: the grid shows them with it
};

// The workbench's balance-sheet datasets dxABILANCO1 and dxPBILANCO as the
// builder's target.
class RowStoreBalanceSheet : public BalanceSheetTarget
{
public:
    RowStoreBalanceSheet(RowStore &assets, RowStore &liabilities);

    // Defines the fields on a closed store: ACIK (text, 200 for the assets,
    // 500 for the liabilities), then D1A … D3C (currency).
    static void define(RowStore &store, BalanceSide side);

    void reset() override;
    void append(BalanceSide side, const BalanceRow &row) override;
    int rowCount(BalanceSide side) const override;
    BalanceRow row(BalanceSide side, int index) const override;
    void replace(BalanceSide side, int index, const BalanceRow &row) override;

private:
    RowStore &store(BalanceSide side) const { return side == BalanceSide::Assets ? m_assets : m_liabilities; }
    void write(RowStore &store, const BalanceRow &row);

    RowStore &m_assets;
    RowStore &m_liabilities;
};
