#include "ExcelExport.h"

#include "Notice.h"
#include "RowStoreViewModel.h"
#include "WaitCursor.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

#include <optional>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <shellapi.h>
#elif defined(KORVEN_HAVE_XTEST)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "X11Property.h"
#endif

namespace ExcelExport {

QList<QStringList> gridCells(const QTableView &view)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return {};
    const QHeaderView *header = view.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view.isColumnHidden(logical))
            columns.append(logical);
    }
    QList<QStringList> table;
    QStringList captions;
    for (int c : columns)
        captions.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    table.append(captions);
    for (int r = 0; r < model->rowCount(); ++r) {
        if (view.isRowHidden(r))
            continue;
        QStringList cells;
        for (int c : columns)
            cells.append(RowStoreViewModel::shownText(model->index(r, c)));
        table.append(cells);
    }
    return table;
}

namespace {

// The clipboard's three forms of one table, read from the view once.
using Table = QList<QStringList>;

QString asText(const Table &table)
{
    QStringList lines;
    for (const QStringList &cells : table)
        lines.append(cells.join(QLatin1Char('\t')));
    return lines.join(QLatin1String("\r\n"));
}

// One <td> per cell.
QString asHtml(const Table &table)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>");
    for (const QStringList &cells : table) {
        html += QLatin1String("<tr>");
        for (const QString &cell : cells)
            html += QLatin1String("<td>") + cell.toHtmlEscaped() + QLatin1String("</td>");
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</table></body></html>");
}

QByteArray asRtf(const Table &table)
{
    // Unicode escapes keep the text clear of any code page.
    auto escaped = [](const QString &text) {
        QByteArray out;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}')
                out += '\\' + QByteArray(1, char(u));
            else if (u < 0x80)
                out += char(u);
            else
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
        return out;
    };
    QByteArray rtf = "{\\rtf1\\ansi\\deff0\\uc1{\\fonttbl{\\f0 Arial;}}\n";
    for (const QStringList &cells : table) {
        rtf += "\\trowd";
        for (int c = 1; c <= cells.size(); ++c)
            rtf += "\\cellx" + QByteArray::number(c * 1440);
        rtf += "\n";
        for (const QString &cell : cells)
            rtf += "\\pard\\intbl " + escaped(cell) + "\\cell\n";
        rtf += "\\row\n";
    }
    return rtf + "}";
}

} // namespace

QString gridText(const QTableView &view)
{
    return asText(gridCells(view));
}

QMimeData *clipboardData(const QTableView &view)
{
    const Table table = gridCells(view);
    auto *data = new QMimeData;
    const QString text = asText(table);
    data->setText(text);
    // Without a charset a spreadsheet guesses one and garbles the Turkish letters.
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    // Spreadsheets paste HTML straight into cells; plain text opens an import dialog.
    data->setData(QStringLiteral("text/html"), asHtml(table).toUtf8());
    // Calc asks for a locale before it pastes HTML, but takes an RTF table as it is.
    data->setData(QStringLiteral("text/rtf"), asRtf(table));
    return data;
}

namespace {

// A wait cursor and a small note at the foot of the window while the export waits.
class WaitNote
{
public:
    explicit WaitNote(QWidget *parent)
    {
        if (!parent)
            return;
        QWidget *window = parent->window();
        m_label = new QLabel(waitNote, window);
        m_label->setObjectName(QStringLiteral("excelWaitNote"));
        m_label->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid #808080; padding: 6px 12px; }"));
        m_label->adjustSize();
        m_label->move((window->width() - m_label->width()) / 2, window->height() - m_label->height() - 40);
        m_label->show();
        m_label->raise();
    }
    ~WaitNote() { delete m_label.data(); }

private:
    WaitCursor m_cursor{WaitCursor::HourGlass}; // first made, last gone: around the note
    QPointer<QLabel> m_label;
};

// Lets the workbench repaint meanwhile; clicks and keys wait until the export is done.
void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// True once the spreadsheet's sheet window is up, nothing of it stands in
// front and it has the focus.
bool waitForSheet(Desktop &desktop, QWidget *parent, const Timing &timing)
{
    WaitNote note(parent);
    QDeadlineTimer deadline(timing.window);
    bool dialogSeen = false;
    std::optional<QDeadlineTimer> settled;
    std::optional<QDeadlineTimer> focusing;
    for (;;) {
        switch (desktop.sheetState()) {
        case SheetState::Unwatchable:
            return false;
        case SheetState::NotYet:
            settled.reset();
            focusing.reset();
            break;
        case SheetState::Dialog:
            settled.reset();
            focusing.reset();
            if (!dialogSeen) {
                // The user has to answer it first; give them time.
                dialogSeen = true;
                deadline = QDeadlineTimer(qMax<qint64>(deadline.remainingTime(), timing.dialog));
            }
            break;
        case SheetState::Ready:
            if (!settled)
                settled = QDeadlineTimer(timing.settle);
            if (!settled->hasExpired())
                break;
            if (!focusing)
                focusing = QDeadlineTimer(timing.focus);
            if (desktop.focusSheet())
                return true;
            if (focusing->hasExpired())
                return false;
            break;
        }
        if (deadline.hasExpired())
            return false;
        pause(timing.poll);
    }
}

} // namespace

