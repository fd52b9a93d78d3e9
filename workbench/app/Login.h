#pragma once

#include "HostConnection.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class ClickableImage;

// The login window: the program's main window and the owner of its one
// database connection.
class TLogin1 : public QWidget
{
    Q_OBJECT
public:
    explicit TLogin1(QWidget *parent = nullptr);

    HostConnection ADOConnection1;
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

    // The company database: "QAVRO_" + company code + "_" + period.
    QString companyDatabase() const;
    // The company and period's grid file in the current directory.
    QString gridFileName() const;

    void BAGLAN();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void Image1DblClick();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readSettings();
    void writeSettings();
    void prepareIndexTable();
};
