#include "FontCheck.h"
#include "Formats.h"
#include "Fr3File.h"
#include "ReportEngine.h"
#include "ReportExport.h"
#include "SampleData.h"
#include "SheetLayout.h"
#include "ValueFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

using namespace Report;

// Every export read back by a reader of its own and compared with the prepared pages.
class TestReportExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pdfHoldsEveryText_data();
    void pdfHoldsEveryText();
    void workbookHoldsEveryCell_data();
    void workbookHoldsEveryCell();
    void longTextsCrossRecordBoundaries_data();
    void longTextsCrossRecordBoundaries();
    void xmlSpreadsheetHoldsEveryCell();
    void xmlSpreadsheetCarriesThePageSetup();
    void xmlSpreadsheetKeepsItsWrittenForm();
    void sheetKeepsNumbersAndDates();
    void pageObjectsKeepTheirLook();
    void pdfCarriesDocumentInformation();
    void exportsReplaceTheFileWhole_data();
    void exportsReplaceTheFileWhole();

private:
    PreparedReport prepare(const QString &templatePath, int rows);
    QByteArray xmlSpreadsheet(const PreparedReport &report);
    QTemporaryDir m_dir;
};

void TestReportExport::initTestCase()
{
    Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY(m_dir.isValid());
}

PreparedReport TestReportExport::prepare(const QString &templatePath, int rows)
{
    static std::vector<std::unique_ptr<SampleData::Set>> keep;
    keep.push_back(std::make_unique<SampleData::Set>(rows));
    static std::vector<std::unique_ptr<Template>> templates;
    templates.push_back(std::make_unique<Template>(Fr3File::load(QStringLiteral(KORVEN_SOURCE_DIR "/") + templatePath)));
    Engine engine(*templates.back(), keep.back()->all());
    return engine.prepare();
}

// The report as an XML workbook, written to a file and read back.
QByteArray TestReportExport::xmlSpreadsheet(const PreparedReport &report)
{
    const QString path = m_dir.filePath(QStringLiteral("r.xml"));
    Export::toXmlSpreadsheet(report, path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void TestReportExport::pdfHoldsEveryText_data()
{
    QTest::addColumn<QString>("templatePath");
    QTest::addColumn<int>("rows");
    QTest::newRow("voucher list") << "deploy/FISFORM.fr3" << 40;
    QTest::newRow("balance sheet") << "deploy/BILANCO.fr3" << 0;
}

void TestReportExport::pdfHoldsEveryText()
{
    QFETCH(QString, templatePath);
    QFETCH(int, rows);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    REQUIRE_ARIAL_METRICS(); // other metrics wrap words onto other pages
    const PreparedReport report = prepare(templatePath, rows);
    const QString pdf = m_dir.filePath(QStringLiteral("r.pdf"));
    Export::toPdf(report, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(text.count(QLatin1Char('\f')), report.pages.size());
    // Word by word, page by page: wrapping may move words, never lose them.
    const QStringList pages = text.split(QLatin1Char('\f'));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        const QStringList got = pages.at(i).split(space, Qt::SkipEmptyParts);
        for (const PreparedObject &o : report.pages.at(i).objects) {
            for (const QString &word : o.text.split(space, Qt::SkipEmptyParts))
                QVERIFY2(got.contains(word), qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(word)));
        }
    }
}

static QString expectedText(const SheetCell &c)
{
    QString t = c.text;
    t.remove(QLatin1Char('\r'));
    return t;
}

void TestReportExport::workbookHoldsEveryCell_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << "r.xls";
    QTest::newRow("xlsx") << "r.xlsx";
}

void TestReportExport::workbookHoldsEveryCell()
{
    QFETCH(QString, file);
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        QSKIP("no system python3 to read the workbook with");
    const PreparedReport report = prepare(QStringLiteral("deploy/FISFORM.fr3"), 40);
    const QString path = m_dir.filePath(file);
    if (file.endsWith(QLatin1String(".xlsx")))
        Export::toXlsx(report, path);
    else
        Export::toXls(report, path);
    QProcess p;
    p.start(python, {QStringLiteral(KORVEN_SOURCE_DIR "/tests/report/read_sheet.py"), path});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    if (err.contains("ModuleNotFoundError"))
        QSKIP("python3-xlrd or python3-openpyxl is not installed");
    QVERIFY2(p.exitCode() == 0, err.constData());
    const QJsonObject read = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray cells = read.value(QStringLiteral("cells")).toArray();

    const Sheet sheet = layoutSheet(report);
    // A page break before the first row of every later page.
    QCOMPARE(sheet.pageBreaks.size(), report.pages.size() - 1);
    QList<int> breaks;
    for (const QJsonValue &v : read.value(QStringLiteral("breaks")).toArray())
        breaks.append(v.toInt());
    QCOMPARE(breaks, sheet.pageBreaks);
    QHash<QPair<int, int>, QJsonValue> got;
    for (const QJsonValue &v : cells) {
        const QJsonArray a = v.toArray();
        got.insert({a.at(0).toInt(), a.at(1).toInt()}, a.at(2));
    }
    int compared = 0;
    for (const SheetCell &c : sheet.cells) {
        const QJsonValue v = got.value({c.row, c.col});
        if (c.value.typeId() == QMetaType::Double) {
            QCOMPARE(v.toDouble(), c.value.toDouble());
        } else if (c.value.typeId() == QMetaType::QDateTime) {
            QCOMPARE(v.toString(), c.value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        } else if (!c.text.isEmpty()) {
            QCOMPARE(v.toString(), expectedText(c));
        } else {
            continue;
        }
        ++compared;
    }
    QVERIFY(compared > 40 * 9);
    QCOMPARE(int(got.size()), compared);
}

void TestReportExport::longTextsCrossRecordBoundaries_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("growth");
    QTest::newRow("strings continued over records") << 12 << 1500 << 450;
    QTest::newRow("a file larger than the header's FAT list maps") << 220 << 20000 << 0;
}

