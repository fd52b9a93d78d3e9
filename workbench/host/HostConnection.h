#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>

class HostQuery;

// The one connection to the host accounting product's databases. Two engines
// stand behind it, and this is the only class that knows which one runs:
// - SQL Server through ODBC (production): any server setting but "sqlite:…";
// - the embedded engine (demo host, tests): server "sqlite:<folder>", where
//   database <name> is the file <folder>/<name>.sqlite.
// Both behave as SQL Server does where the workbench relies on it: a current
// database switched with USE, names like [db].dbo.[table], one script run as
// one batch, WITH (NOLOCK) accepted, the server's kind of error messages.
// The embedded engine is durable and shared: WAL with synchronous FULL, a
// busy timeout, and write transactions begun IMMEDIATE, so that a second
// process waits for the first instead of failing.
class HostConnection
{
public:
    enum class Engine { SqlServer, Embedded };

    struct Settings
    {
        QString server;
        QString user;
        QString password;
        QString master; // initial catalog
    };

    explicit HostConnection(QString name = QStringLiteral("ADOConnection1"));
    ~HostConnection();
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    // Closes whatever is open, then opens with these settings. The master
    // database is current afterwards. Throws AppError with the server's message.
    void open(const Settings &settings);
    // Opens again with the settings of the last open().
    void reopen();
    void close();
    bool isOpen() const;

    Engine engine() const { return m_engine; }
    const Settings &settings() const { return m_settings; }
    QString currentDatabase() const { return m_current; }

    // USE [database]. Throws when it does not exist; the current one stays.
    void use(const QString &database);
    // Runs a script (many statements) as one batch, all or nothing: in a
    // transaction of its own unless one is running. The first error of any
    // statement is thrown.
    void executeBatch(const QString &sql);
    // Runs one statement without parameters.
    void execute(const QString &sql);

    // One transaction; nests are not supported. Prefer HostTransaction.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    QSqlDatabase database() const;

    // [name] with any ']' doubled.
    static QString quoteName(const QString &name);
    // [db].dbo.[table]
    static QString qualified(const QString &database, const QString &table);
    // The embedded engine's file for a database, or an empty text when the
    // name would lead outside the folder.
    static QString embeddedFile(const QString &folder, const QString &database);
    // The ODBC connection string for a SQL Server, each value quoted by ODBC's rules.
    static QString odbcConnectionString(const Settings &settings, const QString &driver);

    // What a writer is told when another process kept the database locked
    // for longer than the busy timeout.
    static QString busyMessage();
    static constexpr int kBusyTimeoutMs = 5000;

    // Sends one batch and reads every result it yields; returns the first
    // error (empty when none), so that no failing statement after the first
    // goes unseen.
    static QString runBatch(QSqlQuery &query, const QString &text);

private:
    friend class HostQuery;

    // A statement prepared on this connection; busy while a HostQuery holds it.
    struct Statement
    {
        QSqlQuery query;
        bool busy = false;
        QHash<QString, int> placeholders; // name without ':' → its number, in order of first use
        QStringList keys;                 // per number: ":name", made once for every bind
    };
    // The statement for this text, adapted and prepared once per connection
    // and current database and reused with new bindings. A text that is still
    // being read elsewhere gets a statement of its own.
    std::shared_ptr<Statement> prepared(const QString &sql);
    // A statement whose run failed is prepared anew next time.
    void discard(const QString &sql, const std::shared_ptr<Statement> &statement);
    void forgetStatements();
    // Runs a statement without parameters or results through the cache.
    void run(const QString &sql);
    void openEmbedded(const QString &database);
    void makeDurable(const QString &schema);
    // The statement as this engine must see it (EmbeddedDialect), with the
    // other databases it names attached.
    QString adapt(const QString &sql);
    void ensureAttached(const QString &database);
    void executeServerBatch(const QString &sql);
    // The driver's own text of an error, the database's where it gave one.
    static QString driverText(const QSqlError &error);
    // The server's kind of message for it (EmbeddedErrors on the embedded engine).
    QString errorText(const QSqlError &error) const;
    [[noreturn]] void fail(const QString &message) const;

    QString m_name;
    Settings m_settings;
    Engine m_engine = Engine::Embedded;
    QString m_folder;         // embedded engine
    QString m_current;        // current database's name
    QByteArray m_currentFile; // embedded engine: the current database's file, encoded
    QStringList m_attached;   // embedded engine: databases attached by name
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    bool m_inTransaction = false;
    bool m_open = false;
};

// Commits only when told to; otherwise rolls back when it goes out of scope.
class HostTransaction
{
public:
    explicit HostTransaction(HostConnection &connection) : m_connection(connection) { m_connection.begin(); }
    ~HostTransaction()
    {
        if (!m_done) {
            try {
                m_connection.rollback();
            } catch (...) {
                // Unwinding from the error that ended the work: that error is the
                // one to report, and a destructor must not throw.
            }
        }
    }
    void commit()
    {
        m_connection.commit();
        m_done = true;
    }

private:
    HostConnection &m_connection;
    bool m_done = false;
};
