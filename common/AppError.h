#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

// The one exception class of both programs: what a failing job raises and
// what the error box shows. Every other thrown object shows an empty box.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The box, its sink and the guard open a window: they are built into korui
// (ErrorBox.cpp); libraries without windows may only ask messageOf.
namespace ErrorBox {

// The framework's error box: the application's title as caption, a stop
// icon, the message and an OK button.
void show(const QString &message, QWidget *parent = nullptr);

// Hook for tests: when set, errors go here instead of a modal box.
using Sink = std::function<void(const QString &)>;
void setSink(Sink sink);

// The message a thrown object carries, as the error box would show it.
QString messageOf(std::exception_ptr error);

// Runs one event handler's job. Whatever it throws stops the job and is
// shown; nothing escapes into the event loop. Returns false on failure.
bool guard(const std::function<void()> &job, QWidget *parent = nullptr);

} // namespace ErrorBox
