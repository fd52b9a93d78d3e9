#pragma once

#include "ExcelClipboard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QTableView;
class QWidget;

// "Excel'e Aktar": the grid's rows on the clipboard, a spreadsheet program
// started, and Ctrl+V typed into the program's new window once it is up and
// has the focus; when it does not come up in time the user is told to paste.
namespace ExcelExport {

// What the desktop shows of the spreadsheet program started last.
enum class SheetState {
    NotYet,     // no new window of it yet
    Dialog,     // a new window of it in front of its sheet (a first-run dialog): wait until it closes
    Ready,      // its new sheet window is up
    Unwatchable // no way to see other programs' windows here
};

// What the export needs of the desktop; tests put their own in place.
class Desktop
{
public:
    virtual ~Desktop() = default;
    // Starts the spreadsheet program; false when none could be started.
    virtual bool startSpreadsheet(QWidget *parent) = 0;
    virtual SheetState sheetState() = 0;
    // Asks for the keyboard focus for the sheet window; true once it has it.
    virtual bool focusSheet() = 0;
    // Types Ctrl+V: Ctrl down, V down, V up, Ctrl up.
    virtual void sendPaste() = 0;
    // The plain message box.
    virtual void message(const QString &text, QWidget *parent) = 0;
};

// The real desktop: Excel on Windows, LibreOffice Calc elsewhere; windows
// and keystrokes through Xlib and XTest on X11.
class SystemDesktop : public Desktop
{
public:
    // extraArguments go to the spreadsheet program after its own.
    explicit SystemDesktop(QStringList extraArguments = {});
    ~SystemDesktop() override;

    bool startSpreadsheet(QWidget *parent) override;
    SheetState sheetState() override;
    bool focusSheet() override;
    void sendPaste() override;
    void message(const QString &text, QWidget *parent) override;

    struct Windows;

private:
    QStringList m_extraArguments;
    std::unique_ptr<Windows> m_windows;
};

// How long the export waits, in milliseconds.
struct Timing
{
    int window = 30000; // for the sheet window to come up
    int dialog = 120000; // for a dialog in front of it to be closed by the user
    int focus = 3000;   // for the sheet window to get the focus
    int poll = 100;
    // The sheet window maps before the program takes keys, and a first-run
    // dialog may still come: it has to stand alone this long first.
    int settle = 1500;
};

// The note shown while the workbench waits for the spreadsheet.
inline const QString waitNote = QStringLiteral("Hesap tablosu açılıyor…");
// Told when the spreadsheet's window did not come up or take the focus.
inline const QString pasteYourself = QStringLiteral("Tablo panoya kopyalandı; hesap tablosuna yapıştırmak için Ctrl+V tuşlayın.");

// The whole command: selects every row, puts the table on the clipboard,
// starts the spreadsheet ("Excel Bulunumadı" when it cannot), waits for its
// window while the workbench keeps repainting, focuses it and types Ctrl+V.
void exportGrid(QTableView &view, Desktop &desktop, QWidget *parent, const Timing &timing = {});

} // namespace ExcelExport
