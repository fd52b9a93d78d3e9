#include "AppError.h"
#include "ExpectThrow.h"
#include "Fr3File.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Report;

class TestFr3File : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOlderFiles();
    void savedTemplateLoadsUnchanged_data();
    void savedTemplateLoadsUnchanged();
    void writtenFormStaysAsItWas();
    void missingFileIsAnEmptyReport();
    void brokenFileIsAnError_data();
    void brokenFileIsAnError();
};

static QString dataFile(const char *name)
{
    return QStringLiteral(KORVEN_SOURCE_DIR "/tests/report/data/") + QLatin1String(name);
}

void TestFr3File::readsOlderFiles()
{
    bool found = false;
    const Template t = Fr3File::load(dataFile("legacy.fr3"), &found);
    QVERIFY(found);
    QCOMPARE(t.datasets.size(), 1);
    QCOMPARE(t.datasets.at(0).dataSetName, QStringLiteral("frxDBDataset1"));
    QCOMPARE(t.pages.size(), 1);
    const Band &band = t.pages.at(0).bands.at(0);
    QCOMPARE(band.type, BandType::MasterData);
    QCOMPARE(band.height, 22.67718); // decimal comma
    QCOMPARE(band.objects.size(), 2);
    const ReportObject &memo = band.objects.at(0);
    QCOMPARE(memo.text, QStringLiteral("[frxDBDataset1.\"HESKOD\"]\r\nsatır 2"));
    QCOMPARE(memo.font.color, QColor(0, 0, 128));
    QCOMPARE(memo.font.style, FontBold | FontItalic);
    QCOMPARE(memo.frame.width, 1.5);
    QCOMPARE(memo.frame.style, LineStyle::Dot);
    QCOMPARE(memo.hAlign, HAlign::Right);
    QCOMPARE(band.objects.at(1).kind, ObjectKind::Other);
    QCOMPARE(t.children.size(), 1); // the data page, kept as read
}

void TestFr3File::savedTemplateLoadsUnchanged_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("older file") << dataFile("legacy.fr3");
    QTest::newRow("features") << dataFile("features.fr3");
    QTest::newRow("voucher list") << QStringLiteral(KORVEN_SOURCE_DIR "/deploy/FISFORM.fr3");
    QTest::newRow("balance sheet") << QStringLiteral(KORVEN_SOURCE_DIR "/deploy/BILANCO.fr3");
}

void TestFr3File::savedTemplateLoadsUnchanged()
{
    QFETCH(QString, path);
    const Template original = Fr3File::load(path);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.fr3"));
    Fr3File::save(original, copy);
    const Template reloaded = Fr3File::load(copy);
    QVERIFY(reloaded == original);
    QCOMPARE(Fr3File::toXml(reloaded), Fr3File::toXml(original));

    QXmlStreamReader xml(Fr3File::toXml(original));
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

// Saved templates are compared with older saves and read by other designers:
// the declaration, the indent, the attribute order and the escapes stay.
void TestFr3File::writtenFormStaysAsItWas()
{
    const Template t = Fr3File::parse(
        "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"M\" Height=\"20\">"
        "<TfrxMemoView Name=\"X\" Width=\"100\" Text=\"a&#34;b&#60;c&#62;&amp;d'e&#9;f&#13;&#10;g\"/></TfrxReportTitle>"
        "</TfrxReportPage></TfrxReport>");
    QCOMPARE(Fr3File::toXml(t),
             QByteArray(
                        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                        "<TfrxReport Version=\"6.9.15\" ScriptText.Text=\"\">\n"
                        "  <TfrxReportPage Name=\"P\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
                        "    <TfrxReportTitle Name=\"M\" Left=\"0\" Top=\"0\" Width=\"0\" Height=\"20\">\n"
                        "      <TfrxMemoView Name=\"X\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"0\" Text=\"a&quot;b&lt;c&gt;&amp;d'e&#9;f&#13;&#10;g\"/>\n"
                        "    </TfrxReportTitle>\n"
                        "  </TfrxReportPage>\n"
                        "</TfrxReport>\n"));
}

void TestFr3File::missingFileIsAnEmptyReport()
{
    QTemporaryDir dir;
    bool found = true;
    const Template t = Fr3File::load(dir.filePath(QStringLiteral("FISFORM.fr3")), &found);
    QVERIFY(!found);
    QVERIFY(t.isEmpty());
    QVERIFY(t.datasets.isEmpty());
}

static QByteArray memoWith(const QByteArray &bandAttrs, const QByteArray &memoAttrs)
{
    return "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"M\" " + bandAttrs
           + "><TfrxMemoView Name=\"X\" " + memoAttrs + "/></TfrxMasterData></TfrxReportPage></TfrxReport>";
}

void TestFr3File::brokenFileIsAnError_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // empty: the file loads
    QTest::newRow("not xml") << QByteArray("PK\x03\x04 binary") << "Şablon okunamadı";
    QTest::newRow("cut short") << QByteArray("<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P\">")
                               << "Şablon okunamadı";
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><Workbook/>") << "Şablon bir rapor değil";
    // Elements nested deeper than the stack holds; the first level too deep stands on line 66.
    QTest::newRow("nested elements")
        << ("<?xml version=\"1.0\"?>\n<TfrxReport>\n" + QByteArray("<TfrxMemoView>\n").repeated(50000))
        << "Şablon çok derin iç içe: satır 66";
    QTest::newRow("font height beyond any int") << memoWith("", "Font.Height=\"-1e49\"") << "Font.Height";
    QTest::newRow("font size beyond any int") << memoWith("", "Font.Size=\"1e12\"") << "Font.Size";
    QTest::newRow("infinite frame width") << memoWith("", "Frame.Width=\"1e400\"") << "Frame.Width";
    QTest::newRow("position not a number") << memoWith("", "Left=\"nan\"") << "Left";
    QTest::newRow("rows beyond the limit") << memoWith("RowCount=\"100001\"", "") << "RowCount";
    QTest::newRow("rows at the limit") << memoWith("RowCount=\"100000\"", "Font.Height=\"-1000\"") << "";
}

void TestFr3File::brokenFileIsAnError()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    if (message.isEmpty()) {
        QCOMPARE(Fr3File::parse(content).pages.at(0).bands.at(0).rowCount, 100000);
        return;
    }
    const auto e = thrownBy<AppError>([&] { Fr3File::parse(content); });
    QVERIFY2(e, "loaded");
    QVERIFY2(e->message().contains(message), qPrintable(e->message()));
    QVERIFY(e->message().size() < 200);
}

QTEST_GUILESS_MAIN(TestFr3File)
#include "tst_fr3file.moc"
