#include "AccountCard.h"

#include "AppError.h"
#include "Formats.h"
#include "HostQuery.h"

namespace AccountCard {

QStringList columns()
{
    return {QStringLiteral("MUHKOD"),         QStringLiteral("MUHADI1"),         QStringLiteral("MUHADI2"),
            QStringLiteral("MUHADI3"),        QStringLiteral("MUHMASMER"),       QStringLiteral("MUHOZKOD1"),
            QStringLiteral("MUHOZKOD2"),      QStringLiteral("MUHOZKOD3"),       QStringLiteral("MUHOZKOD4"),
            QStringLiteral("MUHOZKOD5"),      QStringLiteral("MUHDOVKOD1"),      QStringLiteral("MUHDOVTUR1"),
            QStringLiteral("MUHDOVKOD2"),     QStringLiteral("MUHDOVTUR2"),      QStringLiteral("MUHDOVKOD3"),
            QStringLiteral("MUHDOVTUR3"),     QStringLiteral("MUHDOVKOD4"),      QStringLiteral("MUHDOVTUR4"),
            QStringLiteral("MUHDOVKOD5"),     QStringLiteral("MUHDOVTUR5"),      QStringLiteral("MUHMIKKOD"),
            QStringLiteral("MUHACIK1"),       QStringLiteral("MUHACIK2"),        QStringLiteral("MUHACIK3"),
            QStringLiteral("MUHACIK4"),       QStringLiteral("MUHACIK5"),        QStringLiteral("MUHHESTIP"),
            QStringLiteral("MUHKASFLAG"),     QStringLiteral("MUHGIDFLAG"),      QStringLiteral("MUHGELFLAG"),
            QStringLiteral("MUHOZLFLAG"),     QStringLiteral("MUHCALFLAG"),      QStringLiteral("MUHKAYPROG"),
            QStringLiteral("MUHKAYKOD"),      QStringLiteral("MUHSEVNO"),        QStringLiteral("MUHKDVKOD"),
            QStringLiteral("MUHKDVORAN"),     QStringLiteral("MUHKDVDAHIL"),     QStringLiteral("MUHKDVACIKLAMA"),
            QStringLiteral("MUHKDVACKKOPYA"), QStringLiteral("MUHKDVDOVKOPYA"),  QStringLiteral("MUHKDVDIGKOPYA"),
            QStringLiteral("MUHKAPKOD"),      QStringLiteral("MUHKAPACIKLAMA"),  QStringLiteral("MUHKAPACKKOPYA"),
            QStringLiteral("MUHKAPDOVKOPYA"), QStringLiteral("MUHKAPDIGKOPYA"),  QStringLiteral("MUHONCKOD"),
            QStringLiteral("MUHUNVANI"),      QStringLiteral("MUHTCKIMLIKNO"),   QStringLiteral("MUHVERGIDAIRE"),
            QStringLiteral("MUHVERGIKIMLIKNO"), QStringLiteral("MUHULKEKODU"),   QStringLiteral("MUHADRES1"),
            QStringLiteral("MUHADRES2"),      QStringLiteral("MUHTELEFON"),      QStringLiteral("MUHEPOSTA"),
            QStringLiteral("MUHBRCBELTUR"),   QStringLiteral("MUHALCBELTUR"),    QStringLiteral("MUHEKCHAR1"),
            QStringLiteral("MUHEKCHAR2"),     QStringLiteral("MUHEKINT1"),       QStringLiteral("MUHEKINT2"),
            QStringLiteral("MUHEKTUT1"),      QStringLiteral("MUHEKTUT2"),       QStringLiteral("MUHEKORAN1"),
            QStringLiteral("MUHEKORAN2"),     QStringLiteral("MUHTEVKOD")};
}

QString insertStatement()
{
    QStringList names;
    QStringList params;
    for (const QString &column : columns()) {
        names.append(QLatin1Char('[') + column + QLatin1Char(']'));
        params.append(QStringLiteral(":p") + column);
    }
    return QStringLiteral("INSERT INTO MUHHESAP (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")),
                                                                      params.join(QStringLiteral(", ")));
}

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

    const QStringList cols = columns();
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

    HostQuery query(connection, insertStatement());
    for (int i = 0; i < cols.size(); ++i) {
        // An empty text is sent as an empty text, not as NULL.
        const QVariant &value = values.at(i);
        query.bind(QStringLiteral(":p") + cols.at(i),
                   value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral(""))
                                                                                      : value);
    }
    query.exec();
}

} // namespace AccountCard
