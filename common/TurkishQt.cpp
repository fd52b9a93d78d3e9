#include "TurkishQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstring>

namespace TurkishQt {
namespace {

// Texts that Qt 6 shows under a context that the distribution's Turkish
// catalogue predates.
struct Text
{
    const char *context;
    const char *source;
    const char *turkish;
};

constexpr Text kMissing[] = {
    {"QAbstractFileIconProvider", "Folder", "Klasör"},
    {"QAbstractFileIconProvider", "%1 File", "%1 Dosyası"},
    {"QAbstractFileIconProvider", "File", "Dosya"},
    {"QAbstractFileIconProvider", "File Folder", "Dosya Klasörü"},
    {"QAbstractFileIconProvider", "Drive", "Sürücü"},
    {"QAbstractFileIconProvider", "Alias", "Takma Ad"},
    {"QAbstractFileIconProvider", "Shortcut", "Kısayol"},
    {"QAbstractFileIconProvider", "Unknown", "Bilinmeyen"},
    {"QFontDialog", "Stri&keout", "Üs&tü çizili"},
};

class MissingTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        for (const Text &t : kMissing)
            if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, source) == 0)
                return QString::fromUtf8(t.turkish);
        return QString();
    }
};

bool isPosix(const QByteArray &name)
{
    return name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C.");
}

// Qt reads these when it first asks for the system locale.
bool posixLocale()
{
    if (qEnvironmentVariableIsSet("LC_ALL") && !qgetenv("LC_ALL").isEmpty())
        return isPosix(qgetenv("LC_ALL"));
    for (const char *category : {"LANG", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES"})
        if (!isPosix(qgetenv(category)))
            return false;
    return true;
}

bool s_lent = false;        // LC_ALL is lent to Qt while the application object is made
QByteArray s_userLcAll;     // what it was
bool s_userHadLcAll = false;

void whileTheApplicationIsMade()
{
    if (s_lent) {
        // Qt keeps the system locale it reads now.
        (void)QLocale::system();
        if (s_userHadLcAll)
            qputenv("LC_ALL", s_userLcAll);
        else
            qunsetenv("LC_ALL");
        // The C library as the environment has it (Qt set it from the lent value).
        std::setlocale(LC_ALL, "");
        s_lent = false;
    }
    install();
}

} // namespace

void prepare()
{
    if (posixLocale()) {
        s_userHadLcAll = qEnvironmentVariableIsSet("LC_ALL");
        s_userLcAll = qgetenv("LC_ALL");
        qputenv("LC_ALL", "tr_TR.UTF-8");
        s_lent = true;
    }
    qAddPreRoutine(whileTheApplicationIsMade);
}

bool install()
{
    static bool installed = false;
    static bool found = false;
    if (installed)
        return found;
    installed = true;
    auto *catalogue = new QTranslator(QCoreApplication::instance());
    found = catalogue->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found)
        QCoreApplication::installTranslator(catalogue);
    else
        delete catalogue;
    // Installed last, asked first.
    QCoreApplication::installTranslator(new MissingTexts(QCoreApplication::instance()));
    return found;
}

} // namespace TurkishQt
