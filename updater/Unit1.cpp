#include "Unit1.h"

#include "AppError.h"
#include "IniFile.h"
#include "Installer.h"
#include "AnsiCodec.h"
#include "Notice.h"
#include "Platform.h"
#include "Unit2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kStart = QStringLiteral("Başlat");
const QString kEnd = QStringLiteral("Son");

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QFrame *block(QWidget *parent, QRect geometry, const QColor &color)
{
    auto *f = new QFrame(parent);
    f->setGeometry(geometry);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, color);
    f->setPalette(p);
    return f;
}

QToolButton *button(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

QPixmap stripPicture()
{
    QPixmap pm(301, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, QColor(0x7f, 0xd0, 0xff));
    g.setColorAt(0.5, QColor(0x2a, 0x8c, 0xe0));
    g.setColorAt(1, QColor(0x14, 0x5a, 0xa8));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 1, 301, 14), 3, 3);
    p.setPen(QPen(QColor(255, 255, 255, 50), 3));
    for (int x = -16; x < 301; x += 12)
        p.drawLine(x, 15, x + 12, 1);
    return pm;
}

QPixmap dotPicture(const QColor &color)
{
    QPixmap pm(15, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(6, 6), 6);
    g.setColorAt(0, color.lighter(160));
    g.setColorAt(1, color);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
    return pm;
}

} // namespace

UpdaterEnvironment UpdaterEnvironment::forExecutable(const QString &executablePath)
{
    UpdaterEnvironment env;
    env.settingsPath = IniFile::besideExecutable(executablePath);
    env.programFolder = QFileInfo(executablePath).absolutePath();
    env.backupPath = QStringLiteral("UPDATE.OLD");
    env.changeLogPath = QStringLiteral("ChangeLog.txt");
    return env;
}

TGuncelle1::TGuncelle1(UpdaterEnvironment environment, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_env(std::move(environment))
{
    setObjectName(QStringLiteral("Guncelle1"));
    buildLayout();
    m_http.setCaCertificates(m_env.roots);
    connect(&m_http, &Downloader::connected, this, &TGuncelle1::IdHTTP1Connected);
    connect(&m_http, &Downloader::workBegin, this, &TGuncelle1::IdHTTP1WorkBegin);
    connect(&m_http, &Downloader::work, this, &TGuncelle1::IdHTTP1Work);
    connect(&m_http, &Downloader::workEnd, this, &TGuncelle1::IdHTTP1WorkEnd);
    connect(&m_http, &Downloader::disconnected, this, &TGuncelle1::IdHTTP1Disconnected);

    m_settings = UpdaterSettings::load(m_env.settingsPath);
    removeLeftovers();
    Timer2->start();
}

void TGuncelle1::buildLayout()
{
    setWindowTitle(QStringLiteral("Güncelle  v.1.4"));
    setFixedSize(449, 285);
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    setFont(f);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    QFrame *band = block(this, QRect(0, 0, 449, 81), palette().color(QPalette::ToolTipBase));
    label(band, "Label2", QStringLiteral("Bu işlem Internet bağlantı hızına göre bir kaç dakika sürebilir."),
          QRect(12, 10, 430, 16), true);
    label(band, "Label3", QStringLiteral("Programın son sürümü denetlenecek ve program güncellenecektir."),
          QRect(12, 32, 430, 16), true);
    label(band, "Label4", QStringLiteral("Güncelleme tamamlandığında program yeniden çalıştırılacaktır."),
          QRect(12, 54, 430, 16));
    for (QLabel *l : band->findChildren<QLabel *>()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, palette().color(QPalette::ToolTipText));
        l->setPalette(p);
    }

    auto *caption = label(this, "StaticText2", QStringLiteral("Bağlanılan Yer:"), QRect(12, 96, 100, 17), true);
    caption->setFrameShape(QFrame::NoFrame);
    Label5 = label(this, "Label5", QString(), QRect(112, 96, 320, 17));
    Label1 = label(this, "Label1", QStringLiteral("Yükleniyor..."), QRect(64, 128, 268, 17));
    Label1->hide();

    buildProgressStrip();
    buildBusyDots();

    SpeedButton2 = button(this, "SpeedButton2", QStringLiteral("Gelen Mesaj"), QRect(12, 218, 96, 34));
    SpeedButton4 = button(this, "SpeedButton4", QStringLiteral("?"), QRect(112, 218, 34, 34));
    SpeedButton3 = button(this, "SpeedButton3", QStringLiteral("İptal"), QRect(236, 218, 57, 34));
    SpeedButton1 = button(this, "SpeedButton1", kStart, QRect(299, 218, 138, 34));
    connect(SpeedButton1, &QToolButton::clicked, this, &TGuncelle1::Baslat);
    connect(SpeedButton2, &QToolButton::clicked, this, &TGuncelle1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TGuncelle1::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TGuncelle1::SpeedButton4Click);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 285 - 21, 449, 21);
    struct Panel { int width; Qt::Alignment align; bool bevel; const char *text; };
    const Panel panels[] = {{130, Qt::AlignLeft, true, "-"},
                            {40, Qt::AlignRight, false, "Gelen:"},
                            {90, Qt::AlignRight, true, "0"},
                            {90, Qt::AlignRight, true, "0"},
                            {50, Qt::AlignLeft, false, ""}};
    for (int i = 0; i < 5; ++i) {
        auto *p = new QLabel(QString::fromUtf8(panels[i].text), StatusBar1);
        p->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        p->setFixedWidth(panels[i].width);
        p->setAlignment(panels[i].align | Qt::AlignVCenter);
        p->setFrameShape(panels[i].bevel ? QFrame::StyledPanel : QFrame::NoFrame);
        p->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(p);
        m_panels.append(p);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TGuncelle1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TGuncelle1::Timer2Timer);
}

