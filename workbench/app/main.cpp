#include "AppError.h"
#include "FontAliases.h"
#include "Globals.h"
#include "Login.h"
#include "WindowSet.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    FontAliases::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVEN"));
    QApplication::setQuitOnLastWindowClosed(false);
    Program::installTranslations();
    try {
        createWindowSet();
        Login1->move(QGuiApplication::primaryScreen()->availableGeometry().center() - Login1->rect().center());
        Login1->show();
        QApplication::exec();
    } catch (...) {
        ErrorBox::show(ErrorBox::messageOf(std::current_exception()));
    }
    destroyWindowSet();
    return 0;
}
