#include "AppError.h"
#include "Formats.h"
#include "Fr3File.h"
#include "ReportCommands.h"
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "SampleData.h"
#include "TextFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Report;

// Records what the commands open instead of opening it.
class FakeWindows : public ReportWindows
{
public:
    void preview(PreparedReport report, QWidget *) override
    {
        ++previews;
        lastReport = std::move(report);
    }
    void design(Template report, const QString &path, const QString &proposedName, const QList<ReportDataset *> &,
                QWidget *) override
    {
        ++designs;
        lastTemplate = std::move(report);
        lastPath = path;
        lastProposedName = proposedName;
    }
    int previews = 0;
    int designs = 0;
    PreparedReport lastReport;
    Template lastTemplate;
    QString lastPath;
    QString lastProposedName;
};

class TestReportCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void printLoadsFromTheCurrentDirectory_data();
    void printLoadsFromTheCurrentDirectory();
    void designOpensOnlyWhatPrepares_data();
    void designOpensOnlyWhatPrepares();
    void balanceSheetBuildsFirstAndRestoresTheCursor();
    void failedBuildShowsNoReport();
    void reportLeavesTheDatasetsAlone();
    void designerEditsSaveInPlaceAndTheNextPrintUsesThem();
    void designerOnMissingTemplateAsksForAName();
    void designerKeepsTheFileWhenNoNameIsGiven();
    void designerSpeaksTurkish();
    void everyWayOutAsksToSave_data();
    void everyWayOutAsksToSave();

private:
    void copyTemplate(const char *from, const QString &to);
    QTemporaryDir *m_dir = nullptr;
    QString m_oldCurrent;
    QStringList m_errors;
};

void TestReportCommands::initTestCase()
{
    Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
    ErrorBox::setSink([this](const QString &m) { m_errors.append(m); });
}

void TestReportCommands::init()
{
    m_errors.clear();
    m_dir = new QTemporaryDir;
    m_oldCurrent = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

void TestReportCommands::cleanup()
{
    QDir::setCurrent(m_oldCurrent);
    delete m_dir;
}

void TestReportCommands::copyTemplate(const char *from, const QString &to)
{
    QVERIFY(QFile::copy(QStringLiteral(KORVEN_SOURCE_DIR "/") + QLatin1String(from), m_dir->filePath(to)));
}

void TestReportCommands::printLoadsFromTheCurrentDirectory_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("messages");
    QTest::newRow("missing template: empty preview") << QString() << 0 << false << 0;
    QTest::newRow("voucher list") << "deploy/FISFORM.fr3" << 2 << false << 0;
    QTest::newRow("template naming another dataset") << "tests/report/data/otherdataset.fr3" << -1 << true << 1;
    QTest::newRow("same, engine told to stay silent") << "tests/report/data/otherdataset-silent.fr3" << -1 << true << 0;
}

void TestReportCommands::printLoadsFromTheCurrentDirectory()
{
    QFETCH(QString, source);
    QFETCH(int, pages);
    QFETCH(bool, failed);
    QFETCH(int, messages);
    if (!source.isEmpty())
        copyTemplate(source.toUtf8().constData(), QStringLiteral("FISFORM.fr3"));
    SampleData::Set data(40);
    FakeWindows windows;
    const bool ok = ReportCommands::print(QStringLiteral("FISFORM.fr3"), data.all(), nullptr, &windows);
    QCOMPARE(ok, !failed);
    QCOMPARE(windows.previews, failed ? 0 : 1);
    QCOMPARE(m_errors.size(), messages);
    if (!failed)
        QCOMPARE(windows.lastReport.pages.size(), pages);
    if (messages)
        QVERIFY(m_errors.first().contains(QStringLiteral("frxDBStok")));
}

void TestReportCommands::designOpensOnlyWhatPrepares_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("path");
    QTest::newRow("missing template: designer without a file") << QString() << true << QString();
    QTest::newRow("balance sheet: designer on the file") << "deploy/BILANCO.fr3" << true << "BILANCO.fr3";
    QTest::newRow("template naming another dataset") << "tests/report/data/otherdataset.fr3" << false << QString();
}

void TestReportCommands::designOpensOnlyWhatPrepares()
{
    QFETCH(QString, source);
    QFETCH(bool, opens);
    QFETCH(QString, path);
    if (!source.isEmpty())
        copyTemplate(source.toUtf8().constData(), QStringLiteral("BILANCO.fr3"));
    SampleData::Set data(0);
    FakeWindows windows;
    QCOMPARE(ReportCommands::design(QStringLiteral("BILANCO.fr3"), data.all(), nullptr, &windows), opens);
    QCOMPARE(windows.designs, opens ? 1 : 0);
    QCOMPARE(windows.lastPath, path);
    QCOMPARE(windows.lastTemplate.isEmpty(), source.isEmpty() || !opens);
    // Without a file the save proposes the template's own name, not the other report's.
    if (opens)
        QCOMPARE(windows.lastProposedName, QStringLiteral("BILANCO.fr3"));
}

