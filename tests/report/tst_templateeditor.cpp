#include "TemplateEditor.h"

#include <QTest>

using namespace Report;

Q_DECLARE_METATYPE(Report::BandType)

namespace {

constexpr double mm = PixelsPerMm;

// One A4 page: a 10 mm title with a memo and a line, a 5 mm data band 15 mm down.
Template fixture()
{
    Page page;
    page.name = QStringLiteral("Page1");
    Band title;
    title.type = BandType::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.width = 190 * mm;
    title.height = 10 * mm;
    ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.left = 2 * mm;
    memo.width = 40 * mm;
    memo.height = 5 * mm;
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    line.width = 100 * mm;
    title.objects = {memo, line};
    Band data;
    data.type = BandType::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.top = 15 * mm;
    data.width = 190 * mm;
    data.height = 5 * mm;
    page.bands = {title, data};
    Template t;
    t.pages = {page};
    return t;
}

// The selected band or object, in millimetres.
QRectF geometryMm(const TemplateEditor &editor)
{
    const Band *b = editor.band(editor.selectedBand());
    if (!b)
        return QRectF();
    const ReportObject *o = editor.selected();
    const QRectF px = o ? QRectF(o->left, o->top, o->width, o->height) : QRectF(b->left, b->top, b->width, b->height);
    return QRectF(px.left() / mm, px.top() / mm, px.width() / mm, px.height() / mm);
}

bool near(const QRectF &a, const QRectF &b)
{
    const double e = 1e-9;
    return std::abs(a.left() - b.left()) < e && std::abs(a.top() - b.top()) < e && std::abs(a.width() - b.width()) < e
           && std::abs(a.height() - b.height()) < e;
}

enum class Edit { Move, Resize, Geometry, AddBand, AddMemo, AddLine, Delete };

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestTemplateEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void edit_data();
    void edit();
    void emptyTemplate();
};

void TestTemplateEditor::edit_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("object");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QRectF>("argument"); // a move or resize in its size, the geometry in mm
    QTest::addColumn<BandType>("bandType");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("selectedBand");
    QTest::addColumn<int>("selectedObject");
    QTest::addColumn<QString>("selectedName");
    QTest::addColumn<QRectF>("selectedMm");
    QTest::addColumn<QList<int>>("objectsPerBand");

    const BandType none = BandType::Overlay;
    const QList<int> kept{2, 0};
    QTest::newRow("memo moved 2 mm right, 1 mm up")
        << 0 << 0 << Edit::Move << QRectF(2 * mm, -1 * mm, 0, 0) << none << true << 0 << 0
        << QStringLiteral("Memo1") << QRectF(4, -1, 40, 5) << kept;
    QTest::newRow("band moved above the page stops at its top")
        << 1 << -1 << Edit::Move << QRectF(50, -100 * mm, 0, 0) << none << true << 1 << -1
        << QStringLiteral("MasterData1") << QRectF(0, 0, 190, 5) << kept;
    QTest::newRow("memo shrunk keeps two units to grab")
        << 0 << 0 << Edit::Resize << QRectF(-100 * mm, -100 * mm, 0, 0) << none << true << 0 << 0
        << QStringLiteral("Memo1") << QRectF(2, 0, 2 / mm, 2 / mm) << kept;
    QTest::newRow("line turned upwards keeps its sign")
        << 0 << 1 << Edit::Resize << QRectF(0, -3 * mm, 0, 0) << none << true << 0 << 1
        << QStringLiteral("Line1") << QRectF(0, 0, 100, -3) << kept;
    QTest::newRow("band resized: only its height, down to one unit")
        << 1 << -1 << Edit::Resize << QRectF(20 * mm, -100 * mm, 0, 0) << none << true << 1 << -1
        << QStringLiteral("MasterData1") << QRectF(0, 15, 190, 1 / mm) << kept;
    QTest::newRow("nothing selected: nothing moves")
        << -1 << -1 << Edit::Move << QRectF(mm, mm, 0, 0) << none << false << -1 << -1 << QString() << QRectF() << kept;
    QTest::newRow("typed geometry of a band: its left and width stay")
        << 1 << -1 << Edit::Geometry << QRectF(7, 30, 50, 8) << none << true << 1 << -1
        << QStringLiteral("MasterData1") << QRectF(0, 30, 190, 8) << kept;
    QTest::newRow("new data band: 5 mm, under the lowest band and its caption")
        << -1 << -1 << Edit::AddBand << QRectF() << BandType::MasterData << true << 2 << -1
        << QStringLiteral("MasterData2") << QRectF(0, 20 + TemplateEditor::BandGap / mm, 190, 5) << QList<int>{2, 0, 0};
    QTest::newRow("new page footer: 10 mm")
        << 0 << 0 << Edit::AddBand << QRectF() << BandType::PageFooter << true << 2 << -1
        << QStringLiteral("PageFooter1") << QRectF(0, 20 + TemplateEditor::BandGap / mm, 190, 10) << QList<int>{2, 0, 0};
    QTest::newRow("new memo without a selection goes to the first band, 5 mm high")
        << -1 << -1 << Edit::AddMemo << QRectF() << none << true << 0 << 2
        << QStringLiteral("Memo2") << QRectF(8 / mm, 0, 120 / mm, 5) << QList<int>{3, 0};
    QTest::newRow("new line in the selected band")
        << 1 << -1 << Edit::AddLine << QRectF() << none << true << 1 << 0
        << QStringLiteral("Line2") << QRectF(8 / mm, 0, 200 / mm, 0) << QList<int>{2, 1};
    QTest::newRow("memo deleted") << 0 << 0 << Edit::Delete << QRectF() << none << true << -1 << -1 << QString() << QRectF()
                                  << QList<int>{1, 0};
    QTest::newRow("band deleted with what it holds")
        << 0 << -1 << Edit::Delete << QRectF() << none << true << -1 << -1 << QString() << QRectF() << QList<int>{0};
}

