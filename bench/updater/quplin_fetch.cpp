// quplin-fetch <url> <file>: the updater's download client on the command
// line, so that it can be measured as a whole process beside curl. The body
// goes to the file as the updater writes its download (unbuffered, as it
// comes); any failure is printed and ends with status 1.

#include "AppError.h"
#include "Downloader.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: quplin-fetch <url> <file>\n");
        return 2;
    }
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "%s\n", qPrintable(out.errorString()));
        return 1;
    }
    Downloader http;
    try {
        http.get(QUrl(args[1]), &out);
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
