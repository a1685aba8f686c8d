#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class AppleMusicService;

// One genre's row on the Home tab.
struct AppleMusicStyleSection {
    QString key;   // "home_style_" + the trimmed genre id
    QString title; // the genre's title, or "未命名类别"
    QList<AppleMusicItem> items;
    bool operator==(const AppleMusicStyleSection &) const = default;
};

// What the three tabs show when the player handed over no developer token.
inline constexpr char kAppleMusicConfigMessage[] = "请先在 lib/applemusic/data/config/apple_music_local_config 配置 Developer Token";

// The Home tab's catalogue content. Every load runs under a generation of its own: when a newer
// load of the same part has started, an older answer arriving later changes nothing.
class AppleMusicHomeProvider : public QObject {
    Q_OBJECT
public:
    explicit AppleMusicHomeProvider(QObject *parent = nullptr);
    ~AppleMusicHomeProvider() override;

    // Loads the first time only; the flag is set before loading starts.
    QCoro::Task<> initialize();
    QCoro::Task<> loadAll();
    QCoro::Task<> loadPersonalized();
    QCoro::Task<> loadTopic();
    QCoro::Task<> loadHotArtists();
    QCoro::Task<> loadHotSongs();
    QCoro::Task<> loadNewReleases();
    QCoro::Task<> loadGenres();

    // The settings the catalogue needs are missing: nothing was asked.
    const std::optional<ServiceFailure> &configFailure() const { return m_configFailure; }
    std::optional<QString> configErrorMessage() const { return m_configFailure ? std::optional<QString>(m_configFailure->message) : std::nullopt; }
    const QList<AppleMusicItem> &personalizedItems() const { return m_personalizedItems; }
    bool isPersonalizedLoading() const { return m_personalizedLoad.isLoading(); }
    bool hasPersonalizedContent() const { return m_hasPersonalizedContent; }

    // One catalogue row: its items and its read (whether one runs, the error of the last).
    struct Section {
        QList<AppleMusicItem> items;
        PagedLoader load;
    };
    const Section &topic() const { return m_topic; }
    const Section &hotArtists() const { return m_hotArtists; }
    const Section &hotSongs() const { return m_hotSongs; }
    const Section &newReleases() const { return m_newReleases; }

    const QList<AppleMusicItem> &genres() const { return m_genres; }
    bool isGenresLoading() const { return m_genresLoad.isLoading(); }
    const QHash<QString, QList<AppleMusicItem>> &genreStylePreviews() const { return m_genreStylePreviews; }
    const QList<AppleMusicStyleSection> &styleSections() const { return m_styleSections; }

    AppleMusicService &service() { return *m_service; }

    static bool _isPrimaryDisplayType(const AppleMusicItem &item);
    static bool _sameStyleSections(const QList<AppleMusicStyleSection> &a, const QList<AppleMusicStyleSection> &b);
    void _rebuildStyleSections(bool notify);

Q_SIGNALS:
    void changed();

private:
    enum class Row { topic, hotArtists, hotSongs, newReleases };
    QCoro::Task<> _loadSection(Row row);
    // The hot artists and hot songs of one load, from one request of the songs chart.
    QCoro::Task<> _loadHotRows();
    // Sets the row loading under a new read; notifies.
    PagedLoader::Request _beginSection(Row row);
    // Shows the answer of the row's read (a newer read's row is left alone).
    void _finishSection(Row row, const PagedLoader::Request &request, const QList<AppleMusicItem> &items, const std::optional<ServiceFailure> &error);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> _requestFor(Row row);
    QCoro::Task<> _loadGenreStylePreviews(PagedLoader::Request request);
    Section &_section(Row row);

    AppleMusicService *m_service;
    bool m_initialized = false;
    std::optional<ServiceFailure> m_configFailure;
    QList<AppleMusicItem> m_personalizedItems;
    bool m_hasPersonalizedContent = false;
    // The personalized row's and the genres' reads; a newer one outdates the older.
    PagedLoader m_personalizedLoad;
    Section m_topic;
    Section m_hotArtists;
    Section m_hotSongs;
    Section m_newReleases;
    QList<AppleMusicItem> m_genres;
    PagedLoader m_genresLoad;
    QHash<QString, QList<AppleMusicItem>> m_genreStylePreviews;
    QList<AppleMusicStyleSection> m_styleSections;
};

// The ranking tab's six rows, loaded together: one failure fails them all.
class AppleMusicRankingProvider : public QObject {
    Q_OBJECT
public:
    explicit AppleMusicRankingProvider(QObject *parent = nullptr);
    ~AppleMusicRankingProvider() override;

    QCoro::Task<> initialize();
    QCoro::Task<> loadAll();

    // The settings the catalogue needs are missing: nothing was asked.
    const std::optional<ServiceFailure> &configFailure() const { return m_configFailure; }
    std::optional<QString> configErrorMessage() const { return m_configFailure ? std::optional<QString>(m_configFailure->message) : std::nullopt; }
    bool isLoading() const { return m_load.isLoading(); }
    // The load's failure, and its text as the tab shows it.
    const std::optional<ServiceFailure> &failure() const { return m_failure; }
    std::optional<QString> errorMessage() const;
    static QString failureText(const ServiceFailure &failure);
    const QList<AppleMusicItem> &hotSongs() const { return m_hotSongs; }
    const QList<AppleMusicItem> &newReleases() const { return m_newReleases; }
    const QList<AppleMusicItem> &hotArtists() const { return m_hotArtists; }
    const QList<AppleMusicItem> &topicPlaylists() const { return m_topicPlaylists; }
    const QList<AppleMusicItem> &cityCharts() const { return m_cityCharts; }
    const QList<AppleMusicItem> &weeklyTop100() const { return m_weeklyTop100; }

    AppleMusicService &service() { return *m_service; }

Q_SIGNALS:
    void changed();

private:
    AppleMusicService *m_service;
    bool m_initialized = false;
    std::optional<ServiceFailure> m_configFailure;
    // The tab's read of all its rows; a newer one outdates the older.
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
    QList<AppleMusicItem> m_hotSongs;
    QList<AppleMusicItem> m_newReleases;
    QList<AppleMusicItem> m_hotArtists;
    QList<AppleMusicItem> m_topicPlaylists;
    QList<AppleMusicItem> m_cityCharts;
    QList<AppleMusicItem> m_weeklyTop100;
};

// The genres tab's genres, with artwork.
class AppleMusicGenresProvider : public QObject {
    Q_OBJECT
public:
    explicit AppleMusicGenresProvider(QObject *parent = nullptr);
    ~AppleMusicGenresProvider() override;

    QCoro::Task<> initialize();
    QCoro::Task<> loadAll();

    // The settings the catalogue needs are missing: nothing was asked.
    const std::optional<ServiceFailure> &configFailure() const { return m_configFailure; }
    std::optional<QString> configErrorMessage() const { return m_configFailure ? std::optional<QString>(m_configFailure->message) : std::nullopt; }
    bool isLoading() const { return m_load.isLoading(); }
    // The load's failure, and its text as the tab shows it.
    const std::optional<ServiceFailure> &failure() const { return m_failure; }
    std::optional<QString> errorMessage() const;
    static QString failureText(const ServiceFailure &failure);
    const QList<AppleMusicItem> &genres() const { return m_genres; }

    AppleMusicService &service() { return *m_service; }

Q_SIGNALS:
    void changed();

private:
    AppleMusicService *m_service;
    bool m_initialized = false;
    std::optional<ServiceFailure> m_configFailure;
    // The tab's read of all its rows; a newer one outdates the older.
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
    QList<AppleMusicItem> m_genres;
};
