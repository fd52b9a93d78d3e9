#include "Widgets.h"

#include "Icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Widgets {

QPixmap loginPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x0b, 0x25, 0x3f));
    p.fillRect(pm.rect(), g);
    // A rising index line over a ledger page.
    const int w = size.width(), h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    const QRectF page(w * 0.16, h * 0.16, w * 0.68, h * 0.42);
    p.drawRoundedRect(page, 4, 4);
    p.setPen(QPen(QColor(0xb0, 0xc4, 0xde), 1));
    for (int i = 1; i < 6; ++i) {
        const qreal y = page.top() + page.height() * i / 6.0;
        p.drawLine(QPointF(page.left() + 6, y), QPointF(page.right() - 6, y));
    }
    QPainterPath line;
    line.moveTo(page.left() + 8, page.bottom() - 10);
    line.lineTo(page.left() + page.width() * 0.35, page.bottom() - page.height() * 0.35);
    line.lineTo(page.left() + page.width() * 0.55, page.bottom() - page.height() * 0.30);
    line.lineTo(page.right() - 8, page.top() + 10);
    p.setPen(QPen(QColor(0xd9, 0x3a, 0x2b), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qMax(12, w / 6));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, h * 0.64, w, h * 0.1), Qt::AlignCenter, QStringLiteral("KORVEN"));
    f.setBold(false);
    f.setPixelSize(qMax(9, w / 11));
    p.setFont(f);
    p.setPen(QColor(0xc8, 0xd8, 0xea));
    p.drawText(QRectF(0, h * 0.74, w, h * 0.16), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Enflasyon\nDüzeltmesi"));
    return pm;
}

QIcon okIcon()
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2e, 0x8b, 0x3e), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(4, 10), QPointF(8, 15), QPointF(16, 5)}));
    return QIcon(pm);
}

QIcon commandIcon(const QString &name)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto page = [&](const QColor &c) {
        p.setPen(QPen(c.darker(150), 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(7, 3, 18, 25), 2, 2);
        p.setPen(QPen(c, 1.4));
        for (int y = 9; y < 25; y += 4)
            p.drawLine(QPointF(10, y), QPointF(22, y));
    };
    const QColor blue(0x1f, 0x5f, 0xa8), green(0x2e, 0x8b, 0x3e), red(0xc0, 0x39, 0x2b), grey(0x55, 0x5f, 0x6b);
    if (name == QLatin1String("post")) {
        page(blue);
        p.setBrush(green);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(17, 17, 13, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(23.5, 19.5), QPointF(23.5, 27.5));
        p.drawLine(QPointF(19.5, 23.5), QPointF(27.5, 23.5));
    } else if (name == QLatin1String("close")) {
        page(grey);
        p.setBrush(red);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(17, 17, 13, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(19.5, 23.5), QPointF(27.5, 23.5));
    } else if (name == QLatin1String("refresh")) {
        p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(6, 6, 20, 20), 40 * 16, 280 * 16);
        p.setBrush(green);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(22, 2), QPointF(29, 10), QPointF(19, 12)}));
    } else if (name == QLatin1String("update")) {
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(13, 3, 6, 14));
        p.drawPolygon(QPolygonF({QPointF(6, 15), QPointF(26, 15), QPointF(16, 26)}));
        p.setBrush(grey);
        p.drawRect(QRectF(5, 27, 22, 3));
    } else if (name == QLatin1String("balance")) {
        p.setPen(QPen(grey, 2));
        p.drawLine(QPointF(16, 5), QPointF(16, 27));
        p.drawLine(QPointF(6, 9), QPointF(26, 9));
        p.drawLine(QPointF(10, 28), QPointF(22, 28));
        p.setBrush(QColor(0xe6, 0xb8, 0x2e));
        p.drawChord(QRectF(2, 11, 10, 8), 180 * 16, 180 * 16);
        p.drawChord(QRectF(20, 11, 10, 8), 180 * 16, 180 * 16);
    } else if (name == QLatin1String("print")) {
        Icons::paintPrinter(p);
    } else if (name == QLatin1String("excel")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x6f, 0x42));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
    } else if (name == QLatin1String("index")) {
        p.setPen(QPen(grey, 1.5));
        p.drawLine(QPointF(5, 27), QPointF(28, 27));
        p.drawLine(QPointF(5, 27), QPointF(5, 4));
        p.setPen(QPen(red, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(7, 23), QPointF(13, 17), QPointF(18, 19), QPointF(27, 7)}));
    } else if (name == QLatin1String("design")) {
        page(grey);
        p.setPen(QPen(QColor(0xe6, 0x7e, 0x22), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 26), QPointF(28, 10));
    } else if (name == QLatin1String("about")) {
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setPen(Qt::white);
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setBold(true);
        f.setPixelSize(18);
        p.setFont(f);
        p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("i"));
    } else if (name == QLatin1String("exit")) {
        p.setPen(QPen(grey, 2));
        p.setBrush(QColor(0xf0, 0xf0, 0xf0));
        p.drawRect(QRectF(5, 4, 14, 24));
        p.setPen(QPen(red, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 16), QPointF(28, 16));
        p.drawLine(QPointF(23, 11), QPointF(28, 16));
        p.drawLine(QPointF(23, 21), QPointF(28, 16));
    }
    return QIcon(pm);
}

} // namespace Widgets
