#pragma once

#include "data/repositories/paged_loader.h"
#include "kugoumusic/data/models/kugou_featured_album_models.h"
#include "kugoumusic/data/models/kugou_home_album_models.h"
#include "kugoumusic/data/models/kugou_home_recommend_models.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/state/kugou_banner_item.h"
#include "kugoumusic/presentation/state/kugou_category_item.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_playlist_showcase.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class KugouAuthService;
class AsyncOnce;

// The state behind one Kugou music page: the recommendation, the category library and the
// paged, filterable curated albums, loaded through the page's own catalogue service after the
// stored Kugou sign-in has been restored once. It notifies after every change.
class KugouMusicHomeProvider : public QObject {
    Q_OBJECT
public:
    // With no service given the provider makes its own catalogue and auth services.
    explicit KugouMusicHomeProvider(QObject *parent = nullptr);
    KugouMusicHomeProvider(std::unique_ptr<KugouMusicHomeService> service, std::unique_ptr<KugouAuthService> auth,
                           QObject *parent = nullptr);
    ~KugouMusicHomeProvider() override;

    // The restore step itself (plain, or with the device's login read); tests put their own here.
    using AuthRestore = std::function<QCoro::Task<>(bool syncDevice)>;
    void setAuthRestore(AuthRestore restore) { m_authRestore = std::move(restore); }

    // Recommend tab.
    QList<KugouBannerItem> banners;
    QList<KugouCollectionItem> hotAlbums;
    QList<KugouCollectionItem> editorsPicks;
    QList<KugouCollectionItem> perfectionAlbums;
    QList<KugouCollectionItem> recommendPlaylists;
    QList<KugouPlaylistShowcase> playlistShowcases;
    bool homeLoading = false;
    bool homeLoaded = false;
    std::optional<QString> homeError;
    // Category library.
    QList<KugouCategoryItem> categories;
    bool categoryLoading = false;
    bool categoryLoaded = false;
    std::optional<QString> categoryError;
    // Curated albums.
    QList<KugouCollectionItem> featuredAlbums;
    bool featuredLoading() const { return m_featured.isLoading(); }
    bool featuredLoadingMore() const { return m_featured.isLoadingMore(); }
    bool featuredLoaded() const { return m_featured.hasLoaded(); }
    bool featuredHasMore() const { return m_featured.hasMore(); }
    const std::optional<QString> &featuredError() const { return m_featured.error(); }
    QList<KugouFeaturedAlbumTagGroup> featuredTagGroups;
    bool featuredTagsLoading = false;
    bool featuredTagsLoaded = false;
    KugouFeaturedAlbumFilters featuredFilterSelections;
    bool runtimeAuthReady = false;
    bool pendingAuthRestoreSyncsDevice = false;

    bool hasRecommendContent() const;

    QCoro::Task<> loadHomeRecommend(bool force = false);
    QCoro::Task<> loadCategoryList(bool force = false);
    QCoro::Task<> loadFeaturedAlbums(bool force = false);
    QCoro::Task<> loadMoreFeaturedAlbums();
    QCoro::Task<> loadFeaturedAlbumTags();
    QCoro::Task<> applyFeaturedAlbumFilters(KugouFeaturedAlbumFilters selections);
    KugouFeaturedAlbumFilters featuredAlbumFilters() const { return featuredFilterSelections; }
    bool hasFeaturedAlbumFilters() const;
    QString _buildFeaturedAlbumFilterLabel() const;

    // The Mine tab: the account overview, loaded once per login. Calls during a load merge
    // into one forced follow-up; an account change starts a new generation whose loads alone
    // may write.
    enum class MinePlaylistMode { self, favorite };
    static QStringList defaultMineCovers();
    QString mineNickname = QStringLiteral("USER NAME");
    QString mineAvatarUrl;
    bool mineLoggedIn = false;
    bool mineIsVip = false;
    QString mineVipType = QStringLiteral("free");
    QString mineVipExpireText;
    qint64 mineFavoriteSongCount = 0;
    QStringList mineFavoriteSongCovers = defaultMineCovers();
    qint64 mineSelfPlaylistCount = 0;
    qint64 mineFavoritePlaylistCount = 0;
    qint64 mineFavoriteSingerCount = 0;
    qint64 mineFavoriteAlbumCount = 0;
    qint64 mineRecentPlayedCount = 0;
    QList<KugouCollectionItem> mineSelfPlaylists;
    QList<KugouCollectionItem> mineFavoritePlaylists;
    MinePlaylistMode minePlaylistMode = MinePlaylistMode::self;
    bool mineLoading = false;
    bool mineLoaded = false;
    bool mineReloadPending = false;
    bool pendingForceRecentPlayed = false;
    bool pendingSyncDeviceAuth = false;
    std::optional<QString> mineError;
    int mineAuthExpiredSignal = 0;
    int mineGeneration = 0;