void TestReportExport::longTextsCrossRecordBoundaries()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(int, growth);
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        QSKIP("no system python3 to read the workbook with");
    // Texts long enough that the shared strings continue over several records,
    // some of them split in the middle of a text.
    PreparedReport report;
    PreparedPage page;
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        PreparedObject o;
        o.rect = QRectF(40, 40 + i * 20, 300, 20);
        o.text = QStringLiteral("Satır %1 ").arg(i) + QString(length + i * growth, QChar(0x011F + (i % 3)));
        texts.append(o.text);
        page.objects.append(o);
    }
    report.pages.append(page);
    const QString path = m_dir.filePath(QStringLiteral("long.xls"));
    Export::toXls(report, path);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVEN_SOURCE_DIR "/tests/report/read_sheet.py"), path});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    if (err.contains("ModuleNotFoundError"))
        QSKIP("python3-xlrd is not installed");
    QVERIFY2(p.exitCode() == 0, err.constData());
    const QJsonArray cells = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("cells")).toArray();
    QStringList got;
    for (const QJsonValue &v : cells)
        got.append(v.toArray().at(2).toString());
    QCOMPARE(got, texts);
}

void TestReportExport::xmlSpreadsheetHoldsEveryCell()
{
    const PreparedReport report = prepare(QStringLiteral("deploy/BILANCO.fr3"), 0);
    const QByteArray bytes = xmlSpreadsheet(report);
    QXmlStreamReader xml(bytes);
    QStringList got;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Data"))
            got.append(xml.readElementText());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QStringList expected;
    for (const SheetCell &c : layoutSheet(report).cells) {
        if (c.value.typeId() == QMetaType::Double)
            expected.append(QString::number(c.value.toDouble(), 'g', 17));
        else if (c.value.typeId() == QMetaType::QDateTime)
            expected.append(c.value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        else if (!c.text.isEmpty())
            expected.append(expectedText(c));
    }
    QCOMPARE(got, expected);
}

void TestReportExport::xmlSpreadsheetCarriesThePageSetup()
{
    const PreparedReport report = prepare(QStringLiteral("deploy/FISFORM.fr3"), 70);
    const Sheet sheet = layoutSheet(report);
    QVERIFY(sheet.printScale < 100); // the columns fill the printable width exactly
    QVERIFY(sheet.printScale >= 80);
    const QByteArray bytes = xmlSpreadsheet(report);
    QXmlStreamReader xml(bytes);
    QString orientation, scale, leftMargin;
    QList<int> breaks;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Layout"))
            orientation = xml.attributes().value(QStringLiteral("x:Orientation")).toString();
        else if (xml.name() == QLatin1String("PageMargins"))
            leftMargin = xml.attributes().value(QStringLiteral("x:Left")).toString();
        else if (xml.name() == QLatin1String("Scale"))
            scale = xml.readElementText();
        else if (xml.name() == QLatin1String("Row") && xml.namespaceUri() == QLatin1String("urn:schemas-microsoft-com:office:excel"))
            breaks.append(xml.readElementText().toInt());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(orientation, QStringLiteral("Landscape"));
    QCOMPARE(leftMargin, QStringLiteral("0.394"));
    QCOMPARE(scale.toInt(), sheet.printScale);
    QCOMPARE(breaks, sheet.pageBreaks);
    QCOMPARE(breaks.size(), report.pages.size() - 1);
}

// Files written before compare with new ones line by line: the declarations,
// a cell's data on the cell's line, line breaks as "&#10;", no carriage returns.
void TestReportExport::xmlSpreadsheetKeepsItsWrittenForm()
{
    const PreparedReport report = prepare(QStringLiteral("tests/report/data/legacy.fr3"), 1);
    const QByteArray bytes = xmlSpreadsheet(report);
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                             "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "));
    QVERIFY(bytes.contains("\n    <Cell ss:Index=\"1\" ss:StyleID=\"s1\"><Data ss:Type=\"String\">250.01.001&#10;satır 2</Data></Cell>\n"));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.endsWith("  </WorksheetOptions>\n </Worksheet>\n</Workbook>\n"));
}

