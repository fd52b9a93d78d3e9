#include "Formats.h"
#include "Money.h"

#include <QtTest>

// One rounding for every amount: what the grid shows is what is posted.
class MoneyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void kurus_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("kurus");
        QTest::addColumn<QString>("shown");

        QTest::newRow("whole") << 105.26 << qint64(10526) << QStringLiteral("105,26");
        QTest::newRow("below a half") << 105.263157 << qint64(10526) << QStringLiteral("105,26");
        QTest::newRow("seven decimals") << 12.3456789 << qint64(1235) << QStringLiteral("12,35");
        // Halves go away from zero, on both sides.
        QTest::newRow("half") << 5446.8375 << qint64(544684) << QStringLiteral("5.446,84");
        QTest::newRow("header total half") << 1496025.2075 << qint64(149602521) << QStringLiteral("1.496.025,21");
        QTest::newRow("exact binary half") << 0.125 << qint64(13) << QStringLiteral("0,13");
        QTest::newRow("negative half") << -40.125 << qint64(-4013) << QStringLiteral("-40,13");
        QTest::newRow("half a kuruş") << 0.005 << qint64(1) << QStringLiteral("0,01");
        QTest::newRow("minus half a kuruş") << -0.005 << qint64(-1) << QStringLiteral("-0,01");
        // Halves whose double lies just below: 2.67499999999999982…, 1.00499999999999989…
        QTest::newRow("2.675") << 2.675 << qint64(268) << QStringLiteral("2,68");
        QTest::newRow("1.005") << 1.005 << qint64(101) << QStringLiteral("1,01");
        QTest::newRow("0.015") << 0.015 << qint64(2) << QStringLiteral("0,02");
        // Products and differences whose binary result fell below the half:
        // 37509.50 × 1.21 is 45386.495, 57475 × 1.107 − 57475 is 6149.825.
        QTest::newRow("product below its half") << 37509.5 * 1.21 << qint64(4538650) << QStringLiteral("45.386,50");
        QTest::newRow("difference below its half")
            << (37509.5 * 1.21 - 37509.5) << qint64(787700) << QStringLiteral("7.877,00");
        QTest::newRow("difference far below its half")
            << (57475.0 * 1.107 - 57475.0) << qint64(614983) << QStringLiteral("6.149,83");
        QTest::newRow("what the old run posted") << 5446.83750000001 << qint64(544684) << QStringLiteral("5.446,84");
        QTest::newRow("just under a half") << 0.0049999 << qint64(0) << QStringLiteral("0,00");
        QTest::newRow("minus nothing") << -0.004 << qint64(0) << QStringLiteral("0,00");
        QTest::newRow("carry") << 99999999.995 << qint64(10000000000) << QStringLiteral("100.000.000,00");
        QTest::newRow("fifteen digits") << 123456789012.345 << qint64(12345678901235) << QStringLiteral("123.456.789.012,35");
        QTest::newRow("zero") << 0.0 << qint64(0) << QStringLiteral("0,00");
    }
    void kurus()
    {
        QFETCH(double, amount);
        QFETCH(qint64, kurus);
        QFETCH(QString, shown);
        QCOMPARE(Money::kurus(amount), kurus);
        QCOMPARE(Money::kurus(-amount), -kurus);
        // The display says the same.
        QCOMPARE(Formats::currency(amount).remove(QRegularExpression(QStringLiteral("\\s*₺"))), shown);
        // Rounding again changes nothing, and the double sent is the one a text of it reads as.
        const double rounded = Money::rounded(amount);
        QCOMPARE(Money::kurus(rounded), kurus);
        char text[64];
        const int length = Formats::fixedAscii(rounded, 2, text);
        QCOMPARE(QByteArray(text, length).toDouble(), rounded);
    }
};

QTEST_MAIN(MoneyTest)
#include "test_money.moc"
