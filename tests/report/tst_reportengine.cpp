#include "AppError.h"
#include "ExpectThrow.h"
#include "FontCheck.h"
#include "Formats.h"
#include "Fr3File.h"
#include "ReportEngine.h"
#include "SampleData.h"
#include "ValueFormat.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Report;

// Templates rendered over sample data to the text form of their pages and
// compared with reference files. KORVEN_UPDATE_GOLDEN=1 rewrites them.
class TestReportEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void preparedPagesMatchReference_data();
    void preparedPagesMatchReference();
    void templateThatCannotBePrepared_data();
    void templateThatCannotBePrepared();
    void emptyTemplateHasNoPage();
    void highlight_data();
    void highlight();
    void balanceSheetTitlesAreBold();
    void balanceSheetAmountsFitTheirColumns();
    void numbersNeverWrap_data();
    void numbersNeverWrap();
    void companyLines_data();
    void companyLines();
    void textTags_data();
    void textTags();
    void numberFormats_data();
    void numberFormats();
    void dateFormats_data();
    void dateFormats();
};

static QString sourcePath(const QString &relative)
{
    return QStringLiteral(KORVEN_SOURCE_DIR "/") + relative;
}

void TestReportEngine::initTestCase()
{
    Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
}

void TestReportEngine::preparedPagesMatchReference_data()
{
    QTest::addColumn<QString>("templatePath");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("reference");
    QTest::newRow("voucher list, two pages") << "deploy/FISFORM.fr3" << 40 << "fisform-40.txt";
    QTest::newRow("voucher list, empty grid") << "deploy/FISFORM.fr3" << 0 << "fisform-0.txt";
    QTest::newRow("balance sheet") << "deploy/BILANCO.fr3" << 0 << "bilanco.txt";
    QTest::newRow("expressions, aggregates, page breaks") << "tests/report/data/features.fr3" << 9 << "features-9.txt";
    QTest::newRow("band filter, hidden zeros") << "tests/report/data/filter.fr3" << 12 << "filter-12.txt";
}

void TestReportEngine::preparedPagesMatchReference()
{
    QFETCH(QString, templatePath);
    QFETCH(int, rows);
    QFETCH(QString, reference);
    REQUIRE_ARIAL_METRICS();
    const Template t = Fr3File::load(sourcePath(templatePath));
    SampleData::Set data(rows);
    Engine engine(t, data.all());
    engine.setStartTime(QDateTime(QDate(2024, 1, 31), QTime(14, 5, 0)));
    const QString actual = engine.prepare().toText();

    const QString refPath = sourcePath(QStringLiteral("tests/report/golden/") + reference);
    QFile file(refPath);
    if (qEnvironmentVariableIsSet("KORVEN_UPDATE_GOLDEN")) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(actual.toUtf8());
        return;
    }
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("missing reference ") + refPath));
    const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < qMin(expected.size(), got.size()); ++i)
        QCOMPARE(got.at(i), expected.at(i));
    QCOMPARE(got.size(), expected.size());
}

static QByteArray wrap(const QByteArray &rootAttrs, const QByteArray &pageBody, const QByteArray &datasets = {})
{
    return "<?xml version=\"1.0\"?><TfrxReport " + rootAttrs + ">" + datasets
           + "<TfrxReportPage Name=\"Page1\">" + pageBody + "</TfrxReportPage></TfrxReport>";
}

