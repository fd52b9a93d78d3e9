#include "AppError.h"
#include "FontAliases.h"
#include "Notice.h"
#include "Platform.h"
#include "TestHook.h"
#include "TurkishQt.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    TurkishQt::prepare();
    FontAliases::install();
    QApplication app(argc, argv);
    Notice::setTitle(QStringLiteral("QUPLIN"));
    ErrorBox::guard([] {
        if (!Style::apply(QStringLiteral("Obsidian")))
            ErrorBox::show(QStringLiteral("Style 'Obsidian' not found"));
    });

    ErrorBox::guard([&app] {
        TGuncelle1 Guncelle1(UpdaterEnvironment::forExecutable(QCoreApplication::applicationFilePath()));
        TForm2 Form2(&Guncelle1);
        Guncelle1.setMessageWindow(&Form2);
        // exit(), not quit(): quit() closes the windows first, and a closed
        // window writes the settings, which ending by itself must not.
        QObject::connect(&Guncelle1, &TGuncelle1::endRequested, &app, [] { QCoreApplication::exit(0); },
                         Qt::QueuedConnection);
        // Not left to the last window closing: a message box opened next (the
        // dropped fetch's error) would keep that quit from ever happening.
        // exit() also ends every loop running now and any opened later.
        QObject::connect(&Guncelle1, &TGuncelle1::closed, &app, [] { QCoreApplication::exit(0); });
        TestHook::install(Guncelle1);
        Guncelle1.show();
        app.exec();
    });
    return 0;
}
