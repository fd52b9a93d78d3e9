#include "AppError.h"
#include "ExpectThrow.h"
#include "Formats.h"
#include "ReportExpression.h"

#include <QTest>

using namespace Report;

// One record of a dataset "D" and a report variable "V" (7).
class OneRecord : public ExprEnvironment
{
public:
    OneRecord()
        : m_data(QStringLiteral("D"), {{QStringLiteral("KOD"), ReportDataset::FieldType::Text},
                                       {QStringLiteral("TUTAR"), ReportDataset::FieldType::Currency}})
    {
        m_data.appendRow({QStringLiteral("252.01"), 1500.25});
    }
    ReportDataset *dataset(const QString &name) const override
    {
        return name == m_data.userName() ? const_cast<MemoryReportDataset *>(&m_data) : nullptr;
    }
    int row(const ReportDataset *) const override { return 0; }
    QVariant variable(const QString &name, bool *known) override
    {
        *known = hasVariable(name);
        return *known ? QVariant(7) : QVariant();
    }
    bool hasVariable(const QString &name) const override { return name == QLatin1String("V"); }

private:
    MemoryReportDataset m_data;
};

// Operators, their precedence and the functions a memo's expression may use,
// each evaluated to its value and shown as a memo shows it.
class TestReportExpression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void evaluates_data();
    void evaluates();
    void refuses_data();
    void refuses();
};

void TestReportExpression::evaluates_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("= numbers") << "2 = 2.0" << QVariant(true);
    QTest::newRow("<> texts") << "'a' <> 'b'" << QVariant(true);
    QTest::newRow("< mixed compares as text") << "10 < '9'" << QVariant(true);
    QTest::newRow(">") << "3 > 2" << QVariant(true);
    QTest::newRow("<=") << "3 <= 2" << QVariant(false);
    QTest::newRow(">=") << "2 >= 2" << QVariant(true);
    QTest::newRow("and or not") << "(1 = 1) and not (2 = 3) or (1 = 2)" << QVariant(true);
    QTest::newRow("precedence") << "2 + 3 * 4 - 6 / 2" << QVariant(11.0);
    QTest::newRow("unary minus") << "-2 * -3" << QVariant(6.0);
    QTest::newRow("+ joins texts") << "'Sayfa ' + 3" << QVariant(QStringLiteral("Sayfa 3"));
    QTest::newRow("div") << "7 div 2" << QVariant(qint64(3));
    QTest::newRow("mod") << "7 mod 4" << QVariant(qint64(3));
    QTest::newRow("/ by zero") << "1 / 0" << QVariant();
    QTest::newRow("div by zero") << "1 div 0" << QVariant();
    QTest::newRow("mod by zero") << "1 mod 0" << QVariant();
    QTest::newRow("field and variable") << "<D.\"TUTAR\"> * <V>" << QVariant(1500.25 * 7);
    QTest::newRow("IIF takes one branch") << "IIF(Copy(<D.\"KOD\">, 1, 3) = '252', 'evet', 1 / 0)" << QVariant(QStringLiteral("evet"));
    QTest::newRow("FormatFloat") << "FormatFloat('#,##0.00', 1234.5)" << QVariant(QStringLiteral("1.234,50"));
    QTest::newRow("FormatDateTime") << "FormatDateTime('yyyy', 45000)" << QVariant(QStringLiteral("2023"));
    QTest::newRow("IntToStr") << "IntToStr(12.7)" << QVariant(QStringLiteral("12"));
    QTest::newRow("Trim UpperCase LowerCase") << "UpperCase(Trim('  ab ')) + LowerCase('CD')" << QVariant(QStringLiteral("ABcd"));
    QTest::newRow("Round Abs") << "Round(Abs(-2.6))" << QVariant(3.0);
    QTest::newRow("word operator inside a name") << "<V> mod 4" << QVariant(qint64(3));
}

void TestReportExpression::evaluates()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    OneRecord env;
    QList<AggregatePtr> aggregates;
    const QVariant got = Expression::compile(expression, env, &aggregates).evaluate(env);
    QCOMPARE(got, expected);
}

void TestReportExpression::refuses_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown function") << "Foo(1)" << "\"Foo\" işlevi tanınmıyor";
    QTest::newRow("argument count") << "Copy('a', 1)" << "Copy işlevi 3 bağımsız değişken alır";
    QTest::newRow("unknown variable") << "<W> + 1" << "\"W\" tanınmıyor";
    QTest::newRow("operator then nothing") << "1 +" << "ifade eksik";
    QTest::newRow("modx is a name, not mod") << "7 modx" << "beklenmeyen";
}

void TestReportExpression::refuses()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    OneRecord env;
    QList<AggregatePtr> aggregates;
    const auto e = thrownBy<AppError>([&] { Expression::compile(expression, env, &aggregates); });
    QVERIFY2(e, "compiled");
    QVERIFY2(e->message().contains(message), qPrintable(e->message()));
}

QTEST_MAIN(TestReportExpression)
#include "tst_reportexpression.moc"
