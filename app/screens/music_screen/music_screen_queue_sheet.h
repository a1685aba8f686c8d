#pragma once

#include "kit/navigation/route.h"
#include "screens/music_screen/music_screen_queue_rules.h"
#include "screens/music_screen/queue_window.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MdnsDeviceProvider;
class ThirdPartyMusicInfo;
class MusicProvider;
class PlayerIconButton;
class PullToRefresh;
class QLabel;
class QStackedLayout;
class QTimer;
class QToolButton;
class QVariantAnimation;

// The play queue of the now-playing page: the loaded window of the device's queue in pages of
// 500, its paging, de-duplication, scroll anchor and focus, and the row actions (play, remove,
// clear). It lives with the page; each opening of the sheet starts from an empty window.
class PlaylistSheetController : public QObject {
    Q_OBJECT
public:
    struct Deps {
        MusicProvider *music = nullptr;
        MdnsDeviceProvider *connection = nullptr;
        // Monotonic milliseconds; the throttles read it.
        std::function<qint64()> clock;
        int pageTimeoutMs = 18000;
    };
    PlaylistSheetController(Deps deps, QObject *parent = nullptr);
    // The colour a message is shown in: the pop-up colour, orange, or red.
    enum class Tone { info, warning, error };

    // ---- The sheet's life.
    void open();
    void close();
    bool isSheetOpen() const { return m_sheetOpen; }
    // Logs the time from opening to the sheet's first frame.
    void logFirstFrame() const;

    // ---- State for the view and the tests.
    const QList<CurrentPlaylistItem> &items() const { return m_window.items(); }
    qint64 windowStart() const { return m_window.windowStart(); }
    qint64 total() const { return _playlistTotal; }
    int nextPage() const { return _playlistNextPage; }
    bool hasMore() const { return _playlistHasMore; }
    bool isLoading() const { return _isLoadingPlaylist; }
    bool hasLoaded() const { return _hasLoadedPlaylist; }
    bool isClearing() const { return _isClearingPlaylist; }
    int generation() const { return _playlistGeneration; }
    qint64 currentIndex() const { return _playlistCurrentIndex; }
    qint64 currentPage() const { return _playlistCurrentPage; }
    const std::optional<CurrentPlaylistItem> &currentItem() const { return _playlistCurrentItem; }
    bool isRemoving(const QString &key) const { return _removingPlaylistItemKeys.contains(key); }
    // Loading more by scrolling starts 450 ms after the sheet opened.
    bool autoLoadArmed() const;
    void setClock(std::function<qint64()> clock);
    void setPageTimeoutMs(int ms) { m_d.pageTimeoutMs = ms; }
    // The count in the header: the total when known, else the loaded rows.
    qint64 shownCount() const;
    bool canRemoveRows() const;
    bool canClear() const;
    std::optional<QString> currentRowKey() const;
    qsizetype currentRowIndex() const;

    // ---- Paging and scrolling.
    QCoro::Task<> loadPlaylistPage(bool reset);
    // The view reports scrolling: userDrag for a scroll the user made, remaining = max − offset.
    void onScroll(double offset, double remaining, bool userDrag);
    void onScrollEnd();
    void _capturePlaylistScrollAnchor(double offset);
    // The offset to jump to after a reload, limited by the caller.
    std::optional<double> _restorePlaylistScrollAnchor() const;
    QCoro::Task<> _scrollToCurrentPlaylistItem();

    // ---- Row actions.
    QCoro::Task<> _playPlaylistSongWithoutClosing(CurrentPlaylistItem row);
    QCoro::Task<> _removeFromPlaylist(CurrentPlaylistItem row, qsizetype index);
    QCoro::Task<> _confirmAndClearPlaylist();
    // Asks the user to confirm a clear; set by the view (a dialog), or by tests.
    std::function<RouteFuture()> confirmClear;

