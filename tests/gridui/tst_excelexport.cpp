#include "AdjustmentGridWidget.h"
#include "AdjustmentRows.h"
#include "ExcelExport.h"
#include "Formats.h"
#include "RowStore.h"
#include "RowStoreModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Plays the spreadsheet's windows from a script, one letter a look (the last
// one repeats): N nothing yet, D a dialog in front, R the sheet up, U unwatchable.
// Records what the export asks of the desktop.
class FakeDesktop : public ExcelExport::Desktop
{
public:
    bool startSpreadsheet(QWidget *) override
    {
        calls << QStringLiteral("start");
        return starts;
    }
    ExcelExport::SheetState sheetState() override
    {
        const QChar step = script.at(qMin(looks++, int(script.size()) - 1));
        waitCursor = waitCursor || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        if (const QLabel *note = parent ? parent->findChild<QLabel *>(QStringLiteral("excelWaitNote")) : nullptr)
            noteShown = note->text();
        switch (step.unicode()) {
        case 'D':
            return ExcelExport::SheetState::Dialog;
        case 'R':
            return ExcelExport::SheetState::Ready;
        case 'U':
            return ExcelExport::SheetState::Unwatchable;
        default:
            return ExcelExport::SheetState::NotYet;
        }
    }
    bool focusSheet() override { return focuses; }
    void sendPaste() override { calls << QStringLiteral("paste"); }
    void message(const QString &text, QWidget *) override { calls << QStringLiteral("message ") + text; }
    bool starts = true;
    bool focuses = true;
    QString script = QStringLiteral("R");
    QWidget *parent = nullptr;
    int looks = 0;
    bool waitCursor = false;
    QString noteShown;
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
    void pastesOnlyIntoTheSheetWindow_data();
    void pastesOnlyIntoTheSheetWindow();
    void keepsRepaintingWhileItWaits();
    void clipboardOffersUtf8TextAndHtml();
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

// Short waits: the window limit is 300 ms, a dialog in front gets 1.5 s,
// the sheet has to stand alone for 50 ms.
static const ExcelExport::Timing quick{300, 1500, 100, 10, 50};

void TestExcelExport::pastesOnlyIntoTheSheetWindow_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("focuses");
    QTest::addColumn<QString>("outcome");
    const QString told = QStringLiteral("message ") + ExcelExport::pasteYourself;
    QTest::newRow("sheet up at once") << "R" << true << "paste";
    QTest::newRow("sheet up after a while") << "NNNNR" << true << "paste";
    QTest::newRow("sheet never up: no keystroke, the user is told") << "N" << true << told;
    QTest::newRow("first-run dialog closed after the window limit") << QString(QStringLiteral("ND") + QString(60, QLatin1Char('D')) + QStringLiteral("R")) << true << "paste";
    QTest::newRow("first-run dialog that stays open") << "ND" << true << told;
    QTest::newRow("dialog right after the sheet: waits for it") << "RRDDDDR" << true << "paste";
    QTest::newRow("sheet that comes and goes: never stands long enough") << "RN" << true << told;
    QTest::newRow("sheet up but never gets the focus") << "R" << false << told;
    QTest::newRow("windows cannot be watched") << "U" << true << told;
}

void TestExcelExport::pastesOnlyIntoTheSheetWindow()
{
    QFETCH(QString, script);
    QFETCH(bool, focuses);
    QFETCH(QString, outcome);
    QWidget workbench;
    workbench.resize(600, 400);
    FakeDesktop desktop;
    desktop.script = script;
    desktop.focuses = focuses;
    desktop.parent = &workbench;
    ExcelExport::exportGrid(*m_view, desktop, &workbench, quick);
    QCOMPARE(desktop.calls, (QStringList{QStringLiteral("start"), outcome}));
    if (outcome == QLatin1String("paste")) // only once the script's last state stood long enough
        QVERIFY(desktop.looks > script.size());
    QCOMPARE(QApplication::clipboard()->text(), ExcelExport::gridText(*m_view));
    QCOMPARE(m_view->selectionModel()->selectedRows().size(), 3);
    QVERIFY(desktop.waitCursor);
    QCOMPARE(desktop.noteShown, ExcelExport::waitNote);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!workbench.findChild<QLabel *>(QStringLiteral("excelWaitNote")));
}

// The wait runs the event loop: timers fire and windows repaint meanwhile.
void TestExcelExport::keepsRepaintingWhileItWaits()
{
    FakeDesktop desktop;
    desktop.script = QStringLiteral("NNNNNR");
    bool ranMeanwhile = false;
    QTimer::singleShot(0, [&] { ranMeanwhile = desktop.calls.size() == 1; });
    ExcelExport::exportGrid(*m_view, desktop, nullptr, quick);
    QVERIFY(ranMeanwhile);
    QCOMPARE(desktop.calls.last(), QStringLiteral("paste"));
}

void TestExcelExport::clipboardOffersUtf8TextAndHtml()
{
    m_model->item(0, 1)->setText(QStringLiteral("İŞ <A&B>"));
    m_model->setHeaderData(3, Qt::Horizontal, QStringLiteral("Seç"));
    QGuiApplication::clipboard()->setMimeData(ExcelExport::clipboardData(*m_view));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QString text = ExcelExport::gridText(*m_view);
    QVERIFY(text.startsWith(QStringLiteral("HESAP KODU\tTUTAR\tSeç\r\nİŞ <A&B>\t1.500,00\tB\r\n")));
    QCOMPARE(data->text(), text);
    QCOMPARE(data->data(QStringLiteral("text/plain;charset=utf-8")), text.toUtf8());
    QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("text/html"))),
             QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>"
                            "<tr><td>HESAP KODU</td><td>TUTAR</td><td>Seç</td></tr>"
                            "<tr><td>İŞ &lt;A&amp;B&gt;</td><td>1.500,00</td><td>B</td></tr>"
                            "<tr><td>100.01</td><td>20,00</td><td>A</td></tr>"
                            "<tr><td>150.02</td><td>300,50</td><td>B</td></tr>"
                            "</table></body></html>"));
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
