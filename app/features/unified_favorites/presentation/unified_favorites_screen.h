#pragma once

#include "features/unified_favorites/application/favorite_hub_controller.h"
#include "features/unified_favorites/application/favorite_playback_coordinator.h"
#include "features/unified_favorites/domain/favorite_section_definition.h"
#include "features/unified_favorites/domain/favorite_source_state.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DeviceFavoriteAvailabilityService;
class DeviceSettingsProvider;
class FavoriteItemsDelegate;
class FavoriteItemsModel;
class FavoriteSectionView;
class FavoriteSidewaysScroll;
class FavoritesHeader;
class FavoritesHeaderTitle;
class LibraryClient;
class LibraryEditClient;
class MdnsDeviceProvider;
class MusicProvider;
class ThemeProvider;
class PullToRefresh;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SmoothListView;
class AppButton;

// Everything kept as favourite on the player and in the streaming services, one tab per source:
// the library, the recently played list, Apple Music, and NetEase and Kugou in a Greater-China
// time zone. The screen owns the gateways, the hub controller and the playback coordinator of
// its region; a fingerprint of the connection, the installed music apps and the NetEase sign-in
// state (the environment key) decides when every source reloads.
class UnifiedFavoritesScreen : public QWidget {
    Q_OBJECT
public:
    // Builds the gateways of a region; tests give in-process services for the streaming sources.
    using GatewayFactory = std::function<FavoriteHubController::Gateways(bool isChina, std::shared_ptr<DeviceFavoriteAvailabilityService>)>;
    static void setGatewayFactoryForTesting(GatewayFactory factory);
    static FavoriteHubController::Gateways defaultGateways(LibraryClient &library, LibraryEditClient &edits, bool isChina,
                                                           std::shared_ptr<DeviceFavoriteAvailabilityService> availability);

    explicit UnifiedFavoritesScreen(QWidget *parent = nullptr);
    ~UnifiedFavoritesScreen() override;
    static void open(QWidget *context);

    FavoriteHubController *hub() const { return m_hub; }
    FavoritePlaybackCoordinator *playback() const { return m_playback; }
    QString appliedEnvironmentKey() const { return m_appliedKey; }
    bool isRegionRefreshRunning() const { return m_regionRefreshRunning; }
    int regionRefreshRequests() const { return m_regionRefreshRequests; }
    int hubBuilds() const { return m_hubBuilds; }
    QList<FavoriteSource> tabSources() const;
    // The ids of the sections shown under the selected tab (none for the recent list).
    QStringList visibleSectionIds() const;
    // What the selected tab shows.
    enum class Content { spinner, panel, sections, recent };
    Content shownContent() const;
    bool isRemoving(const QString &stableKey) const { return m_removingKeys.contains(stableKey); }
    QString environmentKey() const;
    FavoriteSectionView *sectionView(const QString &id) const;
    SmoothListView *recentList() const { return m_recentList; }
    FavoriteItemsModel *recentModel() const { return m_recentModel; }
    FavoriteItemsDelegate *recentDelegate() const { return m_recentDelegate; }

    QCoro::Task<> selectSource(FavoriteSource source);
    QCoro::Task<> openItem(FavoriteSectionDefinition section, FavoriteItem item);
    QCoro::Task<> openFullList(FavoriteSectionDefinition section);
    // The source's page, or its sign-in with signIn; back here the source loads again, and the
    // recent plays follow a streaming source.
    QCoro::Task<> openSource(FavoriteSource source, bool signIn = false);
    QCoro::Task<> createLocalPlaylist();
    void showFavoriteSongActions(QWidget *context, const FavoriteItem &item);
    QCoro::Task<> showRecentSongActions(QWidget *context, FavoriteItem item);
    QCoro::Task<> removeRecentItem(FavoriteItem item);
    // The sheet the song menus open; tests watch it instead of the sheet.
    using SongOption = std::function<void(const QString &key, const MusicModel &song)>;
    using SongSheet =
        std::function<void(QWidget *context, const MusicModel &song, bool showFavorite, std::function<void()> onRemove, SongOption onOption)>;
    static void setSongSheetForTesting(SongSheet sheet);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _bindProviders();
    std::optional<bool> _regionDecision() const;
    void _synchronizeSourcesForRegion();
    void _requestRegionRefresh();
    void _handleDeviceSettingsChanged();
    void _rebuildSourcesForRegion(bool isChina);
    void _handleNetEaseExpiry();
    void _build();
    void _synchronizeEnvironment();
    void _rebuildTabs();
    void _updateContent();
    void _updateSections(FavoriteSource source, const FavoriteSourceState &state);
    void _updateRecent(const FavoriteSourceState &state);
    void _updatePanel(const FavoriteAvailability &availability);
    void _handleRecentLocalOption(QWidget *context, const QString &key, const MusicModel &song);
    void _applyTheme();

