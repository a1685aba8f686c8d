/*
 * Declares the Home tab page, which keeps its own copies of the last summary's records and artists
 * next to the loading flags, the provider links and the widgets. A refresh is marked by a
 * generation, a cancel token and a target key; the three travel together through the refresh
 * coroutines and into _isCurrentHomeRequest, so a late result can be matched against the request
 * still wanted. Summaries also sit in a static cache under a cache key, apart from any one page.
 * Widgets and build counts are both looked up by int(HomeSectionId).
 */
#pragma once

#include "data/models/music_home_summary.h"
#include "data/models/music_model.h"
#include "data/models/service_capabilities.h"
#include "data/models/service_info.h"
#include "data/repositories/paged_loader.h"
#include "data/services/api_errors.h"
#include "screens/shell/shell_tab_page.h"
#include "providers/home_sections_provider.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AsyncOnce;
class DeviceSettingsProvider;
class FavoriteProvider;
class HomeAudioRouteIndicator;
class HomeAudioSignalStrip;
class HomeShortcutsProvider;
class LifecycleSource;
class MusicHomeSummaryRepository;
class MusicProvider;
class PullToRefresh;
class QScrollArea;
class QVBoxLayout;
class QuickAppOption;
class QuickAppsProvider;
class RecentPlayedVisibilityFilter;
class ThemeProvider;
// Declared here without its values. A scoped enum has int as its underlying type unless it states
// another, so this line and the definition agree as long as neither names a different type.
enum class AppLifecycleState;

// The first tab: the connected player's name, what it plays and where it goes, then the user's
// sections in the user's order (features, quick apps, recently played, favourite albums and
// artists). Each device's last summary shows at once from a cache kept for the process; a
// refresh replaces it, runs again silently when the app comes back, and stops when the tab is
// hidden. The page keeps the songs tab's first page of songs per device too.
class HomeScreen : public QWidget, public ShellTabPage {
    Q_OBJECT
public:
    // Waits of the page, shortened by tests.
    struct Timings {
        // These defaults belong to the struct, so assigning a fresh Timings{} puts back 500 ms and
        // 5 s after a test has shortened them.
        std::chrono::milliseconds resumeDelay{500};
        std::chrono::milliseconds playConfirmTimeout{5000};
    };
    // Returns a mutable reference, so a change made through it stays in force for later readers
    // until it is put back.
    static Timings &timings();

    // The cache is static and shared by all pages in the process, so clearing it affects more than
    // one instance.
    static void clearHomeSummaryCache();
    static bool hasCachedHomeSummary(const QString &cacheKey);

    // Registers the page as the Home tab's root.
    static void registerInShell();

    explicit HomeScreen(QWidget *parent = nullptr);
    ~HomeScreen() override;

    void handleBecameVisible() override;
    void handleBecameHidden() override;
    // Joins a running refresh; skipped while hidden or without a connection.
    QCoro::Task<> refreshRecentPlayed(bool silent = false);

    // Rules of the page, kept apart so they can be checked on their own.
    static QString _homeSampleRate(qint64 rate);
    static QString _homeAudioFormat(const QString &outputFormat, const std::optional<MusicModel> &song);
    static QString _normalizedHomeIdentity(const QString &text);
    // Static, so the device and its capabilities come in as arguments and no page state is read.
    // Either may be absent, and nullopt as the result means there is no key; test it before use.
    static std::optional<QString> _homeSummaryRequestTargetKey(const std::optional<ServiceInfo> &device,
                                                               const std::optional<ServiceCapabilities> &capabilities);
    static std::optional<QString> _homeSummaryCacheKey(const std::optional<ServiceInfo> &device,
                                                       const std::optional<ServiceCapabilities> &capabilities);
    static QList<RecentPlayedRecord> _recentPlayedForDisplay(const QList<RecentPlayedRecord> &records, const std::optional<MusicModel> &current,
                                                             bool chinaRegion);
    static QList<QMap<QString, QString>> _homeFavoriteAlbums(const QList<QMap<QString, QString>> &favoriteAlbums,
                                                             const QList<MusicModel> &collected);
    static QList<RecentlyCollectedArtistItem> _homeFavoriteArtists(const QList<RecentlyCollectedArtistItem> &summaryArtists,
                                                                   const QStringList &followed);

