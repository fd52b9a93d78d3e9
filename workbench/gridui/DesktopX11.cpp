// The desktop on X11: LibreOffice Calc started, its windows watched through
// Xlib on a connection of our own, Ctrl+V typed through XTest.
#include "CalcLauncher.h"
#include "ExcelExport.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "X11Property.h"

namespace ExcelExport {

namespace {

// The class of LibreOffice Calc's sheet windows and the instance name of all
// its windows (the splash and dialogs included).
const char *const sheetClass = "libreoffice-calc";
const char *const programInstance = "libreoffice";

} // namespace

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

SystemDesktop::SystemDesktop(QStringList extraArguments) : m_extraArguments(std::move(extraArguments)) {}
SystemDesktop::~SystemDesktop() = default;

bool SystemDesktop::startSpreadsheet(QWidget *parent)
{
    Q_UNUSED(parent)
    m_windows = std::make_unique<Windows>();
    if (m_windows->display)
        m_windows->before = withoutXErrors(m_windows->display, [this] { return m_windows->topLevels(); });
    return startCalc(m_extraArguments, &m_windows->pid);
}

SheetState SystemDesktop::sheetState()
{
    if (m_windows && m_windows->display)
        return withoutXErrors(m_windows->display, [this] { return m_windows->state(); });
    return SheetState::Unwatchable;
}

bool SystemDesktop::focusSheet()
{
    if (m_windows && m_windows->display && m_windows->sheet) {
        return withoutXErrors(m_windows->display, [this] {
            if (m_windows->hasFocus())
                return true;
            m_windows->activate();
            return m_windows->hasFocus();
        });
    }
    return false;
}

void SystemDesktop::sendPaste()
{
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
}

} // namespace ExcelExport
