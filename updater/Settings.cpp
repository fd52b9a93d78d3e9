#include "Settings.h"

#include "AnsiCodec.h"
#include "IniFile.h"
#include "TrustConfig.h"

namespace {
const QString kSection = QStringLiteral("Guncelle");
}

QString UpdaterSettings::defaultLink1()
{
    return QLatin1String(Quplin::kUpdateServer) + QStringLiteral("/download/update/Update.exe");
}

QString UpdaterSettings::defaultLink2()
{
    return QLatin1String(Quplin::kUpdateServer) + QStringLiteral("/ver/ZuMesaj.html");
}

UpdaterSettings UpdaterSettings::load(const QString &iniPath)
{
    const IniFile ini(iniPath);
    UpdaterSettings s;
    s.link1 = Ansi::narrow(ini.readString(kSection, QStringLiteral("Link1"), defaultLink1()));
    s.link2 = Ansi::narrow(ini.readString(kSection, QStringLiteral("Link2"), defaultLink2()));
    s.exeFile = Ansi::narrow(ini.readString(kSection, QStringLiteral("ExeFile"), QStringLiteral("Update")));
    s.maxDownloadMB = ini.readInteger(kSection, QStringLiteral("MaxDownloadMB"), kDefaultMaxDownloadMB);
    if (s.maxDownloadMB <= 0)
        s.maxDownloadMB = kDefaultMaxDownloadMB;
    return s;
}

bool UpdaterSettings::exeFileIsBareName() const
{
    return !exeFile.isEmpty() && exeFile != QLatin1String(".") && exeFile != QLatin1String("..")
           && !exeFile.contains(QLatin1Char('/')) && !exeFile.contains(QLatin1Char('\\'))
           && !exeFile.contains(QLatin1Char(':'));
}

void UpdaterSettings::save(const QString &iniPath, int left, int top) const
{
    const IniFile ini(iniPath);
    ini.writeString(kSection, QStringLiteral("Yazan"), QStringLiteral("Vexu"));
    ini.writeString(kSection, QStringLiteral("Link1"), link1);
    ini.writeString(kSection, QStringLiteral("Link2"), link2);
    ini.writeString(kSection, QStringLiteral("ExeFile"), exeFile);
    ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Left"), left);
    ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), top);
}