    // State, read by tests.
    const QList<RecentPlayedRecord> &recentRecords() const { return m_recentRecords; }
    // Returns a list by value, unlike recentRecords(), which hands out a reference to the stored
    // list that changes when the member does.
    QList<RecentPlayedRecord> recentForDisplay() const;
    QList<QMap<QString, QString>> favoriteAlbums() const;
    QList<RecentlyCollectedArtistItem> favoriteArtists() const;
    bool isRecentLoading() const { return m_recentLoading; }
    bool isCollectedLoading() const { return m_collectedLoading; }
    bool isArtistsLoading() const { return m_artistsLoading; }
    bool hasLoadedOnce() const { return m_loadedOnce; }
    std::optional<QString> recentErrorText() const { return m_recentError; }
    std::optional<MusicModel> libraryPreview() const { return m_libraryPreview; }
    bool isPlayAllBusy() const { return m_playAllBusy; }
    QString pendingPlayIdentity() const { return m_pendingPlayIdentity; }
    // A region not yet known counts as outside China here. Code that must tell "unknown" from "no"
    // has to look at the optional itself.
    bool inChinaRegion() const { return m_chinaRegion.value_or(false); }
    // The flight pointer doubles as the running flag, so it has to be reset when a refresh ends,
    // also after a failure or a cancel; otherwise the page would report a running refresh for
    // good.
    bool isRefreshRunning() const { return m_refreshFlight != nullptr; }
    int requestGeneration() const { return m_summaryLoad.generation(); }

    QScrollArea *scrollArea() const { return m_scroll; }
    PullToRefresh *pullToRefresh() const { return m_pull; }
    // Gives nullptr for a section that has no entry, because QHash::value falls back to a default
    // value; callers must check.
    QWidget *section(HomeSectionId id) const { return m_sections.value(int(id)); }
    QList<HomeSectionId> shownSections() const { return m_sectionOrder; }
    // How often a section's content was built.
    int sectionBuilds(HomeSectionId id) const { return m_sectionBuilds.value(int(id)); }

    // Actions of the page.
    QCoro::Task<> _playMusic(RecentPlayedRecord record);
    QCoro::Task<> _playAllMusicLibrary();
    QCoro::Task<> _handlePlayerDisplaySelection(DevicePlayerDisplayMode mode);
    void _openQuickApp(const QuickAppOption &option);
    void _openFavoriteAlbum(const QString &album, const QString &artist, const QString &coverArt, const QString &songCount);
    void _openFavoriteArtist(const RecentlyCollectedArtistItem &artist);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // One cached summary together with a time, stored per cache key in the static table below.
    struct CacheEntry {
        MusicHomeSummary summary;
        QDateTime arrived;
    };
    static QHash<QString, CacheEntry> &_homeSummaryCache();

    bool _isConnected() const;
    std::optional<QString> _requestTargetKey() const;
    std::optional<QString> _cacheKey() const;
    void _bindProviders();
    std::optional<bool> _isChinaMusicRegion() const;
    void _refreshRecentPlayedAfterRegionChange();
    void _handleDeviceConnectionChange();
    void _handleDeviceSettingsChanged();
    void _handleMusicChanged();
    void _handleLifecycle(AppLifecycleState state);
    void _clearHomeSummaryForDeviceChange();
    bool _applyCachedHomeSummary();
    void _cancelHomeSummaryRequest(const QString &reason);
    // Takes all three marks of a request. The generation tells two requests for the same device
    // apart, while the key tells devices apart.
    bool _isCurrentHomeRequest(int generation, const CancelToken &token, const QString &key) const;
    // The token and key are taken by value so that the coroutine frame owns them. References to a
    // caller's locals would dangle after the first suspension.
    QCoro::Task<> _performHomeRefresh(CancelToken token, QString key, int generation, bool silent);
    // Static with a QPointer instead of a member call: the page can be destroyed while the
    // coroutine is suspended, and self then reads as null. It must be tested again after each
    // co_await.
    static QCoro::Task<> _runHomeRefresh(QPointer<HomeScreen> self, CancelToken token, QString key, int generation, bool silent);
    void _handleHomeSummaryFailure(const QString &error, bool cacheApplied, int generation, const CancelToken &token, const QString &key);
    QCoro::Task<> _loadMusicLibraryPreview();
    QCoro::Task<> _refreshLocalFavorites();
    QCoro::Task<> _openQuickKugouMusic();
    void _startScreenMirroring(const QString &appName, const QString &displayName);
    bool _isCurrentRecentPlayedPlayRequest(int generation) const;
    void _firstSetUp();

