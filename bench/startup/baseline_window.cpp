#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("BASELINE WINDOW"));
    w.resize(385, 295);
    w.show();
    return QApplication::exec();
}
