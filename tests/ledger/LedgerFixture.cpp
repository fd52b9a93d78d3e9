#include "LedgerFixture.h"

#include "AppError.h"
#include "HostQuery.h"

#include <QFile>
#include <QtTest>

#include <cmath>

namespace {

// The host tables the ledger touches, with the host's column types; a text
// longer than its column is refused, as the server does.
const char kSchema[] = R"SQL(
CREATE TABLE MUHFIS (
  [MUHFISTAR] datetime NULL,
  [MUHFISNO] varchar(40) NULL CHECK(length([MUHFISNO])<=40),
  [MUHFISCINSI] int NULL,
  [MUHFISYEVNO] int NULL,
  [MUHFISREFNO] int NULL,
  [MUHFISKAYITONC] int NULL,
  [MUHFISBORCTOP] decimal(28,9) NULL,
  [MUHFISALACAKTOP] decimal(28,9) NULL,
  [MUHFISDOVBORCTOP] decimal(28,9) NULL,
  [MUHFISDOVALACAKTOP] decimal(28,9) NULL,
  [MUHFISMASMER] varchar(40) NULL CHECK(length([MUHFISMASMER])<=40),
  [MUHFISOZELKOD1] varchar(40) NULL CHECK(length([MUHFISOZELKOD1])<=40),
  [MUHFISOZELKOD2] varchar(40) NULL CHECK(length([MUHFISOZELKOD2])<=40),
  [MUHFISOZELKOD3] varchar(40) NULL CHECK(length([MUHFISOZELKOD3])<=40),
  [MUHFISOZELFLAG] int NULL,
  [MUHFISKAYNAK] int NULL,
  [MUHFISBASFLAG] int NULL,
  [MUHFISMATATEFLAG] int NULL,
  [MUHFISHAZKOD] varchar(40) NULL CHECK(length([MUHFISHAZKOD])<=40),
  [MUHFISHAZTAR] datetime NULL,
  [MUHFISHAZNOT] varchar(80) NULL CHECK(length([MUHFISHAZNOT])<=80),
  [MUHFISKONTKOD] varchar(40) NULL CHECK(length([MUHFISKONTKOD])<=40),
  [MUHFISKONTTAR] datetime NULL,
  [MUHFISKONTNOT] varchar(80) NULL CHECK(length([MUHFISKONTNOT])<=80),
  [MUHFISONAYKOD] varchar(40) NULL CHECK(length([MUHFISONAYKOD])<=40),
  [MUHFISONAYTAR] datetime NULL,
  [MUHFISONAYNOT] varchar(80) NULL CHECK(length([MUHFISONAYNOT])<=80),
  [MUHFISSEVNO] int NULL,
  [MUHFISISYKOD] varchar(40) NULL CHECK(length([MUHFISISYKOD])<=40),
  [MUHFISDOVTAR] datetime NULL,
  [MUHFISDOVKOD] varchar(40) NULL CHECK(length([MUHFISDOVKOD])<=40),
  [MUHFISDOVTUR] varchar(40) NULL CHECK(length([MUHFISDOVTUR])<=40),
  [MUHFISDOVKUR] decimal(28,9) NULL,
  [MUHFISKASDOVTOP] decimal(28,9) NULL,
  [MUHFISTRNTAR] datetime NULL,
  [MUHFISTRNREFNO] int NULL,
  [MUHFISTRNTIPI] int NULL,
  [MUHFISTFRSFLAG] int NULL,
  [MUHFISBELTUR] varchar(40) NULL CHECK(length([MUHFISBELTUR])<=40),
  [MUHFISEKCHAR1] varchar(80) NULL CHECK(length([MUHFISEKCHAR1])<=80),
  [MUHFISEKCHAR2] varchar(80) NULL CHECK(length([MUHFISEKCHAR2])<=80),
  [MUHFISEKINT1] int NULL,
  [MUHFISEKINT2] int NULL,
  [MUHFISEKTUT1] decimal(28,9) NULL,
  [MUHFISEKTUT2] decimal(28,9) NULL,
  [MUHFISEDURUM] int NULL,
  [MUHFISSAAT] varchar(40) NULL CHECK(length([MUHFISSAAT])<=40),
  [MUHFISEKCHAR3] varchar(80) NULL CHECK(length([MUHFISEKCHAR3])<=80),
  [MUHFISEKCHAR4] varchar(80) NULL CHECK(length([MUHFISEKCHAR4])<=80),
  [MUHFISEKCHAR5] varchar(80) NULL CHECK(length([MUHFISEKCHAR5])<=80)
);
CREATE TABLE MUHHAR (
  [MUHHARTAR] datetime NULL,
  [MUHHARREFNO] int NULL,
  [MUHHARSIRANO] int NULL,
  [MUHHARMUHKOD] varchar(40) NULL CHECK(length([MUHHARMUHKOD])<=40),
  [MUHHARACIKLAMA] varchar(80) NULL CHECK(length([MUHHARACIKLAMA])<=80),
  [MUHHARBATIPI] int NULL,
  [MUHHARTUTAR] decimal(28,9) NULL,
  [MUHHARDOVKOD] varchar(40) NULL CHECK(length([MUHHARDOVKOD])<=40),
  [MUHHARDOVTUR] varchar(40) NULL CHECK(length([MUHHARDOVTUR])<=40),
  [MUHHARDOVTUTAR] decimal(28,9) NULL,
  [MUHHARMASMER] varchar(40) NULL CHECK(length([MUHHARMASMER])<=40),
  [MUHHAREVRAKNO] varchar(40) NULL CHECK(length([MUHHAREVRAKNO])<=40),
  [MUHHAROZELKOD] varchar(40) NULL CHECK(length([MUHHAROZELKOD])<=40),
  [MUHHARACIKLAMA1] varchar(80) NULL CHECK(length([MUHHARACIKLAMA1])<=80),
  [MUHHARACIKLAMA2] varchar(80) NULL CHECK(length([MUHHARACIKLAMA2])<=80),
  [MUHHARACIKLAMA3] varchar(80) NULL CHECK(length([MUHHARACIKLAMA3])<=80),
  [MUHHARMIKTUT] decimal(28,9) NULL,
  [MUHHARNO] varchar(40) NULL CHECK(length([MUHHARNO])<=40),
  [MUHHARCINSI] int NULL,
  [MUHHARYEVNO] int NULL,
  [MUHHARKAYITONC] int NULL,
  [MUHHAROZELFLAG] int NULL,
  [MUHHARKAYNAK] int NULL,
  [MUHHARMATATEFLAG] int NULL,
  [MUHHAREKCHAR1] varchar(80) NULL CHECK(length([MUHHAREKCHAR1])<=80),
  [MUHHAREKCHAR2] varchar(80) NULL CHECK(length([MUHHAREKCHAR2])<=80),
  [MUHHAREKINT1] int NULL,
  [MUHHAREKINT2] int NULL,
  [MUHHAREKDATE1] datetime NULL,
  [MUHHAREKDATE2] datetime NULL,
  [MUHHAREKTUT1] decimal(28,9) NULL,
  [MUHHAREKTUT2] decimal(28,9) NULL,
  [MUHHAREKMIK1] decimal(28,9) NULL,
  [MUHHAREKMIK2] decimal(28,9) NULL,
  [MUHHAREKDOVTUT1] decimal(28,9) NULL,
  [MUHHAREKDOVTUT2] decimal(28,9) NULL,
  [MUHHAREKORAN1] decimal(28,9) NULL,
  [MUHHAREKORAN2] decimal(28,9) NULL,
  [MUHHARDOVKUR] decimal(28,9) NULL,
  [MUHHAREVRAKTAR] datetime NULL,
  [MUHHARTFRSFLAG] int NULL,
  [MUHHARVADESİ] datetime NULL,
  [MUHHARVADEORAN] decimal(10,4) NULL,
  [MUHHARVADETUTAR] decimal(28,9) NULL,
  [MUHHARBELTUR] varchar(40) NULL CHECK(length([MUHHARBELTUR])<=40),
  [MUHHARVKNTCKNO] varchar(40) NULL CHECK(length([MUHHARVKNTCKNO])<=40),
  [MUHHARTEVKOD] varchar(40) NULL CHECK(length([MUHHARTEVKOD])<=40),
  [MUHHARTEVORAN] decimal(28,9) NULL,
  [MUHHARISTISNAKOD] varchar(40) NULL CHECK(length([MUHHARISTISNAKOD])<=40),
  [MUHHARSTKKOD] varchar(40) NULL CHECK(length([MUHHARSTKKOD])<=40),
  [MUHHARSTKCINSI] varchar(40) NULL CHECK(length([MUHHARSTKCINSI])<=40),
  [MUHHARSTKBIRIM] varchar(40) NULL CHECK(length([MUHHARSTKBIRIM])<=40),
  [MUHHARSTKFIYAT] decimal(28,9) NULL,
  [MUHHARSTKINDTUT] decimal(28,9) NULL
);
CREATE INDEX MUHHAR_REF ON MUHHAR (MUHHARREFNO, MUHHARSIRANO);
CREATE TABLE MUHMIZDEGER (
  [MUHKOD] varchar(40) NULL CHECK(length([MUHKOD])<=40),
  [MUHYIL] smallint NULL,
  [MUHAY] smallint NULL,
  [MUHRAKTIP] int NULL,
  [MUHBORC] decimal(28,9) NULL,
  [MUHALACAK] decimal(28,9) NULL
);
CREATE INDEX MUHMIZDEGER_KOD ON MUHMIZDEGER (MUHKOD, MUHYIL, MUHAY, MUHRAKTIP);
CREATE TABLE HARREFNO ([HARREFMODUL] varchar(10) NULL, [HARREFDEGER] int NULL);
CREATE TABLE EVRAKNO ([EVRNOMODUL] int NULL, [EVRSIRANO] int NULL, [EVRONTAKI] varchar(20) NULL,
  [EVRHANEBOY] int NULL, [EVRNO] int NULL);
CREATE TABLE MUHHESAP ([MUHKOD] varchar(40) NULL, [MUHADI1] varchar(80) NULL);
CREATE TABLE MUHBILTAN ([MUHBILTANKOD] varchar(20) NULL, [MUHBILTANSIRANO] int NULL, [MUHBILTANBOLUM] varchar(10) NULL,
  [MUHBILTANHESAP] varchar(20) NULL, [MUHBILTANBASLIK] varchar(200) NULL, [MUHBILTANSATIR] varchar(2) NULL);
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
    QFile file(m_dir.filePath(kCompany + QStringLiteral(".sqlite")));
    file.open(QIODevice::WriteOnly);
    file.close();
    host.open({QStringLiteral("sqlite:") + m_dir.path(), QString(), QString(), kCompany});
    host.executeBatch(QString::fromUtf8(kSchema));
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

void FakeGrid::setPosted(int index, bool posted)
{
    rows[index].Sec = posted;
    ++stores;
    if (index == failStoreAt)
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
