#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/state/apple_music_catalog_provider.h"
#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// One genre's row on the Home tab.
struct AppleMusicStyleSection {
    QString key;   // "home_style_" + the trimmed genre id
    QString title; // the genre's title, or "未命名类别"
    QList<AppleMusicItem> items;
    bool operator==(const AppleMusicStyleSection &) const = default;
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
