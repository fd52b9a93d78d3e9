#include "DemoHost.h"

#include "AppError.h"
#include "CompanyList.h"
#include "DemoData.h"
#include "HostSchema.h"
#include "TextFile.h"
#include "VoucherWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <map>
#include <memory>

using DemoData::Company;

namespace DemoHost {

namespace {

const QString kLedgerModule = QStringLiteral("4");
// The year of the demo grid, whose investments the ledger holds.
constexpr int kInvestmentYear = 2024;
enum Side { Debit = 1, Credit = 2 };
enum VoucherKind { Journal = 1, Receipt = 2, Payment = 3, Opening = 4 };

struct Line
{
    QString account;
    QString text;
    int side = Debit;
    qint64 kurus = 0;
    QString document;
};

struct Voucher
{
    QDate date;
    int kind = Journal;
    QString text;
    QList<Line> lines;
};

// A small generator of our own, so that the demo host is the same on every build.
class Dice
{
public:
    explicit Dice(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    int between(int low, int high)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return low + int(m_state % quint64(high - low + 1));
    }

private:
    quint64 m_state;
};

qint64 percentOf(qint64 kurus, int percent)
{
    return (kurus * percent + 50) / 100;
}

QString dateTimeText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

const QStringList kMonths = {QStringLiteral("Ocak"),    QStringLiteral("Şubat"),   QStringLiteral("Mart"),
                             QStringLiteral("Nisan"),   QStringLiteral("Mayıs"),   QStringLiteral("Haziran"),
                             QStringLiteral("Temmuz"),  QStringLiteral("Ağustos"), QStringLiteral("Eylül"),
                             QStringLiteral("Ekim"),    QStringLiteral("Kasım"),   QStringLiteral("Aralık")};

// One period of one company: its vouchers, generated in date order so that
// collections and payments follow the balances they settle.
class PeriodBook
{
public:
    PeriodBook(const Company &company, int year, const QMap<QString, qint64> &opening)
        : m_company(company), m_year(year), m_dice(quint64(company.code.toInt()) * 10007 + quint64(year))
    {
        openingVoucher(opening);
        for (int month = 1; month <= 12; ++month)
            monthVouchers(month);
        depreciation();
        closeIncomeStatement();
    }

    const QList<Voucher> &vouchers() const { return m_vouchers; }

    // Balances of the balance-sheet accounts after the year, the year's result
    // carried into retained earnings: the next period's opening.
    QMap<QString, qint64> closingBalances() const
    {
        QMap<QString, qint64> out;
        qint64 retained = 0;
        for (auto it = m_balance.cbegin(); it != m_balance.cend(); ++it) {
            const QChar group = it.key().at(0);
            if (group >= QLatin1Char('6') || it.key().startsWith(QLatin1String("57"))
                || it.key().startsWith(QLatin1String("58")) || it.key().startsWith(QLatin1String("59")))
                retained += it.value();
            else if (it.value() != 0)
                out.insert(it.key(), it.value());
        }
        if (retained != 0)
            out.insert(retained < 0 ? QStringLiteral("570") : QStringLiteral("580"), retained);
        return out;
    }

private:
    qint64 balance(const QString &account) const { return m_balance.value(account); }

    // An amount of about this many liras, grown with the company's size and the year's prices.
    qint64 money(qint64 liras, int spreadPercent = 20)
    {
        static const QHash<int, int> prices = {{2023, 100}, {2024, 162}, {2025, 214}};
        const qint64 base = liras * m_company.scalePercent * prices.value(m_year, 100) / 100;
        return base * m_dice.between(100 - spreadPercent, 100 + spreadPercent) / 100 + m_dice.between(0, 99);
    }

    QString bank(int index) const { return QStringLiteral("102.%1").arg(index + 1, 2, 10, QLatin1Char('0')); }
    QString customer(int index) const { return QStringLiteral("120.%1").arg(index + 1, 2, 10, QLatin1Char('0')); }
    QString supplier(int index) const { return QStringLiteral("320.%1").arg(index + 1, 2, 10, QLatin1Char('0')); }

