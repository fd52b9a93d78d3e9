#include "Workbench.h"

#include "EnfDeger.h"
#include "Program.h"
#include "Login.h"
#include "Menuler.h"
#include "SirketList.h"
#include "StokList.h"
#include "HesapKartForm.h"
#include "MUHHESList.h"

#include "Protect.h"
#include "RunRecords.h"
#include "TextFile.h"

#include <QApplication>
#include <QDir>

namespace {

// What a write killed half-way left beside the files this program replaces whole.
void removeLeftoverTemporaries()
{
    QStringList targets{Program::settingsPath(), Protect::keyPath(), QStringLiteral("KORVEN.LOG")};
    for (const QString &grid : QDir::current().entryList({QStringLiteral("*.vexu")}, QDir::Files)) {
        targets.append(grid);
        RunRecords::removeLeftovers(grid);
    }
    for (const QString &target : targets)
        TextFile::removeLeftovers(target);
}

} // namespace

void createWindowSet()
{
    removeLeftoverTemporaries();
    Login1 = new TLogin1;
    // The other windows belong to the login window, so they share its task-bar button.
    Menuler1 = new TMenuler1(Login1);
    EnfDegerForm1 = new TEnfDegerForm1(Login1);
    StokList1 = new TStokList1(Login1);
    SirketForm = new TSirketForm(Login1);
    MUHHESList = new TMUHHESList(Login1->ADOConnection1, Login1);
    HesapKartForm = new THesapKartForm(Login1->ADOConnection1, Login1);
    XLSForm1 = new TXLSForm1(Login1);
}

void destroyWindowSet()
{
    delete Login1; // owns the others
    Login1 = nullptr;
    Menuler1 = nullptr;
    EnfDegerForm1 = nullptr;
    StokList1 = nullptr;
    SirketForm = nullptr;
    MUHHESList = nullptr;
    HesapKartForm = nullptr;
    XLSForm1 = nullptr;
}
