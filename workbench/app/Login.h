#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class ClickableImage;
class Workbench;
struct LoginValues;

// The login window: the program's main window. It gathers the connection's
// values and the company and period; the workbench connects and opens them.
class TLogin1 : public QWidget
{
    Q_OBJECT
public:
    explicit TLogin1(Workbench &workbench, QWidget *parent = nullptr);

    QTimer *Timer1;

    QLineEdit *cxSunucu1;
    QLineEdit *cxFirma1;
    QLineEdit *cxDonem1;
    QLineEdit *cxUser1;
    QLineEdit *cxPass1;
    QLineEdit *cxTextEdit1; // master database
    QLineEdit *cxUnvan1;    // company title, never shown
    QLabel *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6;
    QLabel *Label1;
    ClickableImage *Image1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;

    // What the fields hold now.
    LoginValues values() const;
    // The company picker's choice.
    void setCompany(const QString &code, const QString &period, const QString &title);

    void BAGLAN();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void Image1DblClick();
    void Timer1Timer();

signals:
    // The connection check's word for the workbench's status bar.
    void connectionChecked(int panel, const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showValues(const LoginValues &values);

    Workbench &m_workbench;
};
