// The desktop on Windows: Excel started through the shell, its window found
// among the top-level windows by its class, Ctrl+V sent as input.
#include "ExcelExport.h"

#include <QWidget>

#include <windows.h>
#include <shellapi.h>

namespace ExcelExport {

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

} // namespace ExcelExport
