#pragma once

#include "data/models/music_model.h"
#include "data/models/search_history_model.h"

#include <QCoro/QCoroTask>

#include <optional>

class DatabaseHelper;
class GenreClassificationService;
class MusicDatabase;

// The current device's serial number and cached album songs for the search screens.
class SearchRepository
{
public:
    static SearchRepository &instance();
    SearchRepository(MusicDatabase *database = nullptr, GenreClassificationService *genres = nullptr);

    QCoro::Task<std::optional<QString>> getCurrentDeviceSn();
    // Raises an error "获取专辑歌曲失败: " + the cause on any failure.
    QCoro::Task<QList<MusicModel>> getAlbumSongs(QString album);

private:
    QCoro::Task<> _ensureInitialized();

    MusicDatabase *m_database;
    GenreClassificationService *m_genres;
    bool _initialized = false;
    bool _initializing = false;
};

// The search terms the user entered, newest first, in the local database: one history for each
// player (by its saved serial number), at most 50 entries each.
class SearchHistoryRepository
{
public:
    static constexpr int kMaxEntries = 50;

    static SearchHistoryRepository &instance();
    explicit SearchHistoryRepository(DatabaseHelper *db = nullptr);

    QCoro::Task<> initialize();
    QCoro::Task<QList<SearchHistoryModel>> getSearchHistory();
    QCoro::Task<> addSearchHistory(QString term);
    QCoro::Task<> deleteSearchHistory(QString term);
    QCoro::Task<> clearAllSearchHistory();

private:
    // Opens the database and the current player's history table; answers the table's quoted name.
    QString _open();
    QString _table() const;
    DatabaseHelper *m_db;
};
