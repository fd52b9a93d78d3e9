#pragma once

#include <QString>
#include <QStringList>

// T-SQL as the workbench writes it, in the form the embedded engine takes:
// WITH (NOLOCK) and ON [PRIMARY] dropped, ISNULL and GETDATE() in the engine's
// words, [db].dbo.[table] read as the table itself when db is the current
// database and as the attached database's table otherwise, "dbo." dropped.
// Text in, text out: attaching the databases named is the connection's step.
class EmbeddedDialect
{
public:
    struct Statement
    {
        QString text;
        // The databases other than the current one that the text names, as
        // written (brackets removed), in order of first use.
        QStringList databases;
    };

    static Statement rewrite(const QString &sql, const QString &currentDatabase);
    // A name as the engine quotes it: "name", any '"' doubled.
    static QString quote(const QString &name);
};
