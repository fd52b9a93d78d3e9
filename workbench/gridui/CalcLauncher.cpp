#include "CalcLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace ExcelExport {

namespace {

const struct
{
    const char *program;
    const char *argument;
} launchers[] = {{"localc", nullptr}, {"libreoffice", "--calc"}, {"soffice", "--calc"}};

} // namespace

bool startCalc(const QStringList &extraArguments, qint64 *pid)
{
    for (const auto &launcher : launchers) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(launcher.program));
        if (program.isEmpty())
            continue;
        QStringList arguments = launcher.argument ? QStringList{QLatin1String(launcher.argument)} : QStringList();
        arguments += extraArguments;
        qint64 started = 0;
        if (QProcess::startDetached(program, arguments, QString(), &started)) {
            *pid = started;
            return true;
        }
    }
    return false;
}

} // namespace ExcelExport
