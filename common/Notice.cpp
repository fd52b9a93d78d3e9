#include "Notice.h"

#include <QApplication>
#include <QMessageBox>

namespace Notice {
namespace {
Sink &sink()
{
    static Sink s;
    return s;
}
} // namespace

void setSink(Sink s)
{
    sink() = std::move(s);
}

void setTitle(const QString &title)
{
    // Kept as the application's name, which the boxes fall back to: a display
    // name would be added to every window's caption.
    QCoreApplication::setApplicationName(title);
}

QString title()
{
    return QGuiApplication::applicationDisplayName();
}

void show(const QString &text, QWidget *parent)
{
    if (sink()) {
        sink()(text);
        return;
    }
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::NoIcon, title(), shown, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace Notice

