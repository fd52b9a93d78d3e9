#include "Login.h"

#include "AppError.h"
#include "HostConnection.h"
#include "Program.h"
#include "WaitCursor.h"
#include "Widgets.h"
#include "Workbench.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TLogin1::TLogin1(Workbench &workbench, QWidget *parent) : QWidget(parent), m_workbench(workbench)
{
    setObjectName(QStringLiteral("Login1"));
    setWindowTitle(Program::kTitle);
    setFixedSize(385, 295);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // Only this window's own edits: the other windows are its children.
    setStyleSheet(QStringLiteral("#Login1 > QLineEdit:focus { background: #ffff9e; }"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    Image1 = new ClickableImage(Widgets::loginPicture(QSize(110, 250)), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 110, 250);
    connect(Image1, &ClickableImage::doubleClicked, this, [this] { ErrorBox::guard([this] { Image1DblClick(); }, this); });

    Label1 = new QLabel(QStringLiteral("Şirket Seç"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    Label1->setFont(bold);
    Label1->setGeometry(130, 10, 240, 26);

    auto makeRow = [this](const QString &panelName, const QString &caption, const QString &editName, int y,
                          QLabel *&panel, QLineEdit *&edit, int width = 150) {
        panel = new QLabel(caption, this);
        panel->setObjectName(panelName);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        panel->setIndent(6);
        panel->setGeometry(130, y, 80, 24);
        edit = new QLineEdit(this);
        edit->setObjectName(editName);
        edit->setGeometry(214, y, width, 24);
    };
    makeRow(QStringLiteral("Panel2"), QStringLiteral("Firma"), QStringLiteral("cxFirma1"), 48, Panel2, cxFirma1, 112);
    makeRow(QStringLiteral("Panel3"), QStringLiteral("Dönem"), QStringLiteral("cxDonem1"), 78, Panel3, cxDonem1, 112);
    makeRow(QStringLiteral("Panel1"), QStringLiteral("Sunucu"), QStringLiteral("cxSunucu1"), 112, Panel1, cxSunucu1);
    makeRow(QStringLiteral("Panel4"), QStringLiteral("Kullanıcı"), QStringLiteral("cxUser1"), 140, Panel4, cxUser1);
    makeRow(QStringLiteral("Panel5"), QStringLiteral("Parola"), QStringLiteral("cxPass1"), 168, Panel5, cxPass1);
    makeRow(QStringLiteral("Panel6"), QStringLiteral("Master"), QStringLiteral("cxTextEdit1"), 196, Panel6, cxTextEdit1);
    cxPass1->setEchoMode(QLineEdit::Password);

    cxUnvan1 = new QLineEdit(this);
    cxUnvan1->setObjectName(QStringLiteral("cxUnvan1"));
    cxUnvan1->hide();

    BitBtn2 = new QPushButton(QStringLiteral("Seç"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(330, 48, 38, 24);
    BitBtn3 = new QPushButton(QStringLiteral("Seç"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(330, 78, 38, 24);
    for (QPushButton *b : {BitBtn2, BitBtn3})
        b->setAutoDefault(false);

    BitBtn1 = new QPushButton(Widgets::okIcon(), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Bağlan"));
    BitBtn1->setDefault(true);
    BitBtn1->setGeometry(214, 250, 154, 34);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { BitBtn2Click(); }, this); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { BitBtn3Click(); }, this); });
    // Enter anywhere in the window means OK.
    for (QLineEdit *e : {cxFirma1, cxDonem1, cxSunucu1, cxUser1, cxPass1, cxTextEdit1})
        connect(e, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);

    for (QWidget *w : std::initializer_list<QWidget *>{Panel1, Panel4, Panel5, Panel6, cxSunucu1, cxUser1, cxPass1,
                                                       cxTextEdit1})
        w->setVisible(false);

    setTabOrder(cxFirma1, cxDonem1);
    setTabOrder(cxDonem1, BitBtn1);
    showValues(Workbench::storedLogin());
    BitBtn1->setFocus();
}

void TLogin1::showValues(const LoginValues &v)
{
    cxSunucu1->setText(v.server);
    cxUser1->setText(v.user);
    cxPass1->setText(v.password);
    cxFirma1->setText(v.company);
    cxUnvan1->setText(v.title);
    cxDonem1->setText(v.period);
    cxTextEdit1->setText(v.master);
}

LoginValues TLogin1::values() const
{
    LoginValues v;
    v.server = cxSunucu1->text();
    v.user = cxUser1->text();
    v.password = cxPass1->text();
    v.master = cxTextEdit1->text();
    v.company = cxFirma1->text();
    v.period = cxDonem1->text();
    v.title = cxUnvan1->text();
    return v;
}

void TLogin1::setCompany(const QString &code, const QString &period, const QString &title)
{
    cxFirma1->setText(code);
    cxDonem1->setText(period);
    cxUnvan1->setText(title);
}

void TLogin1::BAGLAN()
{
    WaitCursor wait;
    m_workbench.connectHost(values());
    // Started once; a later connect must not shift its ticks.
    if (!Timer1->isActive())
        Timer1->start();
}

void TLogin1::BitBtn1Click()
{
    BAGLAN();
    m_workbench.openCompany();
}

void TLogin1::BitBtn2Click()
{
    BAGLAN();
    m_workbench.pickCompany();
}

void TLogin1::BitBtn3Click()
{
    m_workbench.setCompanySearch(cxFirma1->text());
    BAGLAN();
    m_workbench.pickPeriod(cxFirma1->text());
}

void TLogin1::Image1DblClick()
{
    // The field's own flag, whether or not the window is on screen.
    const bool show = cxSunucu1->isHidden();
    for (QWidget *w : std::initializer_list<QWidget *>{Panel1, Panel4, Panel5, Panel6, cxSunucu1, cxUser1, cxPass1,
                                                       cxTextEdit1})
        w->setVisible(show);
}

void TLogin1::Timer1Timer()
{
    HostConnection &connection = m_workbench.connection();
    if (connection.isOpen()) {
        emit connectionChecked(1, QStringLiteral("Bağlandı"));
        return;
    }
    try {
        connection.reopen();
        if (connection.isOpen())
            emit connectionChecked(1, QStringLiteral("Bağlandı"));
    } catch (const AppError &e) {
        emit connectionChecked(2, QStringLiteral("Bağlantı yeniden oluşturulurken hata oluştu: ") + e.message());
    }
}

void TLogin1::closeEvent(QCloseEvent *event)
{
    event->accept();
    Program::terminate();
}
