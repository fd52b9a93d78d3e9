#include "Settings.h"

#include "AnsiCodec.h"
#include "IniFile.h"
#include "TrustConfig.h"

#include <QFile>

namespace {
const QString kSection = QStringLiteral("Guncelle");
const QString kMaxDownloadMB = QStringLiteral("MaxDownloadMB");
// The longest name a folder entry may have; the update's private folder beside
// the program adds ".", "." and ".XXXXXXXX.part" to the program's.
constexpr int kNameMax = 255;
constexpr int kPrivateFolderExtra = 15;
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
    s.exeFileAsRead = ini.readString(kSection, QStringLiteral("ExeFile"), QStringLiteral("Update"));
    s.exeFile = Ansi::narrow(s.exeFileAsRead);
    s.maxDownloadText = ini.readString(kSection, kMaxDownloadMB, QString()).trimmed();
    s.maxDownloadMB = s.maxDownloadText.isEmpty() ? kDefaultMaxDownloadMB : qMax(0, ini.readInteger(kSection, kMaxDownloadMB, 0));
    return s;
}

QString UpdaterSettings::programFileName() const
{
#ifdef Q_OS_WIN
    return exeFile + QStringLiteral(".exe");
#else
    return exeFile;
#endif
}

QString UpdaterSettings::problem() const
{
    const QString exeFileIs = QStringLiteral("ExeFile ayarı geçersiz: \"%1\". ");
    if (exeFile != exeFileAsRead)
        return exeFileIs.arg(exeFileAsRead)
               + QStringLiteral("Ayar dosyasının kod sayfasında (1254) yazılamayan bir harf içeriyor; o harf \"?\" olur ve "
                                "program bulunamaz.");
    // The program is named by the settings, never placed by them.
    if (!exeFileIsBareName())
        return exeFileIs.arg(exeFile) + QStringLiteral("Klasörsüz bir program adı olmalı (örneğin KORVEN).");
    // What a narrowed letter became, and the rest that no Windows file name holds.
    for (const QChar c : exeFile) {
        if (QStringLiteral("*?\"<>|").contains(c) || c.unicode() < 0x20)
            return exeFileIs.arg(exeFile)
                   + QStringLiteral("Dosya adlarında kullanılamayan bir karakter içeriyor (* ? \" < > |).");
    }
    const qsizetype bytes = QFile::encodeName(programFileName()).size();
    if (bytes + kPrivateFolderExtra > kNameMax)
        return exeFileIs.arg(exeFile)
               + QStringLiteral("Dosya adı olarak çok uzun: %1 bayt; en çok %2 bayt olabilir.")
                     .arg(bytes)
                     .arg(kNameMax - kPrivateFolderExtra);
    if (maxDownloadMB <= 0)
        return QStringLiteral("MaxDownloadMB ayarı geçersiz: \"%1\". Megabayt olarak sıfırdan büyük bir tam sayı olmalı "
                              "(örneğin 1024).")
            .arg(maxDownloadText);
    return QString();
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