    // Fetches one page, bounded by the page time-out; throws on failure.
    QCoro::Task<MusicScreenQueue::PlaylistPageResult> _fetchPlaylistPage(int page);
    // The same, with nothing for a failure and its text in failure.
    QCoro::Task<std::optional<MusicScreenQueue::PlaylistPageResult>> _tryFetchPlaylistPage(int page, QString &failure);

Q_SIGNALS:
    void changed();
    // A snack bar for the page: text (Chinese texts are shown in the active language), tone, duration.
    void message(const QString &text, PlaylistSheetController::Tone tone, int durationMs);
    void animateToIndex(qsizetype index);
    void restoreAnchor();
    // A load, play, removal, clear or focus finished (tests wait for it).
    void actionFinished();
    void _pageWaitSettled(int token);

private:
    void resetState();
    void applyPage(const MusicScreenQueue::PlaylistPageResult &result, bool replace);
    QCoro::Task<std::optional<bool>> playKugouRow(const CurrentPlaylistItem &row, const QString &c);
    QCoro::Task<std::optional<bool>> playNetEaseRow(const CurrentPlaylistItem &row, const QString &c);
    QCoro::Task<std::optional<bool>> playAppleMusicRow(const CurrentPlaylistItem &row, const QString &c);

    Deps m_d;
    MusicScreenQueue::QueueWindow m_window;
    qint64 _playlistTotal = 0;
    int _playlistNextPage = 0;
    bool _playlistHasMore = true;
    bool _isLoadingPlaylist = false;
    bool _hasLoadedPlaylist = false;
    bool _isClearingPlaylist = false;
    int _playlistGeneration = 0;
    qint64 _playlistCurrentIndex = -1;
    qint64 _playlistCurrentPage = -1;
    std::optional<CurrentPlaylistItem> _playlistCurrentItem;
    QSet<QString> _removingPlaylistItemKeys;
    // Rows taken out since the last page arrived: the device's later pages moved up by as many.
    int m_removedSincePage = 0;
    std::optional<QString> _playlistAnchorKey;
    double _playlistAnchorOffset = 0;
    qsizetype _playlistAnchorItemCount = 0;
    std::optional<double> _playlistAnchorPixels;
    bool m_sheetOpen = false;
    qint64 m_openedAt = 0;
    bool m_userDragging = false;
    std::optional<qint64> m_lastPageLoadedAt;
    int m_waitToken = 0;
    std::optional<QString> m_activeSongKey;
    std::shared_ptr<const ThirdPartyMusicInfo> m_activeInfo;
};

// The queue list: 52 px rows painted with uniform sizes, the index, the title and artist, the
// playing row in the accent colour with an equaliser mark, a remove control (a ring while its
// request runs), and a footer ring while more rows load.
class PlaylistListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PlaylistListView(PlaylistSheetController *controller, QWidget *parent = nullptr);
    void refresh();
    void animateTo(qsizetype index);
    void jumpTo(double offset);
    double maxOffset() const;
    QRect rowRect(qsizetype index) const;
    QRect removeRect(qsizetype index) const;
    qsizetype rowAt(const QPoint &pos) const;
    qsizetype focusedRow() const { return m_focused; }
    void setFocusedRow(qsizetype row);

Q_SIGNALS:
    void rowActivated(qsizetype index);
    void removeRequested(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    int rowCount() const;
    PlaylistSheetController *m_c;
    qsizetype m_hover = -1;
    qsizetype m_focused = -1;
    qsizetype m_highlight = -1;
    bool m_userAction = false;
    QTimer *m_spin;
    int m_spinAngle = 0;
    QVariantAnimation *m_animation;
};

// The sheet's content: header (title and count, locate current, clear) over the body (a ring
// while the first page loads, the empty hint, or the list under pull-to-refresh).
class PlaylistSheet : public QWidget {
    Q_OBJECT
public:
    PlaylistSheet(PlaylistSheetController *controller, QWidget *parent = nullptr);
    PlaylistListView *list() const { return m_list; }
    QToolButton *focusButton() const { return m_focus; }
    QToolButton *clearButton() const { return m_clear; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *emptyLabel() const { return m_empty; }
    PullToRefresh *pullToRefresh() const { return m_pull; }
    // 0 loading, 1 empty, 2 list.
    int bodyState() const;

private:
    void rebuild();
    PlaylistSheetController *m_c;
    QLabel *m_title;
    QToolButton *m_focus;
    QToolButton *m_clear;
    QWidget *m_clearRing;
    QStackedLayout *m_body;
    QWidget *m_loading;
    QLabel *m_empty;
    PlaylistListView *m_list;
    PullToRefresh *m_pull;
    bool m_firstItemsShown = false;
};
