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

// What the catalogue tabs load from: the player's developer token checked before anything is
// asked, the first load, and a signal for every change.
class AppleMusicCatalogProvider : public QObject {
    Q_OBJECT
public:
    ~AppleMusicCatalogProvider() override;

    // Loads the first time only; the flag is set before loading starts.
    QCoro::Task<> initialize();
    virtual QCoro::Task<> loadAll() = 0;

    // The settings the catalogue needs are missing: nothing was asked.
    const std::optional<ServiceFailure> &configFailure() const { return m_configFailure; }
    std::optional<QString> configErrorMessage() const { return m_configFailure ? std::optional<QString>(m_configFailure->message) : std::nullopt; }

    AppleMusicService &service() { return *m_service; }

Q_SIGNALS:
    void changed();

protected:
    explicit AppleMusicCatalogProvider(QObject *parent);
    // False, with the configuration failure shown, when the catalogue cannot be asked at all.
    bool hasConfig();

    AppleMusicService *m_service;

private:
    bool m_initialized = false;
    std::optional<ServiceFailure> m_configFailure;
};

// A tab's catalogue read in one go: one failure fails it all, and shows in the failure's text.
class AppleMusicWholeCatalogProvider : public AppleMusicCatalogProvider {
    Q_OBJECT
public:
    bool isLoading() const { return m_load.isLoading(); }
    // The load's failure, and its text as the tab shows it.
    const std::optional<ServiceFailure> &failure() const { return m_failure; }
    std::optional<QString> errorMessage() const;

protected:
    AppleMusicWholeCatalogProvider(QString (*failureText)(const ServiceFailure &), QObject *parent);
    // A new read, loading without a failure; notifies.
    PagedLoader::Request beginLoad();
    // The read's end with how it failed, if it did; notifies.
    void endLoad(const PagedLoader::Request &request, const std::optional<ServiceFailure> &failure);
    bool isStale(const PagedLoader::Request &request) const { return m_load.isStale(request); }

private:
    QString (*m_failureText)(const ServiceFailure &);
    // The tab's read of all its rows; a newer one outdates the older.
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
};

// The Home tab's catalogue content. Every load runs under a generation of its own: when a newer
// load of the same part has started, an older answer arriving later changes nothing.
class AppleMusicHomeProvider : public AppleMusicCatalogProvider {
    Q_OBJECT
public:
    explicit AppleMusicHomeProvider(QObject *parent = nullptr);
    ~AppleMusicHomeProvider() override;

    QCoro::Task<> loadAll() override;
    QCoro::Task<> loadPersonalized();
    QCoro::Task<> loadTopic();
    QCoro::Task<> loadHotArtists();
    QCoro::Task<> loadHotSongs();
    QCoro::Task<> loadNewReleases();
    QCoro::Task<> loadGenres();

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

    static bool _isPrimaryDisplayType(const AppleMusicItem &item);
    static bool _sameStyleSections(const QList<AppleMusicStyleSection> &a, const QList<AppleMusicStyleSection> &b);
    void _rebuildStyleSections(bool notify);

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

// The ranking tab's six rows, loaded together.
class AppleMusicRankingProvider : public AppleMusicWholeCatalogProvider {
    Q_OBJECT
public:
    explicit AppleMusicRankingProvider(QObject *parent = nullptr);
    ~AppleMusicRankingProvider() override;

    QCoro::Task<> loadAll() override;

    static QString failureText(const ServiceFailure &failure);
    const QList<AppleMusicItem> &hotSongs() const { return m_hotSongs; }
    const QList<AppleMusicItem> &newReleases() const { return m_newReleases; }
    const QList<AppleMusicItem> &hotArtists() const { return m_hotArtists; }
    const QList<AppleMusicItem> &topicPlaylists() const { return m_topicPlaylists; }
    const QList<AppleMusicItem> &cityCharts() const { return m_cityCharts; }
    const QList<AppleMusicItem> &weeklyTop100() const { return m_weeklyTop100; }

private:
    QList<AppleMusicItem> m_hotSongs;
    QList<AppleMusicItem> m_newReleases;
    QList<AppleMusicItem> m_hotArtists;
    QList<AppleMusicItem> m_topicPlaylists;
    QList<AppleMusicItem> m_cityCharts;
    QList<AppleMusicItem> m_weeklyTop100;
};

// The genres tab's genres, with artwork.
class AppleMusicGenresProvider : public AppleMusicWholeCatalogProvider {
    Q_OBJECT
public:
    explicit AppleMusicGenresProvider(QObject *parent = nullptr);
    ~AppleMusicGenresProvider() override;

    QCoro::Task<> loadAll() override;

    static QString failureText(const ServiceFailure &failure);
    const QList<AppleMusicItem> &genres() const { return m_genres; }

private:
    QList<AppleMusicItem> m_genres;
};
