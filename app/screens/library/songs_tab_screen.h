#pragma once

#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/repositories/paged_loader.h"
#include "data/services/api_errors.h"
#include "screens/library/list_position_strip.h"
#include "kit/widgets/music/song_list_actions.h"
#include "kit/widgets/music/track_list_model.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>
#include <optional>

class ListMoreFooter;
class MdnsDeviceProvider;
class CardDelegate;
class TrackRowDelegate;
class MusicProvider;
class PullToRefresh;
class QStackedLayout;
class QTimer;
class SmoothListView;
class SongListModel;

// Every song of the player's library, paged in 200 at a time in the page's sort order, as a list
// or a three-column grid. Plays a song, toggles its favourite optimistically, and runs the option sheet.
// Only the pages near the view keep their records: a page a page and a few screens away from the
// rows shown lets them go, and a page the view comes back to is read from the player again, its
// rows painted as placeholders until it arrives.
class SongsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    static constexpr int kCoverRefreshDelayMs = 2000;
    // Screens around the shown rows whose pages are read again when away; the pages kept reach
    // a page further.
    static constexpr int kReadAheadScreens = 3;
    static constexpr int kRefillRetryMs = 2000;

    struct Params {
        std::optional<QString> deviceSn;
        bool isActive = false;
        std::optional<QString> sortType;
        int refreshCounter = 0;
        bool isGridMode = false;
    };

    explicit SongsTab(const Params &params, QWidget *parent = nullptr);
    ~SongsTab() override;

    // The page built the tab anew with these values.
    void update(const Params &params);

    std::function<void()> onRefresh;
    std::function<void(const QString &)> onSortTypeResolved;

    // The sort value the device is sent for a UI value, and the UI value of a device's answer.
    static std::optional<QString> _toBackendSortType(const std::optional<QString> &uiSortType);
    static std::optional<QString> _fromBackendSortType(const std::optional<QString> &backend);

    // State, for the checks.
    SongListModel *model() const { return m_model; }
    SmoothListView *listView() const { return m_list; }
    bool isLoading() const { return m_load.isLoading(); }
    bool hasLoaded() const { return m_load.hasLoaded(); }
    bool hasMore() const { return m_load.hasMore(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    int currentPage() const { return m_load.nextPage(); }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    std::optional<QString> sortType() const { return _sortType; }
    std::optional<QString> pendingPlayIdentity() const { return _pendingPlayIdentity; }
    bool hasActiveRequest() const { return m_load.hasActiveRequest(); }
    // Pages being read again because the view came back to them.
    QList<int> refillingPages() const { return m_refills.keys(); }
    enum class View { loading, error, content, empty };
    View shownView() const;

    // Actions, as the rows and the sheet run them.
    QCoro::Task<> _loadMusicList(bool loadMore = false, bool useCache = true);
    QCoro::Task<> _refreshMusicList();
    QCoro::Task<> _playMusic(MusicModel song);
    QCoro::Task<> _toggleFavorite(MusicModel song);
    void _rollbackFavoriteStatus(const QString &songName, bool favourite);
    bool _containsSongName(const QString &name) const;
    QCoro::Task<> _reloadMusicListQuietly();
    void _scheduleCoverRefresh();
    void _showMusicOptions(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _applyView();
    void _placeFooter();
    void _installHandlers();
    void _clearHandlers();
    void _cancelActiveMusicListRequest(const QString &reason);
    void _showFirstScreen(bool fromCache);
    QCoro::Task<bool> _mainPathRestored(PagedLoader::Request request);
    // One page read from the repository: its reply, or the failure's text, or a cancel.
    struct PageRead {
        MusicResponse reply;
        QString failure;
        bool cancelled = false;
    };
    QCoro::Task<PageRead> _readPage(PagedLoader::Request request, std::optional<QString> sort);
    // A read that failed: the error shows in place of an empty list, the rows shown stay.
    void _showReadFailure(const QString &message);
    // Releases the read however the load ends.
    struct LoadLease {
        QPointer<SongsTab> tab;
        PagedLoader::Request request;
        ~LoadLease();
    };
    void _applyReply(const PagedLoader::Request &request, const MusicResponse &reply, const std::optional<QString> &sort);
    void _syncSortTypeFromResponse(const std::optional<QString> &sortType);
    void _cacheSongsIfNeeded(const std::optional<QString> &sort);
    void _setList(const QList<MusicModel> &songs);
    void _replaceFirst(const MusicModel &song, const MusicModel &with);
    void _onScroll();
    // Lets the records of pages far from the view go and reads the near ones that are away.
    void _keepNearView();
    QCoro::Task<> _refillPage(int page);
    void _cancelRefills();
    void _setGridMode(bool grid);
    bool _mainPathUsable() const;
    void _updateBusyTicker();
    SongListActions::Config _actionsConfig();
    void _bindActions();

    Params m_params;
    QPointer<MdnsDeviceProvider> m_mdns;
    QPointer<MusicProvider> m_music;

    TrackListModel *m_model;
    TrackRowDelegate *m_listDelegate;
    CardDelegate *m_gridDelegate;
    SongListActions *m_actions;
    SmoothListView *m_list = nullptr;
    ListPositionStrip *m_strip = nullptr;
    PullToRefresh *m_pull = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_contentView = nullptr;
    ListMoreFooter *m_footer = nullptr;
    QTimer *m_busyTicker = nullptr;
    QString m_errorShown;

    PagedLoader m_load;
    std::optional<QString> _sortType;
    std::optional<QString> _pendingPlayIdentity;
    bool _isInitialized = false;
    bool _pendingRefresh = false;
    QTimer *_coverRefreshTimer = nullptr;
    bool m_handlersInstalled = false;
    // The reads of pages the view came back to, by page; pages whose read brought fewer songs
    // than they listed (the library changed under the list), not asked again; the retry after a
    // failed read; and how many rows took the covers kept on this machine (their pages, read again,
    // take them too).
    QHash<int, CancelToken> m_refills;
    QSet<int> m_shortPages;
    QTimer *m_refillRetry = nullptr;
    int _localPathRows = 0;
};