void exportGrid(QTableView &view, Desktop &desktop, QWidget *parent, const Timing &timing)
{
    static bool waiting = false;
    if (waiting)
        return;
    view.selectAll();
    QGuiApplication::clipboard()->setMimeData(clipboardData(view));
    if (!desktop.startSpreadsheet(parent)) {
        desktop.message(QStringLiteral("Excel Bulunumadı"), parent);
        return;
    }
    QScopedValueRollback<bool> busy(waiting, true);
    if (waitForSheet(desktop, parent, timing))
        desktop.sendPaste();
    else
        desktop.message(pasteYourself, parent);
}

#if defined(Q_OS_WIN)

struct SystemDesktop::Windows
{
    QList<HWND> before;
    HWND sheet = nullptr;

    static QList<HWND> topLevels()
    {
        QList<HWND> all;
        EnumWindows([](HWND hwnd, LPARAM out) -> BOOL {
            reinterpret_cast<QList<HWND> *>(out)->append(hwnd);
            return TRUE;
        }, reinterpret_cast<LPARAM>(&all));
        return all;
    }
};

SystemDesktop::SystemDesktop(QStringList extraArguments) : m_extraArguments(std::move(extraArguments)) {}
SystemDesktop::~SystemDesktop() = default;

bool SystemDesktop::startSpreadsheet(QWidget *parent)
{
    m_windows = std::make_unique<Windows>();
    m_windows->before = Windows::topLevels();
    const HWND owner = parent ? reinterpret_cast<HWND>(parent->winId()) : nullptr;
    const QString arguments = m_extraArguments.join(QLatin1Char(' '));
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(owner, nullptr, L"Excel.exe",
                                                                arguments.isEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(arguments.utf16()),
                                                                nullptr, SW_SHOW));
    return result > 32;
}

SheetState SystemDesktop::sheetState()
{
    if (!m_windows)
        return SheetState::Unwatchable;
    for (HWND hwnd : Windows::topLevels()) {
        wchar_t name[64] = {};
        if (m_windows->before.contains(hwnd) || !IsWindowVisible(hwnd) || !GetClassNameW(hwnd, name, 64))
            continue;
        if (wcscmp(name, L"XLMAIN") == 0) {
            m_windows->sheet = hwnd;
            return SheetState::Ready;
        }
    }
    return SheetState::NotYet;
}

bool SystemDesktop::focusSheet()
{
    if (!m_windows || !m_windows->sheet)
        return false;
    SetForegroundWindow(m_windows->sheet);
    return GetForegroundWindow() == m_windows->sheet;
}

void SystemDesktop::sendPaste()
{
    const WORD keys[4] = {VK_CONTROL, 0x56, 0x56, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = keys[i];
        input.ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &input, sizeof(INPUT));
    }
}

#else

namespace {

// LibreOffice Calc: its launchers, the class of its sheet windows and the
// instance name of all its windows (the splash and dialogs included).
const struct
{
    const char *program;
    const char *argument;
} launchers[] = {{"localc", nullptr}, {"libreoffice", "--calc"}, {"soffice", "--calc"}};
const char *const sheetClass = "libreoffice-calc";
const char *const programInstance = "libreoffice";

} // namespace

#if defined(KORVEN_HAVE_XTEST)