void TestTemplateEditor::edit()
{
    QFETCH(int, band);
    QFETCH(int, object);
    QFETCH(Edit, edit);
    QFETCH(QRectF, argument);
    QFETCH(BandType, bandType);
    QFETCH(bool, changed);
    QFETCH(int, selectedBand);
    QFETCH(int, selectedObject);
    QFETCH(QString, selectedName);
    QFETCH(QRectF, selectedMm);
    QFETCH(QList<int>, objectsPerBand);

    TemplateEditor editor(fixture(), {QStringLiteral("frxDBDataset1"), QStringLiteral("frxABILANCO")});
    editor.select(band, object);
    bool done = false;
    switch (edit) {
    case Edit::Move: done = editor.moveSelection(argument.left(), argument.top()); break;
    case Edit::Resize: done = editor.resizeSelection(argument.left(), argument.top()); break;
    case Edit::Geometry:
        done = editor.setSelectedGeometry(QRectF(argument.left() * mm, argument.top() * mm, argument.width() * mm,
                                                 argument.height() * mm));
        break;
    case Edit::AddBand: done = editor.addBand(bandType); break;
    case Edit::AddMemo: done = editor.addMemo(QStringLiteral("Metin")); break;
    case Edit::AddLine: done = editor.addLine(); break;
    case Edit::Delete: done = editor.deleteSelection(); break;
    }
    QCOMPARE(done, changed);
    QCOMPARE(editor.selectedBand(), selectedBand);
    QCOMPARE(editor.selectedObject(), selectedObject);
    const ReportObject *o = editor.selected();
    const Band *b = editor.band(editor.selectedBand());
    QCOMPARE(o ? o->name : b ? b->name : QString(), selectedName);
    const QRectF got = geometryMm(editor);
    QVERIFY2(near(got, selectedMm), qPrintable(QStringLiteral("%1 %2 %3 %4 mm").arg(got.left()).arg(got.top())
                                                   .arg(got.width()).arg(got.height())));
    QList<int> objects;
    for (const Band &each : editor.report().pages.at(0).bands)
        objects.append(int(each.objects.size()));
    QCOMPARE(objects, objectsPerBand);
    if (edit == Edit::AddBand) {
        const Band &added = editor.report().pages.at(0).bands.last();
        QCOMPARE(added.type, bandType);
        QCOMPARE(added.dataSetName, bandType == BandType::MasterData ? QStringLiteral("frxDBDataset1") : QString());
    }
}

// A new template's first band makes an A4 page with 10 mm margins; a memo
// needs a band to go in.
void TestTemplateEditor::emptyTemplate()
{
    TemplateEditor editor;
    QVERIFY(!editor.addMemo(QStringLiteral("Metin")));
    QVERIFY(!editor.addLine());
    QVERIFY(!editor.deleteSelection());
    QVERIFY(editor.report().pages.isEmpty());
    QVERIFY(editor.addBand(BandType::MasterData));
    QVERIFY(!editor.ensurePage());
    const Page &page = editor.report().pages.at(0);
    QCOMPARE(page.name, QStringLiteral("Page1"));
    QCOMPARE(page.paperWidth, 210.0);
    QCOMPARE(page.leftMargin, 10.0);
    QVERIFY(near(geometryMm(editor), QRectF(0, 5, 190, 5)));
    QVERIFY(page.bands.at(0).dataSetName.isEmpty()); // no dataset to run through
}

QTEST_GUILESS_MAIN(TestTemplateEditor)
#include "tst_templateeditor.moc"
