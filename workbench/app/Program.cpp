#include "Program.h"

#include "IniFile.h"
#include "Notice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

namespace Program {
namespace {
QString &settingsOverride()
{
    static QString s;
    return s;
}
std::function<void()> &terminateHook()
{
    static std::function<void()> h;
    return h;
}
std::function<void(const QString &)> &startHook()
{
    static std::function<void(const QString &)> h;
    return h;
}
std::function<bool(const QString &)> &askHook()
{
    static std::function<bool(const QString &)> h;
    return h;
}
} // namespace

QString settingsPath()
{
    if (!settingsOverride().isEmpty())
        return settingsOverride();
    return IniFile::besideExecutable(QCoreApplication::applicationFilePath());
}

void setSettingsPathForTesting(const QString &path)
{
    settingsOverride() = path;
}

void terminate()
{
    if (terminateHook()) {
        terminateHook()();
        return;
    }
    QCoreApplication::exit(0);
}

void setTerminateHook(std::function<void()> hook)
{
    terminateHook() = std::move(hook);
}

void startProgram(const QString &bareName)
{
    if (startHook()) {
        startHook()(bareName);
        return;
    }
#ifdef Q_OS_WIN
    const QString name = bareName;
#else
    // Linux builds carry no ".exe".
    QString name = bareName;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
#endif
    const QStringList places = {QCoreApplication::applicationDirPath(), QDir::currentPath()};
    QString program;
    for (const QString &dir : places) {
        const QFileInfo fi(QDir(dir).filePath(name));
        if (fi.isFile() && fi.isExecutable()) {
            program = fi.absoluteFilePath();
            break;
        }
    }
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(name);
    if (!program.isEmpty())
        QProcess::startDetached(program, {});
}

void setStartProgramHook(std::function<void(const QString &)> hook)
{
    startHook() = std::move(hook);
}

bool ask(const QString &text, const QString &caption, Icon icon, QWidget *parent)
{
    if (askHook())
        return askHook()(text);
    QMessageBox::Icon i = QMessageBox::NoIcon;
    if (icon == Icon::Question)
        i = QMessageBox::Question;
    else if (icon == Icon::Warning)
        i = QMessageBox::Warning;
    else if (icon == Icon::Information)
        i = QMessageBox::Information;
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(i, caption, shown, QMessageBox::Yes | QMessageBox::No, parent);
    Notice::fitCaption(box);
    return box.exec() == QMessageBox::Yes;
}

void inform(const QString &text, QWidget *parent)
{
    Notice::show(text, parent);
}

void setAskHook(std::function<bool(const QString &)> hook)
{
    askHook() = std::move(hook);
}

void setInformHook(std::function<void(const QString &)> hook)
{
    Notice::setSink(std::move(hook));
}

} // namespace Program
