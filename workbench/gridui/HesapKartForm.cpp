#include "HesapKartForm.h"

#include "AppError.h"
#include "Notice.h"
#include "WaitCursor.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

THesapKartForm::THesapKartForm(HostConnection &connection, QWidget *parent) : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("HesapKartForm"));
    setWindowTitle(QStringLiteral("HesapKartForm"));
    resize(602, 357);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    auto addButton = [&](const QString &name, const QString &text, QStyle::StandardPixmap icon) {
        auto *action = bar->addAction(style()->standardIcon(icon), text);
        action->setToolTip(text);
        bar->widgetForAction(action)->setObjectName(name);
        return action;
    };
    QAction *save = addButton(QStringLiteral("dxBarLargeButton3"), QStringLiteral("F2 Kaydet"), QStyle::SP_DialogSaveButton);
    QAction *cancel = addButton(QStringLiteral("dxBarLargeButton4"), QStringLiteral("F3 Vazgeç"), QStyle::SP_DialogCancelButton);
    bar->addSeparator();
    QAction *close = addButton(QStringLiteral("dxBarLargeButton6"), QStringLiteral("ESC Kapat"), QStyle::SP_DialogCloseButton);
    connect(save, &QAction::triggered, this, [this] { ErrorBox::guard([this] { dxBarLargeButton3Click(); }, this); });
    connect(cancel, &QAction::triggered, this, &THesapKartForm::dxBarLargeButton4Click);
    connect(close, &QAction::triggered, this, &THesapKartForm::dxBarLargeButton6Click);

    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("cxGroupBox1"));
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);

    // Left column: code, names, special codes; right column level with the special codes.
    struct Field
    {
        const char *label;
        const char *name;
        int maxLength;
        int row;
        int column;
        bool readOnly;
    };
    const Field fields[] = {
        {"Hesap Kodu:", "cxTextEdit1", 40, 0, 0, false},    {"Hesap Adı 1:", "cxTextEdit2", 80, 1, 0, false},
        {"Hesap Adı 2:", "cxTextEdit3", 80, 2, 0, false},   {"Hesap Adı 3:", "cxTextEdit4", 80, 3, 0, false},
        {"Özel Kod1:", "cxTextEdit8", 40, 4, 0, false},     {"Özel Kod2:", "cxTextEdit9", 40, 5, 0, false},
        {"Özel Kod3:", "cxTextEdit10", 40, 6, 0, false},    {"Özel Kod4:", "cxTextEdit11", 40, 7, 0, false},
        {"Özel Kod5:", "cxTextEdit12", 40, 8, 0, false},    {"Masraf Merkezi:", "cxTextEdit5", 40, 4, 2, false},
        {"Kdv Oran:", "cxTextEdit6", 0, 5, 2, false},       {"Kdv Kod:", "cxTextEdit7", 0, 6, 2, false},
        {"Kaynak:", "cxTextEdit13", 0, 7, 2, true},         {"Seviye:", "cxTextEdit14", 0, 8, 2, true},
    };
    for (const Field &f : fields) {
        QLineEdit *edit = addEdit(QString::fromLatin1(f.name), f.maxLength, f.readOnly);
        auto *label = new QLabel(QString::fromUtf8(f.label), box);
        label->setBuddy(edit);
        grid->addWidget(label, f.row, f.column, Qt::AlignRight);
        const bool wide = f.row < 4;
        grid->addWidget(edit, f.row, f.column + 1, 1, wide ? 3 : 1);
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    grid->setRowStretch(9, 1);
    m_code = findChild<QLineEdit *>(QStringLiteral("cxTextEdit1"));
    m_name = findChild<QLineEdit *>(QStringLiteral("cxTextEdit2"));
    findChild<QLineEdit *>(QStringLiteral("cxTextEdit13"))->setText(QStringLiteral("4"));
    findChild<QLineEdit *>(QStringLiteral("cxTextEdit14"))->setText(QStringLiteral("1"));
    // Tab order follows the table of fields, top to bottom, left column first.
    for (int i = 1; i < m_edits.size(); ++i)
        setTabOrder(m_edits.at(i - 1), m_edits.at(i));

    // The box's context menu; its shortcuts work from any field.
    auto *menu = new QMenu(box);
    QAction *menuSave = menu->addAction(QStringLiteral("Kaydet"));
    menuSave->setShortcut(Qt::Key_F2);
    QAction *menuCancel = menu->addAction(QStringLiteral("Vazgeç"));
    menuCancel->setShortcut(Qt::Key_F3);
    QAction *menuClose = menu->addAction(QStringLiteral("Kapat"));
    menuClose->setShortcut(Qt::Key_Escape);
    for (QAction *a : {menuSave, menuCancel, menuClose}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(menuSave, &QAction::triggered, save, &QAction::trigger);
    connect(menuCancel, &QAction::triggered, this, &THesapKartForm::dxBarLargeButton4Click);
    connect(menuClose, &QAction::triggered, this, &THesapKartForm::dxBarLargeButton6Click);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [menu, box](const QPoint &at) { menu->popup(box->mapToGlobal(at)); });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i)
        status->addWidget(new QLabel(status), i == 2 ? 1 : 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(bar);
    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(8, 4, 8, 4);
    middle->addWidget(box, 1);
    layout->addLayout(middle, 1);
    layout->addWidget(status);
}

QLineEdit *THesapKartForm::addEdit(const QString &name, int maxLength, bool readOnly)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    if (readOnly) {
        edit->setFocusPolicy(Qt::NoFocus);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    } else {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(13);
        font.setBold(true);
        edit->setFont(font);
        edit->setStyleSheet(QStringLiteral("QLineEdit:focus { background: #FFFF80; color: black; }"));
    }
    m_edits.append(edit);
    return edit;
}

AccountCardFields THesapKartForm::fields() const
{
    auto text = [this](const char *name) { return findChild<QLineEdit *>(QString::fromLatin1(name))->text(); };
    AccountCardFields f;
    f.code = text("cxTextEdit1");
    f.name1 = text("cxTextEdit2");
    f.name2 = text("cxTextEdit3");
    f.name3 = text("cxTextEdit4");
    f.costCentre = text("cxTextEdit5");
    f.vatRate = text("cxTextEdit6");
    f.vatCode = text("cxTextEdit7");
    for (int i = 0; i < 5; ++i)
        f.specialCodes[i] = findChild<QLineEdit *>(QStringLiteral("cxTextEdit%1").arg(8 + i))->text();
    f.source = text("cxTextEdit13");
    f.level = text("cxTextEdit14");
    return f;
}

void THesapKartForm::inform(const QString &text)
{
    if (m_message) {
        m_message(text);
        return;
    }
    Notice::show(text, this);
}

void THesapKartForm::dxBarLargeButton3Click()
{
    const AccountCardFields f = fields();
    const QString problem = AccountCard::check(f);
    if (!problem.isEmpty()) {
        inform(problem);
        return;
    }
    {
        WaitCursor wait;
        AccountCard::insert(m_connection, f);
    }
    inform(QStringLiteral("Kayıt Tamamlandı"));
    accept();
}

void THesapKartForm::dxBarLargeButton4Click()
{
    reject();
}

void THesapKartForm::dxBarLargeButton6Click()
{
    reject();
}