void TestReportExport::sheetKeepsNumbersAndDates()
{
    const PreparedReport report = prepare(QStringLiteral("deploy/FISFORM.fr3"), 1);
    const Sheet sheet = layoutSheet(report);
    const auto find = [&sheet](const QString &text) -> const SheetCell * {
        for (const SheetCell &c : sheet.cells) {
            if (c.text == text)
                return &c;
        }
        return nullptr;
    };
    const SheetCell *amount = find(QStringLiteral("13.000,00"));
    QVERIFY(amount);
    QCOMPARE(amount->value.toDouble(), 13000.0);
    QCOMPARE(sheet.styles.at(amount->style).numberFormat, QStringLiteral("#,##0.00"));
    const SheetCell *date = find(QStringLiteral("15.01.2023"));
    QVERIFY(date);
    QCOMPARE(date->value.toDateTime().date(), QDate(2023, 1, 15));
    QCOMPARE(sheet.styles.at(date->style).numberFormat, QStringLiteral("dd.mm.yyyy"));
    const SheetCell *heading = find(QStringLiteral("HESAP KODU"));
    QVERIFY(heading);
    QVERIFY(!heading->value.isValid());
}

// Objects placed on the page itself, outside any band, print and export like
// those of a band: their shape, their diagonal and their number format.
void TestReportExport::pageObjectsKeepTheirLook()
{
    const PreparedReport report = prepare(QStringLiteral("tests/report/data/page-objects.fr3"), 2);
    QCOMPARE(report.pages.size(), 1);
    QHash<QString, PreparedObject> byName;
    for (const PreparedObject &o : report.pages.at(0).objects)
        byName.insert(o.name, o);
    QCOMPARE(byName.value(QStringLiteral("Stamp")).shape, ShapeKind::Ellipse);
    QVERIFY(byName.value(QStringLiteral("Cross")).diagonal);
    const PreparedObject total = byName.value(QStringLiteral("Total"));
    QCOMPARE(total.text, QStringLiteral("1.234,50"));
    QCOMPARE(total.displayFormat.kind, DisplayFormat::Numeric);
    QCOMPARE(total.value.toDouble(), 1234.5);

    const QByteArray bytes = xmlSpreadsheet(report);
    QXmlStreamReader xml(bytes);
    QHash<QString, QString> formats; // style id → number format
    QString style, number, numberStyle;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Style"))
            style = xml.attributes().value(QStringLiteral("ss:ID")).toString();
        else if (xml.name() == QLatin1String("NumberFormat"))
            formats.insert(style, xml.attributes().value(QStringLiteral("ss:Format")).toString());
        else if (xml.name() == QLatin1String("Cell"))
            style = xml.attributes().value(QStringLiteral("ss:StyleID")).toString();
        else if (xml.name() == QLatin1String("Data") && xml.attributes().value(QStringLiteral("ss:Type")) == QLatin1String("Number")) {
            numberStyle = style;
            number = xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(number, QStringLiteral("1234.5"));
    QCOMPARE(formats.value(numberStyle), QStringLiteral("#,##0.00"));
}

void TestReportExport::pdfCarriesDocumentInformation()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    const PreparedReport report = prepare(QStringLiteral("deploy/BILANCO.fr3"), 0);
    const QString pdf = m_dir.filePath(QStringLiteral("Bilanço 2023.pdf"));
    Export::toPdf(report, pdf);
    const auto pdfinfo = [&pdf](const QStringList &options) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), options + QStringList{pdf});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    // The document information, which most viewers show ...
    const QString info = pdfinfo({});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Bilanço 2023\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+FastReport\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+FastReport PDF export\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    QVERIFY2(!info.contains(QStringLiteral("Syntax Error")), qPrintable(info));
    // ... and the XMP packet, which archives read.
    const QString meta = pdfinfo({QStringLiteral("-meta")});
    QVERIFY2(meta.contains(QStringLiteral(">Bilanço 2023<")), qPrintable(meta));
    QVERIFY2(meta.contains(QStringLiteral(">FastReport PDF export<")), qPrintable(meta));
}

void TestReportExport::exportsReplaceTheFileWhole_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("pdf") << 0;
    QTest::newRow("xls") << 1;
    QTest::newRow("xlsx") << 2;
    QTest::newRow("xml") << 3;
}

// Every export: a new file with the mode the umask gives (a shared folder's
// users can open it), an old one replaced by one rename, so that whoever
// holds the old file keeps it whole.
void TestReportExport::exportsReplaceTheFileWhole()
{
    QFETCH(int, format);
    using Writer = void (*)(const PreparedReport &, const QString &);
    const Writer writers[] = {Export::toPdf, Export::toXls, Export::toXlsx, Export::toXmlSpreadsheet};
    const PreparedReport report = prepare(QStringLiteral("deploy/FISFORM.fr3"), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor"));
    const mode_t oldMask = ::umask(022);
    writers[format](report, path);
    ::umask(oldMask);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0644);

    const QString held = dir.filePath(QStringLiteral("held"));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(held).constData()), 0);
    QFile before(held);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    writers[format](prepare(QStringLiteral("deploy/FISFORM.fr3"), 9), path);
    QFile after(held);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no file left behind
    QVERIFY(QFileInfo(path).size() > 0);
}

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
