#include "HostConnection.h"

#include "AppError.h"
#include "EmbeddedDialect.h"
#include "EmbeddedErrors.h"
#include "EmbeddedFunctions.h"
#include "HostQuery.h"
#include "HostSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>
#include <unistd.h>

namespace {

const QString kEmbeddedPrefix = QStringLiteral("sqlite:");
// Enough for every statement text of a run; texts built with their values inline do not pile up.
constexpr qsizetype kMaxStatements = 64;

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

// The named placeholders of a statement, outside its quoted texts and names.
QHash<QString, int> placeholdersOf(const QString &sql)
{
    QHash<QString, int> names;
    QChar closing;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            closing = c;
        } else if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        } else if (c == QLatin1Char(':') && i + 1 < sql.size()
                   && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            qsizetype end = i + 1;
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            if (!names.contains(name))
                names.insert(name, int(names.size()));
            i = end - 1;
        }
    }
    return names;
}

QString odbcValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString firstOdbcDriver()
{
    // The vendor's driver when installed, else FreeTDS.
    const QStringList preferred = {QStringLiteral("ODBC Driver 18 for SQL Server"),
                                   QStringLiteral("ODBC Driver 17 for SQL Server"), QStringLiteral("FreeTDS")};
    QFile ini(QStringLiteral("/etc/odbcinst.ini"));
    QString text;
    if (ini.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(ini.readAll());
    for (const QString &d : preferred)
        if (text.contains(QLatin1Char('[') + d + QLatin1Char(']')))
            return d;
    return QStringLiteral("FreeTDS");
}

} // namespace

HostConnection::HostConnection(QString name) : m_name(std::move(name)) {}

HostConnection::~HostConnection()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QString HostConnection::quoteName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

QString HostConnection::qualified(const QString &database, const QString &table)
{
    return quoteName(database) + QStringLiteral(".dbo.") + quoteName(table);
}

QString HostConnection::embeddedFile(const QString &folder, const QString &database)
{
    if (database.isEmpty() || database == QLatin1String(".") || database == QLatin1String("..")
        || database.contains(QLatin1Char('/')) || database.contains(QLatin1Char('\\'))
        || database.contains(QChar(0)) || database.contains(QLatin1Char(':')))
        return QString();
    const QDir dir(folder);
    const QString file = dir.absoluteFilePath(database + QStringLiteral(".sqlite"));
    if (QFileInfo(file).absolutePath() != dir.absolutePath())
        return QString();
    return file;
}

QString HostConnection::odbcConnectionString(const Settings &s, const QString &driver)
{
    QString server = s.server;
    // "." and "(local)" name this machine's server, as SQL Server's own clients read them.
    if (server == QLatin1String(".") || server.startsWith(QLatin1String(".\\")))
        server = QStringLiteral("localhost") + server.mid(1);
    else if (server.startsWith(QLatin1String("(local)"), Qt::CaseInsensitive))
        server = QStringLiteral("localhost") + server.mid(7);
    return QStringLiteral("DRIVER=%1;SERVER=%2;UID=%3;PWD=%4;DATABASE=%5;APP=KORVEN")
        .arg(odbcValue(driver), odbcValue(server), odbcValue(s.user), odbcValue(s.password), odbcValue(s.master));
}

void HostConnection::fail(const QString &message) const
{
    throw AppError(message);
}

QString HostConnection::busyMessage()
{
    return QStringLiteral("Veritabanı başka bir işlem tarafından kullanılıyor ve %1 saniye içinde serbest kalmadı. "
                          "Başka bir yerde süren fiş oluşturma veya kapatma işlemi bittikten sonra tekrar deneyin.")
        .arg(kBusyTimeoutMs / 1000);
}

QString HostConnection::driverText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QString HostConnection::errorText(const QSqlError &error) const
{
    const QString text = driverText(error);
    return m_engine == Engine::Embedded ? EmbeddedErrors::serverMessage(text) : text;
}