void TestReportCommands::balanceSheetBuildsFirstAndRestoresTheCursor()
{
    copyTemplate("deploy/BILANCO.fr3", QStringLiteral("BILANCO.fr3"));
    SampleData::Set data(0);
    data.aktif->clear();
    FakeWindows windows;
    bool cursorDuringBuild = false;
    auto build = [&] {
        cursorDuringBuild = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        SampleData::balanceRow(*data.aktif, QStringLiteral("AKTİFLER"));
        SampleData::balanceRow(*data.aktif, QStringLiteral("Kasa"), 0, 0, 125.5, 125.5);
    };
    QVERIFY(ReportCommands::printBalanceSheet(build, QStringLiteral("BILANCO.fr3"), data.all(), nullptr, &windows));
    QVERIFY(cursorDuringBuild);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(windows.previews, 1);
    QVERIFY(windows.lastReport.toText().contains(QStringLiteral("\"125,50\"")));
}

void TestReportCommands::failedBuildShowsNoReport()
{
    copyTemplate("deploy/BILANCO.fr3", QStringLiteral("BILANCO.fr3"));
    SampleData::Set data(0);
    FakeWindows windows;
    auto build = [] { throw AppError(QStringLiteral("Invalid object name 'MUHBILTAN'.")); };
    QVERIFY_THROWS_EXCEPTION(AppError, ReportCommands::printBalanceSheet(build, QStringLiteral("BILANCO.fr3"),
                                                                         data.all(), nullptr, &windows));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(windows.previews, 0);
}

void TestReportCommands::reportLeavesTheDatasetsAlone()
{
    copyTemplate("deploy/FISFORM.fr3", QStringLiteral("FISFORM.fr3"));
    SampleData::Set data(7);
    data.unvan->setCurrentRow(0);
    FakeWindows windows;
    QVERIFY(ReportCommands::print(QStringLiteral("FISFORM.fr3"), data.all(), nullptr, &windows));
    QVERIFY(ReportCommands::print(QStringLiteral("FISFORM.fr3"), data.all(), nullptr, &windows));
    QCOMPARE(data.grid->rowCount(), 7);
    QCOMPARE(data.aktif->rowCount(), 11);
    QCOMPARE(data.unvan->currentRow(), 0);
}

void TestReportCommands::designerEditsSaveInPlaceAndTheNextPrintUsesThem()
{
    copyTemplate("deploy/FISFORM.fr3", QStringLiteral("FISFORM.fr3"));
    SampleData::Set data(3);
    const Template original = Fr3File::load(QStringLiteral("FISFORM.fr3"));
    ReportDesigner designer(original, QStringLiteral("FISFORM.fr3"), data.all());
    designer.select(0, 0); // the title memo
    designer.setSelectedText(QStringLiteral("Düzeltme Fişi Listesi"));
    designer.moveSelection(10, 2);
    designer.resizeSelection(-20, 4);
    TextFont font;
    font.name = QStringLiteral("Times New Roman");
    font.height = -19;
    font.style = FontItalic;
    designer.setSelectedFont(font);
    designer.setSelectedFrame(FrameTop | FrameBottom);
    designer.setSelectedAlignment(HAlign::Right);
    designer.addLine();
    designer.addBand(BandType::ReportSummary);
    designer.addMemo(QStringLiteral("[COUNT(MasterData1)] satır"));
    designer.select(1, 1); // a heading of the page header goes
    designer.deleteSelection();
    QVERIFY(designer.isModified());
    QVERIFY(designer.save());
    QVERIFY(!designer.isModified());

    const Template saved = Fr3File::load(QStringLiteral("FISFORM.fr3"));
    QVERIFY(saved == designer.report());
    QVERIFY(!(saved == original));
    const ReportObject &title = saved.pages.at(0).bands.at(0).objects.at(0);
    QCOMPARE(title.left, 10.0);
    QCOMPARE(title.font, font);
    QCOMPARE(title.frame.typ, FrameTop | FrameBottom);

    FakeWindows windows;
    QVERIFY(ReportCommands::print(QStringLiteral("FISFORM.fr3"), data.all(), nullptr, &windows));
    const QString text = windows.lastReport.toText();
    QVERIFY(text.contains(QStringLiteral("\"Düzeltme Fişi Listesi\"")));
    QVERIFY(text.contains(QStringLiteral("\"3 satır\"")));
    QVERIFY(!text.contains(QStringLiteral("\"HESAP KODU\"")));
}