void TGuncelle1::buildProgressStrip()
{
    // Back to front: band, track, sliding picture, percentage, left line, cover.
    block(this, QRect(0, 152, 449, 27), palette().color(QPalette::Dark));
    block(this, QRect(64, 159, 268, 18), QColor(0x1c, 0x3b, 0x6e));
    Image5 = new QLabel(this);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->setPixmap(stripPicture());
    Image5->setGeometry(-244, 159, 301, 16);
    Label6 = label(this, "Label6", QStringLiteral("0"), QRect(191, 162, 60, 13), true);
    Label6->setAttribute(Qt::WA_TranslucentBackground);
    QPalette lp = Label6->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    Label6->setPalette(lp);
    block(this, QRect(64, 159, 1, 18), QColor(0x9a, 0xa4, 0xb0));
    block(this, QRect(-7, 159, 69, 19), palette().color(QPalette::Dark));
}

void TGuncelle1::buildBusyDots()
{
    const QPixmap still = dotPicture(QColor(0x55, 0x5b, 0x63));
    QLabel **dots[] = {&Image4, &Image3, &Image2, &Image1};
    const char *names[] = {"Image4", "Image3", "Image2", "Image1"};
    for (int i = 0; i < 4; ++i) {
        auto *d = new QLabel(this);
        d->setObjectName(QLatin1String(names[i]));
        d->setPixmap(still);
        d->setGeometry(276 + 14 * i, 184, 15, 15);
        *dots[i] = d;
    }
    Gezer1 = new QLabel(this);
    Gezer1->setObjectName(QStringLiteral("Gezer1"));
    Gezer1->setPixmap(dotPicture(QColor(0x3d, 0xd8, 0x6a)));
    Gezer1->setGeometry(500, 128, 15, 15);
}

QString TGuncelle1::targetPath() const
{
    return QDir(m_env.programFolder).filePath(m_settings.programFileName());
}

