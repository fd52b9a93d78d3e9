#include "AppError.h"
#include "FontAliases.h"
#include "Notice.h"
#include "Platform.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>

int main(int argc, char *argv[])
{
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
        QObject::connect(&Guncelle1, &TGuncelle1::endRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        Guncelle1.show();
        app.exec();
    });
    return 0;
}
