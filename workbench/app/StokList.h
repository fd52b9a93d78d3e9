#pragma once

#include <QDialog>

// The stock card list and the spreadsheet view: made with the other windows
// and never opened.
class TStokList1 : public QDialog
{
    Q_OBJECT
public:
    explicit TStokList1(QWidget *parent = nullptr);
};

class TXLSForm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TXLSForm1(QWidget *parent = nullptr);
};