void TestReportEngine::templateThatCannotBePrepared_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    const QByteArray noScript = "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\"";
    QTest::newRow("dataset list names another dataset")
        << wrap(noScript, "", "<Datasets><item DataSetName=\"frxDBStok\"/></Datasets>") << "\"frxDBStok\"";
    QTest::newRow("data band over another dataset")
        << wrap(noScript, "<TfrxMasterData Name=\"M\" Height=\"20\" DataSetName=\"Musteri\"/>") << "\"Musteri\"";
    QTest::newRow("memo reads another dataset")
        << wrap(noScript, "<TfrxPageHeader Name=\"H\" Height=\"20\"><TfrxMemoView Name=\"X\" Text=\"[Musteri.&#34;AD&#34;]\"/></TfrxPageHeader>")
        << "\"Musteri\"";
    QTest::newRow("unknown field")
        << wrap(noScript, "<TfrxPageHeader Name=\"H\" Height=\"20\"><TfrxMemoView Name=\"X\" Text=\"[frxDBUNVAN.&#34;VERGINO&#34;]\"/></TfrxPageHeader>")
        << "\"VERGINO\"";
    QTest::newRow("script") << wrap("ScriptText.Text=\"begin&#13;&#10;  ShowMessage('x');&#13;&#10;end.\"", "")
                            << "betiği";
    QTest::newRow("event handler")
        << wrap(noScript, "<TfrxPageHeader Name=\"H\" Height=\"20\" OnBeforePrint=\"HOnBeforePrint\"/>") << "OnBeforePrint";
    QTest::newRow("unknown function")
        << wrap(noScript, "<TfrxPageHeader Name=\"H\" Height=\"20\"><TfrxMemoView Name=\"X\" Text=\"[Firma('A')]\"/></TfrxPageHeader>")
        << "\"Firma\"";
    QTest::newRow("highlight condition")
        << wrap(noScript, "<TfrxPageHeader Name=\"H\" Height=\"20\"><TfrxMemoView Name=\"X\" Text=\"a\" "
                          "Highlight.Condition=\"Firma('A') = 1\" Highlight.Font.Style=\"1\"/></TfrxPageHeader>")
        << "\"Firma\"";
    QTest::newRow("group band")
        << wrap(noScript, "<TfrxGroupHeader Name=\"G\" Height=\"20\" Condition=\"x\"/>")
        << "G: \"Grup Üst Bilgisi\" bandı desteklenmiyor.";
    QTest::newRow("band in columns")
        << wrap(noScript, "<TfrxMasterData Name=\"Liste\" Height=\"20\" DataSetName=\"frxDBDataset1\" Columns=\"2\"/>")
        << "Liste: çok sütunlu bant";
    QTest::newRow("page in columns")
        << ("<?xml version=\"1.0\"?><TfrxReport " + noScript + "><TfrxReportPage Name=\"Sayfa1\" Columns=\"3\"/></TfrxReport>")
        << "Sayfa1: çok sütunlu sayfa";
    // Each of these once ran the stack out.
    const auto memo = [&](const QByteArray &expression) {
        return wrap(noScript, "<TfrxPageHeader Name=\"H\" Height=\"20\"><TfrxMemoView Name=\"X\" Text=\"[" + expression
                                  + "]\"/></TfrxPageHeader>");
    };
    QTest::newRow("nested parentheses") << memo(QByteArray(20000, '(') + '1' + QByteArray(20000, ')')) << "çok derin iç içe";
    QTest::newRow("nested function calls")
        << memo(QByteArray("ABS(").repeated(5000) + '1' + QByteArray(5000, ')')) << "çok derin iç içe";
    QTest::newRow("chain of signs") << memo(QByteArray("- ").repeated(50000) + '1') << "çok derin iç içe";
    QTest::newRow("long sum") << memo("1" + QByteArray(" + 1").repeated(100000)) << "çok derin iç içe";
}

void TestReportEngine::templateThatCannotBePrepared()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    const Template t = Fr3File::parse(xml);
    SampleData::Set data(3);
    Engine engine(t, data.all());
    const auto e = thrownBy<AppError>([&] { engine.prepare(); });
    QVERIFY2(e, "prepared");
    QVERIFY2(e->message().contains(message), qPrintable(e->message()));
    QVERIFY(e->message().startsWith(QStringLiteral("Rapor hazırlanamadı")));
}

void TestReportEngine::emptyTemplateHasNoPage()
{
    const Template empty;
    SampleData::Set data(3);
    QCOMPARE(Engine(empty, data.all()).prepare().pages.size(), 0);
}

