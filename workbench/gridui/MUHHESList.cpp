#include "MUHHESList.h"

#include "AccountQuery.h"
#include "AppError.h"
#include "Formats.h"
#include "RowStoreModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Keeps the rows whose every column contains its filter text (ignoring case).
class ColumnFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFilter(int column, const QString &text)
    {
        if (m_texts.size() <= column)
            m_texts.resize(column + 1);
        m_texts[column] = text;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        for (int c = 0; c < m_texts.size(); ++c) {
            if (m_texts.at(c).isEmpty())
                continue;
            const QString cell = sourceModel()->index(row, c, parent).data().toString();
            if (!cell.contains(m_texts.at(c), Qt::CaseInsensitive))
                return false;
        }
        return true;
    }

private:
    QStringList m_texts;
};

// Typing in the list searches the code column, whatever column is current.
class AccountTable : public QTableView
{
public:
    using QTableView::QTableView;

    void keyboardSearch(const QString &search) override
    {
        const QModelIndex current = currentIndex();
        if (current.isValid() && current.column() != 0)
            setCurrentIndex(model()->index(current.row(), 0));
        QTableView::keyboardSearch(search);
    }
};

QString amountText(const QVariant &value)
{
    return value.isNull() ? QString() : Formats::currency(value.toDouble());
}

} // namespace

TMUHHESList::TMUHHESList(HostConnection &connection, QWidget *parent) : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("MUHHESList"));
    setWindowTitle(QStringLiteral("MUHASEBE HESAP KODU LİSTESİ"));
    resize(760, 480);
    AccountQuery::define(m_rows);
    m_rows.open();

    auto *menu = new QMenuBar(this);
    for (const char *title : {"Görünüm", "Sahalar", "Sorgu", "Hareketler"})
        menu->addMenu(QString::fromUtf8(title));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    m_code = new QLineEdit(bar);
    m_code->setObjectName(QStringLiteral("dxBarKOD"));
    m_code->setFixedWidth(160);
    m_name = new QLineEdit(bar);
    m_name->setObjectName(QStringLiteral("dxBarADI"));
    m_name->setFixedWidth(260);
    bar->addWidget(new QLabel(QStringLiteral(" Hesap Kodu: "), bar));
    bar->addWidget(m_code);
    bar->addWidget(new QLabel(QStringLiteral("  Hesap Adı: "), bar));
    bar->addWidget(m_name);

    m_model = new RowStoreModel(m_rows,
                                {{QStringLiteral("MUHKOD"), QStringLiteral("Hesap Kodu")},
                                 {QStringLiteral("MUHADI1"), QStringLiteral("Hesap Adı")},
                                 {QStringLiteral("BORC"), QStringLiteral("Borç"), amountText},
                                 {QStringLiteral("ALACAK"), QStringLiteral("Alacak"), amountText},
                                 {QStringLiteral("BAKIYE"), QStringLiteral("Bakiye"), amountText}},
                                this);
    m_filter = new ColumnFilter(this);
    m_filter->setSourceModel(m_model);

    m_view = new AccountTable(this);
    m_view->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_view->setModel(m_filter);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::AlternateBase, QColor(0xFF, 0xF8, 0xDC)); // cream
    m_view->setPalette(palette);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_view->setColumnWidth(0, 110);
    for (int c = 2; c < 5; ++c)
        m_view->setColumnWidth(c, 110);

    // The filter row above the list, one "Ara.." edit over each column.
    m_filterRow = new QWidget(this);
    m_filterRow->setFixedHeight(m_view->fontMetrics().height() + 10);
    for (int c = 0; c < 5; ++c) {
        auto *edit = new QLineEdit(m_filterRow);
        edit->setObjectName(QStringLiteral("filterRow%1").arg(c));
        edit->setPlaceholderText(QStringLiteral("Ara.."));
        m_columnFilters.append(edit);
        connect(edit, &QLineEdit::textChanged, this, [this, c](const QString &text) {
            static_cast<ColumnFilter *>(m_filter)->setFilter(c, text);
        });
    }
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { alignFilters(); });
    connect(m_view->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { alignFilters(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(bar);
    layout->addWidget(m_filterRow);
    layout->addWidget(m_view, 1);

    connect(m_code, &QLineEdit::editingFinished, this, [this] {
        if (m_code->text() != m_confirmedCode) {
            m_confirmedCode = m_code->text();
            cxBarEditKODChange();
        }
    });
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (m_name->text() != m_confirmedName) {
            m_confirmedName = m_name->text();
            dxBarADIChange();
        }
    });
    m_code->installEventFilter(this);
    m_view->installEventFilter(this);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { followView(); });
    connect(&m_rows, &RowStore::recordsReset, this, [this] {
        if (m_rows.currentIndex() >= 0)
            m_view->setCurrentIndex(m_filter->mapFromSource(m_model->index(m_rows.currentIndex(), 0)));
    });
}

void TMUHHESList::setCodeFilter(const QString &text)
{
    m_code->setText(text);
    if (text != m_confirmedCode) {
        m_confirmedCode = text;
        cxBarEditKODChange();
    }
}

QString TMUHHESList::codeFilter() const
{
    return m_code->text();
}

void TMUHHESList::runQuery(int by, const QString &prefix)
{
    AccountQuery::run(m_connection, m_rows, AccountQuery::By(by), prefix);
}

void TMUHHESList::cxBarEditKODChange()
{
    runQuery(int(AccountQuery::By::Code), m_confirmedCode);
}

void TMUHHESList::dxBarADIChange()
{
    runQuery(int(AccountQuery::By::Name), m_confirmedName);
}

void TMUHHESList::followView()
{
    const QModelIndex current = m_filter->mapToSource(m_view->currentIndex());
    if (current.isValid() && current.row() != m_rows.currentIndex())
        ErrorBox::guard([this, &current] { m_rows.moveTo(current.row()); }, this);
}

void TMUHHESList::alignFilters()
{
    const QHeaderView *header = m_view->horizontalHeader();
    const int left = m_view->viewport()->mapTo(this, QPoint(0, 0)).x() - m_filterRow->mapTo(this, QPoint(0, 0)).x();
    for (int c = 0; c < m_columnFilters.size(); ++c)
        m_columnFilters.at(c)->setGeometry(left + header->sectionViewportPosition(c), 1, header->sectionSize(c),
                                           m_filterRow->height() - 2);
}

void TMUHHESList::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    alignFilters();
}

void TMUHHESList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    alignFilters();
    ErrorBox::guard([this] { cxBarEditKODChange(); }, this);
    m_view->setFocus();
}

bool TMUHHESList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_code) {
        if (event->type() == QEvent::FocusIn)
            ErrorBox::guard([this] { cxBarEditKODChange(); }, this);
        else if (event->type() == QEvent::KeyRelease)
            ErrorBox::guard([this] { cxBarEditKODChange(); }, this);
        else if (event->type() == QEvent::KeyPress) {
            // Enter confirms the filter instead of closing the window.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT m_code->editingFinished();
                return true;
            }
        }
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
