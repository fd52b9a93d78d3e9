#include "AdjustmentGridWidget.h"

#include "AdjustmentRows.h"
#include "AppError.h"
#include "CellEditors.h"
#include "Formats.h"
#include "GridFile.h"
#include "GridHandlers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOption>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AdjustmentRows;

namespace {

// Shows the record indicator in the row header: the current row, and whether it is being edited.
class AdjustmentModel : public RowStoreModel
{
public:
    using RowStoreModel::RowStoreModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
            if (section != store().currentIndex())
                return QString();
            switch (store().state()) {
            case RowStore::State::Insert:
                return QStringLiteral("✱");
            case RowStore::State::Edit:
                return QStringLiteral("✎");
            default:
                return QStringLiteral("▶");
            }
        }
        return RowStoreModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (m_gap && index.isValid() && index.column() == columnOf(KATSAYI)
            && (role == Qt::ToolTipRole || role == Qt::DecorationRole || role == Qt::BackgroundRole
                || role == Qt::ForegroundRole)) {
            const QString gap = m_gap(index.row());
            if (!gap.isEmpty()) {
                switch (role) {
                case Qt::ToolTipRole:
                    return QStringLiteral("KATSAYI hesaplanamıyor: %1.\nBu satır fişe ve kapatma fişine alınmaz; "
                                          "endeks girildikten sonra Tarih yeniden girilince hesaplanır.")
                        .arg(gap);
                case Qt::DecorationRole:
                    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
                case Qt::BackgroundRole:
                    return QColor(0xf8, 0xd7, 0xda);
                default:
                    return QColor(0x84, 0x20, 0x29);
                }
            }
        }
        return RowStoreModel::data(index, role);
    }

    std::function<QString(int)> m_gap;
};

QString currencyText(const QVariant &value)
{
    return value.isNull() ? QString() : Formats::currency(value.toDouble());
}

QString coefficientText(const QVariant &value)
{
    return value.isNull() ? QString() : GridFile::valueText({KATSAYI, FieldType::Float}, value);
}

} // namespace

QList<RowStoreModel::Column> AdjustmentGridWidget::columns()
{
    return {{EVRAKTAR, QStringLiteral("EVRAK TARİHİ")}, {HESKOD, QStringLiteral("HESAP KODU")},
            {HESADI, QStringLiteral("HESAP ADI")},      {TARIH, QStringLiteral("Tarih")},
            {TUTAR, QStringLiteral("TUTAR"), currencyText}, {BA, QStringLiteral("BA")},
            {KATSAYI, QStringLiteral("KATSAYI"), coefficientText}, {EDTUTAR, QStringLiteral("Hes.Tutar"), currencyText},
            {AKTUTAR, QStringLiteral("Akt. Tutar"), currencyText}, {EDHESKOD, QStringLiteral("Enf.Hesap Kodu")},
            {Sec, QStringLiteral("Seç")}};
}

QList<int> AdjustmentGridWidget::designWidths()
{
    return {93, 96, 435, 97, 113, 27, 80, 119, 118, 100, 64};
}

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setFirstSectionMovable(true);
    setMouseTracking(true);
}

QRect GridHeader::filterButtonRect(int logical) const
{
    // Clear of the edge, where a drag resizes the column.
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int width = qMin(14, sectionSize(logical) / 3);
    return QRect(sectionViewportPosition(logical) + sectionSize(logical) - width - grip, 1, width, viewport()->height() - 2);
}

