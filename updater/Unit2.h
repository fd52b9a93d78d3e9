#pragma once

#include <QDialog>

class QPlainTextEdit;

// The message page's bytes as text in code page 1254 and back. The code
// page's unused slots stand for themselves (U+0081, U+009E, ...), as the
// system reads them, so a page in UTF-8 ("Ş" is C5 9E) keeps its bytes.
namespace PageText {
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);
} // namespace PageText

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
    // byte-order mark and no line end added, as a new file that replaces
    // whatever the path held (never written through a link or into another's
    // file). Throws AppError on failure.
    void saveTo(const QString &path) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPlainTextEdit *Memo1 = nullptr;
};