    // Region and sources.
    QPointer<FavoriteHubController> m_hub;
    QPointer<FavoritePlaybackCoordinator> m_playback;
    std::optional<bool> m_regionFlag;
    QPointer<DeviceSettingsProvider> m_settings;
    QPointer<MdnsDeviceProvider> m_devices;
    QPointer<ThemeProvider> m_theme;
    QPointer<MusicProvider> m_music;
    bool m_regionRefreshRunning = false;
    int m_regionRefreshRequests = 0;
    int m_hubBuilds = 0;
    QString m_appliedKey;
    QString m_pendingKey;
    QSet<QString> m_removingKeys;
    bool m_closing = false;

    // Views.
    QWidget *m_column;
    FavoritesHeaderTitle *m_title;
    FavoritesHeader *m_header;
    QScrollArea *m_tabScroll;
    FavoriteSidewaysScroll *m_tabScrolling;
    QWidget *m_tabStrip;
    QHash<int, QWidget *> m_tabs;
    std::optional<FavoriteSource> m_previousTab;
    double m_tabProgress = 1.0;
    QStackedWidget *m_content;
    QWidget *m_spinner;
    QWidget *m_panel;
    QLabel *m_panelMessage;
    QLabel *m_panelHint;
    AppButton *m_panelButton;
    bool m_panelSignIn = false;
    QScrollArea *m_sectionsScroll;
    QWidget *m_sectionsHost;
    QVBoxLayout *m_sectionsLayout;
    PullToRefresh *m_sectionsPull;
    QWidget *m_entryCard = nullptr;
    std::optional<FavoriteSource> m_sectionsSource;
    QStringList m_sectionIds;
    QHash<QString, FavoriteSectionView *> m_sectionViews;
    QStackedWidget *m_recentStack;
    QWidget *m_recentSkeleton;
    QWidget *m_recentFailure;
    QLabel *m_recentFailureText;
    QWidget *m_recentEmpty;
    SmoothListView *m_recentList;
    FavoriteItemsModel *m_recentModel;
    FavoriteItemsDelegate *m_recentDelegate;
    PullToRefresh *m_recentPull;
};

// One section preview: its header (a click opens the full list when there is something to show)
// and its body (placeholder shapes, a failure with retry, "no content", a row of cards or pages
// of three songs).
class FavoriteSectionView : public QWidget {
    Q_OBJECT
public:
    enum class Body { skeleton, failure, empty, songs, collections };
    FavoriteSectionView(FavoriteSectionDefinition definition, bool canCreate, QPointer<FavoritePlaybackCoordinator> playback,
                        QWidget *parent = nullptr);
    void setState(const FavoriteSectionState &state);
    Body body() const { return m_body; }
    bool headerOpens() const;
    const FavoriteSectionDefinition &definition() const { return m_definition; }
    FavoriteItemsModel *model() const { return m_model; }
    FavoriteItemsDelegate *delegate() const { return m_delegate; }
    QWidget *strip() const;
    QString failureText() const;
    void refreshStates();
    // The page width of the song previews at a column width.
    void setColumnWidth(int width);

Q_SIGNALS:
    void headerClicked();
    void retryClicked();
    void itemClicked(const FavoriteItem &item);
    void menuClicked(const FavoriteItem &item);
    void createClicked();

private:
    FavoriteSectionDefinition m_definition;
    bool m_canCreate;
    FavoriteSectionState m_state;
    Body m_body = Body::skeleton;
    class QAbstractButton *m_header;
    QStackedWidget *m_stack;
    QWidget *m_skeleton;
    class QAbstractButton *m_failure;
    QLabel *m_empty;
    class QListView *m_list;
    FavoriteItemsModel *m_model;
    FavoriteItemsDelegate *m_delegate;
};
