/*
 * Runs SQL against a SQLite cache file through one named Qt connection per helper. Every statement
 * reaches the connection through database(), which opens it on first use and refuses calls from a
 * thread other than the opening one. Reads and single writes prepare, bind and run one query,
 * while batches run inside transaction(), which decides between commit and rollback. Failures come
 * back as error text in the result. Serial numbers are turned into table names separately, without
 * needing a connection.
 */
#include "core/database/database_helper.h"

#include "core/utils/preferences_utils.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <atomic>

namespace {

// Qt keeps connections in a process-wide registry by name, and adding a name again replaces the
// earlier connection. The counter gives each helper its own name, even when helpers are built on
// different threads.
std::atomic<int> g_connectionCounter{0};

// Guarantees non-empty text, so a failure always has something to show.
QString sqlError(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("database error") : text;
}

} // namespace

// The helper is deliberately not deleted, so its destructor does not run at exit, when Qt's own
// globals may be gone. The path is fixed on the first call, so anything that affects the app data
// location must be set before it.
DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper *helper = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        return new DatabaseHelper(QDir(base).filePath(QStringLiteral("databases/music_cache.db")));
    }();
    return *helper;
}

DatabaseHelper::DatabaseHelper(QString databasePath)
    : m_path(std::move(databasePath))
    , m_connectionName(QStringLiteral("velmora_music_cache_") + QString::number(++g_connectionCounter))
{
}