    void post(Voucher voucher)
    {
        qint64 net = 0;
        QList<Line> kept;
        for (const Line &l : std::as_const(voucher.lines)) {
            if (l.kurus == 0)
                continue;
            if (l.kurus < 0)
                throw AppError(QStringLiteral("Negative amount in \"%1\"").arg(voucher.text));
            net += l.side == Debit ? l.kurus : -l.kurus;
            kept.append(l);
        }
        if (net != 0)
            throw AppError(QStringLiteral("Voucher \"%1\" does not balance").arg(voucher.text));
        if (kept.isEmpty())
            return;
        voucher.lines = kept;
        for (const Line &l : std::as_const(kept))
            m_balance[l.account] += l.side == Debit ? l.kurus : -l.kurus;
        m_vouchers.append(voucher);
    }

    void openingVoucher(const QMap<QString, qint64> &opening)
    {
        Voucher v{QDate(m_year, 1, 1), Opening, QStringLiteral("%1 YILI AÇILIŞ FİŞİ").arg(m_year), {}};
        // Debit lines first, as the host lists an opening voucher.
        for (int pass = 0; pass < 2; ++pass)
            for (auto it = opening.cbegin(); it != opening.cend(); ++it)
                if ((pass == 0) == (it.value() > 0) && it.value() != 0)
                    v.lines.append({it.key(), QStringLiteral("AÇILIŞ KAYDI"), it.value() > 0 ? Debit : Credit,
                                    qAbs(it.value()), QString()});
        post(v);
    }

    QString invoiceNumber()
    {
        return m_company.invoicePrefix + QString::number(m_year)
               + QStringLiteral("%1").arg(++m_invoices, 9, 10, QLatin1Char('0'));
    }

    void sale(int day, int month, int who)
    {
        const qint64 net = money(220000);
        const qint64 vat = percentOf(net, 20);
        const QString document = invoiceNumber();
        const QString text = QStringLiteral("%1 SATIŞ FAT.").arg(document);
        m_monthSales += net;
        post({QDate(m_year, month, day), Journal, text,
              {{customer(who), text, Debit, net + vat, document},
               {QStringLiteral("600.01"), text, Credit, net, document},
               {QStringLiteral("391.01"), text, Credit, vat, document}}});
    }

    void purchase(int day, int month, int who)
    {
        const qint64 net = money(143000);
        const qint64 vat = percentOf(net, 20);
        const QString document = QStringLiteral("GLN%1%2").arg(m_year).arg(m_dice.between(1000, 999999), 9, 10, QLatin1Char('0'));
        const QString text = QStringLiteral("%1 ALIŞ FAT.").arg(document);
        post({QDate(m_year, month, day), Journal, text,
              {{QStringLiteral("153.01"), text, Debit, net, document},
               {QStringLiteral("191.01"), text, Debit, vat, document},
               {supplier(who), text, Credit, net + vat, document}}});
    }

    void expense(int day, int month, const QString &account, qint64 net, const QString &from, const QString &text)
    {
        const qint64 vat = percentOf(net, 20);
        post({QDate(m_year, month, day), Journal, text,
              {{account, text, Debit, net, QString()},
               {QStringLiteral("191.01"), text, Debit, vat, QString()},
               {from, text, Credit, net + vat, QString()}}});
    }

    void collections(int day, int month)
    {
        const QString text = QStringLiteral("%1 AYI MÜŞTERİ TAHSİLATLARI").arg(kMonths.at(month - 1).toUpper());
        Voucher v{QDate(m_year, month, day), Journal, text, {}};
        qint64 toBank[2] = {0, 0};
        for (int c = 0; c < m_company.customers.size(); ++c) {
            const qint64 due = balance(customer(c));
            if (due <= 0)
                continue;
            const qint64 paid = percentOf(due, 85) / 100 * 100;
            toBank[c == 1 ? 1 : 0] += paid;
            v.lines.append({customer(c), m_company.customers.at(c), Credit, paid, QString()});
        }
        v.lines.prepend({bank(1), text, Debit, toBank[1], QString()});
        v.lines.prepend({bank(0), text, Debit, toBank[0], QString()});
        post(v);
    }

