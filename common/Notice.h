#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// The plain message box: the application's title as caption, the text and
// an OK button. A "\r" in the text breaks the line.
namespace Notice {

void show(const QString &text, QWidget *parent = nullptr);

// The application's title: the caption of the plain message boxes and of
// the error box. Window captions stay as they are.
void setTitle(const QString &title);
QString title();

// Widens a message box so that the window manager's title bar has room for
// its whole caption: the box sizes itself to its text only.
void fitCaption(QMessageBox &box);

// Hook for tests: when set, texts go here instead of a modal box.
using Sink = std::function<void(const QString &)>;
void setSink(Sink sink);

} // namespace Notice