void TestReportCommands::designerOnMissingTemplateAsksForAName()
{
    SampleData::Set data(2);
    FakeWindows windows;
    QVERIFY(ReportCommands::design(QStringLiteral("FISFORM.fr3"), data.all(), nullptr, &windows));
    ReportDesigner designer(windows.lastTemplate, windows.lastPath, data.all());
    int asked = 0;
    designer.setFileNameProvider([&] {
        ++asked;
        return QStringLiteral("FISFORM.fr3");
    });
    designer.addBand(BandType::MasterData);
    designer.addMemo(QStringLiteral("[frxDBDataset1.\"HESKOD\"]"));
    designer.addBand(BandType::MasterData);
    designer.setSelectedBandDataset(QStringLiteral("frxABILANCO"));
    designer.addMemo(QStringLiteral("[frxABILANCO.\"ACIK\"]"));
    QVERIFY(designer.save());
    QCOMPARE(asked, 1);
    QCOMPARE(designer.report().pages.at(0).paperWidth, 210.0);
    QCOMPARE(designer.report().pages.at(0).bands.at(0).dataSetName, QStringLiteral("frxDBDataset1"));
    QCOMPARE(designer.report().pages.at(0).bands.at(1).dataSetName, QStringLiteral("frxABILANCO"));

    QVERIFY(ReportCommands::print(QStringLiteral("FISFORM.fr3"), data.all(), nullptr, &windows));
    QCOMPARE(windows.lastReport.pages.size(), 1);
    QVERIFY(windows.lastReport.toText().contains(QStringLiteral("\"252.01.001\"")));
    QVERIFY(windows.lastReport.toText().contains(QStringLiteral("\"D-Maddi Duran Varlıklar\"")));
}

void TestReportCommands::designerKeepsTheFileWhenNoNameIsGiven()
{
    SampleData::Set data(1);
    ReportDesigner designer(Template(), QString(), data.all());
    designer.setFileNameProvider([] { return QString(); });
    designer.addBand(BandType::PageHeader);
    QVERIFY(!designer.save());
    QVERIFY(designer.isModified());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void TestReportCommands::everyWayOutAsksToSave_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    const struct
    {
        const char *name;
        int way;
    } ways[] = {{"Escape", 0}, {"close box", 1}, {"application closing", 2}};
    for (const auto &w : ways) {
        QTest::addRow("%s, cancel", w.name) << w.way << int(QMessageBox::Cancel) << false << false;
        QTest::addRow("%s, no", w.name) << w.way << int(QMessageBox::No) << true << false;
        QTest::addRow("%s, yes", w.name) << w.way << int(QMessageBox::Yes) << true << true;
    }
}

void TestReportCommands::everyWayOutAsksToSave()
{
    QFETCH(int, way);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    copyTemplate("deploy/FISFORM.fr3", QStringLiteral("FISFORM.fr3"));
    const QByteArray original = TextFile::readAll(QStringLiteral("FISFORM.fr3"));
    SampleData::Set data(2);
    ReportDesigner designer(Fr3File::load(QStringLiteral("FISFORM.fr3")), QStringLiteral("FISFORM.fr3"), data.all());
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    designer.select(0, 0);
    designer.setSelectedText(QStringLiteral("Değişti"));

    QString asked;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    switch (way) {
    case 0: QTest::keyClick(&designer, Qt::Key_Escape); break;
    case 1: designer.close(); break;
    default: QApplication::closeAllWindows(); break;
    }
    QCOMPARE(asked, QStringLiteral("Değişiklikler kaydedilsin mi?"));
    QCOMPARE(designer.isVisible(), !closed);
    QCOMPARE(TextFile::readAll(QStringLiteral("FISFORM.fr3")) != original, saved);
}

// The band menu and the bands' captions on the canvas use the designer's Turkish names.
void TestReportCommands::designerSpeaksTurkish()
{
    SampleData::Set data(1);
    ReportDesigner designer(Template(), QString(), data.all());
    QToolButton *bandButton = nullptr;
    for (QToolButton *b : designer.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("Bant Ekle"))
            bandButton = b;
    QVERIFY(bandButton && bandButton->menu());
    QStringList names;
    for (QAction *a : bandButton->menu()->actions())
        names.append(a->text());
    QCOMPARE(names, QStringList({QStringLiteral("Rapor Başlığı"), QStringLiteral("Sayfa Üst Bilgisi"),
                                 QStringLiteral("Üst Bilgi"), QStringLiteral("Ana Veri"), QStringLiteral("Alt Bilgi"),
                                 QStringLiteral("Sayfa Alt Bilgisi"), QStringLiteral("Rapor Özeti"),
                                 QStringLiteral("Alt Bant")}));
    bandButton->menu()->actions().at(3)->trigger();
    QCOMPARE(designer.report().pages.at(0).bands.at(0).type, BandType::MasterData);
    QCOMPARE(bandTitle(BandType::MasterData), QStringLiteral("Ana Veri"));
}

QTEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
