#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <utility>

class QSqlDatabase;
class QSqlQuery;

// The outcome of a database call: a value, or the error text. The music cache is optional,
// so callers decide whether an error matters; nothing here throws.
template<typename T>
class DatabaseResult {
public:
    static DatabaseResult success(T value) { return DatabaseResult(std::move(value), QString()); }
    static DatabaseResult failure(QString error) { return DatabaseResult(std::nullopt, std::move(error)); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const QString &error() const { return m_error; }

private:
    DatabaseResult(std::optional<T> value, QString error)
        : m_value(std::move(value))
        , m_error(std::move(error))
    {
    }
    std::optional<T> m_value;
    QString m_error;
};

// The per-device music cache: SQLite through Qt SQL, one table per device named
// "music_data_" + the normalised serial number. Every table name goes through tableNameForSn,
// every identifier is quoted, every value is a bound parameter.
// The connection is opened lazily and belongs to the thread that opened it (the UI thread).
class DatabaseHelper {
public:
    static constexpr char kTablePrefix[] = "music_data_";

    static DatabaseHelper &instance();
    // A cache in the given file (":memory:" for a private in-memory database).
    explicit DatabaseHelper(QString databasePath);
    ~DatabaseHelper();
    DatabaseHelper(const DatabaseHelper &) = delete;
    DatabaseHelper &operator=(const DatabaseHelper &) = delete;

    // The serial number reduced to [A-Za-z0-9_]: hyphens and colons become underscores and
    // MAC-like numbers take one form first; when other characters had to go, a short digest
    // of the full number keeps two such devices apart. Empty when nothing usable is left.
    static QString _normalizeSn(const QString &sn);
    // "music_data_" + the normalised SN, or none for an unusable SN.
    static std::optional<QString> tableNameForSn(const QString &sn);
    // A double-quoted SQL identifier.
    static QString quoteIdentifier(const QString &name);

    // Opens the database on first use. The error says why it cannot be opened.
    DatabaseResult<bool> open();
    bool isOpen() const;
    // The connection, for callers that run their own QSqlQuery; opened on first use.
    DatabaseResult<QSqlDatabase> database();

    DatabaseResult<bool> tableExists(const QString &table);
    DatabaseResult<QStringList> getAllMusicDataTables();

    // One statement with positional (?) bound values: the rows as column-name maps.
    DatabaseResult<QList<QVariantMap>> select(const QString &sql, const QVariantList &values = {});
    // One statement with bound values: the number of rows it changed.
    DatabaseResult<int> execute(const QString &sql, const QVariantList &values = {});
    // The same statement once per row of values, inside one transaction.
    DatabaseResult<int> executeBatch(const QString &sql, const QList<QVariantList> &rows);
    // Runs the work inside a transaction: committed when it returns true, rolled back otherwise.
    DatabaseResult<bool> transaction(const std::function<bool()> &work);

private:
    void _useWriteAheadLog(QSqlDatabase &db);
    DatabaseResult<bool> _prepare(QSqlQuery &query, const QString &sql, const QVariantList &values);

    QString m_path;
    QString m_connectionName;
    bool m_opened = false;
    const void *m_thread = nullptr;
};