    void supplierPayments(int day, int month)
    {
        const QString text = QStringLiteral("%1 AYI SATICI ÖDEMELERİ").arg(kMonths.at(month - 1).toUpper());
        Voucher v{QDate(m_year, month, day), Journal, text, {}};
        // Pay what the bank allows, keeping a reserve for the month's other payments.
        qint64 available = balance(bank(0)) - money(40000, 0);
        qint64 total = 0;
        for (int s = 0; s < m_company.suppliers.size(); ++s) {
            const qint64 paid = qMin(percentOf(-balance(supplier(s)), 85), available) / 100 * 100;
            if (paid <= 0)
                continue;
            available -= paid;
            total += paid;
            v.lines.append({supplier(s), m_company.suppliers.at(s), Debit, paid, QString()});
        }
        v.lines.append({bank(0), text, Credit, total, QString()});
        post(v);
    }

    void transfer(int day, int month)
    {
        const qint64 surplus = balance(bank(1)) - money(60000, 0);
        if (surplus <= 0)
            return;
        const qint64 amount = surplus / 100000 * 100000;
        const QString text = QStringLiteral("BANKALAR ARASI VİRMAN");
        post({QDate(m_year, month, day), Journal, text,
              {{bank(0), text, Debit, amount, QString()}, {bank(1), text, Credit, amount, QString()}}});
    }

    void taxPayments(int day, int month)
    {
        const QString text = QStringLiteral("VERGİ VE SGK ÖDEMELERİ");
        Voucher v{QDate(m_year, month, day), Journal, text, {}};
        qint64 total = 0;
        for (const char *account : {"360.01", "360.02", "361.01"}) {
            const qint64 due = -balance(QString::fromLatin1(account));
            if (due <= 0)
                continue;
            total += due;
            v.lines.append({QString::fromLatin1(account), text, Debit, due, QString()});
        }
        v.lines.append({bank(0), text, Credit, total, QString()});
        post(v);
    }

    void payroll(int day, int month)
    {
        const QDate date(m_year, month, day);
        const qint64 gross = money(55000, 5);
        const qint64 net = percentOf(gross, 70);
        const qint64 sgk = percentOf(gross, 22);
        const QString text = QStringLiteral("%1 AYI ÜCRET TAHAKKUKU").arg(kMonths.at(month - 1).toUpper());
        post({date, Journal, text,
              {{QStringLiteral("632.04"), text, Debit, gross, QString()},
               {QStringLiteral("335.01"), text, Credit, net, QString()},
               {QStringLiteral("361.01"), text, Credit, sgk, QString()},
               {QStringLiteral("360.01"), text, Credit, gross - net - sgk, QString()}}});
        const QString paid = QStringLiteral("%1 AYI ÜCRET ÖDEMESİ").arg(kMonths.at(month - 1).toUpper());
        post({date, Journal, paid,
              {{QStringLiteral("335.01"), paid, Debit, net, QString()}, {bank(0), paid, Credit, net, QString()}}});
    }

    void monthEnd(int month)
    {
        const QDate date = QDate(m_year, month, 1).addMonths(1).addDays(-1);
        const qint64 cost = qMin(percentOf(m_monthSales, 65), balance(QStringLiteral("153.01")));
        m_monthSales = 0;
        const QString costText = QStringLiteral("%1 AYI SATILAN MAL MALİYETİ").arg(kMonths.at(month - 1).toUpper());
        post({date, Journal, costText,
              {{QStringLiteral("621.01"), costText, Debit, cost, QString()},
               {QStringLiteral("153.01"), costText, Credit, cost, QString()}}});

        const qint64 interest = percentOf(-balance(QStringLiteral("300.01")), 3);
        const QString interestText = QStringLiteral("KREDİ FAİZİ TAHAKKUK VE ÖDEMESİ");
        post({date, Journal, interestText,
              {{QStringLiteral("660.01"), interestText, Debit, interest, QString()},
               {bank(0), interestText, Credit, interest, QString()}}});

        const qint64 output = -balance(QStringLiteral("391.01"));
        const qint64 input = qMin(balance(QStringLiteral("191.01")), output);
        const QString vatText = QStringLiteral("%1 AYI KDV MAHSUBU").arg(kMonths.at(month - 1).toUpper());
        post({date, Journal, vatText,
              {{QStringLiteral("391.01"), vatText, Debit, output, QString()},
               {QStringLiteral("191.01"), vatText, Credit, input, QString()},
               {QStringLiteral("360.02"), vatText, Credit, output - input, QString()}}});
    }

