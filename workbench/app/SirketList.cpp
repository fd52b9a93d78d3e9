#include "SirketList.h"

#include "AppError.h"
#include "Globals.h"
#include "HostConnection.h"
#include "Login.h"
#include "RecordModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

const QStringList kDeclared = {
    QStringLiteral("SIRKOD"),       QStringLiteral("SIRDONEM"),      QStringLiteral("SIRKISAADI"),
    QStringLiteral("SIRUZUNADI1"),  QStringLiteral("SIRUZUNADI2"),   QStringLiteral("SIRYASALADI"),
    QStringLiteral("SIRACIKLAMA1"), QStringLiteral("SIRACIKLAMA2"),  QStringLiteral("SIRACIKLAMA3"),
    QStringLiteral("SIROZELKOD1"),  QStringLiteral("SIROZELKOD2"),   QStringLiteral("SIROZELKOD3"),
    QStringLiteral("SIRPATH"),      QStringLiteral("SIRDBSERVER"),   QStringLiteral("SIRDBNAME"),
    QStringLiteral("SIRDBALIAS"),   QStringLiteral("SIRABAGFIRKOD"), QStringLiteral("SIRDONBASTAR"),
    QStringLiteral("SIRDONSONTAR")};
const QStringList kShown = {QStringLiteral("SIRKOD"), QStringLiteral("SIRDONEM"), QStringLiteral("SIRKISAADI"),
                            QStringLiteral("SIRUZUNADI1")};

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

QString sirketTable(const QString &master)
{
    return HostConnection::qualified(master, QStringLiteral("SIRKET"));
}

} // namespace

TSirketForm::TSirketForm(QWidget *parent) : QDialog(parent)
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

    qSirketList = new RecordModel(QStringLiteral("qSirketList"), kDeclared, kShown, this);
    qSirketList->setObjectName(QStringLiteral("qSirketList"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(qSirketList);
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

void TSirketForm::showFromFirstRow()
{
    if (qSirketList->rowCount() > 0)
        DBGrid1->setCurrentIndex(qSirketList->index(0, 0));
}

void TSirketForm::openAll(const QString &master)
{
    qSirketList->open(Login1->ADOConnection1, QStringLiteral("SELECT * FROM ") + sirketTable(master));
    showFromFirstRow();
}

void TSirketForm::openCompany(const QString &master, const QString &companyCode)
{
    qSirketList->open(Login1->ADOConnection1,
                      QStringLiteral("SELECT * FROM ") + sirketTable(master) + QStringLiteral(" WHERE SIRKOD=:pKOD"),
                      {{QStringLiteral("pKOD"), companyCode}});
    showFromFirstRow();
}

void TSirketForm::cxTextEdit1KeyUp()
{
    const QString pattern = cxTextEdit1->text() + QLatin1Char('%');
    try {
        qSirketList->open(Login1->ADOConnection1,
                          QStringLiteral("SELECT * FROM ") + sirketTable(Login1->cxTextEdit1->text())
                              + QStringLiteral(" WHERE SIRKOD LIKE :p1 OR CAST(SIRDONEM AS VARCHAR(10)) LIKE :p2"
                                               " OR SIRKISAADI LIKE :p3"),
                          {{QStringLiteral("p1"), pattern}, {QStringLiteral("p2"), pattern}, {QStringLiteral("p3"), pattern}});
    } catch (...) {
        qSirketList->close();
        throw;
    }
    showFromFirstRow();
}

void TSirketForm::Button1Click()
{
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
    auto text = [&](const QString &field) {
        const QVariant v = qSirketList->value(row, field);
        return v.isNull() ? QString() : v.toString();
    };
    Login1->cxFirma1->setText(text(QStringLiteral("SIRKOD")));
    Login1->cxDonem1->setText(text(QStringLiteral("SIRDONEM")));
    Login1->cxUnvan1->setText(text(QStringLiteral("SIRUZUNADI1")));
    accept();
}