void TGuncelle1::removeLeftovers()
{
    // Only where no other updater of the program runs: its folder is in use.
    // Nothing is written at start: without a lock file no update has run here
    // that could have left anything, and the next update's start cleans up.
    if (!m_settings.problem().isNull())
        return;
    ProgramLock lock(m_env.programFolder, m_settings.programFileName(), ProgramLock::Open::OnlyIfThere);
    if (lock.tryAcquire())
        lock.removeLeftovers();
}

QString TGuncelle1::panelText(int panel) const
{
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

void TGuncelle1::setPanel(int panel, const QString &text)
{
    m_panels[panel]->setText(text);
}

void TGuncelle1::setPercentTexts(int labelPercent, int titlePercent)
{
    Label6->setText(QString::number(labelPercent) + QLatin1Char('%'));
    Notice::setTitle(QStringLiteral("Güncelle %1%").arg(titlePercent));
}

void TGuncelle1::Timer2Timer()
{
    if (m_countdown >= 1 && m_countdown <= 5)
        SpeedButton1->setText(QStringLiteral("%1  [%2]").arg(kStart).arg(m_countdown));
    if (m_countdown == 0)
        Baslat();
    --m_countdown;
}

void TGuncelle1::Baslat()
{
    if (SpeedButton1->text() == kEnd) {
        Q_EMIT endRequested();
        return;
    }
    if (m_http.isRunning())
        return;
    SpeedButton1->setText(kStart);
    Label1->show();
    SpeedButton3->setEnabled(true);
    SpeedButton1->setEnabled(false);
    Timer1->start();
    Timer2->stop();
    setPanel(0, QStringLiteral("Yükleme başladı"));
    ErrorBox::guard([this] { download(); }, this);
    Timer1->stop();
}

void TGuncelle1::download()
{
    const QString problem = m_settings.problem();
    if (!problem.isNull())
        throw AppError(problem);
    const QString &exe = m_settings.exeFile;
    const QString target = targetPath();
    const QString name = m_settings.programFileName();

    // One update of the program at a time: two at once could each find the
    // other's release not yet installed and swap in the older one last.
    ProgramLock lock(m_env.programFolder, name);
    waitFor(lock);
    lock.removeLeftovers();

    // The new program arrives beside the old one, in a folder of its own, and
    // takes its place only once it is complete and its signature checks out.
    StagedProgram staged(m_env.programFolder, name);
    Label1->setText(exe + QStringLiteral(" Yükleniyor..."));
    m_http.setLimit(m_settings.maxDownloadBytes());
    m_http.get(QUrl(m_settings.link1), &staged.file());
    Timer1->stop();
    staged.sync();

    const SignatureVerifier::Result check = m_env.verifier.check(staged.file(), exe);
    if (!check.ok)
        throw AppError(QStringLiteral("İndirilen dosya imza denetiminden geçemedi; silindi ve çalıştırılmadı.\n%1")
                           .arg(check.reason));
    if (!staged.startable())
        throw AppError(QStringLiteral("İndirilen dosya bu bilgisayarda çalıştırılabilen bir program değil; kurulmadı."));
    // A signed release may be served again later, with a known fault: the
    // installed program's signing time is the floor, read right before the swap.
    const QDateTime floor = SignatureVerifier::rollbackFloor(target);
    if (!check.signedAt.isValid() || (floor.isValid() && check.signedAt <= floor))
        throw AppError(QStringLiteral("İndirilen sürüm kurulu sürümden eski; kurulmadı."));
    staged.install(m_env.backupPath);

    Notice::show(QStringLiteral("Yükleme Tamamlandı\r Program şimdi yeniden çalıştırılacak!"), this);
    QProcess program;
    program.setProgram(target);
    if (!program.startDetached())
        ErrorBox::show(QStringLiteral("Yeni program kuruldu ama başlatılamadı: %1").arg(program.errorString()), this);
    Q_EMIT endRequested();
}

void TGuncelle1::waitFor(ProgramLock &lock)
{
    if (lock.tryAcquire())
        return;
    setPanel(0, QStringLiteral("Başka bir güncelleme sürüyor; bekleniyor..."));
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(200);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (lock.tryAcquire())
            loop.quit();
    });
    connect(this, &TGuncelle1::closed, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    if (!lock.held())
        throw AppError(QStringLiteral("İşlem iptal edildi."));
    setPanel(0, QStringLiteral("Yükleme başladı"));
}