    void monthVouchers(int month)
    {
        const int customers = int(m_company.customers.size());
        const int suppliers = int(m_company.suppliers.size());
        const QString monthName = kMonths.at(month - 1);
        expense(2, month, QStringLiteral("632.01"), money(18000, 0), bank(0),
                QStringLiteral("%1 AYI KİRA BEDELİ").arg(monthName.toUpper()));
        purchase(4, month, month % suppliers);
        sale(6, month, month % customers);
        if (month == 3)
            expense(9, month, QStringLiteral("255.02"), money(42000), bank(0), QStringLiteral("BİLGİSAYAR ALIMI"));
        if (m_year == kInvestmentYear)
            investments(month);
        const qint64 cash = money(3000, 0) / 50000 * 50000;
        post({QDate(m_year, month, 10), Receipt, QStringLiteral("BANKADAN KASAYA PARA ÇEKİLMESİ"),
              {{QStringLiteral("100.01"), QStringLiteral("BANKADAN KASAYA PARA ÇEKİLMESİ"), Debit, cash, QString()},
               {bank(0), QStringLiteral("BANKADAN KASAYA PARA ÇEKİLMESİ"), Credit, cash, QString()}}});
        sale(12, month, (month + 1) % customers);
        purchase(14, month, (month + 1) % suppliers);
        expense(16, month, QStringLiteral("632.02"), money(7500), bank(1),
                QStringLiteral("%1 AYI ELEKTRİK, SU VE DOĞALGAZ").arg(monthName.toUpper()));
        const qint64 sundry = qMin(money(2200), balance(QStringLiteral("100.01")));
        post({QDate(m_year, month, 18), Payment, QStringLiteral("KIRTASİYE VE ÇEŞİTLİ GİDERLER"),
              {{QStringLiteral("632.03"), QStringLiteral("KIRTASİYE VE ÇEŞİTLİ GİDERLER"), Debit, sundry, QString()},
               {QStringLiteral("100.01"), QStringLiteral("KIRTASİYE VE ÇEŞİTLİ GİDERLER"), Credit, sundry, QString()}}});
        collections(20, month);
        transfer(21, month);
        supplierPayments(22, month);
        taxPayments(26, month);
        payroll(28, month);
        monthEnd(month);
    }

    // Liras of the first company, grown with the company's size; no dice, so
    // that the demo grid's rows read round amounts.
    qint64 fixed(qint64 liras) const { return liras * m_company.scalePercent; }

    // The year's investments, each on an account of its own so that the demo
    // grid adjusts its whole balance: a machine, land bought with a long-term
    // loan, an insurance paid ahead and raw materials still in store at the end.
    void investments(int month)
    {
        const auto single = [this](int day, int inMonth, const QString &text, const QString &debit, qint64 amount,
                                   const QString &credit) {
            post({QDate(m_year, inMonth, day), Journal, text,
                  {{debit, text, Debit, amount, QString()}, {credit, text, Credit, amount, QString()}}});
        };
        switch (month) {
        case 3:
            expense(15, month, QStringLiteral("253.02"), fixed(420000), bank(0), QStringLiteral("YENİ ÜRETİM MAKİNESİ ALIMI"));
            break;
        case 5:
            single(2, month, QStringLiteral("YATIRIM KREDİSİ KULLANIMI"), bank(0), fixed(1000000), QStringLiteral("400.01"));
            single(10, month, QStringLiteral("ARSA ALIMI (TAPU TESCİLİ)"), QStringLiteral("250"), fixed(900000), bank(0));
            break;
        case 7:
            single(15, month, QStringLiteral("2025 YILI İŞYERİ SİGORTASI PEŞİN ÖDEMESİ"), QStringLiteral("180"),
                   fixed(36000), bank(0));
            break;
        case 11: {
            const qint64 net = fixed(96500);
            const qint64 vat = percentOf(net, 20);
            const QString text = QStringLiteral("HAMMADDE ALIŞ FAT.");
            post({QDate(m_year, month, 14), Journal, text,
                  {{QStringLiteral("150"), text, Debit, net, QString()},
                   {QStringLiteral("191.01"), text, Debit, vat, QString()},
                   {supplier(0), text, Credit, net + vat, QString()}}});
            break;
        }
        default:
            break;
        }
    }

