// The desktop where the export is built without XTest: LibreOffice Calc is
// started, but its windows cannot be watched, so the user pastes.
#include "CalcLauncher.h"
#include "ExcelExport.h"

namespace ExcelExport {

struct SystemDesktop::Windows
{
};

SystemDesktop::SystemDesktop(QStringList extraArguments) : m_extraArguments(std::move(extraArguments)) {}
SystemDesktop::~SystemDesktop() = default;

bool SystemDesktop::startSpreadsheet(QWidget *parent)
{
    Q_UNUSED(parent)
    m_windows = std::make_unique<Windows>();
    qint64 pid = 0;
    return startCalc(m_extraArguments, &pid);
}

SheetState SystemDesktop::sheetState()
{
    return SheetState::Unwatchable;
}

bool SystemDesktop::focusSheet()
{
    return false;
}

void SystemDesktop::sendPaste() {}

} // namespace ExcelExport