void TGuncelle1::IdHTTP1Connected(const QString &host)
{
    QApplication::beep();
    setPanel(0, QStringLiteral("Bağlandı"));
    SpeedButton1->setEnabled(false);
    Label5->setText(host);
}

void TGuncelle1::IdHTTP1WorkBegin(qint64 workCountMax)
{
    setPanel(3, Progress::bytes(workCountMax));
    m_gauge.setMaxValue(workCountMax);
    const int p = m_gauge.percentDone();
    setPercentTexts(p + 1, p + 1);
    setPanel(0, QStringLiteral("Yükleniyor..."));
    m_gauge.setMaxValue(workCountMax);
}

void TGuncelle1::IdHTTP1Work(qint64 workCount)
{
    const QString text = Progress::bytes(workCount);
    setPanel(2, text);
    m_gauge.setProgress(workCount);
    const int p = m_gauge.percentDone();
    Image5->move(Progress::stripLeft(p), Image5->y());
    setPercentTexts(p, p + 1);
    setPanel(2, text);
}

void TGuncelle1::IdHTTP1WorkEnd()
{
    setPanel(0, QStringLiteral("İşlem Tamamlandı."));
    SpeedButton1->setText(kEnd);
}

void TGuncelle1::IdHTTP1Disconnected()
{
    setPanel(0, QStringLiteral("Koptu"));
    SpeedButton1->setEnabled(true);
}

void TGuncelle1::Timer1Timer()
{
    Gezer1->move(Gezer1->x(), Image1->y());
    ++m_dotStep;
    QLabel *const stops[] = {Image4, Image3, Image2, Image1};
    if (m_dotStep >= 1 && m_dotStep <= 4)
        Gezer1->move(stops[m_dotStep - 1]->x(), Gezer1->y());
    if (m_dotStep == 4)
        m_dotStep = 0;
}

void TGuncelle1::SpeedButton2Click()
{
    const PageFetcher::Result page = m_page.fetch(QUrl(m_settings.link2));
    if (!page.error.isNull()) {
        setPanel(0, page.error);
        Tone::play(2000, 500);
    }
    if (!m_form2)
        return;
    QString text = PageText::decode(page.body);
    if (page.cut)
        text += QStringLiteral("\n\n(Sayfa %1 MB'tan uzun; yalnızca ilk %1 MB'ı gösteriliyor.)")
                    .arg(PageFetcher::kMaxBytes / (1024 * 1024));
    m_form2->setText(text);
    m_form2->move(frameGeometry().left() + frameGeometry().width(), frameGeometry().top());
    m_form2->exec();
    // A failed fetch that left nothing to keep does not wipe an earlier change log.
    if (!page.error.isNull() && m_form2->text().isEmpty() && QFileInfo::exists(m_env.changeLogPath))
        return;
    ErrorBox::guard([this] { m_form2->saveTo(m_env.changeLogPath); }, this);
}

void TGuncelle1::SpeedButton3Click()
{
    Timer2->stop();
    Notice::show(QStringLiteral("İşlem iptal edildi.\rGüncelleme sonlandırılacak."), this);
    m_http.abort();
    close();
}

void TGuncelle1::SpeedButton4Click()
{
    Notice::show(QStringLiteral("Güncelle\rVersiyon 1.0.0.4"), this);
}

void TGuncelle1::FormClose()
{
    m_settings.save(m_env.settingsPath, x(), y());
}

void TGuncelle1::closeEvent(QCloseEvent *event)
{
    ErrorBox::guard([this] { FormClose(); }, this);
    // Closing ends the updater; a fetch still running is dropped with it.
    m_http.abort();
    event->accept();
    Q_EMIT closed();
}