QSqlDatabase HostConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void HostConnection::open(const Settings &settings)
{
    close();
    m_settings = settings;
    if (settings.server.startsWith(kEmbeddedPrefix)) {
        m_engine = Engine::Embedded;
        m_folder = settings.server.mid(kEmbeddedPrefix.size());
        if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
            fail(QStringLiteral("[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."));
        const QString file = embeddedFile(m_folder, settings.master);
        if (file.isEmpty() || !QFileInfo::exists(file))
            fail(QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                     .arg(settings.master));
        openEmbedded(settings.master);
    } else {
        m_engine = Engine::SqlServer;
        QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        if (db.driverName() != QLatin1String("QODBC")) {
            QSqlDatabase::removeDatabase(m_name);
            db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        }
        db.setDatabaseName(odbcConnectionString(settings, firstOdbcDriver()));
        if (!db.open())
            fail(db.lastError().databaseText().isEmpty() ? db.lastError().text() : db.lastError().databaseText());
        m_current = settings.master;
        m_open = true;
    }
}

void HostConnection::openEmbedded(const QString &database)
{
    const QString file = embeddedFile(m_folder, database);
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (db.driverName() != QLatin1String("QSQLITE")) {
        QSqlDatabase::removeDatabase(m_name);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    }
    forgetStatements();
    if (db.isOpen())
        db.close();
    db.setDatabaseName(file);
    // Never create a database that is not there.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!QFileInfo::exists(file) || !db.open())
        fail(QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(database));
    // Without these the engine would answer in its own way (LEN unknown, LIKE
    // folding ASCII letters only), so a connection that lacks them is refused.
    sqlite3 *h = sqliteHandle(db);
    if (!h || !EmbeddedFunctions::install(h))
        fail(QStringLiteral("Cannot prepare database \"%1\": %2")
                 .arg(database, h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("no engine handle")));
    m_attached.clear();
    m_current = database;
    m_currentFile = QFile::encodeName(file);
    m_open = true;
    makeDurable(QStringLiteral("main"));
}

void HostConnection::makeDurable(const QString &schema)
{
    // A committed row survives a power cut, and other processes read while one writes.
    // A file this process may only read stays in its mode.
    QSqlQuery q(database());
    q.exec(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(EmbeddedDialect::quote(schema)));
    q.exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(EmbeddedDialect::quote(schema)));
}

std::shared_ptr<HostConnection::Statement> HostConnection::prepared(const QString &sql)
{
    if (!isOpen())
        fail(QStringLiteral("Operation is not allowed when the object is closed"));
    const auto found = m_statements.constFind(sql);
    if (found != m_statements.cend() && !found.value()->busy) {
        found.value()->busy = true;
        return found.value();
    }
    const QString text = adapt(sql);
    auto statement = std::make_shared<Statement>(Statement{QSqlQuery(database()), true, placeholdersOf(text), {}});
    statement->keys.resize(statement->placeholders.size());
    for (auto it = statement->placeholders.cbegin(); it != statement->placeholders.cend(); ++it)
        statement->keys[it.value()] = QLatin1Char(':') + it.key();
    statement->query.setForwardOnly(true);
    if (!statement->query.prepare(text))
        fail(errorText(statement->query.lastError()));
    if (found == m_statements.cend()) {
        if (m_statements.size() >= kMaxStatements)
            m_statements.removeIf([](const auto &entry) { return !entry.value()->busy; });
        m_statements.insert(sql, statement);
    }
    return statement;
}

void HostConnection::discard(const QString &sql, const std::shared_ptr<Statement> &statement)
{
    const auto found = m_statements.constFind(sql);
    if (found != m_statements.cend() && found.value() == statement)
        m_statements.erase(found);
}

void HostConnection::run(const QString &sql)
{
    // Prepared once, as one is run per posted row.
    HostQuery(*this, sql).exec();
}

void HostConnection::forgetStatements()
{
    m_statements.clear();
}

void HostConnection::reopen()
{
    open(m_settings);
}

void HostConnection::close()
{
    forgetStatements();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    m_attached.clear();
    m_currentFile.clear();
    m_inTransaction = false;
    m_open = false;
}

bool HostConnection::isOpen() const
{
    if (!m_open)
        return false;
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    // A database file deleted under the connection counts as closed.
    if (m_engine == Engine::Embedded)
        return ::access(m_currentFile.constData(), F_OK) == 0;
    return true;
}

void HostConnection::use(const QString &name)
{
    if (!isOpen())
        fail(QStringLiteral("Operation is not allowed when the object is closed"));
    if (m_engine == Engine::Embedded) {
        if (m_inTransaction)
            fail(QStringLiteral("USE cannot be run inside a transaction."));
        const QString file = embeddedFile(m_folder, name);
        if (file.isEmpty() || !QFileInfo::exists(file))
            fail(QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(name));
        openEmbedded(name);
        return;
    }
    execute(QStringLiteral("USE ") + quoteName(name));
    m_current = name;
    forgetStatements();
}

