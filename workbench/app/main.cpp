#include "AppError.h"
#include "FontAliases.h"
#include "Login.h"
#include "Menuler.h"
#include "Program.h"
#include "TurkishQt.h"
#include "Workbench.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void mark(const char *step)
{
    std::printf("%s\n", step);
    std::fflush(stdout);
}

// KORVEN_AUTOPOST=1 (one voucher) or 2 (per row), for the test that kills
// posting runs and the end-to-end bench: logs in with the settings file, runs
// "Fiş Oluştur" through its own action, closes the workbench and ends. With
// KORVEN_AUTOPOST_ALL set, "Kapatma Hesabı" and "[x]" follow. Each step's
// name is printed as it begins, "Son" at the end. Messages and questions go to
// the standard output, errors to the standard error; questions are answered
// Yes ("Evet"), or No with KORVEN_AUTOPOST_ANSWER=0.
void autoPost(Workbench &workbench, bool single)
{
    Program::setInformHook([](const QString &text) { std::printf("%s\n", qPrintable(text)); });
    const bool yes = qEnvironmentVariable("KORVEN_AUTOPOST_ANSWER") != QLatin1String("0");
    Program::setAskHook([yes](const QString &text) {
        std::printf("Soru: %s\n", qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return yes;
    });
    ErrorBox::setSink([](const QString &text) { std::fprintf(stderr, "Hata: %s\n", qPrintable(text)); });
    TLogin1 *login = &workbench.loginWindow();
    TMenuler1 *menuler = &workbench.workbenchWindow();
    QTimer::singleShot(0, login, [login, menuler, single] {
        QTimer::singleShot(0, menuler, [menuler, single] {
            menuler->cxCheckBox1->setChecked(single);
            // Tells the test that the run itself begins, after the login's own work.
            mark("Fiş Oluştur");
            menuler->actPost->trigger();
            if (qEnvironmentVariableIsSet("KORVEN_AUTOPOST_ALL")) {
                mark("Kapatma Hesabı");
                menuler->actClose->trigger();
                mark("[x]");
                menuler->Button1->click();
            }
            mark("Son");
            menuler->close();
        });
        login->BitBtn1->click();
        QApplication::quit();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    TurkishQt::prepare();
    FontAliases::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVEN"));
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<Workbench> workbench;
    try {
        workbench = std::make_unique<Workbench>();
        TLogin1 &login = workbench->loginWindow();
        login.move(QGuiApplication::primaryScreen()->availableGeometry().center() - login.rect().center());
        login.show();
        if (const int mode = qEnvironmentVariableIntValue("KORVEN_AUTOPOST"); mode == 1 || mode == 2)
            autoPost(*workbench, mode == 1);
        QApplication::exec();
    } catch (...) {
        ErrorBox::show(ErrorBox::messageOf(std::current_exception()));
    }
    workbench.reset();
    return 0;
}
