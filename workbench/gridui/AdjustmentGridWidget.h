#pragma once

#include "RowStoreModel.h"
#include "RowStoreViewModel.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QTableView>
#include <QWidget>

class GridDelegate;
class GridHandlers;
class QMenu;
class QToolButton;

// Column headers that can be dragged to a new order and clicked to sort;
// the section under the mouse, and each filtered one, shows a filter button.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(QWidget *parent = nullptr);
    // Where a section's filter button is, in the header's viewport.
    QRect filterButtonRect(int logical) const;
    void setFiltered(QList<int> logicals);

Q_SIGNALS:
    void filterButtonClicked(int logical);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_hovered = -1;
    QList<int> m_filtered;
};

// The grid's table view: Tab and Enter move cell by cell and wrap to the next
// row; leaving the last cell of the last row (or Down on it) appends a row.
// A committed cell runs its column's handler once its editor has closed.
class GridTableView : public QTableView
{
    Q_OBJECT

public:
    explicit GridTableView(QWidget *parent = nullptr);

    // Moves to the next (or previous) cell, wrapping rows and appending at the end.
    void moveToNextCell(bool backwards = false);
    void setPendingHandler(std::function<void()> handler) { m_pending = std::move(handler); }
    // Commits and closes an open cell editor, running its handler; false when
    // the editor's text was refused (the editor then stays open).
    bool commitOpenEditor();
    // The delegate refused the text being committed.
    void noteRefused() { m_refused = true; }

Q_SIGNALS:
    void appendRequested();
    void insertRequested();   // Ins
    void deleteRequested();   // Ctrl+Del
    void cancelRequested();   // Esc outside an editor

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent *event) override;

private:
    void stretchColumns();

    std::function<void()> m_pending;
    int m_stretchedTo = -1;
    bool m_refused = false;
};

// The adjustment grid cxGrid1 over dxMemData1: eleven columns with their
// editors, a record indicator and a navigator (insert, delete, edit, store,
// cancel). Its editor events run the handlers' lookups and computations,
// each through the error box.
class AdjustmentGridWidget : public QWidget
{
    Q_OBJECT

public:
    AdjustmentGridWidget(RowStore &rows, GridHandlers &handlers, QWidget *parent = nullptr);

    GridTableView *view() const { return m_view; }
    RowStoreModel *model() const { return m_model; }
    // What the view shows of the rows: sorted and filtered through the headers.
    RowStoreViewModel *viewModel() const { return m_viewModel; }
    // The header's filter list for a column: "(Tümü)", then each value the column shows.
    QMenu *filterMenu(int column);
    // The column of a field (grid order).
    int columnOf(const QString &field) const { return m_model->columnOf(field); }
    // Column captions, fields and widths at 96 dots per inch, in grid order.
    static QList<RowStoreModel::Column> columns();
    static QList<int> designWidths();

    // What a command does before it reads or stores the rows: the value still in
    // a cell editor goes in as if the row were left. False when it was refused.
    bool commitEdit() { return m_view->commitOpenEditor(); }

    // Why a record's coefficient cannot be computed (empty: it can); the
    // KATSAYI cell of such a row is marked and its tooltip says why.
    void setCoefficientGap(std::function<QString(int record)> gap);

    // The navigator asks before deleting; tests turn it off.
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

private:
    void runHandler(const QString &field);
    void onEllipsis(QWidget *editor, const QModelIndex &index);
    void syncFromStore();
    void syncToStore(const QModelIndex &current);
    void updateNavigator();
    void sortBy(int column);
    void filterBy(int column, const QString &text);
    QToolButton *navButton(const QString &name, const QString &text, const QString &tip);

    RowStore &m_rows;
    GridHandlers &m_handlers;
    RowStoreModel *m_model;
    RowStoreViewModel *m_viewModel;
    GridTableView *m_view;
    GridHeader *m_header;
    GridDelegate *m_delegate;
    QToolButton *m_insert;
    QToolButton *m_delete;
    QToolButton *m_edit;
    QToolButton *m_post;
    QToolButton *m_cancel;
    bool m_syncing = false;
    int m_lastColumn = 0; // kept across model resets
    bool m_confirmDelete = true;
};
