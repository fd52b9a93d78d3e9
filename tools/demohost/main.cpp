#include "AppError.h"
#include "DemoGrid.h"
#include "DemoHost.h"
#include "HostSchema.h"
#include "TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

// korven-demohost <folder>: builds the demo host in the folder.
// korven-demohost --schema-sql <file>: writes the host's schema as a T-SQL script.
// korven-demohost --grid <file> <index script>: writes the demo's adjustment grid file.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    const bool schema = args.size() == 2 && args.first() == QLatin1String("--schema-sql");
    const bool grid = args.size() == 3 && args.first() == QLatin1String("--grid");
    if (!schema && !grid && (args.size() != 1 || args.first().startsWith(QLatin1Char('-')))) {
        err << "Usage: korven-demohost <folder>\n"
               "       korven-demohost --schema-sql <file>\n"
               "       korven-demohost --grid <file> <index script>\n";
        return 2;
    }
    try {
        if (grid) {
            DemoGrid::write(args.at(1), args.at(2));
            out << "Demo grid file written to " << QFileInfo(args.at(1)).absoluteFilePath() << '\n';
            return 0;
        }
        if (schema) {
            // A byte-order mark tells sqlcmd that the script is UTF-8.
            TextFile::writeAll(args.at(1), QByteArray("\xEF\xBB\xBF") + HostSchema::sqlServerScript().toUtf8());
            out << "Host schema written to " << QDir(args.at(1)).absolutePath() << '\n';
            return 0;
        }
        const QStringList databases = DemoHost::build(args.first());
        out << "Demo host built in " << QDir(args.first()).absolutePath() << ":\n";
        for (const QString &name : databases)
            out << "  " << name << ".sqlite\n";
        return 0;
    } catch (const AppError &e) {
        err << "korven-demohost: " << e.message() << '\n';
        return 1;
    }
}
