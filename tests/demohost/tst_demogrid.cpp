#include "AdjustmentRows.h"
#include "AnsiCodec.h"
#include "DemoGrid.h"
#include "FakeEnvironment.h"
#include "GridFile.h"
#include "GridHandlers.h"
#include "HostFixture.h"

#include <QtTest>

using namespace AdjustmentRows;

// The demo's grid file must hold what the workbench itself computes: each row,
// its date entered again in the grid, keeps its coefficient and amounts.
class DemoGridTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreWhatTheWorkbenchComputes()
    {
        const QString script = QStringLiteral(KORVEN_SOURCE_DIR "/deploy/VEXU_ENFDEGER.SQL");
        HostFixture host;
        host.connect();
        host.connection.use(DemoHost::masterDatabase());
        QFile file(script);
        QVERIFY(file.open(QIODevice::ReadOnly));
        host.connection.executeBatch(Ansi::decodeFile(file.readAll()));
        host.connection.use(HostFixture::company2024());

        const QString grid = host.path(DemoGrid::fileName());
        DemoGrid::write(grid, script);
        RowStore rows(QStringLiteral("dxMemData1"));
        AdjustmentRows::define(rows);
        rows.open();
        GridFile::read(rows, grid);
        QCOMPARE(rows.recordCount(), 12);

        FakeEnvironment env(host.connection);
        env.yearIndex = true; // the demo's settings tick "Bilanço Tarih Yıl Üfe"
        GridHandlers handlers(rows, env);
        QSet<QString> groups;
        for (int i = 0; i < rows.recordCount(); ++i) {
            rows.moveTo(i);
            const QString row = QStringLiteral("row %1 (%2)").arg(i + 1).arg(rows.text(HESKOD));
            QVERIFY2(!rows.text(HESADI).isEmpty(), qPrintable(row));
            QCOMPARE(rows.text(EDHESKOD), QStringLiteral("698"));
            QCOMPARE(rows.value(EVRAKTAR).toDate(), QDate(2024, 12, 31));
            QVERIFY(!rows.value(Sec).toBool());
            QVERIFY2(rows.value(TARIH).toDate().year() >= 2023, qPrintable(row));
            QVERIFY2(rows.value(TUTAR).toDouble() > 0, qPrintable(row));
            groups.insert(rows.text(HESKOD).left(3));

            const double coefficient = rows.value(KATSAYI).toDouble();
            const double adjusted = rows.value(EDTUTAR).toDouble();
            const double difference = rows.value(AKTUTAR).toDouble();
            QVERIFY2(coefficient > 1, qPrintable(row));
            rows.edit();
            handlers.cxGrid1DBTableView1TARIHPropertiesEditValueChanged();
            QVERIFY2(qAbs(rows.value(KATSAYI).toDouble() - coefficient) < 1e-9, qPrintable(row));
            // The file holds amounts to the cent.
            QVERIFY2(qAbs(rows.value(EDTUTAR).toDouble() - adjusted) < 0.006, qPrintable(row));
            QVERIFY2(qAbs(rows.value(AKTUTAR).toDouble() - difference) < 0.006, qPrintable(row));
            rows.post();
        }
        // Stocks, land, buildings, machinery, cars, depreciation, prepaid expense, capital.
        for (const char *group : {"150", "153", "250", "252", "253", "254", "257", "180", "500"})
            QVERIFY2(groups.contains(QString::fromLatin1(group)), group);
    }
};

QTEST_GUILESS_MAIN(DemoGridTest)
#include "tst_demogrid.moc"
