#include "AdjustmentRows.h"
#include "AnsiCodec.h"
#include "AppError.h"
#include "Calculator.h"
#include "ExpectThrow.h"
#include "Formats.h"
#include "GridFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace AdjustmentRows;

using Rows = QList<QVariantList>;

namespace {

const QByteArray Header = "HESKOD\tHESADI\tTARIH\tTUTAR\tKATSAYI\tEDTUTAR\tEDHESKOD\tAKTUTAR\tBA\tEVRAKTAR\tSec\r\n";

// Values of one field over every row, in store order.
QVariantList column(RowStore &store, const QString &field)
{
    QVariantList values;
    const int f = store.checkedFieldIndex(field);
    for (int r = 0; r < store.recordCount(); ++r)
        values.append(store.valueAt(r, f));
    return values;
}

} // namespace

class TestGridFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Formats::setLocaleForTesting(QLocale(QLocale::Turkish, QLocale::Turkey));
        m_store = std::make_unique<RowStore>(QStringLiteral("dxMemData1"));
        define(*m_store);
        m_store->open();
        m_posts = 0;
        m_store->setNewRecordHook([](RowStore &s) { s.setValue(EVRAKTAR, QDate(2030, 1, 1)); });
        m_store->setAfterPostHook([this](RowStore &) { ++m_posts; });
    }

    void write_data()
    {
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QByteArray>("line");
        QVariantList onlyDate(11);
        onlyDate[9] = QDate(2024, 1, 5);
        QTest::newRow("voucher date only") << onlyDate << QByteArray("\t\t\t\t\t\t\t\t\t5.01.2024\t\r\n");
        QTest::newRow("amounts and coefficient")
            << QVariantList{QStringLiteral("150.01"), QStringLiteral("İŞLETME"), QDate(2024, 6, 30), 105.263157, 1.5,
                            -1234.5, QStringLiteral("698"), 0.004, QStringLiteral("B"), QDate(2024, 12, 31), true}
            << QByteArray("150.01\t\xdd\xdeLETME\t30.06.2024\t105,26\t1,50000\t-1234,50\t698\t0,00\tB\t31.12.2024\tTrue\r\n");
        QTest::newRow("coefficient below one")
            << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), 0.95, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false}
            << QByteArray("\t\t\t\t,95000\t\t\t\t\t\tFalse\r\n");
        QTest::newRow("negative coefficient below one")
            << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), -0.5}
            << QByteArray("\t\t\t\t-,50000\t\t\t\t\t\t\r\n");
        // A TAB or line break inside a name would split the line and lose the row on reading.
        QTest::newRow("tab inside a name")
            << QVariantList{QStringLiteral("100"), QStringLiteral("KASA\tTL\r\nA")}
            << QByteArray("100\tKASA TL  A\t\t\t\t\t\t\t\t\t\r\n");
    }

    void write()
    {
        QFETCH(QVariantList, row);
        QFETCH(QByteArray, line);
        {
            HooksDisabled quiet(*m_store);
            m_store->appendRecord(row);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("01_2024.vexu"));
        GridFile::write(*m_store, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Header + line);

        // Read back: the same values, amounts rounded as written.
        GridFile::read(*m_store, path);
        QCOMPARE(m_store->recordCount(), 1);
        QCOMPARE(GridFile::content(*m_store), Header + line);
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("error");

        QTest::newRow("header reordered and lower case")
            << QByteArray("evraktar\ttutar\theskod\r\n1.02.2024\t105,26\t150\r\n3.02.2024\t-7\t320\r\n")
            << "TUTAR" << QVariantList{105.26, -7.0} << QString();
        QTest::newRow("unknown column ignored")
            << QByteArray("HESKOD\tNOTLAR\tKATSAYI\r\n150\tx\t,95000\r\n") << "KATSAYI" << QVariantList{0.95} << QString();
        QTest::newRow("missing column left empty")
            << QByteArray("HESKOD\r\n150\r\n151\r\n") << "EVRAKTAR" << QVariantList{QVariant(), QVariant()} << QString();
        QTest::newRow("flags in any case")
            << QByteArray("Sec\r\nTRUE\r\nfalse\r\n\r\n") << "Sec" << QVariantList{true, false, QVariant()} << QString();
        QTest::newRow("header only empties the grid") << QByteArray("HESKOD\tTUTAR\r\n") << "HESKOD" << QVariantList{} << QString();
        QTest::newRow("lines ending in LF only")
            << QByteArray("HESKOD\n150\n151") << "HESKOD" << QVariantList{QStringLiteral("150"), QStringLiteral("151")} << QString();
        QTest::newRow("line with a tab too many is skipped")
            << QByteArray("HESKOD\tHESADI\r\n150\tA\r\n151\tB\tC\r\n152\tD\r\n") << "HESKOD"
            << QVariantList{QStringLiteral("150"), QStringLiteral("152")} << "Invalid stream format";
        QTest::newRow("date of another locale")
            << QByteArray("HESKOD\tTARIH\r\n150\t1.02.2024\r\n151\t02/28/2024\r\n152\t3.02.2024\r\n") << "HESKOD"
            << QVariantList{QStringLiteral("150")}
            << "g.vexu, line 3: '02/28/2024' is not a valid date for field 'TARIH'";
        QTest::newRow("one-digit day and month")
            << QByteArray("TARIH\r\n5.1.2024\r\n") << "TARIH" << QVariantList{QDate(2024, 1, 5)} << QString();
        QTest::newRow("day that does not exist")
            << QByteArray("TARIH\r\n31.02.2024\r\n") << "TARIH" << QVariantList{}
            << "g.vexu, line 2: '31.02.2024' is not a valid date for field 'TARIH'";
        QTest::newRow("two-digit year")
            << QByteArray("TARIH\r\n1.02.24\r\n") << "TARIH" << QVariantList{}
            << "g.vexu, line 2: '1.02.24' is not a valid date for field 'TARIH'";
        QTest::newRow("amount with thousands separator")
            << QByteArray("TUTAR\r\n1.234,50\r\n") << "TUTAR" << QVariantList{}
            << "g.vexu, line 2: '1.234,50' is not a valid floating point value for field 'TUTAR'";
        QTest::newRow("code page letters")
            << QByteArray("HESADI\r\n\xDD\xDE\xD0\xFD\r\n") << "HESADI" << QVariantList{QStringLiteral("İŞĞı")} << QString();
        QTest::newRow("UTF-8 file with its mark")
            << QByteArray("\xEF\xBB\xBFHESADI\tTUTAR\r\nİŞ\t1,5\r\n") << "HESADI" << QVariantList{QStringLiteral("İŞ")} << QString();
        QTest::newRow("UTF-16 file with its mark")
            << QByteArray("\xFF\xFET\0A\0R\0I\0H\0\r\0\n\0" "5\0.\0" "1\0.\0" "2\0" "0\0" "2\0" "4\0", 32) << "TARIH"
            << QVariantList{QDate(2024, 1, 5)} << QString();
        QTest::newRow("repeated and cut texts")
            << QByteArray("HESKOD\tBA\r\n150\tBAX\r\n151\tB\r\n150\tBA\r\n") << "BA"
            << QVariantList{QStringLiteral("BA"), QStringLiteral("B"), QStringLiteral("BA")} << QString();
        QTest::newRow("amount with a code page letter")
            << QByteArray("TUTAR\r\n1\xFD" "5\r\n") << "TUTAR" << QVariantList{}
            << "g.vexu, line 2: '1ı5' is not a valid floating point value for field 'TUTAR'";
        QTest::newRow("flag word other than True or False")
            << QByteArray("HESKOD\tSec\r\n150\tEvet\r\n") << "HESKOD" << QVariantList{}
            << "g.vexu, line 2: 'Evet' is not a valid boolean value for field 'Sec'";
    }

    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, field);
        QFETCH(QVariantList, values);
        QFETCH(QString, error);
        m_store->appendRecord({QStringLiteral("old")});
        m_posts = 0;

        QString message;
        try {
            GridFile::readContent(*m_store, file, QStringLiteral("g.vexu"));
        } catch (const AppError &e) {
            message = e.message();
        }
        QCOMPARE(message, error);
        QCOMPARE(column(*m_store, field), values);
        // Reading neither applies the default date nor writes the files, and leaves no row open.
        QCOMPARE(m_posts, 0);
        QCOMPARE(m_store->state(), RowStore::State::Browse);
        QVERIFY(m_store->hooksEnabled());
        QVERIFY(!m_store->controlsDisabled());
        QCOMPARE(m_store->currentIndex(), m_store->isEmpty() ? -1 : 0);
        if (m_store->recordCount() > 0 && m_store->fieldIndex(QStringLiteral("EVRAKTAR")) >= 0
            && !file.toLower().contains("evraktar"))
            QVERIFY(m_store->value(EVRAKTAR).isNull());
    }

    void roundTripUnderUsConventions()
    {
        Formats::setLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
        m_store->appendRecord({QStringLiteral("150"), QVariant(), QDate(2024, 12, 5), 12.5, 0.95});
        const QByteArray bytes = GridFile::content(*m_store);
        QVERIFY(bytes.contains("150\t\t12/5/2024\t12.50\t.95000\t"));
        GridFile::readContent(*m_store, bytes, QStringLiteral("g.vexu"));
        QCOMPARE(m_store->value(TARIH).toDate(), QDate(2024, 12, 5));
        QCOMPARE(m_store->value(TUTAR).toDouble(), 12.5);
        QCOMPARE(m_store->value(KATSAYI).toDouble(), 0.95);
        Formats::setLocaleForTesting(QLocale::c());
    }

    // The writer formats without the general formatters; its bytes must be
    // exactly the value texts, under any locale's conventions, and read back
    // to the same file.
    void contentIsTheValueTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey);
        QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Japanese (year first)") << QLocale(QLocale::Japanese, QLocale::Japan);
        QTest::newRow("Hungarian (dates the fast path leaves alone)") << QLocale(QLocale::Hungarian, QLocale::Hungary);
    }
    void contentIsTheValueTexts()
    {
        QFETCH(QLocale, locale);
        Formats::setLocaleForTesting(locale);
        const double amounts[] = {0.125, -0.125, 2.675, 0.005, -0.005, 0.995, 9.995, -99.995, 99999999.995, 1e16, -0.0,
                                  -0.004, 1234.5, 105.263157, 0.5, -1e-9};
        const double coefficients[] = {0.999995, -0.999995, 0.000004, -0.000004, 1.5, 0.95, 12.345675, 1.000005, 99.99999};
        const QDate dates[] = {QDate(1, 1, 1), QDate(5, 3, 9), QDate(999, 12, 31), QDate(2024, 2, 29), QDate(9999, 12, 31),
                               QDate(2023, 10, 10)};
        const QString texts[] = {QStringLiteral("İŞLETME ğüşıöç"), QStringLiteral("€ ā 😀"), QStringLiteral("a\tb\r\nc"),
                                 QString()};
        {
            HooksDisabled quiet(*m_store);
            for (int i = 0; i < 16; ++i) {
                m_store->appendRecord({texts[i % 4], texts[(i + 1) % 4], dates[i % 6], amounts[i], coefficients[i % 9],
                                       amounts[15 - i], QStringLiteral("698"), -amounts[i], QStringLiteral("B"),
                                       dates[(i + 3) % 6], i % 2 == 0});
            }
        }
        QString expected = QString::fromLatin1(Header).chopped(2) + QStringLiteral("\r\n");
        const QList<FieldDef> &fields = m_store->fields();
        for (int r = 0; r < m_store->recordCount(); ++r) {
            QStringList values;
            for (int f = 0; f < fields.size(); ++f)
                values << GridFile::valueText(fields.at(f), m_store->valueAt(r, f));
            expected += values.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        }
        const QByteArray bytes = GridFile::content(*m_store);
        QCOMPARE(bytes, Ansi::encode(expected));
        GridFile::readContent(*m_store, bytes, QStringLiteral("g.vexu"));
        QCOMPARE(m_store->recordCount(), 16);
        QCOMPARE(GridFile::content(*m_store), bytes);
        Formats::setLocaleForTesting(QLocale::c());
    }

    // The encoder's table is the decoder read backwards: every UTF-16 unit
    // either comes back from its byte or has no byte and becomes '?'.
    void codePageBothWays()
    {
        QString all(0x10000, Qt::Uninitialized);
        for (int u = 0; u < 0x10000; ++u)
            all[u] = QChar(char16_t(u));
        const QByteArray bytes = Ansi::encode(all);
        QCOMPARE(bytes.size(), all.size());
        const QString back = Ansi::decode(bytes);
        int mapped = 0;
        for (int u = 0; u < 0x10000; ++u) {
            if (back.at(u) == all.at(u))
                ++mapped;
            else
                QVERIFY2(bytes.at(u) == '?' && !Ansi::decode(QByteArray(1, bytes.at(u))).contains(all.at(u)), qPrintable(QString::number(u, 16)));
        }
        QCOMPARE(mapped, 256 - 7); // seven bytes of the code page are unused
    }

    // A file that was not read whole says which line stopped it.
    void partialReadNamesItsLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::newRow("value") << QByteArray("HESKOD\tTUTAR\r\n150\t1\r\n151\t1.5\r\n152\t2\r\n") << 3;
        QTest::newRow("values counted") << QByteArray("HESKOD\tTUTAR\r\n150\t1\r\n151\t1\r\n152\r\n153\t\t\r\n") << 4;
    }
    void partialReadNamesItsLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        const auto partial = thrownBy<GridFile::PartialRead>(
            [&] { GridFile::readContent(*m_store, file, QStringLiteral("g.vexu")); });
        QVERIFY2(partial, "read whole");
        QCOMPARE(partial->line(), line);
    }

    // The coefficient's calculator editor (kept here with the other text conversions).
    void calculator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "1,5" << true << 1.5;
        QTest::newRow("division") << "1200,5 / 1000,25" << true << 1200.5 / 1000.25;
        QTest::newRow("precedence and parentheses") << "(2+3)*4-1" << true << 19.0;
        QTest::newRow("unary minus") << "-2*-3" << true << 6.0;
        QTest::newRow("grouped thousands") << "1.250,5*2" << true << 2501.0;
        QTest::newRow("dot as decimal point") << "1250.5" << false << 0.0;
        QTest::newRow("division by zero") << "1/0" << false << 0.0;
        QTest::newRow("dangling operator") << "2+" << false << 0.0;
        QTest::newRow("unclosed parenthesis") << "(2+3" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
    }

    void calculator()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double result = 0;
        QCOMPARE(evaluateExpression(text, &result), ok);
        if (ok)
            QCOMPARE(result, value);
    }

    void fileWithoutLinesChangesNothing()
    {
        m_store->appendRecord({QStringLiteral("150")});
        GridFile::readContent(*m_store, QByteArray(), QStringLiteral("g.vexu"));
        QCOMPARE(column(*m_store, HESKOD), QVariantList{QStringLiteral("150")});
    }

    void writeFailureKeepsOldFile()
    {
        QTemporaryDir dir;
        m_store->appendRecord({QStringLiteral("150")});
        QVERIFY_THROWS_EXCEPTION(AppError, GridFile::write(*m_store, dir.filePath(QStringLiteral("yok/x.vexu"))));
        RowStore closed(QStringLiteral("kapali"));
        define(closed);
        const QString path = dir.filePath(QStringLiteral("x.vexu"));
        GridFile::write(closed, path);
        QVERIFY(!QFile::exists(path));
    }

private:
    std::unique_ptr<RowStore> m_store;
    int m_posts = 0;
};

QTEST_GUILESS_MAIN(TestGridFile)
#include "tst_gridfile.moc"
