#include "Workbench.h"

#include "AppError.h"
#include "CompanyList.h"
#include "EnfDeger.h"
#include "GridFile.h"
#include "HesapKartForm.h"
#include "IndexTable.h"
#include "IniFile.h"
#include "Login.h"
#include "MUHHESList.h"
#include "Menuler.h"
#include "Program.h"
#include "Protect.h"
#include "RunRecords.h"
#include "SirketList.h"
#include "StokList.h"
#include "TextFile.h"

#include <QDir>

#include <exception>

namespace {

const QString kSection = QStringLiteral("KAYNAK");

// The login values in the settings file, in the order they are written.
struct LoginKey
{
    const char *key;
    QString LoginValues::*field;
    const char *fallback;
};
constexpr LoginKey kLoginKeys[] = {
    {"Sunucu", &LoginValues::server, ".\\QAVRO"},
    {"Kullanici", &LoginValues::user, "sa"},
    {"Parola", &LoginValues::password, ""}, // protected for this user
    {"Firma", &LoginValues::company, ""},
    {"Unvan", &LoginValues::title, ""},
    {"Donem", &LoginValues::period, "2023"},
    {"MASTER", &LoginValues::master, "QAVRO_MASTERV8"},
};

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

// Company databases and grid files are named after the company code and the
// period; either may not lead out of its folder.
bool isSafeNamePart(const QString &text)
{
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (QChar c : text)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32
            || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<')
            || c == QLatin1Char('>') || c == QLatin1Char('|'))
            return false;
    return !text.contains(QLatin1String(".."));
}

} // namespace

Workbench::Workbench()
{
    removeLeftoverTemporaries();
    m_login = std::make_unique<TLogin1>(*this);
    TLogin1 *owner = m_login.get();
    m_menuler = new TMenuler1(*this, owner);
    m_indexEditor = new TEnfDegerForm1(*this, owner);
    m_stockList = new TStokList1(owner);
    m_companyPicker = new TSirketForm(*this, owner);
    m_accountList = new TMUHHESList(m_connection, owner);
    m_accountCard = new THesapKartForm(m_connection, owner);
    m_sheet = new TXLSForm1(owner);

    QObject::connect(m_companyPicker, &TSirketForm::chosen, owner, &TLogin1::setCompany);
    QObject::connect(owner, &TLogin1::connectionChecked, m_menuler, &TMenuler1::setStatusPanel);
}

// The windows go before the connection they use.
Workbench::~Workbench() = default;

QString Workbench::companyDatabase() const
{
    return CompanyList::databaseName(m_values.company, m_values.period);
}

QString Workbench::gridFileName() const
{
    return m_values.company + QLatin1Char('_') + m_values.period + QStringLiteral(".vexu");
}

LoginValues Workbench::storedLogin()
{
    const IniFile ini(Program::settingsPath());
    LoginValues v;
    for (const LoginKey &k : kLoginKeys)
        v.*k.field = ini.readString(kSection, QLatin1String(k.key), QLatin1String(k.fallback));
    // A value that is not ours to open (another account's file) gives no password.
    if (!v.password.isEmpty())
        v.password = Protect::unprotect(v.password).value_or(QString());
    return v;
}

void Workbench::connectHost(const LoginValues &values)
{
    HostConnection::Settings s;
    s.server = values.server;
    s.user = values.user;
    s.password = values.password;
    s.master = values.master;
    m_connection.close();
    m_connection.open(s);
    m_values = values;
    m_values.password.clear();

    LoginValues stored = values;
    try {
        stored.password = Protect::protect(values.password);
    } catch (const AppError &error) {
        // The connect stands; only the password is not kept for the next start.
        stored.password.clear();
        Program::inform(QStringLiteral("Parola kaydedilemedi, bir sonraki girişte yeniden yazılmalı.\r") + error.message(),
                        m_login.get());
    }
    const IniFile ini(Program::settingsPath());
    for (const LoginKey &k : kLoginKeys)
        ini.writeString(kSection, QLatin1String(k.key), stored.*k.field);
    ini.writeDate(QStringLiteral("Login"), QStringLiteral("LastLogin "), QDate::currentDate());
}

void Workbench::prepareIndexTable()
{
    m_connection.use(m_values.master);
    try {
        IndexTable::runScript(m_connection);
    } catch (...) {
        const std::exception_ptr scriptError = std::current_exception();
        m_connection.use(m_values.master);
        try {
            IndexTable::create(m_connection);
        } catch (...) {
            // With the table there, the script failed for a reason of its own
            // (a lock, a bad line): the create's "already an object" would hide it.
            if (IndexTable::existsInCurrentDatabase(m_connection))
                std::rethrow_exception(scriptError);
            throw;
        }
        IndexTable::runScript(m_connection);
    }
}

void Workbench::openCompany()
{
    prepareIndexTable();
    const QString &code = m_values.company;
    const QString &period = m_values.period;
    // The code and period also name files in the current directory.
    if (!isSafeNamePart(code) || !isSafeNamePart(period))
        throw AppError(QStringLiteral("Firma kodu veya dönem geçersiz: \"%1_%2\". Bu değerler klasör ayırıcı, "
                                      "\"..\" veya dosya adında kullanılamayan karakter içeremez.")
                           .arg(code, period));
    const GridFile::Lock lock(gridFileName(), code, period);
    m_connection.use(companyDatabase());
    m_menuler->setWindowTitle(m_menuler->windowTitle() + QStringLiteral(" Firma Kodu: ") + code + QLatin1Char('_') + period);
    m_menuler->addCompanyRow(code, m_values.title, period);
    m_menuler->exec();
}

void Workbench::pickCompany()
{
    m_companyPicker->openAll();
    m_companyPicker->exec();
}

void Workbench::setCompanySearch(const QString &code)
{
    m_companyPicker->setSearchText(code);
}

void Workbench::pickPeriod(const QString &code)
{
    m_companyPicker->openCompany(code);
    m_companyPicker->exec();
}

void Workbench::listIndexes()
{
    m_indexEditor->openListing();
}

void Workbench::rebuildIndexes()
{
    m_indexEditor->Button1Click();
}

void Workbench::editIndexes()
{
    m_indexEditor->exec();
}
