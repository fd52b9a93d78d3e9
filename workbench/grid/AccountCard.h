#pragma once

#include <QString>
#include <QStringList>

class HostConnection;

// A new MUHHESAP row as the account card fills it.
struct AccountCardFields
{
    QString code;        // MUHKOD and MUHKAYKOD
    QString name1, name2, name3;
    QString specialCodes[5];
    QString costCentre;  // MUHMASMER
    QString vatRate;     // MUHKDVORAN, a number in the locale's format; empty is 0
    QString vatCode;     // MUHKDVKOD
    QString source = QStringLiteral("4"); // MUHKAYPROG
    QString level = QStringLiteral("1");  // MUHSEVNO
};

namespace AccountCard {

// The message that stops a save, or an empty text: a missing code, a missing
// name (both compared untrimmed), a tax rate that is no number.
QString check(const AccountCardFields &fields);

// Inserts the row, every value a parameter. Throws AppError on refusal.
void insert(HostConnection &connection, const AccountCardFields &fields);

} // namespace AccountCard