// A memo's highlight changes its look on the records where its condition holds.
void TestReportEngine::highlight_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("expected"); // per record: b bold, r red text, y yellow fill, - as designed
    QTest::newRow("on the memo's value") << QByteArray("Highlight.Condition=\"Value &#60; 100000\" Highlight.Font.Style=\"1\"")
                                         << "b--";
    QTest::newRow("on another field")
        << QByteArray("Highlight.Condition=\"Copy(&#60;frxDBDataset1.&#34;HESKOD&#34;&#62;, 1, 3) = '252'\" "
                      "Highlight.Font.Style=\"1\" Highlight.Font.Color=\"clRed\" Highlight.Color=\"65535\"")
        << "-bry-";
    QTest::newRow("never") << QByteArray("Highlight.Condition=\"Value &#60; 0\" Highlight.Font.Style=\"1\"") << "---";
    QTest::newRow("no condition") << QByteArray("Highlight.Font.Style=\"1\"") << "---";
}

void TestReportEngine::highlight()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, expected);
    const Template t = Fr3File::parse(wrap("", "<TfrxMasterData Name=\"M\" Height=\"20\" DataSetName=\"frxDBDataset1\">"
                                               "<TfrxMemoView Name=\"T\" Width=\"100\" Height=\"18\" "
                                               "Text=\"[frxDBDataset1.&#34;TUTAR&#34;]\" " + attributes + "/></TfrxMasterData>"));
    SampleData::Set data(3); // TUTAR 13.000, 953.000,01, 896.000,02; HESKOD 250…, 252…, 253…
    const PreparedReport prepared = Engine(t, data.all()).prepare();
    QString got;
    for (const PreparedObject &o : prepared.pages.value(0).objects) {
        QString mark;
        if (o.font.style & FontBold)
            mark += QLatin1Char('b');
        if (o.font.color == QColor(Qt::red))
            mark += QLatin1Char('r');
        if (o.fill == QColor(Qt::yellow))
            mark += QLatin1Char('y');
        got += mark.isEmpty() ? QStringLiteral("-") : mark;
    }
    QCOMPARE(got, expected);
}

// The shipped balance sheet sets the headings and section titles (rows
// without amounts) in bold, and nothing else.
void TestReportEngine::balanceSheetTitlesAreBold()
{
    const Template t = Fr3File::load(sourcePath(QStringLiteral("deploy/BILANCO.fr3")));
    SampleData::Set data(0);
    SampleData::balanceRow(*data.aktif, QStringLiteral("IV-DİĞER VARLIKLAR"));
    const PreparedReport prepared = Engine(t, data.all()).prepare();
    QStringList bold, plain;
    for (const PreparedPage &page : prepared.pages) {
        for (const PreparedObject &o : page.objects) {
            if (o.name == QLatin1String("AAcik") || o.name == QLatin1String("PAcik"))
                ((o.font.style & FontBold) ? bold : plain).append(o.text);
        }
    }
    QCOMPARE(bold, (QStringList{QStringLiteral("AKTİFLER"), QStringLiteral("IV-DİĞER VARLIKLAR"), QStringLiteral("PASİFLER")}));
    QCOMPARE(plain.size(), 15);
    QVERIFY(!plain.contains(QStringLiteral("AKTİFLER")));
}

// The shipped templates name the company by code and title, and leave out
// the dash when the company row has no title (a code typed at login).
void TestReportEngine::companyLines_data()
{
    QTest::addColumn<QString>("templatePath");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("foot");
    QTest::newRow("voucher list") << "deploy/FISFORM.fr3" << "ÖRNEK A.Ş." << "Firma: 001 - ÖRNEK A.Ş."
                                  << "Enflasyon Düzeltme Fişi - ÖRNEK A.Ş.";
    QTest::newRow("voucher list, no title") << "deploy/FISFORM.fr3" << "" << "Firma: 001" << "Enflasyon Düzeltme Fişi";
    QTest::newRow("balance sheet") << "deploy/BILANCO.fr3" << "ÖRNEK A.Ş." << "Firma: 001 - ÖRNEK A.Ş."
                                   << "Bilanço - ÖRNEK A.Ş.";
    QTest::newRow("balance sheet, no title") << "deploy/BILANCO.fr3" << "" << "Firma: 001" << "Bilanço";
}