    // Building.
    void _rebuildAll();
    void _rebuildSection(HomeSectionId id);
    // The list's backing array lives only as long as the calling expression, so the ids must be
    // used or copied before returning, not kept for later.
    void _rebuildSections(std::initializer_list<HomeSectionId> ids);
    void _buildSectionNow(HomeSectionId id);
    void _updateStrip();
    QWidget *_buildSectionContent(HomeSectionId id, QWidget *parent);
    QWidget *_buildFeatureBlock(QWidget *parent);
    QWidget *_buildQuickApps(QWidget *parent);
    QWidget *_buildRecent(QWidget *parent);
    // Describes one shelf without naming the type of its items: tile gets an index and returns the
    // widget for it. A default spec has count 0 and an empty tile; calling an empty std::function
    // throws, so tile must be set whenever count is above 0.
    struct ShelfSpec {
        QString title;
        QString emptyText;
        QString emptyIcon;
        QString listKey;
        int count = 0;
        int height = 140;
        int gap = 12;
        bool loading = false;
        std::function<QWidget *(int)> tile;
    };
    QWidget *_buildShelfSection(const ShelfSpec &spec, QWidget *parent);
    QWidget *_buildAlbums(QWidget *parent);
    QWidget *_buildArtists(QWidget *parent);
    QWidget *_buildSectionHeader(const QString &title, std::function<void()> onTap, QWidget *parent);
    QWidget *_buildSpinner(int height, QWidget *parent);
    void _openShortcut(int shortcutId);
    void _layoutColumn();

    // Shared ownership: a copy held by a suspended coroutine keeps the repository alive after the
    // page has gone. The QPointers below own nothing and turn null when their provider is
    // destroyed.
    std::shared_ptr<MusicHomeSummaryRepository> m_repository;
    QPointer<MdnsDeviceProvider> m_deviceProvider;
    QPointer<DeviceSettingsProvider> m_settingsProvider;
    QPointer<MusicProvider> m_musicProvider;
    QPointer<FavoriteProvider> m_favoriteProvider;
    QPointer<HomeSectionsProvider> m_sectionsProvider;
    QPointer<HomeShortcutsProvider> m_shortcutsProvider;
    QPointer<QuickAppsProvider> m_quickAppsProvider;
    QPointer<ThemeProvider> m_themeProvider;
    QPointer<LifecycleSource> m_lifecycle;
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<RecentPlayedVisibilityFilter> m_filter;

    bool m_wasConnected = false;
    std::optional<QString> m_storedKey;
    bool m_visible = true;
    // The home summary's read: which one is current, and its cancel token.
    PagedLoader m_summaryLoad;
    // Null while no refresh runs; isRefreshRunning() reads just this pointer.
    std::shared_ptr<AsyncOnce> m_refreshFlight;
    bool m_loadedOnce = false;
    bool m_coversPrecached = false;
    QList<RecentPlayedRecord> m_recentRecords;
    // The three loading flags start true, so a new page reports loading before any request was
    // made. They are separate, so each has to be cleared on its own, on failure too.
    bool m_recentLoading = true;
    bool m_collectedLoading = true;
    bool m_artistsLoading = true;
    // nullopt means no error, which is different from an error with an empty text.
    std::optional<QString> m_recentError;
    std::optional<MusicModel> m_libraryPreview;
    bool m_playAllBusy = false;
    QList<MusicModel> m_collected;
    QList<RecentlyCollectedArtistItem> m_summaryArtists;
    // Counted apart from the summary's generation, so starting a refresh does not by itself change
    // the number a play request is compared with.
    int m_playRequestGeneration = 0;
    QString m_pendingPlayIdentity;
    std::optional<bool> m_chinaRegion;
    QString m_playingPair;
    bool m_setUp = false;
    bool m_disposed = false;
    int m_resumeGeneration = 0;

    // The widget pointers start null, and accessors such as scrollArea() pass that null on until
    // the widgets are built.
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_appBar = nullptr;
    HomeAudioSignalStrip *m_strip = nullptr;
    // What stays in the 720 px content column while the shelves widen with the window.
    QList<QPointer<QWidget>> m_narrow;
    HomeAudioRouteIndicator *m_routeIndicator = nullptr;
    PullToRefresh *m_pull = nullptr;
    // Keyed by int(id), as section() reads it; an entry stored under any other number would not be
    // found.
    QHash<int, QWidget *> m_sections;
    QList<HomeSectionId> m_sectionOrder;
    QHash<int, int> m_sectionBuilds;
    // A set, so a section asked for twice before it is handled is held once.
    QSet<int> m_pendingSections;
    bool m_flushScheduled = false;
};
