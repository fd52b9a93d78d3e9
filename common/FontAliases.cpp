#include "FontAliases.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

namespace FontAliases {

bool install()
{
    static const bool installed = [] {
        QFile file(QStringLiteral(":/korven/fonts.conf"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray xml = file.readAll();
        FcConfig *config = FcConfigGetCurrent();
        return config && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(xml.constData()), FcTrue);
    }();
    return installed;
}

}