void TestReportEngine::companyLines()
{
    QFETCH(QString, templatePath);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(QString, foot);
    SampleData::Set data(1);
    data.unvan->clear();
    data.unvan->appendRow({QStringLiteral("001"), title, QStringLiteral("2024"), 1});
    const PreparedReport prepared = Engine(Fr3File::load(sourcePath(templatePath)), data.all()).prepare();
    QStringList texts;
    for (const PreparedObject &o : prepared.pages.value(0).objects)
        texts.append(o.text);
    QVERIFY2(texts.contains(heading), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(foot), qPrintable(texts.join(QLatin1Char('|'))));
}

// Memos that allow text tags print their text formatted, without the tags;
// spreadsheets and the text form get the plain text.
void TestReportEngine::textTags_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("runs"); // start+length:style[:colour] …
    const QByteArray text = "Text=\"&#60;b&#62;Firma:&#60;/b&#62; [frxDBUNVAN.&#34;SIRKOD&#34;] "
                            "&#60;font color=&#34;#ff0000&#34;&#62;&#60;i&#62;iptal&#60;/i&#62;&#60;/font&#62; a &#60; b\"";
    QTest::newRow("tags allowed") << QByteArray("AllowHTMLTags=\"True\" " + text) << "Firma: 001 iptal a < b"
                                  << "0+6:1 11+5:2:#ff0000";
    QTest::newRow("tags not allowed") << text
                                      << "<b>Firma:</b> 001 <font color=\"#ff0000\"><i>iptal</i></font> a < b" << "";
    QTest::newRow("unclosed tag runs to the end") << QByteArray("AllowHTMLTags=\"True\" Text=\"x&#60;u&#62;yz\"")
                                                  << "xyz" << "1+2:4";
}

void TestReportEngine::textTags()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, text);
    QFETCH(QString, runs);
    const Template t = Fr3File::parse(
        wrap("", "<TfrxPageHeader Name=\"H\" Height=\"20\"><TfrxMemoView Name=\"X\" Width=\"300\" Height=\"18\" "
                 + attributes + "/></TfrxPageHeader>"));
    SampleData::Set data(1);
    const PreparedReport prepared = Engine(t, data.all()).prepare();
    const PreparedObject &o = prepared.pages.at(0).objects.at(0);
    QCOMPARE(o.text, text);
    QStringList got;
    for (const TextRun &r : o.runs)
        got << QStringLiteral("%1+%2:%3").arg(r.start).arg(r.length).arg(r.style)
                   + (r.color.isValid() ? QLatin1Char(':') + r.color.name() : QString());
    QCOMPARE(got.join(QLatin1Char(' ')), runs);
    // And it paints.
    QImage image(400, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    paintPage(painter, prepared.pages.at(0));
}

// The largest amount an accountant meets prints whole and on one line, in
// the template's own font, negative too.
void TestReportEngine::balanceSheetAmountsFitTheirColumns()
{
    REQUIRE_ARIAL_METRICS();
    const Template t = Fr3File::load(sourcePath(QStringLiteral("deploy/BILANCO.fr3")));
    SampleData::Set data(0);
    SampleData::balanceRow(*data.aktif, QStringLiteral("AKTİFLER"));
    SampleData::balanceRow(*data.aktif, QStringLiteral("D-Maddi Duran Varlıklar"), 2, -999999999999.99, 999999999999.99,
                           999999999999.99);
    const PreparedReport prepared = Engine(t, data.all()).prepare();
    int amounts = 0;
    for (const PreparedObject &o : prepared.pages.at(0).objects) {
        if (!o.text.contains(QStringLiteral("999.999.999.999,99")))
            continue;
        ++amounts;
        const ReportObject *memo = nullptr;
        for (const Band &b : t.pages.at(0).bands) {
            for (const ReportObject &candidate : b.objects) {
                if (candidate.name == o.name)
                    memo = &candidate;
            }
        }
        QVERIFY(memo);
        QCOMPARE(o.font, memo->font); // not shrunk: the column is wide enough
        QCOMPARE(lineCount(o.text, o.font, o.rect.width() - 2 * MemoGapX, o.wordWrap), 1);
    }
    QCOMPARE(amounts, 3);
}

