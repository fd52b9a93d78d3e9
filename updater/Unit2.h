#pragma once

#include <QDialog>

class QPlainTextEdit;

// The message window: shows the message page's text, lets the user edit it,
// and keeps it as the change log.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Replaces the text; any line end (CR LF, LF, CR) becomes one line break.
    void setText(const QString &text);
    QString text() const;

    // Writes the text in the ANSI code page with CR LF line ends, no
    // byte-order mark and no line end added. Throws AppError on failure.
    void saveTo(const QString &path) const;

private:
    QPlainTextEdit *Memo1 = nullptr;
};
