#include "EnfDeger.h"

#include "AppError.h"
#include "Formats.h"
#include "Globals.h"
#include "HostConnection.h"
#include "HostQuery.h"
#include "HostSql.h"
#include "Login.h"
#include "WaitCursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QStringList kColumns = {QStringLiteral("Id"), QStringLiteral("YIL"), QStringLiteral("AY"), QStringLiteral("DEGER")};


QVariant cellOf(const IndexDataset::Row &r, int column)
{
    switch (column) {
    case 0: return r.id;
    case 1: return r.yil;
    case 2: return r.ay;
    default: return r.deger;
    }
}

} // namespace

IndexDataset::IndexDataset(QObject *parent) : QAbstractTableModel(parent) {}

void IndexDataset::setTarget(HostConnection *connection, const QString &master)
{
    m_target = connection;
    m_master = master;
}

QString IndexDataset::table() const
{
    return HostConnection::qualified(m_master, QStringLiteral("VEXU_ENFDEGER"));
}

void IndexDataset::open(HostConnection &connection, const QString &sql)
{
    beginResetModel();
    m_rows.clear();
    m_open = false;
    m_current = -1;
    m_sql = sql;
    try {
        HostQuery q(connection, sql);
        q.exec();
        for (const QString &c : kColumns)
            if (q.record().indexOf(c) < 0)
                throw AppError(QStringLiteral("qENFDEGER: Field '%1' not found").arg(c));
        while (q.next())
            m_rows.append({q.value(QStringLiteral("Id")), q.value(QStringLiteral("YIL")), q.value(QStringLiteral("AY")),
                           q.value(QStringLiteral("DEGER"))});
        m_open = true;
        m_current = m_rows.isEmpty() ? -1 : 0;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void IndexDataset::close()
{
    beginResetModel();
    m_rows.clear();
    m_open = false;
    m_current = -1;
    endResetModel();
}

QVariant IndexDataset::qENFDEGERDEGER() const
{
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    return m_rows[m_current].deger;
}

int IndexDataset::appendRow()
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(Row{});
    endInsertRows();
    m_current = row;
    return row;
}

void IndexDataset::post(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (!m_target)
        throw AppError(QStringLiteral("qENFDEGER: Dataset not in edit or insert mode"));
    Row &r = m_rows[row];
    if (r.id.isNull()) {
        HostQuery(*m_target, QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (YIL, AY, DEGER) VALUES (:pYIL, :pAY, :pDEGER)"))
            .bind(QStringLiteral("pYIL"), r.yil)
            .bind(QStringLiteral("pAY"), r.ay)
            .bind(QStringLiteral("pDEGER"), r.deger.isNull() ? QVariant(0.0) : r.deger)
            .exec();
        HostQuery id(*m_target, HostSql::lastIdentity(m_target->engine()));
        id.exec();
        if (id.next())
            r.id = id.value(QStringLiteral("Id"));
        if (r.deger.isNull())
            r.deger = 0.0;
    } else {
        HostQuery(*m_target, QStringLiteral("UPDATE ") + table()
                                 + QStringLiteral(" SET YIL=:pYIL, AY=:pAY, DEGER=:pDEGER WHERE Id=:pId"))
            .bind(QStringLiteral("pYIL"), r.yil)
            .bind(QStringLiteral("pAY"), r.ay)
            .bind(QStringLiteral("pDEGER"), r.deger)
            .bind(QStringLiteral("pId"), r.id)
            .exec();
    }
    emit dataChanged(index(row, 0), index(row, 3));
}

void IndexDataset::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (!m_rows[row].id.isNull()) {
        if (!m_target)
            throw AppError(QStringLiteral("qENFDEGER: Cannot perform this operation on a closed dataset"));
        HostQuery(*m_target, QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE Id=:pId"))
            .bind(QStringLiteral("pId"), m_rows[row].id)
            .exec();
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    if (m_current >= m_rows.size())
        m_current = int(m_rows.size()) - 1;
}

int IndexDataset::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int IndexDataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant IndexDataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant v = cellOf(m_rows[index.row()], index.column());
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::DisplayRole) {
        if (v.isNull())
            return {};
        if (index.column() == 3)
            return Formats::locale().toString(v.toDouble(), 'g', 15);
        return v.toString();
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool IndexDataset::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() == 0)
        return false;
    Row &r = m_rows[index.row()];
    const Row before = r;
    QVariant v = value;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            v = QVariant();
        } else {
            bool ok = false;
            if (index.column() == 3) {
                v = Formats::parseNumber(text, &ok);
            } else {
                v = text.toInt(&ok);
            }
            if (!ok)
                throw AppError(QStringLiteral("'%1' is not a valid %2 value").arg(text, index.column() == 3 ? QStringLiteral("floating point") : QStringLiteral("integer")));
        }
    }
    switch (index.column()) {
    case 1: r.yil = v; break;
    case 2: r.ay = v; break;
    default: r.deger = v; break;
    }
    try {
        post(index.row());
    } catch (...) {
        r = before;
        emit dataChanged(index, index);
        throw;
    }
    return true;
}

Qt::ItemFlags IndexDataset::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant IndexDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return kColumns.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {
// Edits in the grid raise the dataset's errors; show them where they happen.
class GuardedDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        ErrorBox::guard([&] { QStyledItemDelegate::setModelData(editor, model, index); }, editor->window());
    }
};
} // namespace