void GridHeader::setFiltered(QList<int> logicals)
{
    m_filtered = std::move(logicals);
    viewport()->update();
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    QHeaderView::paintSection(painter, rect, logical);
    const bool filtered = m_filtered.contains(logical);
    if (logical != m_hovered && !filtered)
        return;
    const QRect button = filterButtonRect(logical).translated(rect.x() - sectionViewportPosition(logical), 0);
    painter->save();
    painter->setClipRect(rect); // the section's own painting leaves the clip empty
    painter->setPen(palette().color(QPalette::Mid));
    painter->setBrush(filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
    painter->drawRect(button.adjusted(0, 0, -1, -1));
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = button.adjusted(2, 0, -2, 0);
    if (filtered)
        arrow.palette.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const int logical = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && logical >= 0 && filterButtonRect(logical).contains(event->position().toPoint())) {
        Q_EMIT filterButtonClicked(logical);
        return; // no sort, no drag
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    const int logical = logicalIndexAt(event->position().toPoint());
    if (logical != m_hovered) {
        m_hovered = logical;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

GridTableView::GridTableView(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new GridHeader(this));
    // Sorting goes by the grid's own cycle, not the view's; the header only shows it.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setAlternatingRowColors(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    QFont headerFont = horizontalHeader()->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() * 0.9); // captions fit the design's narrow columns
    horizontalHeader()->setFont(headerFont);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(16); // the side column is narrow by design
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setFixedWidth(18);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setWordWrap(false);
}

void GridTableView::moveToNextCell(bool backwards)
{
    QModelIndex current = currentIndex();
    if (!model())
        return;
    const int columns = model()->columnCount();
    const int rows = model()->rowCount();
    if (!current.isValid()) {
        if (rows > 0)
            setCurrentIndex(model()->index(0, horizontalHeader()->logicalIndex(0)));
        else
            Q_EMIT appendRequested();
        return;
    }
    // Cells follow the order the columns are shown in.
    const QHeaderView *header = horizontalHeader();
    int row = current.row();
    int visual = header->visualIndex(current.column()) + (backwards ? -1 : 1);
    if (visual >= columns) {
        visual = 0;
        ++row;
    } else if (visual < 0) {
        visual = columns - 1;
        --row;
    }
    if (row < 0)
        return;
    if (row >= rows) {
        Q_EMIT appendRequested();
        // An untouched new row is dropped and appended again, so the count may stay the same.
        if (model()->rowCount() > 0)
            setCurrentIndex(model()->index(model()->rowCount() - 1, header->logicalIndex(0)));
        return;
    }
    setCurrentIndex(model()->index(row, header->logicalIndex(visual)));
}

void GridTableView::keyPressEvent(QKeyEvent *event)
{
    if (state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (event->modifiers() & Qt::ShiftModifier)
                moveToNextCell(true);
            else
                moveToNextCell();
            return;
        case Qt::Key_Backtab:
            moveToNextCell(true);
            return;
        case Qt::Key_Insert:
            Q_EMIT insertRequested();
            return;
        case Qt::Key_Delete:
            if (event->modifiers() & Qt::ControlModifier) {
                Q_EMIT deleteRequested();
                return;
            }
            break;
        case Qt::Key_Escape:
            Q_EMIT cancelRequested();
            return;
        case Qt::Key_Down:
            if (model() && currentIndex().row() == model()->rowCount() - 1) {
                Q_EMIT appendRequested();
                return;
            }
            break;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Close first: a handler may open a modal window, which must not find an editor open.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (m_pending) {
        auto handler = std::move(m_pending);
        m_pending = nullptr;
        handler();
    }
    switch (hint) {
    case QAbstractItemDelegate::EditNextItem:
    case QAbstractItemDelegate::SubmitModelCache:
        moveToNextCell();
        break;
    case QAbstractItemDelegate::EditPreviousItem:
        moveToNextCell(true);
        break;
    default:
        break;
    }
}

bool GridTableView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    m_refused = false;
    commitData(editor);
    if (m_refused)
        return false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridTableView::stretchColumns()
{
    const QList<int> widths = AdjustmentGridWidget::designWidths();
    if (!model() || model()->columnCount() != widths.size())
        return;
    const double dpi = logicalDpiX() / 96.0;
    int total = 0;
    for (int w : widths)
        total += w;
    const int available = viewport()->width();
    if (available == m_stretchedTo)
        return;
    m_stretchedTo = available;
    const double scale = available > 0 ? double(available) / (total * dpi) : 1.0;
    int used = 0;
    for (int c = 0; c < widths.size(); ++c) {
        const int w = c + 1 == widths.size() ? qMax(20, available - used) : qRound(widths.at(c) * dpi * scale);
        setColumnWidth(c, w);
        used += w;
    }
}

bool GridTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        stretchColumns();
    return QTableView::viewportEvent(event);
}

void GridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    stretchColumns();
}

void GridTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    stretchColumns();
}

