#include "EmbeddedErrors.h"

#include "HostConnection.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Rule
{
    QRegularExpression pattern;
    QString message;    // %1, %2: the captures below, in this order
    QList<int> captures;
    bool bareNames;     // brackets around a captured name dropped
};

Rule rule(const char *pattern, const char *message, QList<int> captures, bool bareNames)
{
    return {QRegularExpression(QString::fromLatin1(pattern)), QString::fromLatin1(message), std::move(captures), bareNames};
}

// The first that matches, in this order.
const QList<Rule> &rules()
{
    static const QList<Rule> list = {
        rule("^no such table: (?:\\S+\\.)?(\\S+)", "Invalid object name '%1'.", {1}, true),
        rule("^no such column: (?:\\S+\\.)?(\\S+)", "Invalid column name '%1'.", {1}, true),
        rule("^table \\S+ has no column named (\\S+)", "Invalid column name '%1'.", {1}, true),
        rule("^CHECK constraint failed: \\S+_LEN", "String or binary data would be truncated.", {}, false),
        rule("^UNIQUE constraint failed: (\\S+?)\\.",
             "Violation of PRIMARY KEY constraint. Cannot insert duplicate key in object 'dbo.%1'.", {1}, false),
        rule("^NOT NULL constraint failed: (\\S+?)\\.(\\S+)",
             "Cannot insert the value NULL into column '%1', table '%2'; column does not allow nulls.", {2, 1}, false),
        rule("^table \"?([^\"\\s]+)\"? already exists", "There is already an object named '%1' in the database.", {1},
             true),
    };
    return list;
}

QString bare(QString name)
{
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

namespace EmbeddedErrors {

QString serverMessage(const QString &engineText)
{
    if (engineText.startsWith(QLatin1String("database is locked")))
        return HostConnection::busyMessage();
    for (const Rule &r : rules()) {
        const QRegularExpressionMatch m = r.pattern.match(engineText);
        if (!m.hasMatch())
            continue;
        QStringList values;
        for (int c : r.captures)
            values.append(r.bareNames ? bare(m.captured(c)) : m.captured(c));
        switch (values.size()) {
        case 0:
            return r.message;
        case 1:
            return r.message.arg(values.at(0));
        default:
            return r.message.arg(values.at(0), values.at(1));
        }
    }
    return engineText;
}

} // namespace EmbeddedErrors
