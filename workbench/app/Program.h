#pragma once

#include <QString>

#include <functional>

class QWidget;

// Services of the process, not of a window: its title, its settings file, its
// end, the programs it starts and its message boxes. Tests replace them
// through the hooks.
namespace Program {

inline const QString kVersionText = QStringLiteral("v.1.14");
inline const QString kTitle = QStringLiteral("KORVEN v.1.14");

// KORVEN.INI beside the executable.
QString settingsPath();
void setSettingsPathForTesting(const QString &path);

// Ends the program: every event loop returns. Tests replace it.
void terminate();
void setTerminateHook(std::function<void()> hook);

// Starts another program by a bare name, searched as the desktop searches
// (the program's folder, the current directory, then PATH). Result ignored.
void startProgram(const QString &bareName);
void setStartProgramHook(std::function<void(const QString &)> hook);

enum class Icon { None, Question, Information, Warning };
// A Yes/No question box; true on Yes. Tests answer through the hook.
bool ask(const QString &text, const QString &caption, Icon icon, QWidget *parent = nullptr);
// A plain message box with an OK button, captioned with the application's title.
void inform(const QString &text, QWidget *parent = nullptr);
void setAskHook(std::function<bool(const QString &text)> hook);
void setInformHook(std::function<void(const QString &text)> hook);
} // namespace Program