    QCoro::Task<> loadMineData(bool force = false, bool forceRecentPlayed = false, bool syncDeviceAuth = false);
    // The page's own service, shared with the pages that read through its caches.
    std::shared_ptr<KugouMusicHomeService> service() const { return m_service; }
    QCoro::Task<> refreshMineAfterAuthChanged();
    void setMinePlaylistMode(bool favorite);
    static QString _formatVipExpireText(const QString &endTime);
    static KugouCollectionItem _mapMinePlaylist(const KugouMinePlaylist &playlist, int position, bool favorite);
    // Every loadMineData call with its options, for tests of the callers.
    struct MineLoadCall {
        bool force;
        bool forceRecentPlayed;
        bool syncDeviceAuth;
    };
    QList<MineLoadCall> mineLoadCalls() const { return m_mineLoadCalls; }
    // The automatic quality sync after a load; tests put their own here.
    using QualitySync = std::function<QCoro::Task<ServiceResult<void>>(QString vipType)>;
    void setQualitySync(QualitySync sync) { m_qualitySync = std::move(sync); }

    QCoro::Task<> _ensureRuntimeAuthReady(bool syncDevice = false);
    // The same, with a restore that failed as its failure.
    QCoro::Task<ServiceResult<void>> _runtimeAuthReady(bool syncDevice = false);

    // Shared rules of the view items.
    static QString ifEmpty(const QString &text, const QString &fallback);
    static QString _joinNonEmpty(const QStringList &parts);
    static QString _normalizeErrorMessage(const ServiceFailure &failure, const QString &prefix);
    static QString _buildArtLabel(const QString &text);
    static QStringList _buildAlbumChips(const QString &qualityLabel, const QStringList &further = {});
    static QString _normalizeQualityLabel(const QString &label);
    static KugouFeaturedAlbumFilters _normalizeFilters(const KugouFeaturedAlbumFilters &selections);
    static bool _featuredAlbumFiltersEqual(const KugouFeaturedAlbumFilters &a, const KugouFeaturedAlbumFilters &b);

    static KugouBannerItem _mapBanner(const KugouHomeBanner &banner);
    static KugouCollectionItem _mapHotAlbum(const KugouHomeAlbum &album, int position);
    static KugouCollectionItem _mapEditorsPick(const KugouHomeEditorPick &pick, int position);
    static KugouCollectionItem _mapPerfectionAlbum(const KugouAlbum &album, int position);
    static KugouCollectionItem _mapPlaylist(const KugouHomePlaylist &playlist, int position);
    static KugouCollectionItem _mapFeaturedAlbum(const KugouFeaturedAlbum &album, int position);
    static KugouPlaylistShowcase _mapPlaylistShowcase(const KugouHomePlaylist &playlist, const QList<KugouPlaylistSong> &songs);
    static QString _typeLabel(qint64 resourceType);

Q_SIGNALS:
    void changed();

private:
    void notify() { Q_EMIT changed(); }
    void _applyRemoteHome(const KugouHomeRecommendPayload &payload, const QList<QList<KugouPlaylistSong>> &previews);
    QCoro::Task<> _loadFeaturedAlbums(bool reset);
    QCoro::Task<> _runAuthRestore(bool syncDevice);

    std::shared_ptr<KugouMusicHomeService> m_service;
    std::unique_ptr<KugouAuthService> m_auth;
    AuthRestore m_authRestore;
    // The restore in flight, shared by the loads that wait for it.
    std::shared_ptr<AsyncOnce> m_pendingRestore;
    // The curated albums' pages (the service counts them from 1): only the newest load writes,
    // and a first page (a filter applied) outdates a next page still out.
    PagedLoader m_featured;
    QList<MineLoadCall> m_mineLoadCalls;
    QualitySync m_qualitySync;
    void _applyMinePayload(const KugouMineOverviewPayload &payload);
    void _clearMineDataForAuthTransition();
};