    // The year's income and expenses carried to the net profit or loss of the
    // period, as the year closes: what is left is the balance sheet.
    void closeIncomeStatement()
    {
        const QString text = QStringLiteral("%1 YILI GELİR TABLOSU HESAPLARININ KAPATILMASI").arg(m_year);
        Voucher v{QDate(m_year, 12, 31), Journal, text, {}};
        qint64 net = 0;
        for (auto it = m_balance.cbegin(); it != m_balance.cend(); ++it) {
            if (it.key().at(0) < QLatin1Char('6') || it.value() == 0)
                continue;
            net += it.value();
            v.lines.append({it.key(), text, it.value() > 0 ? Credit : Debit, qAbs(it.value()), QString()});
        }
        // Debit net: a loss (591); credit net: a profit (590).
        v.lines.append({net > 0 ? QStringLiteral("591") : QStringLiteral("590"), text, net > 0 ? Debit : Credit,
                        qAbs(net), QString()});
        post(v);
    }

    void depreciation()
    {
        const QDate date(m_year, 12, 31);
        const QString text = QStringLiteral("%1 YILI AMORTİSMAN AYRILMASI").arg(m_year);
        Voucher v{date, Journal, text, {}};
        const struct
        {
            const char *accumulated;
            QStringList assets;
            int percent;
        } rates[] = {{"257.01", {QStringLiteral("252.01")}, 2},
                     {"257.02", {QStringLiteral("253.01"), QStringLiteral("253.02")}, 10},
                     {"257.03", {QStringLiteral("254.01")}, 20},
                     {"257.04", {QStringLiteral("255.01"), QStringLiteral("255.02")}, 20},
                     {"268.01", {QStringLiteral("260.01")}, 20}};
        qint64 total = 0;
        for (const auto &r : rates) {
            qint64 cost = 0;
            for (const QString &a : r.assets)
                cost += balance(a);
            const QString accumulated = QString::fromLatin1(r.accumulated);
            const qint64 amount = qMin(percentOf(cost, r.percent), cost + balance(accumulated));
            if (amount <= 0)
                continue;
            total += amount;
            v.lines.append({accumulated, text, Credit, amount, QString()});
        }
        v.lines.prepend({QStringLiteral("632.05"), text, Debit, total, QString()});
        post(v);
    }

    const Company &m_company;
    const int m_year;
    Dice m_dice;
    QMap<QString, qint64> m_balance;
    QList<Voucher> m_vouchers;
    qint64 m_monthSales = 0;
    int m_invoices = 0;
};

// One database file under construction, written in one transaction and put
// in place only when complete.
class DatabaseFile
{
public:
    explicit DatabaseFile(const QString &file)
        : m_file(file), m_building(file + QStringLiteral(".building")),
          m_name(QStringLiteral("korven-demohost-") + QString::number(++s_count))
    {
        QFile::remove(m_building);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_building);
        if (!db.open())
            throw AppError(QStringLiteral("Cannot create \"%1\": %2").arg(m_building, db.lastError().text()));
        exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (!db.transaction())
            throw AppError(db.lastError().text());
    }

    ~DatabaseFile()
    {
        m_inserts.clear();
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        if (!m_done)
            QFile::remove(m_building);
    }

    void createTables(const QList<HostSchema::Table> &tables)
    {
        for (const HostSchema::Table &t : tables)
            for (const QString &statement : HostSchema::embeddedStatements(t))
                exec(statement);
    }

