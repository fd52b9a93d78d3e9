#include "AppError.h"

#include "Notice.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorBox {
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

void show(const QString &message, QWidget *parent)
{
    if (sink()) {
        sink()(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok,
                    parent);
    Notice::fitCaption(box);
    box.exec();
}

bool guard(const std::function<void()> &job, QWidget *parent)
{
    try {
        job();
        return true;
    } catch (...) {
        const QString message = messageOf(std::current_exception());
        show(message, parent);
        return false;
    }
}

} // namespace ErrorBox
