#include "Formats.h"
#include "Fr3File.h"
#include "ReportEngine.h"
#include "ReportExport.h"
#include "SampleData.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;

// The spreadsheet exports as a spreadsheet program prints them: LibreOffice
// converts each to PDF (what it prints) and to its own format (the page
// breaks it kept), and the pages are counted.
class TestSheetPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsAsThePreviewShows_data();
    void printsAsThePreviewShows();

private:
    QString convert(const QString &file, const QString &to);
    QTemporaryDir m_dir;
    int m_runs = 0;
};

void TestSheetPrint::initTestCase()
{
    Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY(m_dir.isValid());
    for (const char *tool : {"soffice", "pdfinfo", "pdftotext"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    }
}

// Converts with a profile of its own, so that tests running at once do not share one.
QString TestSheetPrint::convert(const QString &file, const QString &to)
{
    const QString out = m_dir.filePath(QStringLiteral("out%1").arg(++m_runs));
    QDir().mkpath(out);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), to, QStringLiteral("--outdir"), out, file});
    if (!p.waitForFinished(180000))
        return QString();
    const QString converted = out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') + to;
    return QFileInfo::exists(converted) ? converted : QString();
}

static QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Rows that begin a new page in a spreadsheet saved by LibreOffice.
static int breaksIn(const QString &ods)
{
    const QString content = run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('content.xml').decode())"),
                                 ods});
    QStringList breakStyles;
    static const QRegularExpression style(
        QStringLiteral("<style:style style:name=\"([^\"]+)\" style:family=\"table-row\"><style:table-row-properties[^>]*fo:break-before=\"page\""));
    for (auto it = style.globalMatch(content); it.hasNext();)
        breakStyles.append(it.next().captured(1));
    int breaks = 0;
    static const QRegularExpression row(QStringLiteral("<table:table-row table:style-name=\"([^\"]+)\""));
    for (auto it = row.globalMatch(content); it.hasNext();) {
        if (breakStyles.contains(it.next().captured(1)))
            ++breaks;
    }
    return breaks;
}

void TestSheetPrint::printsAsThePreviewShows_data()
{
    QTest::addColumn<QString>("templatePath");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("heading"); // on top of every page
    QTest::addColumn<QString>("format");
    // LibreOffice reads no page setup from an XML spreadsheet (not even the
    // orientation); that format's setup is checked where it is written.
    for (const char *format : {"xls", "xlsx"}) {
        QTest::addRow("voucher list, %s", format) << "deploy/FISFORM.fr3" << 70 << "HESAP KODU" << format;
        QTest::addRow("balance sheet, %s", format) << "deploy/BILANCO.fr3" << 0 << "ENFLASYON DÜZELTMELİ" << format;
    }
}

void TestSheetPrint::printsAsThePreviewShows()
{
    QFETCH(QString, templatePath);
    QFETCH(int, rows);
    QFETCH(QString, heading);
    QFETCH(QString, format);
    const Template t = Fr3File::load(QStringLiteral(KORVEN_SOURCE_DIR "/") + templatePath);
    SampleData::Set data(rows);
    const PreparedReport report = Engine(t, data.all()).prepare();
    const QString file = m_dir.filePath(QFileInfo(templatePath).baseName() + QLatin1Char('.') + format);
    if (format == QLatin1String("xls"))
        Export::toXls(report, file);
    else
        Export::toXlsx(report, file);

    const QString pdf = convert(file, QStringLiteral("pdf"));
    QVERIFY2(!pdf.isEmpty(), "LibreOffice did not convert the export to PDF");
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+841\\.\\d+ x 595\\.\\d+ pts \\(A4\\)"))),
             qPrintable(info));
    // One printed page per page of the report: no column spills onto a page of its own.
    const QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                                QStringLiteral("-")})
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), report.pages.size());
    for (qsizetype i = 0; i < pages.size(); ++i)
        QVERIFY2(pages.at(i).simplified().contains(heading), qPrintable(QStringLiteral("page %1").arg(i + 1)));

    if (report.pages.size() > 1) {
        const QString ods = convert(file, QStringLiteral("ods"));
        QVERIFY2(!ods.isEmpty(), "LibreOffice did not convert the export to ODS");
        QCOMPARE(breaksIn(ods), report.pages.size() - 1);
    }
}

QTEST_MAIN(TestSheetPrint)
#include "tst_sheetprint.moc"