    // Columns that the row leaves out take the host's empty value of their type.
    void insert(const HostSchema::Table &table, const QVariantHash &row)
    {
        std::unique_ptr<QSqlQuery> &query = m_inserts[table.name];
        if (!query) {
            query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_name));
            if (!query->prepare(HostSchema::insertStatement(table)))
                throw AppError(query->lastError().text());
        }
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            const HostSchema::Column &c = table.columns.at(i);
            QVariant value = row.value(c.name);
            // A column the host keeps NOT NULL takes the empty text for a missing text too.
            if (c.filled && value.typeId() == QMetaType::QString && value.toString().isNull())
                value = QVariant();
            if (!value.isValid()) {
                switch (c.type) {
                case HostSchema::Type::Text:
                    value = QString(QLatin1String(""));
                    break;
                case HostSchema::Type::DateTime:
                    value = HostSchema::zeroDateTime();
                    break;
                default:
                    value = 0;
                }
            }
            query->bindValue(int(i), value);
        }
        if (!query->exec())
            throw AppError(QStringLiteral("%1: %2").arg(table.name, query->lastError().text()));
    }

    void finish()
    {
        m_inserts.clear();
        QSqlDatabase db = QSqlDatabase::database(m_name);
        if (!db.commit())
            throw AppError(db.lastError().text());
        // As the workbench opens it: the mode stays with the file.
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        db.close();
        if (QFile::exists(m_file) && !QFile::remove(m_file))
            throw AppError(QStringLiteral("Cannot replace \"%1\"").arg(m_file));
        // A log left by an earlier file of this name would be replayed into the new one.
        for (const char *log : {"-wal", "-shm"})
            QFile::remove(m_file + QLatin1String(log));
        if (!QFile::rename(m_building, m_file))
            throw AppError(QStringLiteral("Cannot create \"%1\"").arg(m_file));
        TextFile::syncFolder(m_file);
        m_done = true;
    }

private:
    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.exec(sql))
            throw AppError(QStringLiteral("%1\n%2").arg(q.lastError().text(), sql));
    }

    static inline int s_count = 0;
    QString m_file;
    QString m_building;
    QString m_name;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_inserts;
    bool m_done = false;
};

void writeCompanyRow(DatabaseFile &db, const Company &company, int period)
{
    const QString name = CompanyList::databaseName(company.code, period);
    db.insert(HostSchema::table(QStringLiteral("SIRKET")),
              {{QStringLiteral("SIRKOD"), company.code},
               {QStringLiteral("SIRDONEM"), period},
               {QStringLiteral("SIRKISAADI"), company.shortName},
               {QStringLiteral("SIRUZUNADI1"), company.longName},
               {QStringLiteral("SIRYASALADI"), company.longName},
               {QStringLiteral("SIRACIKLAMA1"), company.city},
               {QStringLiteral("SIRACIKLAMA2"), company.taxOffice},
               {QStringLiteral("SIRPATH"), QStringLiteral("C:\\QAVRO\\DATA\\") + company.code},
               {QStringLiteral("SIRDBSERVER"), QStringLiteral(".\\QAVRO")},
               {QStringLiteral("SIRDBNAME"), name},
               {QStringLiteral("SIRDBALIAS"), name},
               {QStringLiteral("SIRDONBASTAR"), dateTimeText(QDate(period, 1, 1))},
               {QStringLiteral("SIRDONSONTAR"), dateTimeText(QDate(period, 12, 31))}});
}

void writeChart(DatabaseFile &db, const Company &company)
{
    const HostSchema::Table &table = HostSchema::table(QStringLiteral("MUHHESAP"));
    for (const DemoData::Account &a : DemoData::chartOfAccounts(company))
        db.insert(table, {{QStringLiteral("MUHKOD"), a.code},
                          {QStringLiteral("MUHADI1"), a.name},
                          {QStringLiteral("MUHKAYPROG"), 4},
                          {QStringLiteral("MUHKAYKOD"), a.code},
                          {QStringLiteral("MUHSEVNO"), int(a.code.count(QLatin1Char('.'))) + 1}});
}

