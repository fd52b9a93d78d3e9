#include "EnfDeger.h"

#include "AppError.h"
#include "CompanySession.h"
#include "Formats.h"
#include "HostConnection.h"
#include "HostQuery.h"
#include "IndexTable.h"
#include "Program.h"
#include "RowStoreModel.h"
#include "StoreLoader.h"
#include "WaitCursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {


// Id is the server's: shown, never typed. The row header marks the current
// record, and whether it is being edited.
class ReadOnlyIdModel : public QIdentityProxyModel
{
public:
    ReadOnlyIdModel(RowStore &store, QObject *parent) : QIdentityProxyModel(parent), m_store(store) {}
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
            if (section != m_store.currentIndex())
                return QString();
            switch (m_store.state()) {
            case RowStore::State::Insert: return QStringLiteral("✱");
            case RowStore::State::Edit: return QStringLiteral("✎");
            default: return QStringLiteral("▶");
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        if (index.column() == 0)
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    RowStore &m_store;
};

// Index values are typed and shown as the locale writes numbers ("5998,51"),
// at full precision; a text that is no number is refused and changes nothing.
class IndexValueDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        QLocale plain = Formats::locale();
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        static_cast<QLineEdit *>(editor)->setText(v.isNull() ? QString() : plain.toString(v.toDouble(), 'g', 15));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
        if (text.isEmpty()) {
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        bool ok = false;
        const double value = Formats::parseNumber(text, &ok);
        if (!ok) {
            ErrorBox::show(QStringLiteral("'%1' is not a valid floating point value").arg(text), editor->window());
            return;
        }
        model->setData(index, value, Qt::EditRole);
    }
};

} // namespace

TEnfDegerForm1::TEnfDegerForm1(CompanySession &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("EnfDegerForm1"));
    setWindowTitle(QStringLiteral("Bağlantılar"));
    resize(450, 553);

    qENFDEGER = new RowStore(QStringLiteral("qENFDEGER"), this);
    qENFDEGER->setFields({{QStringLiteral("Id"), FieldType::Integer},
                          {QStringLiteral("YIL"), FieldType::Integer},
                          {QStringLiteral("AY"), FieldType::Integer},
                          {QStringLiteral("DEGER"), FieldType::Float}});
    qENFDEGER->setBeforePostHook([this](RowStore &) { writeRow(); });
    dsENFDEGER = new RowStoreModel(*qENFDEGER, this);
    dsENFDEGER->setObjectName(QStringLiteral("dsENFDEGER"));

    Button1 = new QPushButton(QStringLiteral("Güncelle"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Label1 = new QLabel(QStringLiteral("Enflasyon Değerleri"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("QLabel { background: #a6caf0; font-weight: bold; padding: 4px; }"));
    Label1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *aktar = popup->addAction(QStringLiteral("Aktar"));
    aktar->setObjectName(QStringLiteral("Aktar1"));
    connect(Label1, &QLabel::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->exec(Label1->mapToGlobal(at)); });
    connect(aktar, &QAction::triggered, this, [this] { ErrorBox::guard([this] { Button1Click(); }, this); });
    connect(Button1, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { Button1Click(); }, this); });

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *view = new ReadOnlyIdModel(*qENFDEGER, this);
    view->setSourceModel(dsENFDEGER);
    cxGrid1->setModel(view);
    cxGrid1->setItemDelegateForColumn(3, new IndexValueDelegate(cxGrid1));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    cxGrid1->setFont(bold);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->setDefaultSectionSize(22);
    cxGrid1->verticalHeader()->setFixedWidth(18);
    cxGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    const int widths[] = {37, 65, 77, 154};
    for (int i = 0; i < 4; ++i)
        cxGrid1->setColumnWidth(i, widths[i]);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &now) {
        ErrorBox::guard([&] {
            if (now.isValid() && now.row() != qENFDEGER->currentIndex())
                qENFDEGER->moveTo(now.row());
        }, this);
    });
    auto repaintIndicator = [this] { cxGrid1->verticalHeader()->viewport()->update(); };
    connect(qENFDEGER, &RowStore::stateChanged, this, repaintIndicator);
    connect(qENFDEGER, &RowStore::currentChanged, this, repaintIndicator);
    connect(qENFDEGER, &RowStore::currentChanged, this, [this](int row) {
        if (row >= 0 && cxGrid1->currentIndex().row() != row)
            cxGrid1->setCurrentIndex(cxGrid1->model()->index(row, qMax(1, cxGrid1->currentIndex().column())));
    });

    // The navigator under the rows.
    auto *nav = new QToolBar(this);
    nav->setObjectName(QStringLiteral("cxGrid1DBTableView1Navigator"));
    auto act = [this, nav](const QString &glyph, const QString &tip, std::function<void()> job) {
        QAction *a = nav->addAction(glyph, this, [this, job] { ErrorBox::guard(job, this); });
        a->setToolTip(tip);
        return a;
    };
    auto move = [this](int delta) { qENFDEGER->moveTo(qBound(0, qENFDEGER->currentIndex() + delta, qENFDEGER->recordCount() - 1)); };
    act(QStringLiteral("|◀"), QStringLiteral("İlk kayıt"), [this] { qENFDEGER->first(); });
    act(QStringLiteral("◀◀"), QStringLiteral("Önceki sayfa"), [move] { move(-10); });
    act(QStringLiteral("◀"), QStringLiteral("Önceki kayıt"), [this] { qENFDEGER->prior(); });
    act(QStringLiteral("▶"), QStringLiteral("Sonraki kayıt"), [this] { qENFDEGER->next(); });
    act(QStringLiteral("▶▶"), QStringLiteral("Sonraki sayfa"), [move] { move(10); });
    act(QStringLiteral("▶|"), QStringLiteral("Son kayıt"), [this] { qENFDEGER->last(); });
    nav->addSeparator();
    QAction *insert = act(QStringLiteral("⊕"), QStringLiteral("Araya ekle (Ins)"), [this] { qENFDEGER->insert(); });
    insert->setObjectName(QStringLiteral("navInsert"));
    act(QStringLiteral("+"), QStringLiteral("Ekle"), [this] { qENFDEGER->append(); });
    QAction *remove = act(QStringLiteral("−"), QStringLiteral("Sil (Ctrl+Del)"), [this] {
        if (!qENFDEGER->isEmpty() && Program::ask(QStringLiteral("Kayıt silinsin mi?"), QStringLiteral("Dikkat"), Program::Icon::Question, this))
            deleteCurrent();
    });
    remove->setObjectName(QStringLiteral("navDelete"));
    m_insertRow = insert;
    m_deleteRow = remove;
    cxGrid1->installEventFilter(this);
    act(QStringLiteral("✎"), QStringLiteral("Düzelt"), [this] { qENFDEGER->edit(); });
    act(QStringLiteral("✓"), QStringLiteral("Kaydet"), [this] { qENFDEGER->post(); });
    act(QStringLiteral("✗"), QStringLiteral("Vazgeç"), [this] { qENFDEGER->cancel(); });
    // The listing of the opening, whichever database is current after a rebuild.
    act(QStringLiteral("⟳"), QStringLiteral("Yenile"), [this] { openMasterListing(); });

    auto *top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addWidget(Label1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(nav);
}

