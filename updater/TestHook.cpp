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
            // One line per box: its line breaks written as "\n".
            std::fprintf(stderr, "box: %s\n", box->text().replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8().constData());
            std::fflush(stderr);
            box->done(QMessageBox::Ok);
        }
    });
    answer->start();

    bool stallOk = false;
    const int stallMs = qEnvironmentVariableIntValue("QUPLIN_TEST_STALL_MS", &stallOk);
    if (stallOk && stallMs > 0)
        window.downloader().setStallTimeout(stallMs);

    QTimer::singleShot(0, &window, [&window, mode] {
        bool ended = false;
        const auto watch = QObject::connect(&window, &TGuncelle1::endRequested, &window, [&ended] { ended = true; });
        // Returns once the update has run: after its last message box.
        window.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
        QObject::disconnect(watch);
        if (mode == "accept" && !ended && window.isVisible())
            window.close();
    });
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
