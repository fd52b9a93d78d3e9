#include "AdjustmentGridWidget.h"
#include "AdjustmentRows.h"
#include "ExcelExport.h"
#include "Formats.h"
#include "RowStore.h"
#include "RowStoreModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

// Records what the export asks of the desktop.
class FakeDesktop : public ExcelExport::Desktop
{
public:
    bool startSpreadsheet(QWidget *) override
    {
        calls << QStringLiteral("start");
        return starts;
    }
    void wait(int ms) override { calls << QStringLiteral("wait %1").arg(ms); }
    void sendPaste() override { calls << QStringLiteral("paste"); }
    void message(const QString &text, QWidget *) override { calls << QStringLiteral("message ") + text; }
    bool starts = true;
    QStringList calls;
};

class TestExcelExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void textFollowsTheView_data();
    void textFollowsTheView();
    void pastesAfterTwoSeconds();
    void withoutSpreadsheetSaysSoAndKeepsTheClipboard();
    void workbenchGridGivesItsCaptionsAndShownTexts();

private:
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_view = nullptr;
};

void TestExcelExport::init()
{
    m_model = new QStandardItemModel(0, 4);
    m_model->setHorizontalHeaderLabels({QStringLiteral("RecId"), QStringLiteral("HESAP KODU"), QStringLiteral("TUTAR"),
                                        QStringLiteral("BA")});
    const QList<QStringList> rows{{QStringLiteral("1"), QStringLiteral("253.01"), QStringLiteral("1.500,00"), QStringLiteral("B")},
                                  {QStringLiteral("2"), QStringLiteral("100.01"), QStringLiteral("20,00"), QStringLiteral("A")},
                                  {QStringLiteral("3"), QStringLiteral("150.02"), QStringLiteral("300,50"), QStringLiteral("B")}};
    for (const QStringList &r : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : r)
            items.append(new QStandardItem(cell));
        m_model->appendRow(items);
    }
    m_proxy = new QSortFilterProxyModel;
    m_proxy->setSourceModel(m_model);
    m_view = new QTableView;
    m_view->setModel(m_proxy);
    m_view->setColumnHidden(0, true); // the record id column is not shown
}

void TestExcelExport::cleanup()
{
    delete m_view;
    delete m_proxy;
    delete m_model;
}

void TestExcelExport::textFollowsTheView_data()
{
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<QString>("expected");
    QTest::newRow("design order") << "" << "HESAP KODU\tTUTAR\tBA\r\n253.01\t1.500,00\tB\r\n100.01\t20,00\tA\r\n150.02\t300,50\tB";
    QTest::newRow("empty grid: captions alone, no line break") << "empty" << "HESAP KODU\tTUTAR\tBA";
    QTest::newRow("sorted by code") << "sort" << "HESAP KODU\tTUTAR\tBA\r\n100.01\t20,00\tA\r\n150.02\t300,50\tB\r\n253.01\t1.500,00\tB";
    QTest::newRow("filtered on side B") << "filter" << "HESAP KODU\tTUTAR\tBA\r\n253.01\t1.500,00\tB\r\n150.02\t300,50\tB";
    QTest::newRow("side moved to the front") << "move" << "BA\tHESAP KODU\tTUTAR\r\nB\t253.01\t1.500,00\r\nA\t100.01\t20,00\r\nB\t150.02\t300,50";
}

void TestExcelExport::textFollowsTheView()
{
    QFETCH(QString, arrange);
    QFETCH(QString, expected);
    if (arrange == QLatin1String("empty"))
        m_model->removeRows(0, m_model->rowCount());
    else if (arrange == QLatin1String("sort"))
        m_view->sortByColumn(1, Qt::AscendingOrder);
    else if (arrange == QLatin1String("filter")) {
        m_proxy->setFilterKeyColumn(3);
        m_proxy->setFilterFixedString(QStringLiteral("B"));
    } else if (arrange == QLatin1String("move"))
        m_view->horizontalHeader()->moveSection(3, 1);
    QCOMPARE(ExcelExport::gridText(*m_view), expected);
}

void TestExcelExport::pastesAfterTwoSeconds()
{
    FakeDesktop desktop;
    ExcelExport::exportGrid(*m_view, desktop, nullptr);
    QCOMPARE(desktop.calls, (QStringList{QStringLiteral("start"), QStringLiteral("wait 2000"), QStringLiteral("paste")}));
    QCOMPARE(QApplication::clipboard()->text(), ExcelExport::gridText(*m_view));
    QCOMPARE(m_view->selectionModel()->selectedRows().size(), 3);
}

void TestExcelExport::withoutSpreadsheetSaysSoAndKeepsTheClipboard()
{
    FakeDesktop desktop;
    desktop.starts = false;
    ExcelExport::exportGrid(*m_view, desktop, nullptr);
    QCOMPARE(desktop.calls, (QStringList{QStringLiteral("start"), QStringLiteral("message Excel Bulunumadı")}));
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("HESAP KODU\tTUTAR\tBA\r\n")));
}

// The workbench grid's own columns: captions in design order, cells as shown.
void TestExcelExport::workbenchGridGivesItsCaptionsAndShownTexts()
{
    Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
    RowStore rows(QStringLiteral("dxMemData1"));
    AdjustmentRows::define(rows);
    rows.open();
    rows.appendRecord({QStringLiteral("253.01"), QStringLiteral("TESİSLER"), QDate(2023, 3, 15), 1500.0, 1.2345678,
                       1851.85, QStringLiteral("698"), 351.85, QStringLiteral("B"), QDate(2024, 12, 31), false});
    RowStoreModel model(rows, AdjustmentGridWidget::columns());
    QTableView view;
    view.setModel(&model);
    const QString captions = QStringLiteral("EVRAK TARİHİ\tHESAP KODU\tHESAP ADI\tTarih\tTUTAR\tBA\tKATSAYI\tHes.Tutar\t"
                                            "Akt. Tutar\tEnf.Hesap Kodu\tSeç");
    const QStringList cells{QStringLiteral("31.12.2024"), QStringLiteral("253.01"), QStringLiteral("TESİSLER"),
                            QStringLiteral("15.03.2023"), Formats::currency(1500),  QStringLiteral("B"),
                            QStringLiteral("1,23457"),    Formats::currency(1851.85), Formats::currency(351.85),
                            QStringLiteral("698"),        QStringLiteral("False")};
    QCOMPARE(ExcelExport::gridText(view), captions + QStringLiteral("\r\n") + cells.join(QLatin1Char('\t')));
}

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