void HostConnection::ensureAttached(const QString &name)
{
    if (name.compare(m_current, Qt::CaseInsensitive) == 0)
        return;
    for (const QString &a : std::as_const(m_attached))
        if (a.compare(name, Qt::CaseInsensitive) == 0)
            return;
    const QString file = embeddedFile(m_folder, name);
    if (file.isEmpty() || !QFileInfo::exists(file))
        fail(QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(name));
    QSqlQuery q(database());
    q.prepare(QStringLiteral("ATTACH DATABASE :file AS ") + EmbeddedDialect::quote(name));
    q.bindValue(QStringLiteral(":file"), file);
    if (!q.exec())
        fail(q.lastError().databaseText());
    m_attached.append(name);
    makeDurable(name);
}

QString HostConnection::adapt(const QString &sql)
{
    if (m_engine != Engine::Embedded)
        return sql;
    const EmbeddedDialect::Statement statement = EmbeddedDialect::rewrite(sql, m_current);
    for (const QString &name : statement.databases)
        ensureAttached(name);
    return statement.text;
}

void HostConnection::execute(const QString &sql)
{
    if (!isOpen())
        fail(QStringLiteral("Operation is not allowed when the object is closed"));
    const QString text = adapt(sql);
    // Tables may come and go here; statements prepared before are made again.
    forgetStatements();
    QSqlQuery q(database());
    if (!q.exec(text))
        fail(errorText(q.lastError()));
}

void HostConnection::executeBatch(const QString &sql)
{
    if (!isOpen())
        fail(QStringLiteral("Operation is not allowed when the object is closed"));
    forgetStatements();
    if (m_engine == Engine::SqlServer) {
        executeServerBatch(sql);
        return;
    }
    // Attaches what the script names before the transaction, which ATTACH cannot run in.
    const QString text = adapt(sql);
    sqlite3 *h = sqliteHandle(database());
    if (!h)
        fail(QStringLiteral("The embedded engine is not available."));
    const bool own = !m_inTransaction;
    if (own)
        begin();
    char *error = nullptr;
    if (sqlite3_exec(h, text.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "error");
        sqlite3_free(error);
        if (own) {
            try {
                rollback();
            } catch (const AppError &) {
                // The script's error is the one to report. After some errors (a
                // full disk, for one) the engine may have rolled back by itself,
                // and this rollback then fails with nothing left to undo.
            }
        }
        fail(EmbeddedErrors::serverMessage(message));
    }
    if (own)
        commit();
}

void HostConnection::executeServerBatch(const QString &sql)
{
    const bool own = !m_inTransaction;
    QString error;
    {
        QSqlQuery q(database());
        error = runBatch(q, HostSql::scriptBatch(sql, own));
    }
    QSqlQuery after(database());
    after.exec(HostSql::afterScriptBatch(own && !error.isEmpty()));
    if (!error.isEmpty())
        fail(error);
}

QString HostConnection::runBatch(QSqlQuery &query, const QString &text)
{
    if (!query.exec(text))
        return driverText(query.lastError());
    // A statement's error after the first comes only with its own result.
    while (query.nextResult()) {
    }
    return query.lastError().isValid() ? driverText(query.lastError()) : QString();
}

void HostConnection::begin()
{
    if (m_inTransaction)
        fail(QStringLiteral("A transaction is already running."));
    if (!isOpen())
        fail(QStringLiteral("Operation is not allowed when the object is closed"));
    if (m_engine == Engine::Embedded) {
        // The write lock is taken now, waiting up to the busy timeout: a transaction
        // that began with a read could not wait for it later and would fail at once.
        run(QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!database().transaction()) {
        fail(database().lastError().text());
    }
    m_inTransaction = true;
}

void HostConnection::commit()
{
    m_inTransaction = false;
    if (m_engine == Engine::Embedded) {
        run(QStringLiteral("COMMIT"));
        return;
    }
    QSqlDatabase db = database();
    if (!db.commit())
        fail(db.lastError().text());
}

void HostConnection::rollback()
{
    m_inTransaction = false;
    QSqlDatabase db = database();
    if (db.isOpen() && !db.rollback())
        fail(db.lastError().text());
}
