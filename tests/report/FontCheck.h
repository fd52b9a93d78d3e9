#pragma once

#include <QFont>
#include <QFontInfo>
#include <QString>
#include <QTest>

// The references were laid out with Arial's metrics. Where Arial resolves to
// a font of other metrics, texts wrap elsewhere: say so instead of failing
// on a difference in the layout.
inline QString arialMismatch()
{
    const QString family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    for (const char *metricCompatible : {"Arial", "Liberation Sans", "Arimo"}) {
        if (family.compare(QLatin1String(metricCompatible), Qt::CaseInsensitive) == 0)
            return QString();
    }
    return QStringLiteral("Arial resolves to %1; install fonts-liberation2").arg(family);
}

#define REQUIRE_ARIAL_METRICS()                                                                                      \
    do {                                                                                                             \
        const QString mismatch_ = arialMismatch();                                                                   \
        if (!mismatch_.isEmpty())                                                                                    \
            QFAIL(qPrintable(mismatch_));                                                                            \
    } while (false)
