#include "StokList.h"

#include <QTableView>
#include <QVBoxLayout>

TStokList1::TStokList1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StokList1"));
    setWindowTitle(QStringLiteral("STOK KART LİSTESİ"));
}

TXLSForm1::TXLSForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("XLSForm1"));
    setWindowTitle(QStringLiteral("XLSForm1"));
    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid);
}