QList<unsigned long> windowProperty(Display *display, Window w, Atom name, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QList<unsigned long> items;
    if (XGetWindowProperty(display, w, name, 0, 4096, False, type, &actual, &format, &count, &after, &data) == Success
        && data && format == 32 && actual == type) {
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        items = QList<unsigned long>(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

// The spreadsheet's windows through a connection of our own to the X server.
struct SystemDesktop::Windows
{
    Display *display = nullptr;
    Window root = 0;
    QList<Window> before;
    qint64 pid = 0;
    Window sheet = 0;

    Windows()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        display = XOpenDisplay(nullptr);
        if (display)
            root = DefaultRootWindow(display);
    }
    ~Windows()
    {
        if (display)
            XCloseDisplay(display);
    }

    Atom atom(const char *name) const { return XInternAtom(display, name, False); }

    QList<unsigned long> property(Window w, Atom name, Atom type) const { return windowProperty(display, w, name, type); }

    // The managed windows; without a window manager the root's children.
    QList<Window> topLevels() const
    {
        const QList<unsigned long> managed = property(root, atom("_NET_CLIENT_LIST"), XA_WINDOW);
        if (!managed.isEmpty())
            return QList<Window>(managed.begin(), managed.end());
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        QList<Window> all;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children)
            all = QList<Window>(children, children + count);
        if (children)
            XFree(children);
        return all;
    }

    SheetState state()
    {
        bool dialog = false;
        Window found = 0;
        const Atom types = atom("_NET_WM_WINDOW_TYPE");
        const Atom dialogType = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        const Atom splashType = atom("_NET_WM_WINDOW_TYPE_SPLASH");
        for (Window w : topLevels()) {
            if (before.contains(w))
                continue;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, w, &attributes) || attributes.map_state != IsViewable)
                continue;
            XClassHint hint{nullptr, nullptr};
            QByteArray instance, windowClass;
            if (XGetClassHint(display, w, &hint)) {
                instance = hint.res_name;
                windowClass = hint.res_class;
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            const QList<unsigned long> pids = property(w, atom("_NET_WM_PID"), XA_CARDINAL);
            const bool ours = instance == programInstance || windowClass == sheetClass
                              || (!pids.isEmpty() && qint64(pids.first()) == pid);
            if (!ours)
                continue;
            const QList<unsigned long> kinds = property(w, types, XA_ATOM);
            if (kinds.contains(splashType))
                continue;
            Window owner = 0;
            if ((XGetTransientForHint(display, w, &owner) && owner) || kinds.contains(dialogType))
                dialog = true;
            else if (windowClass == sheetClass)
                found = w;
        }
        if (dialog)
            return SheetState::Dialog;
        sheet = found;
        return sheet ? SheetState::Ready : SheetState::NotYet;
    }

    bool hasFocus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        // The focus may sit on a child of the sheet's top-level window.
        while (focus && focus != PointerRoot && focus != root) {
            if (focus == sheet)
                return true;
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, focus, &rootReturn, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent;
        }
        return false;
    }

    void activate() const
    {
        const Atom active = atom("_NET_ACTIVE_WINDOW");
        if (property(root, atom("_NET_SUPPORTED"), XA_ATOM).contains(active)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = sheet;
            event.xclient.message_type = active;
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2; // asked for by the user, as a pager does: no focus-stealing guard
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            XRaiseWindow(display, sheet);
            XSetInputFocus(display, sheet, RevertToParent, CurrentTime);
        }
        XSync(display, False);
    }
};

namespace {

// Windows come and go while they are looked at; such an error is no reason to stop.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

template<typename F>
auto withoutXErrors(Display *display, F &&work)
{
    auto previous = XSetErrorHandler(ignoreError);
    auto result = work();
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

} // namespace

#else

struct SystemDesktop::Windows
{
};

#endif

SystemDesktop::SystemDesktop(QStringList extraArguments) : m_extraArguments(std::move(extraArguments)) {}
SystemDesktop::~SystemDesktop() = default;

bool SystemDesktop::startSpreadsheet(QWidget *parent)
{
    Q_UNUSED(parent)
    m_windows = std::make_unique<Windows>();
#if defined(KORVEN_HAVE_XTEST)
    if (m_windows->display)
        m_windows->before = withoutXErrors(m_windows->display, [this] { return m_windows->topLevels(); });
#endif
    for (const auto &launcher : launchers) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(launcher.program));
        if (program.isEmpty())
            continue;
        QStringList arguments = launcher.argument ? QStringList{QLatin1String(launcher.argument)} : QStringList();
        arguments += m_extraArguments;
        qint64 pid = 0;
        if (QProcess::startDetached(program, arguments, QString(), &pid)) {
#if defined(KORVEN_HAVE_XTEST)
            m_windows->pid = pid;
#endif
            return true;
        }
    }
    return false;
}

SheetState SystemDesktop::sheetState()
{
#if defined(KORVEN_HAVE_XTEST)
    if (m_windows && m_windows->display)
        return withoutXErrors(m_windows->display, [this] { return m_windows->state(); });
#endif
    return SheetState::Unwatchable;
}

bool SystemDesktop::focusSheet()
{
#if defined(KORVEN_HAVE_XTEST)
    if (m_windows && m_windows->display && m_windows->sheet) {
        return withoutXErrors(m_windows->display, [this] {
            if (m_windows->hasFocus())
                return true;
            m_windows->activate();
            return m_windows->hasFocus();
        });
    }
#endif
    return false;
}

void SystemDesktop::sendPaste()
{
#if defined(KORVEN_HAVE_XTEST)
    if (!m_windows || !m_windows->display)
        return;
    Display *display = m_windows->display;
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
    XFlush(display);
#endif
}

#endif

void SystemDesktop::message(const QString &text, QWidget *parent)
{
    Notice::show(text, parent);
}

} // namespace ExcelExport
