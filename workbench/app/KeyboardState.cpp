#include "KeyboardState.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

unsigned readX11Locks(); // KeyboardLocksX11.cpp

namespace {
// The lock keys' lamps, where an X server tells them.
unsigned readLocks()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    return readX11Locks();
}
} // namespace

KeyboardStatePanel::KeyboardStatePanel(QWidget *parent) : QWidget(parent)
{
    qApp->installEventFilter(this);
    m_locks = readLocks();
    startTimer(500);
}

QSize KeyboardStatePanel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("CAPS NUM SCRL OVR")) + 20, 18);
}

void KeyboardStatePanel::timerEvent(QTimerEvent *)
{
    const unsigned locks = readLocks();
    if (locks != m_locks) {
        m_locks = locks;
        update();
    }
}

bool KeyboardStatePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert
        && !static_cast<QKeyEvent *>(event)->isAutoRepeat() && watched == QApplication::focusWidget()) {
        m_insert = !m_insert;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardStatePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QStringList names = {QStringLiteral("CAPS"), QStringLiteral("NUM"), QStringLiteral("SCRL"),
                               m_insert ? QStringLiteral("INS") : QStringLiteral("OVR")};
    int x = 4;
    for (int i = 0; i < names.size(); ++i) {
        const bool on = i == 3 || (m_locks & (1u << i));
        p.setPen(on ? palette().color(QPalette::WindowText) : palette().color(QPalette::Disabled, QPalette::WindowText));
        const int w = fontMetrics().horizontalAdvance(names[i]);
        p.drawText(QRect(x, 0, w, height()), Qt::AlignVCenter, names[i]);
        x += w + 6;
    }
}