// A helper that never opened has nothing to remove, because open() unregisters a failed connection
// itself.
DatabaseHelper::~DatabaseHelper()
{
    if (!m_opened)
        return;
    {
        // The handle must go out of scope before removeDatabase, which otherwise warns that the
        // connection is still in use. Handles and queries that callers got through database() must
        // be gone by then too.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString DatabaseHelper::_normalizeSn(const QString &sn)
{
    const std::optional<QString> identifier = normalizeDeviceIdentifier(sn);
    if (!identifier)
        return QString();
    QString out;
    out.reserve(identifier->size());
    bool dropped = false;
    for (QChar c : *identifier) {
        const char16_t u = c.unicode();
        // The ranges are spelled out to admit ASCII only; an accented letter counts as dropped.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_')
            out += c;
        else if (u == '-' || u == ':')
            out += u'_';
        else
            dropped = true;
    }
    // Checked before the digest is added, so a number with no usable character is refused instead
    // of becoming a bare digest.
    if (out.isEmpty())
        return QString();
    // If the identifiers are "SN 1" and "SN.1", both reduce to "SN1", and the eight hex digits of
    // the full text's hash keep their tables apart. Hashing the identifier, not the raw input,
    // gives one device the same table however its number was written.
    if (dropped) {
        const QByteArray digest = QCryptographicHash::hash(identifier->toUtf8(), QCryptographicHash::Sha1).toHex();
        out += u'_' + QString::fromLatin1(digest.left(8));
    }
    return out;
}

// Returns none so that the bare prefix is never used as a table name.
std::optional<QString> DatabaseHelper::tableNameForSn(const QString &sn)
{
    const QString normalized = _normalizeSn(sn);
    if (normalized.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(kTablePrefix) + normalized;
}

// Identifiers cannot be bound as parameters, so they are quoted instead: a"b becomes "a""b".
QString DatabaseHelper::quoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

bool DatabaseHelper::isOpen() const
{
    return m_opened;
}

DatabaseResult<bool> DatabaseHelper::open()
{
    if (m_opened) {
        // A Qt SQL connection may be used only from the thread that created it, so a call from
        // elsewhere gets an error before touching it.
        if (m_thread != QThread::currentThread())
            return DatabaseResult<bool>::failure(QStringLiteral("the music database belongs to another thread"));
        return DatabaseResult<bool>::success(true);
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return DatabaseResult<bool>::failure(QStringLiteral("the SQLite driver is not available"));
    if (m_path != QLatin1String(":memory:") && !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return DatabaseResult<bool>::failure(QStringLiteral("cannot create the folder of ") + m_path);
    QString error;
    {
        // The inner scope drops this handle before removeDatabase runs below. The error text is
        // copied out first, since it is read through the handle.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        if (db.open()) {
            m_opened = true;
            m_thread = QThread::currentThread();
            // Its outcome is not checked: the database counts as open whichever journal is in
            // force.
            _useWriteAheadLog(db);
            return DatabaseResult<bool>::success(true);
        }
        error = sqlError(db.lastError());
    }
    // Not remembered as failed: the next call tries again.
    QSqlDatabase::removeDatabase(m_connectionName);
    return DatabaseResult<bool>::failure(error);
}

// The connection lives on the UI thread, so a commit must not wait for the disk: with the
// default rollback journal every search saved to the history and every write to the cache synced
// the file and its folder several times, and on a busy disk that held the UI for a second. The
// write-ahead log syncs only when it folds back into the file; a commit lost to a power cut
// leaves the cache as it was before that commit, never broken. A file system that cannot keep
// the log leaves the rollback journal in place, which is still correct.
void DatabaseHelper::_useWriteAheadLog(QSqlDatabase &db)
{
    // An in-memory database has no file for a write-ahead log to sit beside.
    if (m_path == QLatin1String(":memory:"))
        return;
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    // SQLite remembers the WAL mode in the file but not this setting, so it has to be sent on
    // every open.
    pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

// Returns a handle to the shared connection, not a new one. Passing false keeps Qt from opening it
// again.
DatabaseResult<QSqlDatabase> DatabaseHelper::database()
{
    const DatabaseResult<bool> opened = open();
    if (!opened)
        return DatabaseResult<QSqlDatabase>::failure(opened.error());
    return DatabaseResult<QSqlDatabase>::success(QSqlDatabase::database(m_connectionName, false));
}

// Values are bound in list order, one for each "?". A wrong number of them shows up when the query
// runs, not here.
DatabaseResult<bool> DatabaseHelper::_prepare(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return DatabaseResult<bool>::failure(sqlError(query.lastError()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    return DatabaseResult<bool>::success(true);
}

// No matching rows is a success with an empty list. Columns that share a name overwrite each other
// in the row map, so a join should name them apart with AS.
DatabaseResult<QList<QVariantMap>> DatabaseHelper::select(const QString &sql, const QVariantList &values)
{
    const DatabaseResult<QSqlDatabase> db = database();
    if (!db)
        return DatabaseResult<QList<QVariantMap>>::failure(db.error());
    QSqlQuery query(db.value());
    // Each row is copied out once, so the driver need not keep earlier rows for going back.
    query.setForwardOnly(true);
    if (const auto prepared = _prepare(query, sql, values); !prepared)
        return DatabaseResult<QList<QVariantMap>>::failure(prepared.error());
    if (!query.exec())
        return DatabaseResult<QList<QVariantMap>>::failure(sqlError(query.lastError()));
    QList<QVariantMap> rows;
    // Column names are the same for every row, so the record is fetched once outside the loop.
    const QSqlRecord record = query.record();
    while (query.next()) {
        QVariantMap row;
        for (int column = 0; column < record.count(); ++column)
            row.insert(record.fieldName(column), query.value(column));
        rows << row;
    }
    return DatabaseResult<QList<QVariantMap>>::success(rows);
}

// Meant for statements that write; Qt leaves the affected count undefined for a SELECT.
DatabaseResult<int> DatabaseHelper::execute(const QString &sql, const QVariantList &values)
{
    const DatabaseResult<QSqlDatabase> db = database();
    if (!db)
        return DatabaseResult<int>::failure(db.error());
    QSqlQuery query(db.value());
    if (const auto prepared = _prepare(query, sql, values); !prepared)
        return DatabaseResult<int>::failure(prepared.error());
    if (!query.exec())
        return DatabaseResult<int>::failure(sqlError(query.lastError()));
    return DatabaseResult<int>::success(query.numRowsAffected());
}

// The statement is prepared once and run for each row. If three inserts succeed the answer is 3;
// if the second fails, the first is rolled back and the count is discarded. An empty list commits
// nothing and answers 0.
DatabaseResult<int> DatabaseHelper::executeBatch(const QString &sql, const QList<QVariantList> &rows)
{
    int changed = 0;
    // The work can only return a bool, so the reason for a failure travels out through this
    // variable.
    QString error;
    const DatabaseResult<bool> done = transaction([&]() {
        const DatabaseResult<QSqlDatabase> db = database();
        if (!db) {
            error = db.error();
            return false;
        }
        QSqlQuery query(db.value());
        if (!query.prepare(sql)) {
            error = sqlError(query.lastError());
            return false;
        }
        for (const QVariantList &values : rows) {
            // Positions start at 0 and are given explicitly, so each row's values replace those of
            // the row before.
            for (int n = 0; n < values.size(); ++n)
                query.bindValue(n, values[n]);
            if (!query.exec()) {
                error = sqlError(query.lastError());
                return false;
            }
            changed += query.numRowsAffected();
        }
        return true;
    });
    // A failed result means the database could not be opened, begun or committed; a false value
    // means that a statement failed and the work asked for the rollback.
    if (!done)
        return DatabaseResult<int>::failure(error.isEmpty() ? done.error() : error);
    if (!done.value())
        return DatabaseResult<int>::failure(error);
    return DatabaseResult<int>::success(changed);
}

// There are three outcomes: a failure, success(false) when the work declined and was rolled back,
// and success(true) after a commit. Callers must therefore test the value as well as the result.
// The work may call select and execute, which share this connection, but not transaction or
// executeBatch, because SQLite refuses to begin a transaction inside another.
DatabaseResult<bool> DatabaseHelper::transaction(const std::function<bool()> &work)
{
    DatabaseResult<QSqlDatabase> db = database();
    if (!db)
        return DatabaseResult<bool>::failure(db.error());
    if (!db.value().transaction())
        return DatabaseResult<bool>::failure(sqlError(db.value().lastError()));
    bool keep = false;
    try {
        keep = work();
    } catch (...) {
        // Without this an exception would leave the transaction open and the next one could not
        // begin. The exception still reaches the caller.
        db.value().rollback();
        throw;
    }
    if (!keep) {
        db.value().rollback();
        return DatabaseResult<bool>::success(false);
    }
    if (!db.value().commit()) {
        // Read before the rollback, which can overwrite the connection's last error.
        const QString error = sqlError(db.value().lastError());
        db.value().rollback();
        return DatabaseResult<bool>::failure(error);
    }
    return DatabaseResult<bool>::success(true);
}

// This comparison is case-sensitive, though SQLite ignores case in table names, so pass the name
// exactly as it was created.
DatabaseResult<bool> DatabaseHelper::tableExists(const QString &table)
{
    const auto rows = select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    if (!rows)
        return DatabaseResult<bool>::failure(rows.error());
    return DatabaseResult<bool>::success(!rows.value().isEmpty());
}

// Unescaped, the pattern would also match a name such as "musicXdataX1". It spells out
// kTablePrefix by hand and must change along with it.
DatabaseResult<QStringList> DatabaseHelper::getAllMusicDataTables()
{
    // "_" is a LIKE wildcard, so the prefix is matched with an escape.
    const auto rows = select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE ? ESCAPE '\\' "
                                            "ORDER BY name"),
        {QStringLiteral("music\\_data\\_%")});
    if (!rows)
        return DatabaseResult<QStringList>::failure(rows.error());
    QStringList names;
    for (const QVariantMap &row : rows.value())
        names << row.value(QStringLiteral("name")).toString();
    return DatabaseResult<QStringList>::success(names);
}
