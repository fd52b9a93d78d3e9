#include "EmbeddedDialect.h"

#include <QRegularExpression>

namespace {

// Compiled once: a posting run's statements are rewritten as they are first prepared.
struct Patterns
{
    static QRegularExpression caseless(const char *pattern)
    {
        return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    }

    const QRegularExpression nolock = caseless("\\bWITH\\s*\\(\\s*NOLOCK\\s*\\)");
    const QRegularExpression onPrimary = caseless("\\bON\\s*\\[PRIMARY\\]");
    const QRegularExpression isnull = caseless("\\bISNULL\\s*\\(");
    const QRegularExpression getdate = caseless("\\bGETDATE\\s*\\(\\s*\\)");
    // [db].dbo.[table], db.dbo.table, [db]..[table]: the database and what leads to the table.
    const QRegularExpression dbRef = caseless(
        "(\\[(?:[^\\]]|\\]\\])*\\]|\\b[A-Za-z_][A-Za-z0-9_$#@]*)\\s*\\.\\s*(?:\\[dbo\\]|dbo)?\\s*\\.(?=\\s*[\\[A-Za-z_])");
    // dbo.table that no database name stands before.
    const QRegularExpression dbo = caseless("(?<![\\w\\]])(?:\\[dbo\\]|dbo)\\s*\\.(?=\\s*[\\[A-Za-z_])");
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

} // namespace

QString EmbeddedDialect::quote(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

EmbeddedDialect::Statement EmbeddedDialect::rewrite(const QString &sql, const QString &currentDatabase)
{
    const Patterns &p = patterns();
    QString out = sql;
    out.replace(p.nolock, QString());
    out.replace(p.onPrimary, QString());
    out.replace(p.isnull, QStringLiteral("IFNULL("));
    out.replace(p.getdate, QStringLiteral("datetime('now','localtime')"));

    Statement result;
    qsizetype last = 0;
    auto it = p.dbRef.globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        QString name = m.captured(1);
        if (name.startsWith(QLatin1Char('['))) {
            name = name.mid(1, name.size() - 2);
            name.replace(QStringLiteral("]]"), QStringLiteral("]"));
        } else if (name.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0) {
            continue;
        }
        result.text += out.mid(last, m.capturedStart() - last);
        if (name.compare(currentDatabase, Qt::CaseInsensitive) != 0) {
            if (!result.databases.contains(name, Qt::CaseInsensitive))
                result.databases.append(name);
            result.text += quote(name) + QLatin1Char('.');
        }
        last = m.capturedEnd();
    }
    result.text += out.mid(last);
    result.text.replace(p.dbo, QString());
    return result;
}