void writeTemplates(DatabaseFile &db)
{
    const HostSchema::Table &table = HostSchema::table(QStringLiteral("MUHBILTAN"));
    const QList<QPair<QString, QList<DemoData::TemplateRow>>> templates = {
        {QStringLiteral("BILTABOZET"), DemoData::balanceSheetSummary()},
        {QStringLiteral("BILTABDETAY"), DemoData::balanceSheetDetailed()}};
    for (const auto &[code, rows] : templates)
        for (const DemoData::TemplateRow &r : rows)
            db.insert(table, {{QStringLiteral("MUHBILTANKOD"), code},
                              {QStringLiteral("MUHBILTANSIRANO"), r.order},
                              {QStringLiteral("MUHBILTANBOLUM"), r.section},
                              {QStringLiteral("MUHBILTANHESAP"), r.range},
                              {QStringLiteral("MUHBILTANBASLIK"), r.title},
                              {QStringLiteral("MUHBILTANSATIR"), r.column}});
}

QString clock(int reference)
{
    return QStringLiteral("%1:%2").arg(9 + reference % 9, 2, 10, QLatin1Char('0')).arg(reference * 7 % 60, 2, 10, QLatin1Char('0'));
}

void writeVouchers(DatabaseFile &db, const Company &company, const QList<Voucher> &vouchers)
{
    const HostSchema::Table &header = HostSchema::table(QStringLiteral("MUHFIS"));
    const HostSchema::Table &lines = HostSchema::table(QStringLiteral("MUHHAR"));
    // Monthly debit and credit totals per account, kept the way the lines add up.
    QMap<std::tuple<QString, int, int>, QPair<qint64, qint64>> totals;
    int reference = 0;
    for (const Voucher &v : vouchers) {
        ++reference;
        const QString number = formVoucherNumber(company.voucherPrefix, company.voucherDigits, reference);
        const QString date = dateTimeText(v.date);
        qint64 debit = 0;
        qint64 credit = 0;
        for (const Line &l : v.lines)
            (l.side == Debit ? debit : credit) += l.kurus;
        db.insert(header, {{QStringLiteral("MUHFISTAR"), date},
                           {QStringLiteral("MUHFISNO"), number},
                           {QStringLiteral("MUHFISCINSI"), v.kind},
                           {QStringLiteral("MUHFISYEVNO"), reference},
                           {QStringLiteral("MUHFISREFNO"), reference},
                           {QStringLiteral("MUHFISKAYITONC"), 1},
                           {QStringLiteral("MUHFISBORCTOP"), debit / 100.0},
                           {QStringLiteral("MUHFISALACAKTOP"), credit / 100.0},
                           {QStringLiteral("MUHFISKAYNAK"), 4},
                           {QStringLiteral("MUHFISHAZKOD"), QStringLiteral("MUHASEBE")},
                           {QStringLiteral("MUHFISHAZTAR"), date},
                           {QStringLiteral("MUHFISSEVNO"), 1},
                           {QStringLiteral("MUHFISISYKOD"), QStringLiteral("MERKEZ")},
                           {QStringLiteral("MUHFISEKCHAR2"), v.text},
                           {QStringLiteral("MUHFISSAAT"), clock(reference)}});
        int order = 0;
        for (const Line &l : v.lines) {
            db.insert(lines, {{QStringLiteral("MUHHARTAR"), date},
                              {QStringLiteral("MUHHARREFNO"), reference},
                              {QStringLiteral("MUHHARSIRANO"), ++order},
                              {QStringLiteral("MUHHARMUHKOD"), l.account},
                              {QStringLiteral("MUHHARACIKLAMA"), l.text.left(80)},
                              {QStringLiteral("MUHHARBATIPI"), l.side},
                              {QStringLiteral("MUHHARTUTAR"), l.kurus / 100.0},
                              {QStringLiteral("MUHHAREVRAKNO"), l.document},
                              {QStringLiteral("MUHHARNO"), number},
                              {QStringLiteral("MUHHARCINSI"), v.kind},
                              {QStringLiteral("MUHHARYEVNO"), reference},
                              {QStringLiteral("MUHHARKAYITONC"), 1},
                              {QStringLiteral("MUHHARKAYNAK"), 4},
                              {QStringLiteral("MUHHAREVRAKTAR"), date}});
            auto &t = totals[{l.account, v.date.year(), v.date.month()}];
            (l.side == Debit ? t.first : t.second) += l.kurus;
        }
    }
    const HostSchema::Table &mizan = HostSchema::table(QStringLiteral("MUHMIZDEGER"));
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        db.insert(mizan, {{QStringLiteral("MUHKOD"), std::get<0>(it.key())},
                          {QStringLiteral("MUHYIL"), std::get<1>(it.key())},
                          {QStringLiteral("MUHAY"), std::get<2>(it.key())},
                          {QStringLiteral("MUHRAKTIP"), 1},
                          {QStringLiteral("MUHBORC"), it.value().first / 100.0},
                          {QStringLiteral("MUHALACAK"), it.value().second / 100.0}});

    db.insert(HostSchema::table(QStringLiteral("HARREFNO")),
              {{QStringLiteral("HARREFMODUL"), kLedgerModule}, {QStringLiteral("HARREFDEGER"), reference + 1}});
    db.insert(HostSchema::table(QStringLiteral("EVRAKNO")), {{QStringLiteral("EVRNOMODUL"), 4},
                                                             {QStringLiteral("EVRSIRANO"), 1},
                                                             {QStringLiteral("EVRONTAKI"), company.voucherPrefix},
                                                             {QStringLiteral("EVRHANEBOY"), company.voucherDigits},
                                                             {QStringLiteral("EVRNO"), reference + 1}});
}

