#include "TurkishQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

const char kLateWarning[] = "TurkishQt::prepare: the locale was read before; Qt's dates stay as the C locale writes them";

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

} // namespace

void prepare()
{
    if (posixLocale()) {
        const bool userHad = qEnvironmentVariableIsSet("LC_ALL");
        const QByteArray user = qgetenv("LC_ALL");
        qputenv("LC_ALL", "tr_TR.UTF-8");
        // Qt reads the system locale now and keeps it; the C library, set when
        // the application object is made, and the programs started later see
        // the environment as it was.
        const bool turkish = QLocale::system().language() == QLocale::Turkish;
        if (userHad)
            qputenv("LC_ALL", user);
        else
            qunsetenv("LC_ALL");
        if (!turkish)
            qWarning("%s", kLateWarning);
    }
    qAddPreRoutine([] { install(); });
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