TEnfDegerForm1::TEnfDegerForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EnfDegerForm1"));
    setWindowTitle(QStringLiteral("Bağlantılar"));
    resize(450, 553);

    qENFDEGER = new IndexDataset(this);
    qENFDEGER->setObjectName(QStringLiteral("qENFDEGER"));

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
    cxGrid1->setModel(qENFDEGER);
    cxGrid1->setItemDelegate(new GuardedDelegate(cxGrid1));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    cxGrid1->setFont(bold);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->setDefaultSectionSize(22);
    cxGrid1->verticalHeader()->setFixedWidth(14);
    const int widths[] = {37, 65, 77, 154};
    for (int i = 0; i < 4; ++i)
        cxGrid1->setColumnWidth(i, widths[i]);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) { qENFDEGER->setCurrentRow(now.row()); });

    // The navigator under the rows.
    auto *nav = new QToolBar(this);
    nav->setObjectName(QStringLiteral("Navigator"));
    nav->setIconSize(QSize(16, 16));
    auto move = [this](int to) {
        const int n = qENFDEGER->rowCount();
        if (n == 0)
            return;
        cxGrid1->setCurrentIndex(qENFDEGER->index(qBound(0, to, n - 1), 1));
    };
    auto current = [this] { return cxGrid1->currentIndex().isValid() ? cxGrid1->currentIndex().row() : -1; };
    nav->addAction(QStringLiteral("|◀"), this, [=, this] { move(0); })->setToolTip(QStringLiteral("İlk kayıt"));
    nav->addAction(QStringLiteral("◀◀"), this, [=, this] { move(current() - 10); })->setToolTip(QStringLiteral("Önceki sayfa"));
    nav->addAction(QStringLiteral("◀"), this, [=, this] { move(current() - 1); })->setToolTip(QStringLiteral("Önceki kayıt"));
    nav->addAction(QStringLiteral("▶"), this, [=, this] { move(current() + 1); })->setToolTip(QStringLiteral("Sonraki kayıt"));
    nav->addAction(QStringLiteral("▶▶"), this, [=, this] { move(current() + 10); })->setToolTip(QStringLiteral("Sonraki sayfa"));
    nav->addAction(QStringLiteral("▶|"), this, [=, this] { move(qENFDEGER->rowCount() - 1); })->setToolTip(QStringLiteral("Son kayıt"));
    nav->addSeparator();
    nav->addAction(QStringLiteral("+"), this, [this] {
        const int row = qENFDEGER->appendRow();
        cxGrid1->setCurrentIndex(qENFDEGER->index(row, 1));
        cxGrid1->edit(qENFDEGER->index(row, 1));
    })->setToolTip(QStringLiteral("Ekle"));
    nav->addAction(QStringLiteral("−"), this, [=, this] {
        ErrorBox::guard([&] { qENFDEGER->deleteRow(current()); }, this);
    })->setToolTip(QStringLiteral("Sil"));
    nav->addAction(QStringLiteral("✎"), this, [=, this] {
        if (current() >= 0)
            cxGrid1->edit(cxGrid1->currentIndex());
    })->setToolTip(QStringLiteral("Düzelt"));
    nav->addAction(QStringLiteral("✓"), this, [this] { post(); })->setToolTip(QStringLiteral("Kaydet"));
    nav->addAction(QStringLiteral("✗"), this, [this] {
        cxGrid1->closePersistentEditor(cxGrid1->currentIndex());
        cxGrid1->reset();
    })->setToolTip(QStringLiteral("Vazgeç"));
    nav->addAction(QStringLiteral("⟳"), this, [this] {
        ErrorBox::guard([this] { qENFDEGER->open(Login1->ADOConnection1, qENFDEGER->sql()); }, this);
    })->setToolTip(QStringLiteral("Yenile"));

    auto *top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addWidget(Label1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(nav);
}

void TEnfDegerForm1::post()
{
    // Committing the open editor writes the row.
    QWidget *editor = cxGrid1->indexWidget(cxGrid1->currentIndex());
    Q_UNUSED(editor);
    cxGrid1->setCurrentIndex(cxGrid1->currentIndex());
    ErrorBox::guard([this] { qENFDEGER->post(cxGrid1->currentIndex().row()); }, this);
}

void TEnfDegerForm1::Button1Click()
{
    const QString question = QStringLiteral("Enflasyon Değer Tablosu... \rİşlemi başlatılacak! ");
    if (!Program::ask(question, QStringLiteral("Dikkat"), Program::Icon::None, this))
        return;
    HostConnection &db = Login1->ADOConnection1;
    const QString master = Login1->cxTextEdit1->text();
    {
        WaitCursor wait;
        try {
            db.execute(QStringLiteral("DROP TABLE ") + HostConnection::qualified(master, QStringLiteral("VEXU_ENFDEGER")));
        } catch (...) {
        }
        db.use(master);
        db.execute(HostSql::createIndexTable(db.engine()));
        TLogin1::runIndexScript(db);
        qENFDEGER->open(db, QStringLiteral("SELECT * FROM [VEXU_ENFDEGER] ORDER BY Id Desc"));
    }
    db.use(Login1->companyDatabase());
}
