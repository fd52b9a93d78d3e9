#include "TestHook.h"

#include "Unit1.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

void TestHook::install(TGuncelle1 &window)
{
    const QByteArray mode = qgetenv("QUPLIN_TEST_HOOK");
    if (mode.isEmpty())
        return;
    auto *answer = new QTimer(&window);
    answer->setInterval(20);
    QObject::connect(answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "box: %s\n", box->text().toUtf8().constData());
            std::fflush(stderr);
            box->done(QMessageBox::Ok);
        }
    });
    answer->start();

    QObject::connect(
        &window.downloader(), &Downloader::work, &window,
        [&window, mode] {
            if (mode == "cancel")
                window.findChild<QToolButton *>(QStringLiteral("SpeedButton3"))->click();
            else if (mode == "close")
                window.close();
        },
        Qt::SingleShotConnection);
}
