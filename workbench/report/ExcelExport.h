#pragma once

#include <QString>

class QTableView;
class QWidget;

// "Excel'e Aktar": the grid's rows as text on the clipboard, a spreadsheet
// program started, and Ctrl+V typed into whatever has the focus then.
namespace ExcelExport {

// What the export needs of the desktop; tests put their own in place.
class Desktop
{
public:
    virtual ~Desktop() = default;
    // Starts the spreadsheet program; false when none could be started.
    virtual bool startSpreadsheet(QWidget *parent) = 0;
    // Waits without running the event loop.
    virtual void wait(int milliseconds) = 0;
    // Types Ctrl+V: Ctrl down, V down, V up, Ctrl up.
    virtual void sendPaste() = 0;
    // The plain message box.
    virtual void message(const QString &text, QWidget *parent) = 0;
};

// The real desktop: Excel on Windows, LibreOffice Calc elsewhere; keystrokes through XTest on X11.
class SystemDesktop : public Desktop
{
public:
    bool startSpreadsheet(QWidget *parent) override;
    void wait(int milliseconds) override;
    void sendPaste() override;
    void message(const QString &text, QWidget *parent) override;
};

// The text of the grid as its copy to the clipboard gives it: the captions
// of the visible columns in the order shown, then every row the view shows
// in its order, cells as displayed; tabs between cells, CR LF between lines,
// nothing after the last line.
QString gridText(const QTableView &view);

// The whole command: selects every row, puts the text on the clipboard,
// starts the spreadsheet ("Excel Bulunumadı" when it cannot), waits two
// seconds and types Ctrl+V.
void exportGrid(QTableView &view, Desktop &desktop, QWidget *parent);

} // namespace ExcelExport
