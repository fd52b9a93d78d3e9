#include "FontAliases.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QRegularExpression>
#include <QtTest>

// Every family the templates, windows and exports name, and the font that must
// draw it. A missing package or alias shows up here as the wrong family.
static const struct
{
    const char *named;
    const char *drawnBy;
} kFamilies[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Calibri", "Carlito"},
    {"Tahoma", "Liberation Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
};

class FontsTest : public QObject
{
    Q_OBJECT

private slots:
    void familyIsDrawnByItsStandIn_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("drawnBy");
        for (const auto &f : kFamilies)
            QTest::newRow(f.named) << QString::fromLatin1(f.named) << QString::fromLatin1(f.drawnBy);
    }
    void familyIsDrawnByItsStandIn()
    {
        QFETCH(QString, named);
        QFETCH(QString, drawnBy);
        for (bool bold : {false, true}) {
            QFont font(named, 10);
            font.setBold(bold);
            const QFontInfo info(font);
            const QString drawn = info.family();
            QVERIFY2(drawn == drawnBy, qPrintable(QStringLiteral("%1%2 is drawn by %3, not %4")
                                                      .arg(named, bold ? QStringLiteral(" bold") : QString(), drawn, drawnBy)));
        }
    }

    void everyTemplateFamilyHasAStandIn()
    {
        QSet<QString> known;
        for (const auto &f : kFamilies)
            known.insert(QString::fromLatin1(f.named));
        const QDir deploy(QStringLiteral(KORVEN_SOURCE_DIR "/deploy"));
        const QStringList templates = deploy.entryList({QStringLiteral("*.fr3")}, QDir::Files);
        QVERIFY(!templates.isEmpty());
        static const QRegularExpression fontName(QStringLiteral("Font\\.Name=\"([^\"]*)\""));
        for (const QString &name : templates) {
            QFile file(deploy.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(file.readAll());
            for (const auto &m : fontName.globalMatch(xml))
                QVERIFY2(known.contains(m.captured(1)),
                         qPrintable(QStringLiteral("%1 names %2, which has no stand-in").arg(name, m.captured(1))));
        }
    }
};

int main(int argc, char *argv[])
{
    // As the programs do: the aliases go in before the first font is resolved.
    if (!FontAliases::install())
        qFatal("font aliases not loaded");
    QApplication app(argc, argv);
    FontsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fonts.moc"
