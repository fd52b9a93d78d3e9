#include "ExcelExport.h"

#include "Notice.h"
#include "WaitCursor.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>

#include <optional>

namespace ExcelExport {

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

void SystemDesktop::message(const QString &text, QWidget *parent)
{
    Notice::show(text, parent);
}

} // namespace ExcelExport
