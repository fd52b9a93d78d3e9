#include "Accounts.h"

#include "HostSql.h"

Accounts::Accounts(HostConnection &connection) : m_connection(connection) {}

QString Accounts::lookupStatement(By by)
{
    const QString where = by == By::Code ? QStringLiteral("H.MUHKOD LIKE :pKOD ESCAPE '\\'")
                                         : QStringLiteral("H.MUHADI1 LIKE :pADI ESCAPE '\\'");
    return QStringLiteral("SELECT H.MUHKOD, H.MUHADI1, "
                          "(SELECT SUM(M.MUHBORC) FROM MUHMIZDEGER M WITH (NOLOCK) "
                          "WHERE M.MUHKOD = H.MUHKOD AND M.MUHRAKTIP = 1) AS BORC, "
                          "(SELECT SUM(M.MUHALACAK) FROM MUHMIZDEGER M WITH (NOLOCK) "
                          "WHERE M.MUHKOD = H.MUHKOD AND M.MUHRAKTIP = 1) AS ALACAK, "
                          "(SELECT SUM(M.MUHBORC - M.MUHALACAK) FROM MUHMIZDEGER M WITH (NOLOCK) "
                          "WHERE M.MUHKOD = H.MUHKOD AND M.MUHRAKTIP = 1) AS BAKIYE "
                          "FROM MUHHESAP H WITH (NOLOCK) WHERE ")
        + where + QStringLiteral(" ORDER BY H.MUHKOD");
}

std::unique_ptr<HostQuery> Accounts::lookup(By by, const QString &prefix)
{
    auto query = std::make_unique<HostQuery>(m_connection, lookupStatement(by));
    query->bind(by == By::Code ? QStringLiteral(":pKOD") : QStringLiteral(":pADI"),
                HostSql::likeLiteral(prefix) + QLatin1Char('%'));
    query->exec();
    return query;
}

QStringList Accounts::cardColumns()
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

QString Accounts::insertCardStatement()
{
    QStringList names;
    QStringList params;
    for (const QString &column : cardColumns()) {
        names.append(QLatin1Char('[') + column + QLatin1Char(']'));
        params.append(QStringLiteral(":p") + column);
    }
    return QStringLiteral("INSERT INTO MUHHESAP (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")),
                                                                      params.join(QStringLiteral(", ")));
}

void Accounts::insertCard(const QVariantList &values)
{
    const QStringList cols = cardColumns();
    HostQuery query(m_connection, insertCardStatement());
    for (int i = 0; i < cols.size(); ++i) {
        // An empty text is sent as an empty text, not as NULL.
        const QVariant &value = values.at(i);
        query.bind(QStringLiteral(":p") + cols.at(i),
                   value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral(""))
                                                                                      : value);
    }
    query.exec();
}
