#include "Login.h"

#include "AppError.h"
#include "Program.h"
#include "GridFile.h"
#include "IndexTable.h"
#include "IniFile.h"
#include "Menuler.h"
#include "Protect.h"
#include "SirketList.h"
#include "TextFile.h"
#include "WaitCursor.h"
#include "Widgets.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <exception>

namespace {
const QString kSection = QStringLiteral("KAYNAK");
} // namespace

TLogin1::TLogin1(QWidget *parent) : QWidget(parent)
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
    readSettings();
    BitBtn1->setFocus();
}

void TLogin1::readSettings()
{
    const IniFile ini(Program::settingsPath());
    cxSunucu1->setText(ini.readString(kSection, QStringLiteral("Sunucu"), QStringLiteral(".\\QAVRO")));
    cxUser1->setText(ini.readString(kSection, QStringLiteral("Kullanici"), QStringLiteral("sa")));
    const QString stored = ini.readString(kSection, QStringLiteral("Parola"), QString());
    // A value that is not ours to open (another account's file) leaves the field empty.
    cxPass1->setText(stored.isEmpty() ? QString() : Protect::unprotect(stored).value_or(QString()));
    cxFirma1->setText(ini.readString(kSection, QStringLiteral("Firma"), QString()));
    cxUnvan1->setText(ini.readString(kSection, QStringLiteral("Unvan"), QString()));
    cxDonem1->setText(ini.readString(kSection, QStringLiteral("Donem"), QStringLiteral("2023")));
    cxTextEdit1->setText(ini.readString(kSection, QStringLiteral("MASTER"), QStringLiteral("QAVRO_MASTERV8")));
}

void TLogin1::writeSettings()
{
    const IniFile ini(Program::settingsPath());
    ini.writeString(kSection, QStringLiteral("Sunucu"), cxSunucu1->text());
    ini.writeString(kSection, QStringLiteral("Kullanici"), cxUser1->text());
    QString password;
    try {
        password = Protect::protect(cxPass1->text());
    } catch (const AppError &error) {
        // The connect stands; only the password is not kept for the next start.
        Program::inform(QStringLiteral("Parola kaydedilemedi, bir sonraki girişte yeniden yazılmalı.\r") + error.message(), this);
    }
    ini.writeString(kSection, QStringLiteral("Parola"), password);
    ini.writeString(kSection, QStringLiteral("Firma"), cxFirma1->text());
    ini.writeString(kSection, QStringLiteral("Unvan"), cxUnvan1->text());
    ini.writeString(kSection, QStringLiteral("Donem"), cxDonem1->text());
    ini.writeString(kSection, QStringLiteral("MASTER"), cxTextEdit1->text());
    ini.writeDate(QStringLiteral("Login"), QStringLiteral("LastLogin "), QDate::currentDate());
}

QString TLogin1::gridFileName() const
{
    return cxFirma1->text() + QLatin1Char('_') + cxDonem1->text() + QStringLiteral(".vexu");
}

QString TLogin1::companyDatabase() const
{
    return QStringLiteral("QAVRO_") + cxFirma1->text() + QLatin1Char('_') + cxDonem1->text();
}

void TLogin1::BAGLAN()
{
    WaitCursor wait;
    HostConnection::Settings s;
    s.server = cxSunucu1->text();
    s.user = cxUser1->text();
    s.password = cxPass1->text();
    s.master = cxTextEdit1->text();
    ADOConnection1.close();
    ADOConnection1.open(s);
    // Started once; a later connect must not shift its ticks.
    if (!Timer1->isActive())
        Timer1->start();
    writeSettings();
}

void TLogin1::prepareIndexTable()
{
    ADOConnection1.use(cxTextEdit1->text());
    try {
        IndexTable::runScript(ADOConnection1);
    } catch (...) {
        const std::exception_ptr scriptError = std::current_exception();
        ADOConnection1.use(cxTextEdit1->text());
        try {
            IndexTable::create(ADOConnection1);
        } catch (...) {
            // With the table there, the script failed for a reason of its own
            // (a lock, a bad line): the create's "already an object" would hide it.
            if (IndexTable::existsInCurrentDatabase(ADOConnection1))
                std::rethrow_exception(scriptError);
            throw;
        }
        IndexTable::runScript(ADOConnection1);
    }
}

void TLogin1::BitBtn1Click()
{
    BAGLAN();
    prepareIndexTable();
    // The code and period also name files in the current directory.
    if (!Program::isSafeNamePart(cxFirma1->text()) || !Program::isSafeNamePart(cxDonem1->text()))
        throw AppError(QStringLiteral("Firma kodu veya dönem geçersiz: \"%1_%2\". Bu değerler klasör ayırıcı, "
                                      "\"..\" veya dosya adında kullanılamayan karakter içeremez.")
                           .arg(cxFirma1->text(), cxDonem1->text()));
    const GridFile::Lock lock(gridFileName(), cxFirma1->text(), cxDonem1->text());
    ADOConnection1.use(companyDatabase());
    Menuler1->setWindowTitle(Menuler1->windowTitle() + QStringLiteral(" Firma Kodu: ") + cxFirma1->text()
                             + QLatin1Char('_') + cxDonem1->text());
    Menuler1->addCompanyRow(cxFirma1->text(), cxUnvan1->text(), cxDonem1->text());
    Menuler1->exec();
}

void TLogin1::BitBtn2Click()
{
    BAGLAN();
    SirketForm->openAll(cxTextEdit1->text());
    SirketForm->exec();
}

void TLogin1::BitBtn3Click()
{
    SirketForm->cxTextEdit1->setText(cxFirma1->text());
    BAGLAN();
    SirketForm->openCompany(cxTextEdit1->text(), cxFirma1->text());
    SirketForm->exec();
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
    if (ADOConnection1.isOpen()) {
        Menuler1->setStatusPanel(1, QStringLiteral("Bağlandı"));
        return;
    }
    try {
        ADOConnection1.reopen();
        if (ADOConnection1.isOpen())
            Menuler1->setStatusPanel(1, QStringLiteral("Bağlandı"));
    } catch (const AppError &e) {
        Menuler1->setStatusPanel(2, QStringLiteral("Bağlantı yeniden oluşturulurken hata oluştu: ") + e.message());
    }
}

void TLogin1::closeEvent(QCloseEvent *event)
{
    event->accept();
    Program::terminate();
}
