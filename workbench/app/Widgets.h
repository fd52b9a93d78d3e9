#pragma once

#include <QIcon>
#include <QLabel>
#include <QPixmap>

// A picture that reports a double click.
class ClickableImage : public QLabel
{
    Q_OBJECT
public:
    explicit ClickableImage(const QPixmap &picture, QWidget *parent = nullptr) : QLabel(parent)
    {
        setPixmap(picture);
    }
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { emit doubleClicked(); }
};

// The program's own pictures, drawn rather than shipped.
namespace Widgets {
QPixmap loginPicture(const QSize &size);
QIcon okIcon();
// Command pictures by name: "post", "close", "refresh", "update", "balance",
// "print", "excel", "index", "design", "about", "exit".
QIcon commandIcon(const QString &name);
} // namespace Widgets
