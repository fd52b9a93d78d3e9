#include "SirketList.h"

#include "AppError.h"
#include "CompanyList.h"
#include "CompanySession.h"
#include "RowStore.h"
#include "RowStoreModel.h"
#include "StoreLoader.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The fields the list binds: every one must be a column of SIRKET.
QList<FieldDef> declaredFields()
{
    QList<FieldDef> fields;
    const char *texts[] = {"SIRKISAADI", "SIRUZUNADI1", "SIRUZUNADI2", "SIRYASALADI", "SIRACIKLAMA1", "SIRACIKLAMA2",
                           "SIRACIKLAMA3", "SIROZELKOD1", "SIROZELKOD2", "SIROZELKOD3", "SIRPATH", "SIRDBSERVER",
                           "SIRDBNAME", "SIRDBALIAS", "SIRABAGFIRKOD"};
    fields.append({QStringLiteral("SIRKOD"), FieldType::Text, 40});
    fields.append({QStringLiteral("SIRDONEM"), FieldType::Integer, 0});
    for (const char *name : texts)
        fields.append({QString::fromLatin1(name), FieldType::Text, 0});
    fields.append({QStringLiteral("SIRDONBASTAR"), FieldType::DateTime, 0});
    fields.append({QStringLiteral("SIRDONSONTAR"), FieldType::DateTime, 0});
    return fields;
}

// Reports every key released in the search box.
class KeyUpFilter : public QObject
{
public:
    KeyUpFilter(QObject *parent, std::function<void()> onKeyUp) : QObject(parent), m_onKeyUp(std::move(onKeyUp)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            m_onKeyUp();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onKeyUp;
};

class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(QObject *parent, std::function<void()> onDoubleClick)
        : QObject(parent), m_onDoubleClick(std::move(onDoubleClick))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_onDoubleClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

TSirketForm::TSirketForm(CompanySession &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("SirketForm"));
    setWindowTitle(QStringLiteral("Sirket Seç"));
    resize(714, 408);

    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit1->setPlaceholderText(QStringLiteral("Firma kodu, dönem veya kısa ad"));
    Button1 = new QPushButton(QStringLiteral("Seç"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    qSirketList = new RowStore(QStringLiteral("qSirketList"), this);
    qSirketList->setFields(declaredFields());
    QList<RowStoreModel::Column> shown;
    for (const char *name : {"SIRKOD", "SIRDONEM", "SIRKISAADI", "SIRUZUNADI1"})
        shown.append({QString::fromLatin1(name), QString::fromLatin1(name), [](const QVariant &v) { return v.toString(); }});
    DataSource1 = new RowStoreModel(*qSirketList, shown, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->setVisible(false);
    const int widths[] = {150, 60, 306, 141};
    for (int i = 0; i < 4; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // A title wider than its column is cut at its end, not on both sides.
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *top = new QHBoxLayout;
    top->addWidget(cxTextEdit1, 1);
    top->addWidget(Button1);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);

    cxTextEdit1->installEventFilter(
        new KeyUpFilter(this, [this] { ErrorBox::guard([this] { cxTextEdit1KeyUp(); }, this); }));
    connect(Button1, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { Button1Click(); }, this); });
    // Anywhere on the grid, also below the rows or on an empty list.
    DBGrid1->viewport()->installEventFilter(new DoubleClickFilter(this, [this] {
        ErrorBox::guard([this] { Button1Click(); }, this);
    }));
}

void TSirketForm::open(const std::function<std::unique_ptr<HostQuery>(CompanyList &)> &select)
{
    // A failing statement leaves the list empty.
    qSirketList->close();
    CompanyList companies(m_session.connection(), m_session.masterDatabase());
    const std::unique_ptr<HostQuery> rows = select(companies);
    loadStore(*qSirketList, *rows);
    if (qSirketList->recordCount() > 0)
        DBGrid1->setCurrentIndex(DataSource1->index(0, 0));
}

void TSirketForm::openAll()
{
    open([](CompanyList &companies) { return companies.all(); });
}

void TSirketForm::openCompany(const QString &companyCode)
{
    open([&](CompanyList &companies) { return companies.company(companyCode); });
}

void TSirketForm::setSearchText(const QString &text)
{
    cxTextEdit1->setText(text);
}

void TSirketForm::cxTextEdit1KeyUp()
{
    const QString text = cxTextEdit1->text();
    open([&](CompanyList &companies) { return companies.startingWith(text); });
}

void TSirketForm::Button1Click()
{
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
    auto text = [&](const QString &field) {
        const QVariant v = row < 0 || row >= qSirketList->recordCount()
                               ? QVariant()
                               : qSirketList->valueAt(row, qSirketList->fieldIndex(field));
        return v.isNull() ? QString() : v.toString();
    };
    emit chosen(text(QStringLiteral("SIRKOD")), text(QStringLiteral("SIRDONEM")), text(QStringLiteral("SIRUZUNADI1")));
    accept();
}
