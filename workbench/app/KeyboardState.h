#pragma once

#include <QWidget>

// The status bar's keyboard panel: CAPS, NUM and SCRL drawn on or off, and
// INS or OVR for the insert mode (the Insert key toggles it).
class KeyboardStatePanel : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardStatePanel(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool insertMode() const { return m_insert; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *) override;

private:
    unsigned m_locks = 0; // bit 0 caps, 1 num, 2 scroll
    bool m_insert = true;
};
