// "Excel'e Aktar" against a real LibreOffice Calc on a private X server with
// a window manager: the rows are exported, then read back from the sheet by
// Calc's own copy. Skips with a message where Xvfb, openbox or Calc is missing.

#include "ExcelExport.h"
#include "Formats.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "X11Property.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QString missingTools()
{
    QStringList missing;
    for (const char *tool : {"Xvfb", "openbox", "localc", "localedef"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    }
    return missing.join(QLatin1String(", "));
}

pid_t spawn(const QList<QByteArray> &command)
{
    QList<char *> argv;
    for (const QByteArray &a : command)
        argv << const_cast<char *>(a.constData());
    argv << nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devnull = ::open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv.first(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(devnull);
    return rc == 0 ? pid : 0;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Every process whose command line names the marker (Calc's private profile).
QList<pid_t> processesNaming(const QByteArray &marker)
{
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == ::getpid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
            found << pid;
    }
    return found;
}

// The private X server and window manager, up before the application exists.
struct XSession
{
    pid_t server = 0;
    pid_t manager = 0;

    bool start()
    {
        for (int display = 70; display < 120 && !server; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            const QByteArray name = ":" + QByteArray::number(display);
            server = spawn({"Xvfb", name, "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
            for (int i = 0; i < 100 && server; ++i) {
                if (::waitpid(server, nullptr, WNOHANG) == server) {
                    server = 0; // lost the race for this display
                    break;
                }
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) {
                    qputenv("DISPLAY", name);
                    break;
                }
                ::usleep(100000);
            }
        }
        if (!server)
            return false;
        manager = spawn({"openbox"});
        // Up once it announces itself on the root window.
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            up = !ExcelExport::windowProperty(display, DefaultRootWindow(display), check, XA_WINDOW).isEmpty();
            if (!up)
                ::usleep(100000);
        }
        XCloseDisplay(display);
        return up;
    }

    ~XSession()
    {
        stop(manager);
        stop(server);
    }
};

// Types a key with modifiers held into whatever has the focus, as a user would.
void typeKey(std::initializer_list<KeySym> modifiers, KeySym key)
{
    Display *display = XOpenDisplay(nullptr);
    for (KeySym m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    for (KeySym m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

// Closes the first-run tip as a user would: brings it to the front and
// presses Escape once it has the focus. True once done.
bool closeTip()
{
    Display *display = XOpenDisplay(nullptr);
    const Window root = DefaultRootWindow(display);
    Window tip = 0;
    const Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
    for (const Window w : ExcelExport::windowProperty(display, root, clients, XA_WINDOW)) {
        char *name = nullptr;
        if (XFetchName(display, w, &name) && name) {
            if (QByteArray(name).startsWith("Tip of the Day"))
                tip = w;
            XFree(name);
        }
        if (tip)
            break;
    }
    bool closed = false;
    if (tip) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == tip) {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
            closed = true;
        } else {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = tip;
            event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    return closed;
}

// The screen as a picture into the folder named by KORVEN_SHOTS, to look at.
void shoot(const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEN_SHOTS");
    if (folder.isEmpty())
        return;
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + file + QStringLiteral(".png")});
}

// Records the messages instead of showing a modal box.
class TestDesktop : public ExcelExport::SystemDesktop
{
public:
    using SystemDesktop::SystemDesktop;
    void message(const QString &text, QWidget *) override { messages << text; }
    ExcelExport::SheetState sheetState() override
    {
        const ExcelExport::SheetState state = SystemDesktop::sheetState();
        if (states.isEmpty() || states.last() != state)
            states << state;
        return state;
    }
    QStringList messages;
    QList<ExcelExport::SheetState> states; // each change seen while waiting
};

} // namespace

class TestExcelCalc : public QObject
{
    Q_OBJECT

public:
    explicit TestExcelCalc(bool xUp) : m_xUp(xUp) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rowsArriveInTheSheet_data();
    void rowsArriveInTheSheet();
    void noWindowInTimeTypesNothing();

private:
    void killCalc();
    QString readSheetBack();

    bool m_xUp;
    QTemporaryDir m_dir;
    QString m_profile; // the Calc profile of the running locale
    QStandardItemModel m_model;
    QTableView m_view;
};

void TestExcelCalc::initTestCase()
{
    const QString missing = missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("not installed: %1 (scripts/setup.sh installs them)").arg(missing)));
    QVERIFY2(m_xUp, "Xvfb with openbox did not come up");
    QVERIFY(m_dir.isValid());
    // A Turkish locale of our own, so the test needs no system-wide one.
    const QString locales = m_dir.filePath(QStringLiteral("locales"));
    QDir().mkpath(locales);
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("tr_TR"), QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), locales + QStringLiteral("/tr_TR.UTF-8")});
    QVERIFY(localedef.waitForFinished(60000));
    QVERIFY2(QFile::exists(locales + QStringLiteral("/tr_TR.UTF-8/LC_CTYPE")), localedef.readAllStandardError().constData());
    qputenv("LOCPATH", locales.toLocal8Bit());

    m_model.setColumnCount(5);
    m_model.setHorizontalHeaderLabels({QStringLiteral("EVRAK TARİHİ"), QStringLiteral("HESAP KODU"), QStringLiteral("HESAP ADI"),
                                       QStringLiteral("TUTAR"), QStringLiteral("Seç")});
    m_view.setModel(&m_model);
}

void TestExcelCalc::cleanupTestCase()
{
    killCalc();
}

