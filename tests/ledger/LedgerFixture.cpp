#include "LedgerFixture.h"

#include "Money.h"

#include "AppError.h"
#include "HostQuery.h"
#include "DemoHost.h"

#include <QtTest>

#include <cmath>

namespace {

// The counters as a company's host keeps them.
const char kCounters[] = R"SQL(
INSERT INTO HARREFNO VALUES ('1', 900);
INSERT INTO HARREFNO VALUES ('4', 100);
INSERT INTO EVRAKNO VALUES (1, 1, 'MAH', 6, 70);
INSERT INTO EVRAKNO VALUES (4, 1, 'EDF', 6, 15);
)SQL";

using Key = QPair<QString, QPair<int, int>>;
using Sides = QPair<double, double>;

QMap<Key, Sides> kindOneTotals(LedgerFixture &f)
{
    QMap<Key, Sides> out;
    for (const QSqlRecord &r : f.rows(QStringLiteral("SELECT * FROM MUHMIZDEGER WHERE MUHRAKTIP=1"))) {
        Sides &s = out[{r.value(QStringLiteral("MUHKOD")).toString(),
                        {r.value(QStringLiteral("MUHYIL")).toInt(), r.value(QStringLiteral("MUHAY")).toInt()}}];
        s.first += r.value(QStringLiteral("MUHBORC")).toDouble();
        s.second += r.value(QStringLiteral("MUHALACAK")).toDouble();
    }
    return out;
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * qMax(1.0, std::fabs(a) + std::fabs(b));
}

} // namespace

const QString LedgerFixture::kCompany = QStringLiteral("QAVRO_001_2024");

LedgerFixture::LedgerFixture(const QString &connectionName) : host(connectionName)
{
    DemoHost::createCompanyFile(m_dir.filePath(kCompany + QStringLiteral(".sqlite")));
    host.open({QStringLiteral("sqlite:") + m_dir.path(), QString(), QString(), kCompany});
    host.executeBatch(QString::fromUtf8(kCounters));
    snapshot();
}

LedgerFixture::LedgerFixture(const QString &connectionName, const std::function<QString(const QString &)> &populate)
    : host(connectionName)
{
    const QString company = populate(m_dir.path());
    host.open({QStringLiteral("sqlite:") + m_dir.path(), QString(), QString(), company});
    snapshot();
}

void LedgerFixture::exec(const QString &sql)
{
    host.executeBatch(sql);
}

QVariant LedgerFixture::scalar(const QString &sql)
{
    HostQuery q(host, sql);
    q.exec();
    return q.next() ? q.record().value(0) : QVariant();
}

QVector<QSqlRecord> LedgerFixture::rows(const QString &sql)
{
    HostQuery q(host, sql);
    q.exec();
    return q.all();
}