bool TEnfDegerForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's own keys: Insert and Ctrl+Delete. An open cell editor gets its keys itself.
    if (watched == cxGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            m_insertRow->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            m_deleteRow->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEnfDegerForm1::openListing()
{
    m_writable = true;
    openMasterListing();
}

void TEnfDegerForm1::openMasterListing()
{
    openIndex([this] { return IndexTable(m_session.connection(), m_session.masterDatabase()).listing(); });
}

void TEnfDegerForm1::openIndex(const std::function<std::unique_ptr<HostQuery>()> &listing)
{
    qENFDEGER->close();
    loadStore(*qENFDEGER, *listing());
}

void TEnfDegerForm1::requireWritable() const
{
    if (!m_writable)
        throw AppError(QStringLiteral("qENFDEGER: Cannot modify a read-only dataset"));
}

void TEnfDegerForm1::writeRow()
{
    requireWritable();
    const QVariant id = qENFDEGER->value(QStringLiteral("Id"));
    const QVariant yil = qENFDEGER->value(QStringLiteral("YIL"));
    const QVariant ay = qENFDEGER->value(QStringLiteral("AY"));
    QVariant deger = qENFDEGER->value(QStringLiteral("DEGER"));
    IndexTable table(m_session.connection(), m_session.masterDatabase());
    if (id.isNull()) {
        if (deger.isNull())
            deger = 0.0; // the column's default
        const QVariant newId = table.insert(yil, ay, deger);
        if (!newId.isNull())
            qENFDEGER->setValue(QStringLiteral("Id"), newId);
        qENFDEGER->setValue(QStringLiteral("DEGER"), deger);
    } else {
        table.update(id, yil, ay, deger);
    }
}

void TEnfDegerForm1::deleteCurrent()
{
    if (qENFDEGER->isEmpty())
        return;
    const QVariant id = qENFDEGER->value(QStringLiteral("Id"));
    if (qENFDEGER->state() != RowStore::State::Insert && !id.isNull()) {
        requireWritable();
        IndexTable(m_session.connection(), m_session.masterDatabase()).remove(id);
    }
    qENFDEGER->remove();
}

void TEnfDegerForm1::Button1Click()
{
    if (!Program::ask(QStringLiteral("Enflasyon Değer Tablosu... \rİşlemi başlatılacak! "), QStringLiteral("Dikkat"),
                      Program::Icon::None, this))
        return;
    HostConnection &db = m_session.connection();
    const QString master = m_session.masterDatabase();
    {
        WaitCursor wait;
        db.use(master);
        IndexTable(db, master).rebuild();
        openIndex([&db] { return IndexTable::listingOfCurrentDatabase(db); });
    }
    db.use(m_session.companyDatabase());
}
