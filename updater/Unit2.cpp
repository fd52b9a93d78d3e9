#include "Unit2.h"

#include "AnsiCodec.h"
#include "TextFile.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// A run of text with no break opportunity costs the wrapping editor a scan to
// its end for every line it makes of it: a page of one long line took minutes.
// An invisible break opportunity every so many characters keeps that short;
// the window's text is read back without them.
constexpr QChar kBreak(0x200B); // zero-width space
constexpr int kLongestRun = 16;

QString withBreakOpportunities(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            run = 0;
        } else if (++run > kLongestRun && !c.isLowSurrogate()) {
            out += kBreak;
            run = 1;
        }
        out += c;
    }
    return out;
}

bool isUnusedSlot(char16_t u)
{
    return u >= 0x80 && u <= 0x9f && Ansi::decode(QByteArray(1, char(u))).at(0) == QChar::ReplacementCharacter;
}

} // namespace

QString PageText::decode(const QByteArray &bytes)
{
    // One byte, one character: the positions match.
    QString text = Ansi::decode(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QChar::ReplacementCharacter && isUnusedSlot(uchar(bytes.at(i))))
            text[i] = QChar(char16_t(uchar(bytes.at(i))));
    }
    return text;
}

QByteArray PageText::encode(const QString &text)
{
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isUnusedSlot(text.at(i).unicode()))
            continue;
        out += Ansi::encode(text.mid(from, i - from));
        out += char(text.at(i).unicode());
        from = i + 1;
    }
    return out + Ansi::encode(text.mid(from));
}

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Gelen Mesaj"));
    resize(381, 372);
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    setFont(f);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

void TForm2::setText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(withBreakOpportunities(t));
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // A window, not a question: Escape does not close it (its close box does).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString TForm2::text() const
{
    // The raw text: toPlainText() would turn a no-break space into a blank.
    QString t = Memo1->document()->toRawText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.remove(kBreak);
    return t;
}

void TForm2::saveTo(const QString &path) const
{
    QString t = text();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    TextFile::replaceAll(path, PageText::encode(t));
}
