#pragma once

#include "HostQuery.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class HostConnection;

// The host's chart of accounts, MUHHESAP, with the kind-1 totals of
// MUHMIZDEGER: the account lookup and the account card's insert.
class Accounts
{
public:
    enum class By { Code, Name };

    explicit Accounts(HostConnection &connection);

    // The accounts whose code or name starts with the prefix, ordered by code,
    // each with BORC, ALACAK and BAKIYE (empty when it has none); run. The
    // prefix matches itself literally ("%", "_" and "[" included).
    std::unique_ptr<HostQuery> lookup(By by, const QString &prefix);
    static QString lookupStatement(By by);

    // The card's columns, in order: every column of MUHHESAP.
    static QStringList cardColumns();
    static QString insertCardStatement();
    // Inserts a row: a value per card column, in order; a null text goes as an
    // empty text. Throws AppError on refusal.
    void insertCard(const QVariantList &values);

private:
    HostConnection &m_connection;
};
