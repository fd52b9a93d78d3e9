#include "Icons.h"

#include <QPainter>
#include <QPixmap>

namespace Icons {

void paintPrinter(QPainter &p)
{
    const QColor body(0x55, 0x5f, 0x6b);
    p.setPen(QPen(body.darker(), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10));
}

namespace {
QIcon printer()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintPrinter(p);
    p.end();
    return QIcon(pm);
}
} // namespace

QIcon themedPrinter()
{
    const QString name = QStringLiteral("document-print");
    // fromTheme's fallback would be painted even when the theme has the icon.
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : printer();
}

} // namespace Icons