void TestReportEngine::numbersNeverWrap_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("fits") << QByteArray("1234.5") << 84.0 << "1.234,50" << false;
    QTest::newRow("a billion in a narrow memo") << QByteArray("1234567890.12") << 70.0 << "1.234.567.890,12" << true;
    QTest::newRow("negative") << QByteArray("-999999999999.99") << 84.0 << "-999.999.999.999,99" << true;
    QTest::newRow("no room at all: marks in the memo's font") << QByteArray("1234567890.12") << 20.0 << "##" << false;
}

void TestReportEngine::numbersNeverWrap()
{
    QFETCH(QByteArray, expression);
    QFETCH(double, width);
    QFETCH(QString, text);
    QFETCH(bool, smaller);
    REQUIRE_ARIAL_METRICS();
    const Template t = Fr3File::parse(wrap(
        "", "<TfrxMasterData Name=\"M\" Height=\"17\" RowCount=\"1\" Stretched=\"True\"><TfrxMemoView Name=\"X\" Width=\""
                + QByteArray::number(width) + "\" Height=\"17\" Font.Height=\"-11\" DisplayFormat.Kind=\"fkNumeric\" "
                "DisplayFormat.FormatStr=\"%2.2n\" StretchMode=\"smMaxHeight\" Text=\"[" + expression
                + "]\"/></TfrxMasterData>"));
    SampleData::Set data(0);
    const PreparedReport prepared = Engine(t, data.all()).prepare();
    const PreparedObject &o = prepared.pages.at(0).objects.at(0);
    QCOMPARE(o.text, text);
    QCOMPARE(o.font.pixelSize() < 11, smaller);
    QVERIFY(!o.wordWrap);
    QCOMPARE(o.rect.height(), 17.0); // the band did not grow a second line
    QVERIFY(QFontMetricsF(qtFont(o.font)).horizontalAdvance(o.text) <= width - 2 * MemoGapX);
}

void TestReportEngine::numberFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("%2.2n groups") << "%2.2n" << 1234567.891 << "1.234.567,89";
    QTest::newRow("%2.2n negative") << "%2.2n" << -1234.5 << "-1.234,50";
    QTest::newRow("%2.2n rounds to zero") << "%2.2n" << -0.001 << "0,00";
    // 37509.50 × 1.21 is 45386.495 (45386.494999… in binary): printed as the run posts it.
    QTest::newRow("%2.2n kuruş half") << "%2.2n" << 37509.5 * 1.21 << "45.386,50";
    QTest::newRow("%2.2f no groups") << "%2.2f" << 1234.5 << "1234,50";
    QTest::newRow("%d") << "%d" << 41.6 << "42";
    QTest::newRow("%2,2n comma precision") << "%2,2n" << 12.345 << "12,35";
    QTest::newRow("mask grouped") << "#,##0.00" << 1234.5 << "1.234,50";
    QTest::newRow("mask coefficient") << "#.00000" << 1.234567 << "1,23457";
    QTest::newRow("mask coefficient below one") << "#.00000" << 0.5 << ",50000";
    QTest::newRow("mask optional decimals") << "0.##" << 2.5 << "2,5";
    QTest::newRow("mask negative section") << "0.00;(0.00)" << -3.0 << "(3,00)";
    QTest::newRow("mask zero section") << "0.00;-0.00;'yok'" << 0.0 << "yok";
    QTest::newRow("mask literal suffix") << "#,##0 'TL'" << 1500.0 << "1.500 TL";
}

void TestReportEngine::numberFormats()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    const DisplayFormat f{DisplayFormat::Numeric, format, QString()};
    QCOMPARE(ValueFormat::format(value, f), expected);
}

void TestReportEngine::dateFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("day month year") << "dd.mm.yyyy" << "05.03.2024";
    QTest::newRow("minutes after hours") << "hh:mm" << "09:07";
    QTest::newRow("nn minutes") << "d/m/yy h:nn:ss" << "5.3.24 9:07:02";
    QTest::newRow("month name") << "d mmmm yyyy" << "5 Mart 2024";
    QTest::newRow("quoted") << "yyyy 'yılı'" << "2024 yılı";
}

void TestReportEngine::dateFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    const DisplayFormat f{DisplayFormat::DateTime, format, QString()};
    QCOMPARE(ValueFormat::format(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)), f), expected);
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
