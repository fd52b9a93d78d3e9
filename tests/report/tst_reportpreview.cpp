#include "AppError.h"
#include "Formats.h"
#include "Fr3File.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "SampleData.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;

// The preview driven through its controls, as a user would.
class TestReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesThroughAndZooms();
    void emptyReportShowsNoPage();
    void printsEveryPageOrARange_data();
    void printsEveryPageOrARange();
    void exportRestoresTheCursor_data();
    void exportRestoresTheCursor();
    void exportAddsTheExtension_data();
    void exportAddsTheExtension();

private:
    PreparedReport m_report;
};

void TestReportPreview::initTestCase()
{
    Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
    const Template t = Fr3File::load(QStringLiteral(KORVEN_SOURCE_DIR "/deploy/FISFORM.fr3"));
    SampleData::Set data(100);
    m_report = Engine(t, data.all()).prepare();
    QVERIFY(m_report.pages.size() >= 3);
}

static void trigger(QWidget &w, const char *name)
{
    QAction *a = w.findChild<QAction *>(QLatin1String(name));
    QVERIFY2(a, name);
    a->trigger();
}

void TestReportPreview::pagesThroughAndZooms()
{
    ReportPreview preview(m_report);
    preview.resize(900, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const int last = int(m_report.pages.size()) - 1;
    trigger(preview, "NextB");
    QCOMPARE(preview.currentPage(), 1);
    trigger(preview, "LastB");
    QCOMPARE(preview.currentPage(), last);
    trigger(preview, "NextB");
    QCOMPARE(preview.currentPage(), last);
    trigger(preview, "FirstB");
    QCOMPARE(preview.currentPage(), 0);
    auto *pageBox = preview.findChild<QSpinBox *>(QStringLiteral("PageE"));
    QVERIFY(pageBox);
    pageBox->setValue(2);
    QCOMPARE(preview.currentPage(), 1);
    const double before = preview.zoom();
    trigger(preview, "ZoomPlusB");
    QVERIFY(preview.zoom() > before);
    trigger(preview, "ZoomMinusB");
    trigger(preview, "ZoomMinusB");
    QVERIFY(preview.zoom() < before);
    QCOMPARE(preview.currentPage(), 1); // zooming keeps the page

    // A typed percentage zooms; the box shows the zoom in force.
    auto *zoomBox = preview.findChild<QComboBox *>(QStringLiteral("ZoomCB"));
    QVERIFY(zoomBox && zoomBox->lineEdit());
    zoomBox->lineEdit()->setText(QStringLiteral("137"));
    QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
    QCOMPARE(preview.zoom(), 1.37);
    QCOMPARE(zoomBox->currentText(), QStringLiteral("137%"));
    zoomBox->lineEdit()->setText(QStringLiteral("yüz"));
    QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
    QCOMPARE(preview.zoom(), 1.37);
    QCOMPARE(zoomBox->currentText(), QStringLiteral("137%"));
}

void TestReportPreview::emptyReportShowsNoPage()
{
    ReportPreview preview{PreparedReport()};
    preview.show();
    trigger(preview, "NextB");
    trigger(preview, "LastB");
    QCOMPARE(preview.currentPage(), 0);
    QVERIFY(!preview.findChild<QAction *>(QStringLiteral("PrintB"))->isEnabled());
    QVERIFY(!preview.findChild<QWidget *>(QStringLiteral("ExportB"))->isEnabled());
    ReportPreview full(m_report);
    QVERIFY(full.findChild<QAction *>(QStringLiteral("PrintB"))->isEnabled());
    QVERIFY(full.findChild<QWidget *>(QStringLiteral("ExportB"))->isEnabled());
}

void TestReportPreview::printsEveryPageOrARange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("pages");
    QTest::newRow("all pages") << 0 << 0 << int(m_report.pages.size());
    QTest::newRow("pages 2 to 3") << 2 << 3 << 2;
}

void TestReportPreview::printsEveryPageOrARange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, pages);
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QTemporaryDir dir;
    ReportPreview preview(m_report);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
    preview.printTo(printer);
    // A4 turned, not a paper of its own: a printer takes it from the A4 tray.
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {printer.outputFileName()});
    QVERIFY(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("842 x 595 pts (A4)")), qPrintable(out)); // A4 landscape
}

void TestReportPreview::exportRestoresTheCursor_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("written") << true;
    QTest::newRow("folder missing") << false;
}

void TestReportPreview::exportRestoresTheCursor()
{
    QFETCH(bool, writable);
    QStringList errors;
    bool waitingAtMessage = false;
    ErrorBox::setSink([&](const QString &m) {
        errors.append(m);
        waitingAtMessage = QApplication::overrideCursor() != nullptr;
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(writable ? QStringLiteral("r.xlsx") : QStringLiteral("yok/r.xlsx"));
    ReportPreview preview(m_report);
    QCOMPARE(preview.exportFile(ReportPreview::Format::Xlsx, path), writable);
    ErrorBox::setSink(nullptr);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(errors.size(), writable ? 0 : 1);
    QVERIFY(!waitingAtMessage); // the message shows with the default cursor
    QCOMPARE(QFile::exists(path), writable);
}

void TestReportPreview::exportAddsTheExtension_data()
{
    using F = ReportPreview::Format;
    QTest::addColumn<F>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("pdf without") << F::Pdf << "/tmp/bilanco" << "/tmp/bilanco.pdf";
    QTest::newRow("pdf with") << F::Pdf << "/tmp/bilanco.pdf" << "/tmp/bilanco.pdf";
    QTest::newRow("upper case kept") << F::Pdf << "/tmp/BILANCO.PDF" << "/tmp/BILANCO.PDF";
    QTest::newRow("a dot in the name") << F::Xls << "/tmp/bilanco.2024" << "/tmp/bilanco.2024.xls";
    QTest::newRow("another format's") << F::Xlsx << "/tmp/bilanco.xls" << "/tmp/bilanco.xls.xlsx";
    QTest::newRow("xml") << F::Xml << "/tmp/fis" << "/tmp/fis.xml";
}

void TestReportPreview::exportAddsTheExtension()
{
    QFETCH(ReportPreview::Format, format);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QCOMPARE(ReportPreview::withExtension(format, typed), written);
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