void TestExcelCalc::killCalc()
{
    if (!m_dir.isValid())
        return;
    const QByteArray marker = QDir(m_dir.path()).canonicalPath().toLocal8Bit();
    for (pid_t pid : processesNaming(marker))
        ::kill(pid, SIGTERM);
    for (int i = 0; i < 100 && !processesNaming(marker).isEmpty(); ++i)
        QTest::qWait(100);
    for (pid_t pid : processesNaming(marker))
        ::kill(pid, SIGKILL);
}

// Calc's own copy of the cells in use, as text.
QString TestExcelCalc::readSheetBack()
{
    const QString sentinel = QStringLiteral("-- not copied yet --");
    QGuiApplication::clipboard()->setText(sentinel);
    // From the first cell to the last one in use.
    typeKey({XK_Control_L}, XK_Home);
    typeKey({XK_Control_L, XK_Shift_L}, XK_End);
    typeKey({XK_Control_L}, XK_c);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QTest::qWait(200);
        const QString text = QGuiApplication::clipboard()->text();
        if (text != sentinel)
            return text;
    }
    return sentinel;
}

void TestExcelCalc::rowsArriveInTheSheet_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("cold");
    QTest::newRow("Turkish, cold start (first run)") << "tr_TR.UTF-8" << true;
    QTest::newRow("Turkish, warm start") << "tr_TR.UTF-8" << false;
    QTest::newRow("C, cold start (first run)") << "C" << true;
    QTest::newRow("C, warm start") << "C" << false;
}

void TestExcelCalc::rowsArriveInTheSheet()
{
    QFETCH(QString, locale);
    QFETCH(bool, cold);
    const bool turkish = locale.startsWith(QLatin1String("tr"));
    Formats::setLocaleForTesting(turkish ? QLocale(QLocale::Turkish, QLocale::Turkey) : QLocale::c());
    qputenv("LC_ALL", locale.toLatin1());
    if (cold) {
        killCalc();
        m_profile = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/calc-") + locale;
    }
    const QList<QStringList> rows{{Formats::shortDate(QDate(2024, 12, 31)), QStringLiteral("253.01"),
                                   QStringLiteral("TESİSLER, MAKİNE VE CİHAZLAR"), Formats::currency(1500),
                                   QStringLiteral("False")},
                                  {Formats::shortDate(QDate(2024, 12, 31)), QStringLiteral("153.01"),
                                   QStringLiteral("TİCARİ MALLAR ĞÜŞİÖÇ ğüşıöç"), Formats::currency(-20.5),
                                   QStringLiteral("True")}};
    m_model.removeRows(0, m_model.rowCount());
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row)
            items << new QStandardItem(cell);
        m_model.appendRow(items);
    }
    QWidget workbench;
    workbench.resize(500, 300);
    workbench.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workbench));

    // A first run shows its tip of the day in front of the sheet; a user closes it.
    QTimer closer;
    bool tipClosed = false;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (closeTip()) {
            tipClosed = true;
            closer.stop();
        }
    });
    if (cold) {
        closer.start(300);
        QTimer::singleShot(1000, [] { shoot(QStringLiteral("waiting")); });
    }
    TestDesktop desktop({QStringLiteral("-env:UserInstallation=file://") + m_profile, QStringLiteral("--norestore")});
    QElapsedTimer clock;
    clock.start();
    ExcelExport::exportGrid(m_view, desktop, &workbench);
    qInfo("%s start: pasted after %lld ms; a dialog in front meanwhile: %s", cold ? "cold" : "warm", clock.elapsed(),
          desktop.states.contains(ExcelExport::SheetState::Dialog) ? "yes" : "no");
    QCOMPARE(desktop.messages, QStringList());
    if (cold) {
        // On a slow start the tip may come only after the paste; either way it is closed before reading.
        QTRY_VERIFY_WITH_TIMEOUT(tipClosed, 30000);
    }
    closer.stop();

    QStringList expected;
    for (const QStringList &cells : ExcelExport::gridCells(m_view))
        expected << cells.join(QLatin1Char('\t'));
    QString sheet;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTest::qWait(1000); // Calc takes the paste from our clipboard meanwhile
        sheet = readSheetBack();
        if (sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() == expected.size())
            break;
    }
    // Under English settings Calc reads the flag's words as truth values.
    sheet.replace(QStringLiteral("\tFALSE"), QStringLiteral("\tFalse")).replace(QStringLiteral("\tTRUE"), QStringLiteral("\tTrue"));
    shoot(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

// A "spreadsheet" that never opens a window: after the limit no keystroke
// reaches anything (here the focused line edit) and the user is told.
void TestExcelCalc::noWindowInTimeTypesNothing()
{
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile fake(bin + QStringLiteral("/localc"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nsleep 5\n");
    fake.close();
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);

    QLineEdit workbench;
    workbench.show();
    workbench.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&workbench));
    TestDesktop desktop;
    ExcelExport::exportGrid(m_view, desktop, &workbench, {2000, 2000, 1000, 100});
    qputenv("PATH", path);
    QTest::qWait(500);
    QCOMPARE(desktop.messages, QStringList{ExcelExport::pasteYourself});
    QCOMPARE(workbench.text(), QString());
}

int main(int argc, char **argv)
{
    XSession session;
    const bool xUp = missingTools().isEmpty() && session.start();
    qputenv("QT_QPA_PLATFORM", xUp ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    TestExcelCalc test(xUp);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_excelcalc.moc"
