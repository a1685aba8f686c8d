/*
 * Gives the search screens two things: a player's cached album songs and its stored search
 * history. Album reads pass through a one-time setup of preferences and the genre service, then
 * take the saved serial number, which selects the songs in the music database. History operations
 * share no setup flag; each that touches the database first opens it and picks the table for the
 * serial number saved at that moment. Setup and album failures are thrown to the caller, while
 * failed history statements are only logged.
 */
#include "data/repositories/search_repository.h"

#include "core/database/database_helper.h"
#include "core/utils/error_text.h"
#include "core/utils/log_redaction.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/repositories/music_database.h"
#include "data/services/genre_classification_service.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <typeinfo>

SearchRepository &SearchRepository::instance()
{
    static SearchRepository repository;
    return repository;
}

// A null argument selects the shared instance. Passed objects are not owned, so they must outlive
// the repository.
SearchRepository::SearchRepository(MusicDatabase *database, GenreClassificationService *genres)
    : m_database(database ? database : &MusicDatabase::instance())
    , m_genres(genres ? genres : &GenreClassificationService::instance())
{
}

// Runs the setup once for overlapping callers. The caller that starts it gets its exception;
// callers that waited return normally even after a failure.
QCoro::Task<> SearchRepository::_ensureInitialized()
{
    if (_initialized)
        co_return;
    if (_initializing) {
        // Another caller started it: wait for it, whether it succeeds or not.
        while (_initializing && !_initialized)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return;
    }
    // Set before the first suspension, so a caller arriving while the genre service loads waits
    // instead of starting a second setup.
    _initializing = true;
    LogUtils::d(QStringLiteral("SearchRepository: 开始初始化..."));
    try {
        PreferencesUtils::instance().init();
        co_await m_genres->initialize();
        _initialized = true;
        LogUtils::d(QStringLiteral("SearchRepository: 初始化成功"));
        _initializing = false;
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("SearchRepository: 初始化失败: ") + errorText(error));
        // Clearing both flags releases the waiting callers and lets the next call try the setup
        // again.
        _initialized = false;
        _initializing = false;
        throw;
    }
}