void writeCompany(const QString &file, const Company &company, const QList<Voucher> &vouchers)
{
    DatabaseFile db(file);
    db.createTables(HostSchema::companyTables());
    writeChart(db, company);
    writeTemplates(db);
    writeVouchers(db, company, vouchers);
    db.finish();
}

QString fileOf(const QDir &dir, const QString &database)
{
    return dir.absoluteFilePath(database + QStringLiteral(".sqlite"));
}

} // namespace

QString masterDatabase()
{
    return QStringLiteral("QAVRO_MASTERV8");
}

qint64 balanceAt(const QString &companyCode, int period, const QString &account, const QDate &date)
{
    for (const Company &company : DemoData::companies()) {
        if (company.code != companyCode)
            continue;
        QMap<QString, qint64> opening;
        for (const auto &[code, kurus] : DemoData::firstOpeningBalances(company))
            opening.insert(code, kurus);
        for (int year : company.periods) {
            const PeriodBook book(company, year, opening);
            if (year != period) {
                opening = book.closingBalances();
                continue;
            }
            qint64 balance = 0;
            for (const Voucher &v : book.vouchers())
                if (v.date <= date || v.kind == Opening)
                    for (const Line &l : v.lines)
                        if (l.account == account)
                            balance += l.side == Debit ? l.kurus : -l.kurus;
            return balance;
        }
    }
    throw AppError(QStringLiteral("The demo host has no period %1 of company %2").arg(period).arg(companyCode));
}

QStringList build(const QString &folder)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw AppError(QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
    QStringList written;

    DatabaseFile master(fileOf(dir, masterDatabase()));
    master.createTables(HostSchema::masterTables());
    for (const Company &company : DemoData::companies()) {
        QMap<QString, qint64> opening;
        for (const auto &[account, kurus] : DemoData::firstOpeningBalances(company))
            opening.insert(account, kurus);
        for (int period : company.periods) {
            writeCompanyRow(master, company, period);
            const PeriodBook book(company, period, opening);
            const QString name = CompanyList::databaseName(company.code, period);
            writeCompany(fileOf(dir, name), company, book.vouchers());
            written.append(name);
            opening = book.closingBalances();
        }
    }
    master.finish();
    written.prepend(masterDatabase());
    return written;
}

void createMasterFile(const QString &file)
{
    DatabaseFile db(file);
    db.createTables(HostSchema::masterTables());
    db.finish();
}

void createCompanyFile(const QString &file)
{
    DatabaseFile db(file);
    db.createTables(HostSchema::companyTables());
    db.finish();
}

} // namespace DemoHost
