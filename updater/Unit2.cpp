#include "Unit2.h"

#include "AnsiCodec.h"
#include "TextFile.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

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
    Memo1->setPlainText(t);
}

QString TForm2::text() const
{
    return Memo1->toPlainText();
}

void TForm2::saveTo(const QString &path) const
{
    QString t = text();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    TextFile::writeAll(path, Ansi::encode(t));
}