// Answers no value both when the number is missing or empty and when the setup or the read throws
// a standard exception, so callers see one kind of absence.
QCoro::Task<std::optional<QString>> SearchRepository::getCurrentDeviceSn()
{
    LogUtils::d(QStringLiteral("SearchRepository: 开始获取设备SN码..."));
    try {
        co_await _ensureInitialized();
        const auto sn = PreferencesUtils::instance().getDeviceSn();
        if (sn && !sn->isEmpty()) {
            LogUtils::d(QStringLiteral("SearchRepository: 从PreferencesUtils获取到设备SN码: ") + maskedLogValue(sn));
            co_return sn;
        }
        LogUtils::d(QStringLiteral("SearchRepository: 从PreferencesUtils获取的SN码为空"));
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("SearchRepository: 获取设备SN码失败: ") + errorText(error));
        LogUtils::d(QStringLiteral("SearchRepository: 错误类型: ") + QString::fromLatin1(typeid(error).name()));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<MusicModel>> SearchRepository::getAlbumSongs(QString album)
{
    QString failure;
    try {
        // Awaited here although the next call awaits it too: that call turns a setup error into a
        // missing number, which would hide the cause from the final message.
        co_await _ensureInitialized();
        const auto sn = co_await getCurrentDeviceSn();
        if (!sn)
            throw std::runtime_error("无法获取设备SN码");
        co_return m_database->getMusicListByAlbum(*sn, album);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // The cause is appended to the prefix, so a missing number reads "获取专辑歌曲失败: 无法获取设备SN码".
    throw std::runtime_error(QString(QStringLiteral("获取专辑歌曲失败: ") + failure).toStdString());
}

SearchHistoryRepository &SearchHistoryRepository::instance()
{
    static SearchHistoryRepository repository;
    return repository;
}

SearchHistoryRepository::SearchHistoryRepository(DatabaseHelper *db)
    : m_db(db ? db : &DatabaseHelper::instance())
{
}

// Each player keeps its own searches: the table of the saved player's serial number, or the
// shared one while no player is known.
QString SearchHistoryRepository::_table() const
{
    const QString sn = PreferencesUtils::instance().getDeviceSn().value_or(QString());
    // A number that normalizes to nothing falls back to the shared table, just like an absent one.
    const QString normalized = sn.isEmpty() ? QString() : DatabaseHelper::_normalizeSn(sn);
    const QString name = normalized.isEmpty() ? QStringLiteral("search_history") : QStringLiteral("search_history_") + normalized;
    return DatabaseHelper::quoteIdentifier(name);
}

// Called anew by the operations rather than cached, since the saved serial number may change
// between them and the new player's table may not exist yet.
QString SearchHistoryRepository::_open()
{
    // Opening is outside each operation's own handler: a database that cannot open reaches the caller.
    const auto opened = m_db->open();
    if (!opened)
        throw MusicDatabaseError(opened.error());
    const QString table = _table();
    m_db->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table
                  + QStringLiteral(" (id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT NOT NULL UNIQUE, searched_at TEXT NOT NULL)"));
    return table;
}

QCoro::Task<> SearchHistoryRepository::initialize()
{
    // Later operations open the table themselves, so calling this first only brings an opening
    // error forward.
    _open();
    co_return;
}

QCoro::Task<QList<SearchHistoryModel>> SearchHistoryRepository::getSearchHistory()
{
    const QString table = _open();
    QList<SearchHistoryModel> out;
    const auto rows = m_db->select(QStringLiteral("SELECT id, keyword, searched_at FROM ") + table
                                       + QStringLiteral(" ORDER BY searched_at DESC, id DESC LIMIT ?"),
                                   {kMaxEntries});
    // A failed read yields an empty list, which the caller cannot tell from an empty history.
    if (!rows) {
        LogUtils::d(QStringLiteral("获取搜索历史失败: ") + rows.error());
        co_return out;
    }
    for (const QVariantMap &row : rows.value())
        out.append({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("keyword")).toString(),
                    QDateTime::fromString(row.value(QStringLiteral("searched_at")).toString(), Qt::ISODateWithMs)});
    co_return out;
}

// Stores the trimmed term, ignoring a blank one, then trims the table: with 50 rows present, a new
// keyword makes 51 and the oldest is deleted.
QCoro::Task<> SearchHistoryRepository::addSearchHistory(QString term)
{
    const QString keyword = term.trimmed();
    if (keyword.isEmpty())
        co_return;
    const QString table = _open();
    // UTC text of fixed width sorts in time order, which the ORDER BY clauses on searched_at rely
    // on.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // The UNIQUE keyword turns a repeated search into an update: a row with id 3 keeps that id and
    // moves to the top through its new time.
    const auto r = m_db->execute(QStringLiteral("INSERT INTO ") + table
                                     + QStringLiteral(" (keyword, searched_at) VALUES (?, ?) "
                                                      "ON CONFLICT(keyword) DO UPDATE SET searched_at = excluded.searched_at"),
                                 {keyword, now});
    if (!r) {
        LogUtils::d(QStringLiteral("添加搜索历史失败: ") + r.error());
        co_return;
    }
    // Only the newest entries are kept.
    m_db->execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id NOT IN (SELECT id FROM ") + table
                      + QStringLiteral(" ORDER BY searched_at DESC, id DESC LIMIT ?)"),
                  {kMaxEntries});
}

// The term is matched exactly as given, so it should be the keyword as stored, without outer
// blanks.
QCoro::Task<> SearchHistoryRepository::deleteSearchHistory(QString term)
{
    const QString table = _open();
    const auto r = m_db->execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE keyword = ?"), {term});
    if (!r)
        LogUtils::d(QStringLiteral("删除搜索历史失败: ") + r.error());
    co_return;
}

QCoro::Task<> SearchHistoryRepository::clearAllSearchHistory()
{
    const QString table = _open();
    // Empties only the current player's table; the table itself and other players' histories stay.
    const auto r = m_db->execute(QStringLiteral("DELETE FROM ") + table);
    if (!r)
        LogUtils::d(QStringLiteral("清空搜索历史失败: ") + r.error());
    co_return;
}
