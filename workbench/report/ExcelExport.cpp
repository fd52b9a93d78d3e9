#include "ExcelExport.h"

#include "Notice.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <shellapi.h>
#elif defined(KORVEN_HAVE_XTEST)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace ExcelExport {

QString gridText(const QTableView &view)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return QString();
    const QHeaderView *header = view.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view.isColumnHidden(logical))
            columns.append(logical);
    }
    QStringList lines;
    QStringList captions;
    for (int c : columns)
        captions.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    lines.append(captions.join(QLatin1Char('\t')));
    for (int r = 0; r < model->rowCount(); ++r) {
        if (view.isRowHidden(r))
            continue;
        QStringList cells;
        for (int c : columns) {
            const QModelIndex index = model->index(r, c);
            QVariant shown = model->data(index, Qt::DisplayRole);
            if (!shown.isValid()) {
                const QVariant check = model->data(index, Qt::CheckStateRole);
                if (check.isValid())
                    shown = check.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
            }
            cells.append(shown.toString());
        }
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1String("\r\n"));
}

void exportGrid(QTableView &view, Desktop &desktop, QWidget *parent)
{
    view.selectAll();
    QGuiApplication::clipboard()->setText(gridText(view));
    if (!desktop.startSpreadsheet(parent)) {
        desktop.message(QStringLiteral("Excel Bulunumadı"), parent);
        return;
    }
    desktop.wait(2000);
    desktop.sendPaste();
}

bool SystemDesktop::startSpreadsheet(QWidget *parent)
{
#if defined(Q_OS_WIN)
    const HWND owner = parent ? reinterpret_cast<HWND>(parent->winId()) : nullptr;
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(owner, nullptr, L"Excel.exe", nullptr, nullptr, SW_SHOW));
    return result > 32;
#else
    Q_UNUSED(parent)
    const struct
    {
        const char *program;
        const char *argument;
    } candidates[] = {{"localc", nullptr}, {"libreoffice", "--calc"}, {"soffice", "--calc"}};
    for (const auto &c : candidates) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(c.program));
        if (program.isEmpty())
            continue;
        const QStringList args = c.argument ? QStringList{QLatin1String(c.argument)} : QStringList();
        if (QProcess::startDetached(program, args))
            return true;
    }
    return false;
#endif
}

void SystemDesktop::wait(int milliseconds)
{
    QThread::msleep(milliseconds);
}

void SystemDesktop::sendPaste()
{
#if defined(Q_OS_WIN)
    const WORD keys[4] = {VK_CONTROL, 0x56, 0x56, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = keys[i];
        input.ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &input, sizeof(INPUT));
    }
#elif defined(KORVEN_HAVE_XTEST)
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return; // not on X11: nothing to type into
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
#endif
}

void SystemDesktop::message(const QString &text, QWidget *parent)
{
    Notice::show(text, parent);
}

} // namespace ExcelExport
