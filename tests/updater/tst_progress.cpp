#include "Formats.h"
#include "Progress.h"

#include <QTest>

class TestProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripLeft_data();
    void stripLeft();
    void gauge_data();
    void gauge();
    void bytes_data();
    void bytes();
    void cleanup() { Formats::setLocaleForTesting(QLocale()); }
};

void TestProgress::stripLeft_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("left");
    QTest::newRow("0 %") << 0 << -234;
    QTest::newRow("1 %") << 1 << -231;
    QTest::newRow("20 %, whole and negative") << 20 << -181;
    QTest::newRow("50 %") << 50 << -101;
    QTest::newRow("89 %, first positive") << 89 << 1;
    QTest::newRow("99 %") << 99 << 28;
    QTest::newRow("100 % stops short of 31") << 100 << 30;
}

void TestProgress::stripLeft()
{
    QFETCH(int, percent);
    QFETCH(int, left);
    QCOMPARE(Progress::stripLeft(percent), left);
}

void TestProgress::gauge_data()
{
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("progress");
    QTest::addColumn<int>("percent");
    QTest::newRow("rounded down") << qint64(3) << qint64(2) << 66;
    QTest::newRow("whole body") << qint64(1234567) << qint64(1234567) << 100;
    QTest::newRow("no length: maximum stays 100") << qint64(0) << qint64(42) << 42;
    QTest::newRow("no length, past 100 bytes") << qint64(0) << qint64(5000) << 100;
    QTest::newRow("50 MB does not overflow") << qint64(52428800) << qint64(26214400) << 50;
    QTest::newRow("3 GB of 4 GB, past 32 bits") << qint64(4) * 1024 * 1024 * 1024 << qint64(3) * 1024 * 1024 * 1024 << 75;
    QTest::newRow("whole body of 2.5 GB") << qint64(2684354560) << qint64(2684354560) << 100;
}

void TestProgress::gauge()
{
    QFETCH(qint64, maximum);
    QFETCH(qint64, progress);
    QFETCH(int, percent);
    Gauge g;
    g.setMaxValue(maximum);
    g.setProgress(progress);
    QCOMPARE(g.percentDone(), percent);
}

void TestProgress::bytes_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("Turkish grouping") << "tr_TR" << qint64(1234567) << "1.234.567 Bayt";
    QTest::newRow("English grouping") << "en_US" << qint64(1234567) << "1,234,567 Bayt";
    QTest::newRow("under a thousand") << "tr_TR" << qint64(999) << "999 Bayt";
    QTest::newRow("zero shows no digit") << "tr_TR" << qint64(0) << " Bayt";
}

void TestProgress::bytes()
{
    QFETCH(QString, locale);
    QFETCH(qint64, count);
    QFETCH(QString, text);
    Formats::setLocaleForTesting(QLocale(locale));
    QCOMPARE(Progress::bytes(count), text);
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
