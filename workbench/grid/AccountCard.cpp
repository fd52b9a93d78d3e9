#include "AccountCard.h"

#include "Accounts.h"
#include "AppError.h"
#include "Formats.h"

namespace AccountCard {

namespace {

bool parseRate(const QString &text, double *rate)
{
    if (text.trimmed().isEmpty()) {
        *rate = 0;
        return true;
    }
    bool ok = false;
    *rate = Formats::parseNumber(text, &ok);
    return ok;
}

} // namespace

QString check(const AccountCardFields &fields)
{
    if (fields.code.isEmpty())
        return QStringLiteral("Hesap Kodu Girilmedi!");
    if (fields.name1.isEmpty())
        return QStringLiteral("Hesap Adı Girilmedi!");
    double rate = 0;
    if (!parseRate(fields.vatRate, &rate))
        return QStringLiteral("Kdv Oran sayı olmalıdır: \"%1\"").arg(fields.vatRate);
    return {};
}

void insert(HostConnection &connection, const AccountCardFields &f)
{
    double rate = 0;
    if (!parseRate(f.vatRate, &rate))
        throw AppError(QStringLiteral("Kdv Oran sayı olmalıdır: \"%1\"").arg(f.vatRate));

    const QStringList cols = Accounts::cardColumns();
    QVariantList values(cols.size(), QVariant(QString())); // the fixed empty texts; numbers follow below
    auto set = [&](const char *column, const QVariant &value) {
        values[cols.indexOf(QLatin1String(column))] = value;
    };
    set("MUHKOD", f.code);
    set("MUHADI1", f.name1);
    set("MUHADI2", f.name2);
    set("MUHADI3", f.name3);
    set("MUHMASMER", f.costCentre);
    for (int i = 0; i < 5; ++i)
        values[cols.indexOf(QStringLiteral("MUHOZKOD%1").arg(i + 1))] = f.specialCodes[i];
    for (const char *zero : {"MUHHESTIP", "MUHKASFLAG", "MUHGIDFLAG", "MUHGELFLAG", "MUHOZLFLAG", "MUHCALFLAG",
                             "MUHKDVDAHIL", "MUHKDVACKKOPYA", "MUHKDVDOVKOPYA", "MUHKDVDIGKOPYA", "MUHKAPACKKOPYA",
                             "MUHKAPDOVKOPYA", "MUHKAPDIGKOPYA", "MUHEKINT1", "MUHEKINT2", "MUHEKTUT1", "MUHEKTUT2",
                             "MUHEKORAN1", "MUHEKORAN2"})
        set(zero, 0);
    set("MUHKAYPROG", f.source);
    set("MUHKAYKOD", f.code);
    set("MUHSEVNO", f.level);
    set("MUHKDVKOD", f.vatCode);
    set("MUHKDVORAN", rate);

    Accounts(connection).insertCard(values);
}

} // namespace AccountCard
