#pragma once

#include "LedgerTypes.h"

#include <QDate>
#include <QString>

#include <functional>

class TLogin1;
class TMenuler1;
class TEnfDegerForm1;
class TStokList1;
class TSirketForm;
class TXLSForm1;
class TMUHHESList;
class THesapKartForm;
class QWidget;

// The program's windows: one instance each, created at start in this order
// and kept until the program ends.
extern TLogin1 *Login1;
extern TMenuler1 *Menuler1;
extern TEnfDegerForm1 *EnfDegerForm1;
extern TStokList1 *StokList1;
extern TSirketForm *SirketForm;
extern TMUHHESList *MUHHESList;
extern THesapKartForm *HesapKartForm;
extern TXLSForm1 *XLSForm1;

namespace Program {

inline const QString kVersionText = QStringLiteral("v.1.14");
inline const QString kTitle = QStringLiteral("KORVEN v.1.14");

// KORVEN.INI beside the executable.
QString settingsPath();
void setSettingsPathForTesting(const QString &path);

// Ends the program: every event loop returns. Tests replace it.
void terminate();
void setTerminateHook(std::function<void()> hook);

// Starts another program by a bare name, searched as the desktop searches
// (the program's folder, the current directory, then PATH). Result ignored.
void startProgram(const QString &bareName);
void setStartProgramHook(std::function<void(const QString &)> hook);

// Company databases and grid files are named after the company code and the
// period; either may not lead out of its folder.
bool isSafeNamePart(const QString &text);

} // namespace Program

// Values of the workbench that live for the whole run.
struct UnitState
{
    // Current voucher reference and number, count of posted rows, carry point.
    LedgerState ledger;
    QString gridFileName;
    QDate rememberedDocDate = QDate::currentDate();
    QString rememberedHesKod;
    QString rememberedEdHesKod;
};
UnitState &unitState();

namespace Program {
enum class Icon { None, Question, Information, Warning };
// A Yes/No question box; true on Yes. Tests answer through the hook.
bool ask(const QString &text, const QString &caption, Icon icon, QWidget *parent = nullptr);
// A plain message box with an OK button, captioned with the application's title.
void inform(const QString &text, QWidget *parent = nullptr);
void setAskHook(std::function<bool(const QString &text)> hook);
void setInformHook(std::function<void(const QString &text)> hook);
} // namespace Program
