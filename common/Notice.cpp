#include "Notice.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QStyle>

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

void fitCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // Title bars draw their caption bold, beside an icon and three buttons.
    QFont bold = box.font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = caption + 6 * qMax(bar, QFontMetrics(bold).height() + 4);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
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
    fitCaption(box);
    box.exec();
}

} // namespace Notice

