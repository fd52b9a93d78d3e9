#pragma once

#include "RowStore.h"

#include <QDialog>

class HostConnection;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class RowStoreModel;

// The account list MUHHESAP by code or name prefix, with each account's
// totals. Callers set the code filter, show it modally and read the current
// row of qHESKOD when it closes; it writes nothing back. Double click, Enter
// or the close box close it; there is no cancel.
class TMUHHESList : public QDialog
{
    Q_OBJECT

public:
    explicit TMUHHESList(HostConnection &connection, QWidget *parent = nullptr);

    RowStore &qHESKOD() { return m_rows; }

    // The code filter dxBarKOD; a text other than the confirmed one reruns the
    // code query (throws AppError when it fails; the caller's handler shows it).
    void setCodeFilter(const QString &text);
    QString codeFilter() const;

    // Code-prefix query with the confirmed text of dxBarKOD.
    void cxBarEditKODChange();
    // Name-prefix query with the text of dxBarADI.
    void dxBarADIChange();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runQuery(int by, const QString &prefix);
    void followView();
    void alignFilters();

    HostConnection &m_connection;
    RowStore m_rows{QStringLiteral("qHESKOD")};
    RowStoreModel *m_model;
    QSortFilterProxyModel *m_filter;
    QTableView *m_view;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QWidget *m_filterRow;
    QList<QLineEdit *> m_columnFilters;
    QString m_confirmedCode;
    QString m_confirmedName;
};