void LedgerFixture::snapshot()
{
    m_lastLine = scalar(QStringLiteral("SELECT IFNULL(MAX(rowid),0) FROM MUHHAR")).toLongLong();
    m_headers = scalar(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).toInt();
    m_reference = scalar(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='4'")).toInt();
    m_number = scalar(QStringLiteral("SELECT EVRNO FROM EVRAKNO WHERE EVRNOMODUL=4 AND EVRSIRANO=1")).toInt();
    m_totals = kindOneTotals(*this);
    m_otherKinds = rows(QStringLiteral("SELECT * FROM MUHMIZDEGER WHERE MUHRAKTIP<>1 ORDER BY rowid"));
}

void LedgerFixture::checkInvariants(bool balanced)
{
    // Each header's totals equal its lines.
    for (const QSqlRecord &h : rows(QStringLiteral(
             "SELECT MUHFISREFNO, MUHFISBORCTOP, MUHFISALACAKTOP,"
             " (SELECT IFNULL(SUM(MUHHARTUTAR),0) FROM MUHHAR WHERE MUHHARREFNO=MUHFISREFNO AND MUHHARBATIPI=1) AS B,"
             " (SELECT IFNULL(SUM(MUHHARTUTAR),0) FROM MUHHAR WHERE MUHHARREFNO=MUHFISREFNO AND MUHHARBATIPI<>1) AS A"
             " FROM MUHFIS"))) {
        const QByteArray ref = h.value(0).toByteArray();
        QVERIFY2(near(h.value(1).toDouble(), h.value(3).toDouble()), "debit total of header " + ref);
        QVERIFY2(near(h.value(2).toDouble(), h.value(4).toDouble()), "credit total of header " + ref);
    }

    // What was written holds whole kuruş, and a new header's totals are its lines' sums to the kuruş.
    for (const QSqlRecord &l : rows(QStringLiteral("SELECT MUHHARREFNO, MUHHARSIRANO, MUHHARTUTAR FROM MUHHAR WHERE rowid>%1")
                                        .arg(m_lastLine)))
        QVERIFY2(wholeKurus(l.value(2).toDouble()),
                 qPrintable(QStringLiteral("line %1/%2 holds %3").arg(l.value(0).toInt()).arg(l.value(1).toInt())
                                .arg(l.value(2).toDouble(), 0, 'g', 17)));
    for (const QSqlRecord &h : rows(QStringLiteral("SELECT MUHFISREFNO, MUHFISBORCTOP, MUHFISALACAKTOP FROM MUHFIS "
                                                   "WHERE MUHFISREFNO>=%1").arg(m_reference))) {
        qint64 sums[2] = {0, 0};
        for (const QSqlRecord &l : rows(QStringLiteral("SELECT MUHHARBATIPI, MUHHARTUTAR FROM MUHHAR WHERE MUHHARREFNO=%1")
                                            .arg(h.value(0).toInt())))
            sums[l.value(0).toInt() == 1 ? 0 : 1] += Money::kurus(l.value(1).toDouble());
        for (int side = 0; side < 2; ++side) {
            const double total = h.value(1 + side).toDouble();
            QVERIFY2(wholeKurus(total) && Money::kurus(total) == sums[side],
                     qPrintable(QStringLiteral("header %1 holds %2, its lines %3 kuruş")
                                    .arg(h.value(0).toInt()).arg(total, 0, 'g', 17).arg(sums[side])));
        }
    }

    // Each new line is in the kind-1 totals exactly once; other kinds stay as they were.
    QMap<Key, Sides> expected = m_totals;
    double debit = 0;
    double credit = 0;
    for (const QSqlRecord &l : rows(QStringLiteral("SELECT * FROM MUHHAR WHERE rowid>%1").arg(m_lastLine))) {
        const QDate date = HostQuery::toDateTime(l.value(QStringLiteral("MUHHAREVRAKTAR"))).date();
        Sides &s = expected[{l.value(QStringLiteral("MUHHARMUHKOD")).toString(), {date.year(), date.month()}}];
        const double amount = l.value(QStringLiteral("MUHHARTUTAR")).toDouble();
        if (l.value(QStringLiteral("MUHHARBATIPI")).toInt() == 1) {
            s.first += amount;
            debit += amount;
        } else {
            s.second += amount;
            credit += amount;
        }
    }
    const QMap<Key, Sides> actual = kindOneTotals(*this);
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QByteArray key = it.key().first.toUtf8();
        QVERIFY2(near(actual.value(it.key()).first, it.value().first), "debit totals of " + key);
        QVERIFY2(near(actual.value(it.key()).second, it.value().second), "credit totals of " + key);
    }
    const QVector<QSqlRecord> others = rows(QStringLiteral("SELECT * FROM MUHMIZDEGER WHERE MUHRAKTIP<>1 ORDER BY rowid"));
    QCOMPARE(others.size(), m_otherKinds.size());
    for (qsizetype i = 0; i < others.size(); ++i)
        QCOMPARE(others.at(i), m_otherKinds.at(i));

    if (balanced)
        QVERIFY2(near(debit, credit), qPrintable(QStringLiteral("debits %1, credits %2").arg(debit).arg(credit)));

    // The counters moved by one per header written, never more.
    const int headers = scalar(QStringLiteral("SELECT COUNT(*) FROM MUHFIS")).toInt() - m_headers;
    QCOMPARE(scalar(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='4'")).toInt(), m_reference + headers);
    QCOMPARE(scalar(QStringLiteral("SELECT EVRNO FROM EVRAKNO WHERE EVRNOMODUL=4 AND EVRSIRANO=1")).toInt(),
             m_number + headers);
}

void FakeGrid::storeCurrent()
{
    if (rows.isEmpty())
        rows.append(AdjustmentRow{});
    if (stores++ == failStoreAt)
        throw AppError(QStringLiteral("Cannot create file \"FISDATA.vexu\". Permission denied."));
}

void addVoucherModes()
{
    QTest::addColumn<bool>("single");
    QTest::newRow("one voucher") << true;
    QTest::newRow("per row") << false;
}

AdjustmentRow adjustmentRow(const QString &account, const QString &adjustment, double difference, const QString &side,
                            const QDate &date, bool posted)
{
    AdjustmentRow row;
    row.HESKOD = account;
    row.HESADI = QStringLiteral("Hesap ") + account;
    row.TARIH = QDate(2024, 1, 15);
    row.TUTAR = 1000;
    row.KATSAYI = 1.5;
    row.EDTUTAR = 1000 + difference;
    row.EDHESKOD = adjustment;
    row.AKTUTAR = difference;
    row.BA = side;
    row.EVRAKTAR = date;
    row.Sec = posted;
    return row;
}