AdjustmentGridWidget::AdjustmentGridWidget(RowStore &rows, GridHandlers &handlers, QWidget *parent)
    : QWidget(parent), m_rows(rows), m_handlers(handlers)
{
    setObjectName(QStringLiteral("cxGrid1"));
    m_model = new AdjustmentModel(rows, columns(), this);
    m_view = new GridTableView(this);
    m_view->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_viewModel = new RowStoreViewModel(*m_model, this);
    m_view->setModel(m_viewModel);
    m_header = static_cast<GridHeader *>(m_view->horizontalHeader());
    connect(m_header, &QHeaderView::sectionClicked, this, &AdjustmentGridWidget::sortBy);
    connect(m_header, &GridHeader::filterButtonClicked, this, [this](int column) {
        QMenu *menu = filterMenu(column);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_header->viewport()->mapToGlobal(
            QPoint(m_header->sectionViewportPosition(column), m_header->viewport()->height())));
    });
    m_delegate = new GridDelegate(*m_model, m_view);
    m_view->setItemDelegate(m_delegate);

    auto *navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("cxGrid1Navigator"));
    auto *navLayout = new QHBoxLayout(navigator);
    navLayout->setContentsMargins(2, 2, 2, 2);
    navLayout->setSpacing(1);
    m_insert = navButton(QStringLiteral("navInsert"), QStringLiteral("+"), QStringLiteral("Ekle (Ins)"));
    m_delete = navButton(QStringLiteral("navDelete"), QStringLiteral("−"), QStringLiteral("Sil (Ctrl+Del)"));
    m_edit = navButton(QStringLiteral("navEdit"), QStringLiteral("▲"), QStringLiteral("Düzenle"));
    m_post = navButton(QStringLiteral("navPost"), QStringLiteral("✓"), QStringLiteral("Kaydet"));
    m_cancel = navButton(QStringLiteral("navCancel"), QStringLiteral("✗"), QStringLiteral("Vazgeç (Esc)"));
    for (QToolButton *b : {m_insert, m_delete, m_edit, m_post, m_cancel})
        navLayout->addWidget(b);
    navLayout->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(navigator);

    connect(m_insert, &QToolButton::clicked, this, [this] { ErrorBox::guard([this] { m_rows.insert(); }, this); });
    connect(m_view, &GridTableView::insertRequested, m_insert, &QToolButton::click);
    connect(m_view, &GridTableView::deleteRequested, m_delete, &QToolButton::click);
    connect(m_view, &GridTableView::cancelRequested, this, [this] { ErrorBox::guard([this] { m_rows.cancel(); }, this); });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (m_rows.isEmpty())
            return;
        if (m_confirmDelete
            && QMessageBox::question(this, QApplication::applicationName(), QStringLiteral("Kayıt silinsin mi?"),
                                     QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        ErrorBox::guard([this] { m_rows.remove(); }, this);
    });
    connect(m_edit, &QToolButton::clicked, this, [this] { ErrorBox::guard([this] { m_rows.edit(); }, this); });
    connect(m_post, &QToolButton::clicked, this, [this] { ErrorBox::guard([this] { m_rows.post(); }, this); });
    connect(m_cancel, &QToolButton::clicked, this, [this] { ErrorBox::guard([this] { m_rows.cancel(); }, this); });

    connect(m_delegate, &GridDelegate::valueCommitted, this, [this](const QModelIndex &index) {
        const QString field = m_rows.fields().at(m_model->fieldOf(index.column())).name;
        if (field == HESKOD || field == EDHESKOD || field == TARIH || field == TUTAR || field == EVRAKTAR
            || field == KATSAYI)
            m_view->setPendingHandler([this, field] { runHandler(field); });
    });
    connect(m_delegate, &GridDelegate::valueRefused, m_view, &GridTableView::noteRefused);
    connect(m_delegate, &GridDelegate::ellipsisClicked, this, &AdjustmentGridWidget::onEllipsis);
    connect(m_view, &GridTableView::appendRequested, this, [this] {
        ErrorBox::guard([this] { m_rows.append(); }, this);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (current.isValid())
                    m_lastColumn = current.column();
                syncToStore(current);
            });
    // While the store adds or drops a record the view's current cell follows the model; ignore that.
    connect(&m_rows, &RowStore::recordAboutToBeInserted, this, [this] { m_syncing = true; });
    connect(&m_rows, &RowStore::recordAboutToBeRemoved, this, [this] { m_syncing = true; });
    connect(&m_rows, &RowStore::recordInserted, this, [this] { m_syncing = false; });
    connect(&m_rows, &RowStore::recordRemoved, this, [this] {
        m_syncing = false;
        syncFromStore();
    });
    connect(&m_rows, &RowStore::currentChanged, this, [this] { syncFromStore(); });
    connect(&m_rows, &RowStore::stateChanged, this, [this] { updateNavigator(); });
    connect(&m_rows, &RowStore::recordsReset, this, [this] { syncFromStore(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { updateNavigator(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { updateNavigator(); });
    updateNavigator();
    syncFromStore();
}

void AdjustmentGridWidget::setCoefficientGap(std::function<QString(int record)> gap)
{
    static_cast<AdjustmentModel *>(m_model)->m_gap = std::move(gap);
    m_view->viewport()->update();
}

QToolButton *AdjustmentGridWidget::navButton(const QString &name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedSize(26, 22);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void AdjustmentGridWidget::sortBy(int column)
{
    m_viewModel->cycleSort(column);
    m_header->setSortIndicator(m_viewModel->sortColumn(), m_viewModel->sortOrder());
    syncFromStore();
}

void AdjustmentGridWidget::filterBy(int column, const QString &text)
{
    if (text.isNull())
        m_viewModel->clearColumnFilter(column);
    else
        m_viewModel->setColumnFilter(column, text);
    m_header->setFiltered(m_viewModel->filteredColumns());
    syncFromStore();
}

QMenu *AdjustmentGridWidget::filterMenu(int column)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("filterMenu"));
    menu->addAction(QStringLiteral("(Tümü)"), this, [this, column] { filterBy(column, QString()); });
    for (const QString &value : m_viewModel->columnValues(column)) {
        QAction *action = menu->addAction(value.isEmpty() ? QStringLiteral("(Boş)") : value, this,
                                          [this, column, value] { filterBy(column, value.isNull() ? QStringLiteral("") : value); });
        action->setCheckable(true);
        action->setChecked(m_viewModel->isFiltered(column) && m_viewModel->columnFilter(column) == value);
    }
    return menu;
}

void AdjustmentGridWidget::runHandler(const QString &field)
{
    ErrorBox::guard(
        [this, &field] {
            if (field == HESKOD)
                m_handlers.GETHESKOD();
            else if (field == EDHESKOD)
                m_handlers.cxGrid1DBTableView1EDHESKODPropertiesEditValueChanged();
            else if (field == TARIH)
                m_handlers.cxGrid1DBTableView1TARIHPropertiesEditValueChanged();
            else if (field == TUTAR)
                m_handlers.cxGrid1DBTableView1TUTARPropertiesEditValueChanged();
            else if (field == EVRAKTAR)
                m_handlers.cxGrid1DBTableView1EVRAKTARPropertiesEditValueChanged();
            else if (field == KATSAYI)
                m_handlers.cxGrid1DBTableView1KATSAYIPropertiesEditValueChanged();
        },
        this);
}

void AdjustmentGridWidget::onEllipsis(QWidget *editor, const QModelIndex &index)
{
    const QString field = m_rows.fields().at(m_model->fieldOf(index.column())).name;
    // The typed text is dropped: the list shows its own filter's rows.
    m_view->setPendingHandler([this, field] {
        ErrorBox::guard(
            [this, &field] {
                if (field == HESKOD)
                    m_handlers.cxGrid1DBTableView1HESKODPropertiesButtonClick();
                else
                    m_handlers.cxGrid1DBTableView1EDHESKODPropertiesButtonClick();
            },
            this);
    });
    Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void AdjustmentGridWidget::syncToStore(const QModelIndex &current)
{
    if (m_syncing || !current.isValid())
        return;
    const int row = m_viewModel->mapToSource(current).row();
    if (row == m_rows.currentIndex())
        return;
    m_syncing = true;
    ErrorBox::guard([this, row] { m_rows.moveTo(row); }, this);
    m_syncing = false;
    // The move may have failed or dropped an untouched new row: follow the store.
    if (m_rows.currentIndex() != m_viewModel->mapToSource(m_view->currentIndex()).row())
        QTimer::singleShot(0, this, [this] { syncFromStore(); });
}

void AdjustmentGridWidget::syncFromStore()
{
    if (m_syncing)
        return;
    const int row = m_rows.currentIndex();
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : m_lastColumn;
        const QModelIndex shown = m_viewModel->mapFromSource(m_model->index(row, column));
        if (shown.isValid())
            m_view->setCurrentIndex(shown);
    }
    m_syncing = false;
    updateNavigator();
}

void AdjustmentGridWidget::updateNavigator()
{
    const bool open = m_rows.isOpen();
    const bool editing = m_rows.isEditing();
    m_insert->setEnabled(open);
    m_delete->setEnabled(open && !m_rows.isEmpty());
    m_edit->setEnabled(open && !editing && !m_rows.isEmpty());
    m_post->setEnabled(editing);
    m_cancel->setEnabled(editing);
    if (m_model->rowCount() > 0)
        Q_EMIT m_model->headerDataChanged(Qt::Vertical, 0, m_model->rowCount() - 1);
}
