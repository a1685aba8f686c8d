/*
 * Runs the playback queue sheet: paging through the device's queue, jumping to the current track,
 * playing or removing a row and clearing the lot. The controller holds a window of loaded rows
 * plus paging state, and talks to the device in coroutines. The list view paints those rows and
 * turns input into signals, which the sheet hands back to the controller as detached tasks. State
 * changes return through changed(), on which the sheet rebuilds header, body and list. Loads are
 * ignored until open() has run, and the sheet may close during a wait, so loads, focus jumps,
 * removals and clears check that before storing results.
 */
#include "screens/music_screen/music_screen_queue_sheet.h"

#include "applemusic/data/services/apple_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/mixed_playback_skip_control_policy.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "core/utils/timeout_exception.h"
#include "data/models/music_model.h"
#include "data/models/service_capabilities.h"
#include "data/models/third_party_music_info.h"
#include "generated/l10n/app_localizations.h"
#include "screens/music_screen/music_screen_queue_services.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <cmath>

using namespace MusicScreenQueue;

namespace {

constexpr qint64 kArmDelayMs = 450;
// The span is inclusive: a page stored at 2000 ms blocks automatic loads up to and including 2650,
// so the next can start at 2651. A failed load stamps the time as well.
constexpr qint64 kLoadMoreThrottleMs = 650;
// Pixels left below the viewport under which a user scroll asks for the next page. The test in
// onScroll is strict, so 311 loads and 312 does not.
constexpr double kLoadMoreDistancePx = 312;
constexpr int kFocusAnimationMs = 260;
const QColor kCurrentAccent = QColor::fromRgba(0xFF6BB6FF);

void log(const QString &text) { LogUtils::i(QStringLiteral("[MusicScreen] ") + text); }

} // namespace

// ======================================================================================
// Controller.

PlaylistSheetController::PlaylistSheetController(Deps deps, QObject *parent)
    : QObject(parent)
    , m_d(std::move(deps))
{
    // Arming, throttling and elapsed times are all differences between two readings of this clock.
    // The fallback is monotonic, so a change of the system time cannot stretch or shrink them.
    if (!m_d.clock)
        m_d.clock = [] { return MonotonicClock::elapsedMilliseconds(); };
    if (m_d.music) {
        // The rows and the focus button follow the current track only, not progress ticks.
        connect(m_d.music, &MusicProvider::changed, this, [this] {
            // Path, title and track number are joined with a null character between them, so that
            // "ab" + "c" and "a" + "bc" give different keys. No song gives nullopt, which stays
            // distinct from a song whose fields are all empty.
            const std::optional<MusicModel> &song = m_d.music->currentMusic();
            const ThirdPartyMusicInfoPtr &info = m_d.music->thirdPartyMusicInfo();
            const std::optional<QString> songKey = song ? std::optional<QString>(song->path() + QChar(0) + song->displayTitle()
                                                                                 + QChar(0) + QString::number(song->trackId().value_or(0)))
                                                        : std::nullopt;
            // The third-party info is compared by value, not by pointer: a new object with the
            // same content counts as unchanged, and two nulls count as equal.
            const bool same = songKey == m_activeSongKey
                              && ((!info && !m_activeInfo) || (info && m_activeInfo && *info == *m_activeInfo));
            if (same)
                return;
            // The new track is remembered even while the sheet is closed, so that the next
            // comparison is against the latest track; only the signal depends on the sheet being
            // open.
            m_activeSongKey = songKey;
            m_activeInfo = info;
            if (m_sheetOpen)
                Q_EMIT changed();
        });
    }
}

// Returns the paging state to "nothing asked yet": no rows, not loaded, more to come. The wait
// token is left out on purpose of this list of resets: it has to keep counting, so that a fetch
// begun before the reset does not share its number with one begun after.
void PlaylistSheetController::resetState()
{
    m_window.clear();
    _removingPlaylistItemKeys.clear();
    _isClearingPlaylist = false;
    _isLoadingPlaylist = false;
    _hasLoadedPlaylist = false;
    _playlistHasMore = true;
    _playlistNextPage = 0;
    _playlistTotal = 0;
    _playlistCurrentIndex = -1;
    _playlistCurrentPage = -1;
    _playlistCurrentItem.reset();
    _playlistAnchorKey.reset();
    _playlistAnchorOffset = 0;
    _playlistAnchorItemCount = 0;
    _playlistAnchorPixels.reset();
    m_removedSincePage = 0;
    m_userDragging = false;
    m_lastPageLoadedAt.reset();
}

// Keeps scrolls during the first moments from loading a page. A sheet opened at 1000 ms is armed
// from 1450 on; a closed one is never armed.
bool PlaylistSheetController::autoLoadArmed() const
{
    return m_sheetOpen && m_d.clock() - m_openedAt >= kArmDelayMs;
}

void PlaylistSheetController::setClock(std::function<qint64()> clock)
{
    m_d.clock = std::move(clock);
}

// Prepares the state but requests no page itself; the caller has to follow with
// loadPlaylistPage(true). Until that is answered there are no rows and hasLoaded is false, which
// the sheet shows as its loading ring.
void PlaylistSheetController::open()
{
    log(QStringLiteral("播放列表弹窗打开请求 -> clearedPreviousItems: ") + QString::number(m_window.items().size())
        + QStringLiteral(", willReload: true"));
    resetState();
    m_sheetOpen = true;
    m_openedAt = m_d.clock();
    Q_EMIT changed();
}

void PlaylistSheetController::close()
{
    // The flag drops before the state is wiped and announced. A load, focus jump or removal whose
    // answer arrives while the sheet is closed sees it and leaves the wiped state alone.
    m_sheetOpen = false;
    resetState();
    Q_EMIT changed();
}

void PlaylistSheetController::logFirstFrame() const
{
    if (!m_sheetOpen)
        return;
    log(QStringLiteral("播放列表弹窗首帧完成 -> elapsedMs: ") + QString::number(m_d.clock() - m_openedAt) + QStringLiteral(", items: ")
        + QString::number(m_window.items().size()) + QStringLiteral(", total: ") + QString::number(_playlistTotal));
}

// The device's total covers rows that are not loaded yet, so it wins when it is at least 1.
// Otherwise the number of loaded rows stands in.
qint64 PlaylistSheetController::shownCount() const
{
    return _playlistTotal >= 1 ? _playlistTotal : m_window.items().size();
}

namespace {

// Shared gate for removing rows and clearing. Both need the two providers, a local source, no
// mixed-playback skip queue, loaded rows that do not mix sources, and a device that reports the
// matching capability. The capability getter comes in as a member pointer, so the two actions
// differ in that last test alone.
bool queueActionAllowed(MusicProvider *music, MdnsDeviceProvider *connection, const QList<CurrentPlaylistItem> &items,
                        bool (ServiceCapabilities::*flag)() const)
{
    if (!music || !connection || !music->isLocalSource() || connection->playbackCommands().isMixedPlaybackSkipQueue())
        return false;
    // Each loaded row is reduced to its source. The check sees the loaded window only, so the
    // result can change when a further page brings in a row from another source.
    QList<std::optional<QString>> sources;
    sources.reserve(items.size());
    for (const CurrentPlaylistItem &item : items)
        sources.append(MixedPlaybackSkipControlPolicy::resolvePlaylistItemSource(item.musicPath(), item.sourcePlatform()));
    if (MixedPlaybackSkipControlPolicy::hasMixedPlaylistSources(sources))
        return false;
    // The capabilities are optional: until the device has reported them, the answer is no.
    const std::optional<ServiceCapabilities> &caps = connection->serviceCapabilities();
    return caps && ((*caps).*flag)();
}

} // namespace

bool PlaylistSheetController::canRemoveRows() const
{
    return queueActionAllowed(m_d.music, m_d.connection, m_window.items(), &ServiceCapabilities::supportsHttpCurrentPlaylistRemoveV1);
}

bool PlaylistSheetController::canClear() const
{
    return queueActionAllowed(m_d.music, m_d.connection, m_window.items(), &ServiceCapabilities::supportsHttpCurrentPlaylistClearV1);
}

qsizetype PlaylistSheetController::currentRowIndex() const
{
    if (!m_d.music)
        return -1;
    const std::optional<MusicModel> &song = m_d.music->currentMusic();
    return _resolveCurrentPlaylistItemIndex(m_window, song ? &*song : nullptr, m_d.music->thirdPartyMusicInfo().get());
}

std::optional<QString> PlaylistSheetController::currentRowKey() const
{
    // Besides the current song, this lookup is given the item the device named as current, which
    // currentRowIndex() does not use. The list view marks the playing row by this key.
    if (!m_d.music)
        return std::nullopt;
    const std::optional<MusicModel> &song = m_d.music->currentMusic();
    return _resolveCurrentPlaylistItemKey(m_window, _playlistCurrentItem, song ? &*song : nullptr,
                                          m_d.music->thirdPartyMusicInfo().get());
}

// ---- Fetching.

QCoro::Task<PlaylistPageResult> PlaylistSheetController::_fetchPlaylistPage(int page)
{
    // Asks the device for one page and gives up after pageTimeoutMs. Success returns the converted
    // page; a timeout or a device error is thrown, and _tryFetchPlaylistPage turns that into a
    // text.
    const QString type = PreferencesUtils::instance().getPlayType();
    log(QStringLiteral("播放列表分页请求开始 -> 播放类型: ") + type + QStringLiteral(", page: ") + QString::number(page)
        + QStringLiteral(", pageSize: ") + QString::number(kPageSize));
    QElapsedTimer stopwatch;
    stopwatch.start();

    // The device call races the sheet's own bound; whichever settles first wins, the other is dropped.
    struct Wait {
        bool settled = false;
        std::optional<CurrentPlaylistResponse> reply;
        QString error;
    };
    // The outcome is shared rather than local because the device call may answer after this
    // coroutine has already timed out and ended; its late write then still has somewhere valid to
    // go.
    auto wait = std::make_shared<Wait>();
    // All fetches of this controller use the same signal, so each one takes its own number and
    // waits for exactly that.
    const int token = ++m_waitToken;
    QPointer<PlaylistSheetController> self(this);
    // Everything the device call needs is passed as a parameter and nothing is captured. A
    // coroutine keeps its parameters in its frame, while the captures would die with the temporary
    // lambda at the first suspension.
    [](QPointer<PlaylistSheetController> owner, QPointer<MdnsDeviceProvider> connection, std::shared_ptr<Wait> state, int page,
       QString type, int token) -> QCoro::Task<> {
        std::optional<CurrentPlaylistResponse> reply;
        QString error;
        if (!connection) {
            error = QStringLiteral("获取播放列表失败");
        } else {
            try {
                CurrentPlaylistResponse answer = co_await connection->playbackCommands().getCurrentPlaylist(page, type);
                reply = std::move(answer);
            } catch (...) {
                error = errorText(std::current_exception());
            }
        }
        // The timer got there first. The fetch has been reported as timed out, so this answer is
        // dropped.
        if (state->settled)
            co_return;
        state->settled = true;
        state->reply = std::move(reply);
        state->error = error;
        if (owner)
            Q_EMIT owner->_pageWaitSettled(token);
    }(self, QPointer<MdnsDeviceProvider>(m_d.connection), wait, page, type, token);

    bool timedOut = false;
    // The device call can finish without suspending, for example when there is no connection. Its
    // signal has then already gone out, and waiting for it now would wait for nothing, so the wait
    // is skipped.
    if (!wait->settled) {
        auto *bound = new QTimer(this);
        bound->setSingleShot(true);
        connect(bound, &QTimer::timeout, this, [this, wait, token] {
            if (wait->settled)
                return;
            wait->settled = true;
            Q_EMIT _pageWaitSettled(token);
        });
        bound->start(m_d.pageTimeoutMs);
        // A signal carrying another token belongs to a different fetch; the loop goes back to
        // waiting until its own number arrives.
        for (;;) {
            const int settled = co_await qCoro(this, &PlaylistSheetController::_pageWaitSettled);
            if (settled == token)
                break;
        }
        // The timer settles the wait without writing a reply or an error, and that is how a
        // timeout is told from an answer.
        timedOut = !wait->reply && wait->error.isEmpty();
        bound->deleteLater();
    }
    if (timedOut)
        throw TimeoutException(QStringLiteral("播放列表分页请求超时(18s)"), std::chrono::milliseconds(m_d.pageTimeoutMs));
    if (!wait->reply)
        throw std::runtime_error(wait->error.toStdString());
    const CurrentPlaylistResponse &reply = *wait->reply;
    // An unexpected code is logged but does not end the fetch: the reply is still turned into a
    // page result below.
    if (reply.code != 1 && reply.code != 200)
        log(QStringLiteral("获取播放列表数据失败: ") + reply.message.value_or(QString()));
    PlaylistPageResult result = pageResultFrom(reply, page);
    log(QStringLiteral("获取播放列表分页成功 -> 播放类型: ") + type + QStringLiteral(", page: ") + QString::number(page)
        + QStringLiteral(", items: ") + QString::number(result.rawCount) + QStringLiteral(", loaded: ")
        + QString::number(result.pageStart + result.rawCount) + QStringLiteral(", total: ") + QString::number(result.total)
        + QStringLiteral(", currentIndex: ") + QString::number(result.currentIndex) + QStringLiteral(", currentPage: ")
        + QString::number(result.currentPage) + QStringLiteral(", elapsedMs: ") + QString::number(stopwatch.elapsed()));
    co_return result;
}

QCoro::Task<std::optional<PlaylistPageResult>> PlaylistSheetController::_tryFetchPlaylistPage(int page, QString &failure)
{
    // Exceptions end here, so callers handle one kind of failure: no value, with the reason in
    // failure. The string is held by reference across the wait, so it must live in the awaiting
    // coroutine's frame, as it does in both callers.
    try {
        co_return co_await _fetchPlaylistPage(page);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    co_return std::nullopt;
}

void PlaylistSheetController::applyPage(const PlaylistPageResult &result, bool replace)
{
    // Replacing also moves the start of the window to the page's own position, so after a focus
    // jump the window can begin in the middle of the queue.
    if (replace) {
        m_window._replacePlaylistItems(result.items, result.pageStart);
    } else if (m_removedSincePage > 0) {
        // The page was asked again after removals: rows already shown stay as they are.
        QList<CurrentPlaylistItem> fresh;
        // The page asked for again overlaps the window, and appending it whole would show rows
        // twice. Rows whose stable key is already present are left out.
        for (const CurrentPlaylistItem &item : result.items)
            if (m_window.indexOfKey(_playlistItemStableKey(item)) < 0)
                fresh.append(item);
        m_window._appendPlaylistItems(fresh);
    } else {
        m_window._appendPlaylistItems(result.items);
    }
    m_removedSincePage = 0;
    _playlistTotal = result.total;
    // Loading carries on downwards from whichever page was stored last, including one reached by a
    // focus jump.
    _playlistNextPage = result.page + 1;
    _playlistCurrentIndex = result.currentIndex;
    _playlistCurrentPage = result.currentPage;
    _playlistCurrentItem = result.currentItem;
    // The device's flag alone is not enough; the window must also end short of the total. A window
    // starting at 100 with 50 rows and a total of 150 has reached the end, since 150 < 150 is
    // false.
    _playlistHasMore = result.hasMore && (m_window.windowStart() + m_window.items().size() < result.total);
    _isLoadingPlaylist = false;
    _hasLoadedPlaylist = true;
}

QCoro::Task<> PlaylistSheetController::loadPlaylistPage(bool reset)
{
    // One load at a time, and none during a clear. A reset load ignores _playlistHasMore, so it
    // can start again after a failure or the end of the queue has turned that flag off.
    if (!m_sheetOpen || _isLoadingPlaylist || _isClearingPlaylist || (!reset && !_playlistHasMore))
        co_return;
    // The clear action raises the generation. A page requested under an older number describes a
    // queue that is being emptied and must not be stored.
    const int g = _playlistGeneration;
    // After removals the device's later rows moved up: ask again for the page the window ends in.
    const int page = reset ? 0 : std::max(0, int((qint64(_playlistNextPage) * kPageSize - m_removedSincePage) / kPageSize));
    // The anchor has to be taken before the window is cleared, because capturing does nothing
    // without rows. For the same reason the scroll back to 0, when the list empties, cannot
    // overwrite it.
    if (reset)
        _capturePlaylistScrollAnchor(_playlistAnchorPixels.value_or(0));
    _isLoadingPlaylist = true;
    if (reset) {
        _hasLoadedPlaylist = false;
        m_window.clear();
        _playlistTotal = 0;
        _playlistNextPage = 0;
        _playlistHasMore = true;
        _playlistCurrentIndex = -1;
        _playlistCurrentPage = -1;
        _playlistCurrentItem.reset();
        m_removedSincePage = 0;
    } else {
        _hasLoadedPlaylist = !m_window.items().isEmpty();
    }
    Q_EMIT changed();
    QPointer<PlaylistSheetController> self(this);
    QString failure;
    const std::optional<PlaylistPageResult> result = co_await _tryFetchPlaylistPage(page, failure);
    if (!self)
        co_return;
    // The loading flag needs no reset here: close() and the clear action have both already lowered
    // it.
    if (!m_sheetOpen || _playlistGeneration != g) {
        Q_EMIT actionFinished();
        co_return;
    }
    if (!result) {
        log(QStringLiteral("加载播放列表失败: ") + failure);
        // Marking the list as loaded swaps the ring for the empty hint when there are no rows.
        // Turning _playlistHasMore off keeps further scrolling from repeating the failed request.
        _isLoadingPlaylist = false;
        _hasLoadedPlaylist = true;
        _playlistHasMore = false;
        m_lastPageLoadedAt = m_d.clock();
        Q_EMIT changed();
        Q_EMIT actionFinished();
        co_return;
    }
    applyPage(*result, reset);
    m_lastPageLoadedAt = m_d.clock();
    Q_EMIT changed();
    // This must follow changed(): the list has to know the new rows before a position among them
    // can be restored.
    if (reset)
        Q_EMIT restoreAnchor();
    Q_EMIT actionFinished();
}

// ---- Scrolling.

void PlaylistSheetController::onScroll(double offset, double remaining, bool userDrag)
{
    // One user scroll sets the flag and it stays set until the scroll ends or a load uses it up,
    // so later scroll steps that are not marked as the user's still count.
    if (userDrag)
        m_userDragging = true;
    // Runs on every scroll, including jumps and animations, so the anchor follows the visible
    // position whether or not a load starts.
    _capturePlaylistScrollAnchor(offset);
    const qint64 now = m_d.clock();
    const bool throttled = m_lastPageLoadedAt && now - *m_lastPageLoadedAt <= kLoadMoreThrottleMs;
    // All conditions must hold: the sheet has been open long enough, the user scrolled, no page
    // landed just now, the end is near, more rows exist and no load is running. Using up the drag
    // flag means the next page needs a fresh user scroll.
    if (autoLoadArmed() && (m_userDragging || userDrag) && !throttled && remaining < kLoadMoreDistancePx && _playlistHasMore
        && !_isLoadingPlaylist) {
        m_userDragging = false;
        runDetached(loadPlaylistPage(false), QStringLiteral("queue load more"));
    }
}

void PlaylistSheetController::onScrollEnd()
{
    m_userDragging = false;
}

void PlaylistSheetController::_capturePlaylistScrollAnchor(double offset)
{
    const QList<CurrentPlaylistItem> &rows = m_window.items();
    if (rows.isEmpty())
        return;
    // A negative, infinite or NaN offset counts as the top. The position is split into a row and a
    // distance into it: if rows were 50 pixels high, an offset of 130 would give row 2 and 30. The
    // key of that row lets the place be found again when rows shift.
    const double p = std::isfinite(offset) && offset > 0 ? offset : 0;
    const qsizetype r = std::clamp<qsizetype>(qsizetype(std::floor(p / kRowHeight)), 0, rows.size() - 1);
    _playlistAnchorKey = _playlistItemStableKey(rows.at(r));
    _playlistAnchorItemCount = rows.size();
    _playlistAnchorOffset = std::clamp(p - double(r) * kRowHeight, 0.0, double(kRowHeight));
    _playlistAnchorPixels = p;
}

std::optional<double> PlaylistSheetController::_restorePlaylistScrollAnchor() const
{
    const QList<CurrentPlaylistItem> &rows = m_window.items();
    if (rows.isEmpty())
        return std::nullopt;
    // With an unchanged row count the pixel position is used as it was. Otherwise the anchor row
    // is looked up by key and the distance into it added; if that row is gone, the old pixel
    // position is the last resort. No rows, or nothing captured, gives nullopt and the caller does
    // not scroll.
    if (_playlistAnchorItemCount == rows.size())
        return _playlistAnchorPixels;
    if (_playlistAnchorKey) {
        const qsizetype r = m_window.indexOfKey(*_playlistAnchorKey);
        if (r >= 0)
            return double(r) * kRowHeight + _playlistAnchorOffset;
    }
    return _playlistAnchorPixels;
}

QCoro::Task<> PlaylistSheetController::_scrollToCurrentPlaylistItem()
{
    if (_isClearingPlaylist)
        co_return;
    // Finds the current row among the loaded ones in falling order of trust: the track the music
    // provider reports, then the item the device named as current, then the device's numeric
    // index. A fresh page result takes precedence over the stored values.
    const auto loadedFocus = [this](const PlaylistPageResult *result) -> qsizetype {
        const qsizetype i = currentRowIndex();
        if (i >= 0)
            return i;
        const std::optional<CurrentPlaylistItem> &x = result && result->currentItem ? result->currentItem : _playlistCurrentItem;
        if (x) {
            const qsizetype k = m_window.indexOfKey(_playlistItemStableKey(*x));
            if (k >= 0)
                return k;
        }
        // The device's index counts from the start of the queue, the rows from the start of the
        // window. With a window starting at 100, index 130 is row 30, while index 90 gives -10 and
        // means not loaded.
        const qint64 index = (result ? result->currentIndex : _playlistCurrentIndex) - m_window.windowStart();
        return index >= 0 && index < m_window.items().size() ? qsizetype(index) : -1;
    };
    const qsizetype f = loadedFocus(nullptr);
    if (f >= 0) {
        Q_EMIT animateToIndex(f);
        Q_EMIT actionFinished();
        co_return;
    }
    if (_isLoadingPlaylist) {
        Q_EMIT message(QStringLiteral("播放列表还在加载，请稍后再定位"), Tone::info, 1000);
        Q_EMIT actionFinished();
        co_return;
    }
    // The row is not loaded, so its page is needed: the one the device named, or else the one its
    // index falls in. With neither known there is nothing to request.
    qint64 target = _playlistCurrentPage >= 0 ? _playlistCurrentPage : (_playlistCurrentIndex >= 0 ? _playlistCurrentIndex / kPageSize : -1);
    if (target < 0) {
        Q_EMIT message(QStringLiteral("当前歌曲不在播放列表中"), Tone::info, 1000);
        Q_EMIT actionFinished();
        co_return;
    }
    _isLoadingPlaylist = true;
    _hasLoadedPlaylist = true;
    Q_EMIT changed();
    QPointer<PlaylistSheetController> self(this);
    QString failure;
    std::optional<PlaylistPageResult> result = co_await _tryFetchPlaylistPage(int(target), failure);
    if (self && m_sheetOpen && result) {
        // The track may have moved on while the page was under way, and the reply then points to
        // another page. That page is fetched once; a second change is not followed, so the jump
        // cannot chase a queue that keeps moving.
        const qint64 redirect = _resolvePlaylistFocusRedirectPage(*result);
        if (redirect >= 0) {
            log(QStringLiteral("当前播放页已变化，重新请求目标页 -> previousPage: ") + QString::number(target)
                + QStringLiteral(", targetPage: ") + QString::number(redirect));
            result = co_await _tryFetchPlaylistPage(int(redirect), failure);
        }
    }
    if (!self)
        co_return;
    if (!m_sheetOpen) {
        Q_EMIT actionFinished();
        co_return;
    }
    if (!result) {
        log(QStringLiteral("定位当前播放项失败: ") + failure);
        _isLoadingPlaylist = false;
        _hasLoadedPlaylist = true;
        Q_EMIT changed();
        Q_EMIT message(QStringLiteral("定位当前播放失败，请稍后重试"), Tone::info, 1000);
        Q_EMIT actionFinished();
        co_return;
    }
    // The window is replaced, not extended, because the target page need not adjoin the loaded
    // rows and the window has to stay one unbroken stretch.
    applyPage(*result, true);
    Q_EMIT changed();
    const qsizetype focus = loadedFocus(&*result);
    if (focus < 0)
        Q_EMIT message(QStringLiteral("当前歌曲不在播放列表中"), Tone::info, 1000);
    else
        Q_EMIT animateToIndex(focus);
    Q_EMIT actionFinished();
}

// ---- Row actions.

QCoro::Task<std::optional<bool>> PlaylistSheetController::playKugouRow(const CurrentPlaylistItem &row, const QString &c)
{
    // The three service methods answer in three ways: nullopt means the row is not theirs and the
    // next one may try, false means it is theirs but playing failed, true means the device took
    // it. A Kugou row without a song id is therefore false and does not fall through.
    const ThirdPartyMusicInfoPtr info = m_d.music ? m_d.music->thirdPartyMusicInfo() : nullptr;
    if (!_isKugouHifiPlaylistItem(row, c, info.get()))
        co_return std::nullopt;
    const std::optional<QString> songId = _resolveKugouHifiPlaylistItemSongId(row);
    if (!songId)
        co_return false;
    // The device gets the loaded Kugou rows as its queue, starting at the tapped one, in the
    // context the row was queued from.
    const KugouDeviceTrack track = _buildKugouPlaylistTrack(row, *songId);
    KugouPlaybackQueue queue = _buildKugouPlaylistPlaybackQueue(m_window.items(), row, *songId, track);
    KugouMusicDeviceControlService::PlayOptions options;
    options.card = _buildKugouPlaylistPlaybackCard(row, track, *songId);
    options.defaultAlbum = row.sourceTitle().trimmed().isEmpty() ? row.album().trimmed() : row.sourceTitle().trimmed();
    options.defaultCoverUrl = row.sourceCoverUrl().trimmed().isEmpty() ? row.coverArt().trimmed() : row.sourceCoverUrl().trimmed();
    options.returnOnPendingAccepted = true;
    // The preview goes up before the device is asked, so the track's details can show while the
    // command is still waiting. A blank format or a duration below 1 is passed as unknown.
    if (m_d.music) {
        const QString format = row.format().trimmed();
        m_d.music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({track.album, track.artist, track.coverUrl,
                          format.isEmpty() ? std::nullopt : std::optional<QString>(format), *songId, track.title,
                          row.duration() >= 1 ? std::optional<qint64>(row.duration()) : std::nullopt});
    }
    const std::optional<nlohmann::ordered_json> reply = co_await KugouMusicDeviceControlService::instance().playTrackList(
        std::move(queue.tracks), queue.start, _buildKugouPlaylistPlaybackSource(row, track, *songId), std::move(options));
    // A pending reply counts as success: the device has accepted the command, and
    // playPendingAccepted in the options allows the call to return at that stage.
    if (KugouDeviceReply::_isPlaybackPendingResponse(reply)) {
        log(QStringLiteral("MusicScreen: 酷狗 HiFi 播放指令已接收，最终结果后台确认"));
        co_return true;
    }
    co_return KugouMusicDeviceControlService::isSuccess(reply);
}

QCoro::Task<std::optional<bool>> PlaylistSheetController::playNetEaseRow(const CurrentPlaylistItem &row, const QString &c)
{
    const ThirdPartyMusicInfoPtr info = m_d.music ? m_d.music->thirdPartyMusicInfo() : nullptr;
    if (!_isNetEasePlaylistItem(row, c, info.get()))
        co_return std::nullopt;
    // Without a song id the row goes on, in the end to the generic command with its package.
    const std::optional<QString> songId = _resolveNetEasePlaylistItemSongId(row);
    if (!songId)
        co_return std::nullopt;
    const std::optional<QString> category = _resolveNetEasePlaylistSourceCategory(row);
    const std::optional<QString> sourceId = _resolveNetEasePlaylistSourceId(row, *songId);
    // Playing within the source needs both a category and an id. If either is missing, the legacy
    // form is forced and the card is built without a category.
    const bool sourceMode = category && sourceId;
    NetEaseMusicDeviceControlService::SingleOptions options;
    options.forceLegacy = !sourceMode;
    options.sourceCategory = category;
    if (sourceMode) {
        const auto either = [](const QString &a, const QString &b) {
            return a.trimmed().isEmpty() ? b.trimmed() : a.trimmed();
        };
        options.sourceId = sourceId;
        options.sourceTitle = either(row.sourceTitle(), row.album());
        options.sourceSubtitle = row.sourceSubtitle().trimmed();
        options.sourceCoverUrl = either(row.sourceCoverUrl(), row.coverArt());
    }
    const std::optional<nlohmann::ordered_json> answer = co_await NetEaseMusicDeviceControlService::instance().playSingleFromCard(
        _buildNetEasePlaylistCard(row, *songId, sourceMode ? category : std::nullopt), std::move(options));
    co_return NetEaseMusicDeviceControlService::isSuccess(answer);
}

QCoro::Task<std::optional<bool>> PlaylistSheetController::playAppleMusicRow(const CurrentPlaylistItem &row, const QString &c)
{
    // A row belongs here by its control source or by its path prefix; the path is lowercased
    // first, so its case does not matter.
    if (c != kAppleMusicPackage && !row.musicPath().trimmed().toLower().startsWith(QLatin1String("applemusic:song:")))
        co_return std::nullopt;
    const std::optional<QString> songId = _resolvePlaylistItemSongId(row, kAppleMusicPackage);
    if (!songId) {
        log(QStringLiteral("MusicScreen: Apple Music 队列点歌缺少 songId"));
        co_return false;
    }
    qint64 queueIndex = -1;
    // The play order counts from 1 and the queue index from 0, so order 5 becomes index 4. Without
    // an order the window supplies it: row 7 of a window starting at 100 is index 107. If neither
    // works the index stays -1 and the device is sent the song id alone.
    if (row.playOrder() >= 1) {
        queueIndex = row.playOrder() - 1;
    } else {
        // A position in the loaded window is a queue index only from the window's start.
        const qsizetype at = m_window.indexOfKey(_playlistItemStableKey(row));
        if (at >= 0)
            queueIndex = m_window.windowStart() + at;
    }
    const std::optional<nlohmann::ordered_json> answer = co_await AppleMusicDeviceControlService::instance().selectQueueSong(
        queueIndex >= 0 ? std::optional<qint64>(queueIndex) : std::nullopt, *songId);
    const bool ok = AppleMusicDeviceControlService::isSuccess(answer);
    log(QStringLiteral("MusicScreen: Apple Music 队列点歌确认结果=") + (ok ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(", songId=") + *songId + QStringLiteral(", queueIndex=") + QString::number(queueIndex));
    co_return ok;
}

// The row is taken by value, since the window can be cleared or replaced while the device is being
// asked.
QCoro::Task<> PlaylistSheetController::_playPlaylistSongWithoutClosing(CurrentPlaylistItem row)
{
    if (!m_d.connection || !m_d.connection->isHttpMainPathUsable()) {
        Q_EMIT message(S::of(nullptr).deviceNotConnectedPleaseConnect(), Tone::warning, 2000);
        Q_EMIT actionFinished();
        co_return;
    }
    const QString title = rowTitle(row);
    const QString c = _resolvePlaylistItemControlSource(row);
    QPointer<PlaylistSheetController> self(this);
    QPointer<MusicProvider> music(m_d.music);
    bool generic = false;
    bool ok = false;
    QString failure;
    try {
        // The services are tried in turn and the first that claims the row settles it, even with a
        // failure. The generic command runs only when all three have declined.
        std::optional<bool> answer = co_await playKugouRow(row, c);
        if (!answer)
            answer = co_await playNetEaseRow(row, c);
        if (!answer)
            answer = co_await playAppleMusicRow(row, c);
        if (!answer && self) {
            generic = true;
            // The generic command uses the first of these that is not empty: the row's path, its
            // song id, its platform address.
            QString path = row.musicPath().trimmed();
            if (path.isEmpty())
                path = _resolvePlaylistItemSongId(row, c).value_or(QString());
            if (path.isEmpty())
                path = row.platformURL().trimmed();
            MdnsDeviceProvider::PlayOptions options;
            options.metadataKeySource = c;
            answer = co_await m_d.connection->playbackCommands().playMusic(title, path, row.trackId(), options);
        }
        ok = answer.value_or(false);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Both an exception and an unconfirmed command are logged only; the user gets no message for
    // them. A success is announced.
    if (!failure.isEmpty()) {
        log(QStringLiteral("MusicScreen: 播放列表点歌异常，跳过失败提示: ") + failure);
    } else if (!ok) {
        log(QStringLiteral("MusicScreen: 播放列表点歌未确认成功，跳过失败提示"));
    } else {
        if (music)
            music->setPlayingState(true);
        // Only the generic path fills in the current track here, from the row's own fields. The
        // guarded pointer is used because the provider may have gone away during the wait.
        if (generic && music) {
            MusicModel::Overrides o;
            o.album = row.album();
            o.artist = row.artist();
            o.duration = row.duration();
            o.isCue = row.isCue();
            o.trackId = row.trackId();
            o.startOffset = row.startOffset();
            o.endOffset = row.endOffset();
            o.title = row.title();
            music->setCurrentPlayingMusic(MusicModel(row.name(), row.musicPath()).copyWith(o));
        }
        if (self)
            Q_EMIT message(S::of(nullptr).playingMusic(title), Tone::info, 1000);
    }
    if (self)
        Q_EMIT actionFinished();
}

QCoro::Task<> PlaylistSheetController::_removeFromPlaylist(CurrentPlaylistItem row, qsizetype index)
{
    // The key of a row being removed stays in the set until the device answers, so a second
    // request for the same row ends here. The same set tells the list which row to draw with a
    // ring.
    const QString key = _playlistItemStableKey(row);
    if (_removingPlaylistItemKeys.contains(key))
        co_return;
    // The index only proves that the row is loaded, with a lookup by key when it is out of range.
    // The removal itself goes by key, as positions can shift during the wait.
    if (index < 0 || index >= m_window.items().size())
        index = m_window.indexOfKey(key);
    if (index < 0 || index >= m_window.items().size())
        co_return;
    _removingPlaylistItemKeys.insert(key);
    Q_EMIT changed();
    QPointer<PlaylistSheetController> self(this);
    bool removed = false;
    QString failure;
    try {
        removed = m_d.connection ? co_await m_d.connection->libraryCommands().removeCurrentPlaylistItem(row) : false;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (removed) {
        if (m_sheetOpen) {
            // Taken before the row goes, while the stored pixel position and the rows still match.
            _capturePlaylistScrollAnchor(_playlistAnchorPixels.value_or(0));
            if (m_window.removeFirstWithKey(key)) {
                if (_playlistTotal > 0)
                    --_playlistTotal;
                // The rows behind it have moved up one place on the device too. If pages held 50
                // rows, then with next page 3 and two removals loadPlaylistPage computes (150 - 2)
                // / 50 = 2 and asks for page 2 again; applyPage drops the 48 rows already shown
                // and adds the two that moved in.
                ++m_removedSincePage;
            }
            _removingPlaylistItemKeys.remove(key);
            Q_EMIT changed();
        }
        Q_EMIT message(S::of(nullptr).removedFromPlayQueue(), Tone::info, 2000);
    } else {
        // If the sheet has closed, the reset has already emptied the set of keys; the message
        // still goes out either way.
        if (m_sheetOpen) {
            _removingPlaylistItemKeys.remove(key);
            Q_EMIT changed();
        }
        Q_EMIT message(failure.isEmpty() ? S::of(nullptr).removeFailed() : S::of(nullptr).removeFailedWithError(failure), Tone::error, 2000);
    }
    Q_EMIT actionFinished();
}

QCoro::Task<> PlaylistSheetController::_confirmAndClearPlaylist()
{
    if (_isClearingPlaylist || _isLoadingPlaylist || m_window.items().isEmpty())
        co_return;
    // The current item and the total are recorded before the question is asked, so the clear
    // command carries the queue as it stood at that moment. Without a named current item, the
    // first row flagged as playing is used.
    std::optional<CurrentPlaylistItem> expected = _playlistCurrentItem;
    if (!expected)
        for (const CurrentPlaylistItem &item : m_window.items())
            if (item.isCurrentPlaying() == 1) {
                expected = item;
                break;
            }
    const qint64 expectedTotal = _playlistTotal;
    QPointer<PlaylistSheetController> self(this);
    QVariant answer;
    // Without a confirmation callback the answer stays invalid, which the check below treats as a
    // refusal, so nothing is cleared unasked.
    if (confirmClear) {
        RouteFuture asked = confirmClear();
        answer = co_await asked;
    }
    if (!self)
        co_return;
    if (!(answer.isValid() && answer.toBool()) || !m_sheetOpen) {
        Q_EMIT actionFinished();
        co_return;
    }
    // A page load can have started while the question was open. Raising the generation makes its
    // result be discarded, and since that load will then not lower the loading flag, it is lowered
    // here.
    ++_playlistGeneration;
    _isClearingPlaylist = true;
    _isLoadingPlaylist = false;
    Q_EMIT changed();
    bool cleared = false;
    try {
        cleared = m_d.connection ? co_await m_d.connection->libraryCommands().clearCurrentPlaylist(expected, expectedTotal) : false;
    } catch (...) {
    }
    if (!self)
        co_return;
    // Playback is reset even if the sheet was closed in the meantime, because the device's queue
    // is gone regardless; only the row state depends on the open sheet.
    if (cleared) {
        ++_playlistGeneration;
        if (m_d.music)
            m_d.music->clearPlaybackAfterPlaylistClear();
    }
    _isClearingPlaylist = false;
    // Marking the emptied list as loaded shows the empty hint instead of the ring. When the clear
    // fails, the rows stay as they were.
    if (m_sheetOpen && cleared) {
        m_window.clear();
        _removingPlaylistItemKeys.clear();
        _playlistTotal = 0;
        _playlistHasMore = false;
        _playlistNextPage = 0;
        _playlistCurrentIndex = -1;
        _playlistCurrentPage = -1;
        _playlistCurrentItem.reset();
        _hasLoadedPlaylist = true;
    }
    Q_EMIT changed();
    Q_EMIT message(cleared ? S::of(nullptr).playlistCleared() : S::of(nullptr).clearPlaylistFailed(),
                   cleared ? Tone::info : Tone::error, 2000);
    Q_EMIT actionFinished();
}

// ======================================================================================
// List view.

PlaylistListView::PlaylistListView(PlaylistSheetController *controller, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_c(controller)
    , m_spin(new QTimer(this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("player-playlist-list"));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Like the library lists, the queue scrolls by wheel, keys and drag without a bar of its own.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kRowHeight);
    // Each tick turns the rings by 30 degrees, so a full turn takes 12 ticks, or 480 ms. refresh()
    // starts and stops the timer.
    m_spin->setInterval(40);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 30) % 360;
        viewport()->update();
    });
    m_animation->setDuration(kFocusAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation moves the scroll bar, so its steps pass through scrollContentsBy like any
    // other scroll and keep the anchor up to date.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { verticalScrollBar()->setValue(int(std::lround(v.toDouble()))); });
    // The highlight stays for 900 ms after the row has been reached and is then taken off.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        QTimer::singleShot(900, this, [this] {
            m_highlight = -1;
            viewport()->update();
        });
    });
    // User scrolling (wheel, keys, the scroll bar) arrives as an action; jumps and animations do not.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { m_userAction = true; });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { m_c->onScrollEnd(); });
}

// The extra row is the footer with the ring. It exists only below loaded rows; with none, the
// sheet shows its own loading page.
int PlaylistListView::rowCount() const
{
    return int(m_c->items().size()) + (m_c->isLoading() && !m_c->items().isEmpty() ? 1 : 0);
}

// Narrowing the range makes Qt pull the value back inside it, so after rows disappear the list
// cannot stay scrolled past its end.
void PlaylistListView::updateRange()
{
    const int content = rowCount() * kRowHeight;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

double PlaylistListView::maxOffset() const { return verticalScrollBar()->maximum(); }

void PlaylistListView::refresh()
{
    updateRange();
    // The timer runs only while something turns, that is during a load or while a row is being
    // removed, so an idle list does not repaint every 40 ms.
    bool spinning = m_c->isLoading();
    for (const CurrentPlaylistItem &item : m_c->items())
        if (m_c->isRemoving(_playlistItemStableKey(item))) {
            spinning = true;
            break;
        }
    if (spinning && !m_spin->isActive())
        m_spin->start();
    else if (!spinning)
        m_spin->stop();
    // After removals the focus may lie past the end; it moves to the last row, or to -1 when none
    // is left.
    if (m_focused >= m_c->items().size())
        m_focused = m_c->items().isEmpty() ? -1 : m_c->items().size() - 1;
    viewport()->update();
}

void PlaylistListView::jumpTo(double offset)
{
    updateRange();
    verticalScrollBar()->setValue(int(std::lround(std::clamp(offset, 0.0, maxOffset()))));
}

// Scrolls so that the row sits in the middle, as far as the ends allow. In a 500-pixel viewport
// with 50-pixel rows, row 20 would go to 1000 - 225 = 775. A running animation is stopped first,
// so the new one starts from where the list stands.
void PlaylistListView::animateTo(qsizetype index)
{
    updateRange();
    const double target =
        std::clamp(double(index) * kRowHeight - (viewport()->height() - kRowHeight) / 2.0, 0.0, maxOffset());
    m_highlight = index;
    m_focused = index;
    m_animation->stop();
    m_animation->setStartValue(double(verticalScrollBar()->value()));
    m_animation->setEndValue(target);
    m_animation->start();
}

void PlaylistListView::setFocusedRow(qsizetype row)
{
    m_focused = row;
    viewport()->update();
}

// In viewport coordinates: a row scrolled out above has a negative top, which the key handling
// relies on.
QRect PlaylistListView::rowRect(qsizetype index) const
{
    return QRect(0, int(index) * kRowHeight - verticalScrollBar()->value(), viewport()->width(), kRowHeight);
}

// Placed for left-to-right layouts. Painting and hit testing each move it to the left edge for
// right-to-left, and the two must agree.
QRect PlaylistListView::removeRect(qsizetype index) const
{
    const QRect r = rowRect(index);
    return QRect(r.right() - 44, r.top() + 4, 44, kRowHeight - 8);
}

qsizetype PlaylistListView::rowAt(const QPoint &pos) const
{
    // The test on y is needed because integer division rounds towards zero: just above an
    // unscrolled list, -5 / 50 would give row 0. The footer and the space below the rows give -1.
    const qsizetype row = (pos.y() + verticalScrollBar()->value()) / kRowHeight;
    return pos.y() >= 0 && row >= 0 && row < m_c->items().size() ? row : -1;
}

void PlaylistListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
}

void PlaylistListView::scrollContentsBy(int, int)
{
    // The flag vouches for a single scroll. It is cleared here, so that a following jump or
    // animation step is not taken for the user's.
    const bool user = m_userAction;
    m_userAction = false;
    const double offset = verticalScrollBar()->value();
    m_c->onScroll(offset, maxOffset() - offset, user);
    viewport()->update();
}

void PlaylistListView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    const QList<CurrentPlaylistItem> &items = m_c->items();
    // Only rows touching the viewport are painted. With 50-pixel rows, a scroll value of 120 and a
    // height of 200, those are rows 2 to 6, the outer ones in part. The last index may be the
    // footer.
    const int first = verticalScrollBar()->value() / kRowHeight;
    const int last = std::min<int>(rowCount() - 1, (verticalScrollBar()->value() + viewport()->height()) / kRowHeight);
    // These two are worked out once per paint, as canRemoveRows() walks all loaded rows.
    const std::optional<QString> currentKey = m_c->currentRowKey();
    const bool removable = m_c->canRemoveRows();
    QFont body = palette.bodyFont();
    QFont bold = body;
    bold.setBold(true);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = std::max(0, first); i <= last; ++i) {
        const QRect r = rowRect(i);
        if (i >= items.size()) {
            // The footer: a small ring while the next page loads.
            const QRect ring(r.center().x() - 9, r.center().y() - 9, 18, 18);
            p.setPen(QPen(palette.secondaryText, 2, Qt::SolidLine, Qt::RoundCap));
            // Qt measures arcs in sixteenths of a degree, counter-clockwise. The minus sign makes
            // the ring turn clockwise, and 270 degrees leave a quarter of it open.
            p.drawArc(ring, -m_spinAngle * 16, 270 * 16);
            continue;
        }
        const CurrentPlaylistItem &item = items.at(i);
        const QString key = _playlistItemStableKey(item);
        // The resolved key decides when there is one, so at most the matching row is marked; the
        // device's own flag on the item is used only without a key.
        const bool current = currentKey ? key == *currentKey : item.isCurrentPlaying() == 1;
        if (i == m_highlight || i == m_hover || i == m_focused) {
            QColor fill = i == m_highlight ? kCurrentAccent : palette.rowHover;
            if (i == m_highlight)
                fill.setAlpha(40);
            p.fillRect(r, fill);
        }
        const int removeWidth = removable ? 44 : 0;
        QRect indexRect(r.left() + 16, r.top(), 44, r.height());
        // The column leaves room for the index, the margins and the remove control. A 400-pixel
        // row with the control has 400 - 44 - 40 - 44 - 24 = 248 pixels of text starting at 67.
        QRect textRect(indexRect.right() + 8, r.top(), r.width() - indexRect.width() - 40 - removeWidth - 24, r.height());
        if (rtl) {
            indexRect.moveRight(r.right() - 16);
            textRect.moveRight(indexRect.left() - 8);
        }
        p.setFont(current ? bold : body);
        p.setPen(current ? kCurrentAccent : palette.secondaryText);
        p.drawText(indexRect, Qt::AlignVCenter | Qt::AlignLeft,
                   _formatPlaylistIndex(m_c->windowStart(), i));
        const QString artist = item.artist().isEmpty() ? localizeHardcodedUiText(QStringLiteral("未知艺术家")) : item.artist();
        const QString line = rowTitle(item) + QStringLiteral(" - ") + artist;
        p.setPen(current ? kCurrentAccent : palette.primaryText);
        // The end of the line is cut in either direction: the title's start always shows.
        const QString elided = QFontMetrics(p.font()).elidedText(line, Qt::ElideRight, textRect.width() - 24);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, elided);
        if (current) {
            // The equaliser mark after the text.
            const int textWidth = QFontMetrics(p.font()).horizontalAdvance(elided);
            // The text was cut 24 pixels short of its column. The mark starts 8 pixels after it
            // and its three bars take 10, so it fits even behind a shortened title.
            const int x = rtl ? textRect.right() - textWidth - 20 : textRect.left() + textWidth + 8;
            const int base = r.center().y() + 6;
            const int heights[] = {8, 12, 6};
            for (int b = 0; b < 3; ++b)
                p.fillRect(QRect(x + b * 4, base - heights[b], 2, heights[b]), kCurrentAccent);
        }
        if (removable) {
            QRect control = removeRect(i);
            if (rtl)
                control.moveLeft(r.left());
            const QRect mark(control.center().x() - 6, control.center().y() - 6, 12, 12);
            if (m_c->isRemoving(key)) {
                p.setPen(QPen(palette.secondaryText, 2, Qt::SolidLine, Qt::RoundCap));
                p.drawArc(mark.adjusted(-2, -2, 2, 2), -m_spinAngle * 16, 270 * 16);
            } else {
                QColor pen = palette.iconSecondary;
                if (i != m_hover && i != m_focused)
                    pen.setAlphaF(pen.alphaF() * 0.6);
                p.setPen(QPen(pen, 1.6, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(mark.topLeft(), mark.bottomRight());
                p.drawLine(mark.topRight(), mark.bottomLeft());
            }
        }
    }
}

void PlaylistListView::mouseMoveEvent(QMouseEvent *event)
{
    const qsizetype row = rowAt(event->pos());
    // Repaints only when the pointer enters another row, not on each movement within one.
    if (row != m_hover) {
        m_hover = row;
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PlaylistListView::leaveEvent(QEvent *event)
{
    m_hover = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void PlaylistListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const qsizetype row = rowAt(event->pos());
    if (row < 0)
        return;
    m_focused = row;
    QRect control = removeRect(row);
    if (layoutDirection() == Qt::RightToLeft)
        control.moveLeft(rowRect(row).left());
    // A click on the control ends here even when the row is already being removed; otherwise a
    // second click would start playing it.
    if (m_c->canRemoveRows() && control.contains(event->pos())) {
        if (!m_c->isRemoving(_playlistItemStableKey(m_c->items().at(row))))
            Q_EMIT removeRequested(row);
        return;
    }
    Q_EMIT rowActivated(row);
}

void PlaylistListView::keyPressEvent(QKeyEvent *event)
{
    const qsizetype count = m_c->items().size();
    switch (event->key()) {
    case Qt::Key_Delete:
        if (m_focused >= 0 && m_focused < count && m_c->canRemoveRows())
            Q_EMIT removeRequested(m_focused);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_focused >= 0 && m_focused < count)
            Q_EMIT rowActivated(m_focused);
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (count > 0) {
            // With no focus yet (-1), either arrow selects row 0: down gives 0, and up gives -2,
            // which is clamped. At both ends the focus stays put.
            m_focused = std::clamp<qsizetype>(m_focused + (event->key() == Qt::Key_Down ? 1 : -1), 0, count - 1);
            const QRect r = rowRect(m_focused);
            // Scrolls just far enough to show the row. One above goes to the top edge; one below
            // to the bottom, so row 12 at 50 pixels in a 500-pixel viewport gives 600 - 450 = 150.
            // Setting the value is no scroll bar action, so the flag is raised by hand and arrow
            // keys can load more rows too.
            if (r.top() < 0 || r.bottom() > viewport()->height()) {
                m_userAction = true;
                verticalScrollBar()->setValue(int(m_focused) * kRowHeight - (r.top() < 0 ? 0 : viewport()->height() - kRowHeight));
            }
            viewport()->update();
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PlaylistListView::contextMenuEvent(QContextMenuEvent *event)
{
    const qsizetype row = rowAt(event->pos());
    if (row < 0)
        return;
    m_focused = row;
    QMenu menu(this);
    const S &s = S::of(this);
    QAction *play = menu.addAction(s.play());
    QAction *remove = nullptr;
    if (m_c->canRemoveRows()) {
        remove = menu.addAction(s.remove());
        remove->setEnabled(!m_c->isRemoving(_playlistItemStableKey(m_c->items().at(row))));
    }
    QAction *chosen = menu.exec(event->globalPos());
    // A dismissed menu returns null, and remove is null when it was not offered. The extra test on
    // chosen keeps those two nulls from matching and removing a row.
    if (chosen == play)
        Q_EMIT rowActivated(row);
    else if (chosen && chosen == remove)
        Q_EMIT removeRequested(row);
}

// ======================================================================================
// Sheet.

namespace {

// The locate-current icon: a ring with a centre dot and four ticks.
QIcon focusIndicatorIcon(const QColor &color)
{
    // 40 real pixels at a ratio of 2 give a 20 by 20 drawing area, which the coordinates below use
    // and which matches the icon size set on the buttons.
    QPixmap pm(40, 40);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
    p.setBrush(color);
    p.drawEllipse(QPointF(10, 10), 1.8, 1.8);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 15.5), QPointF(10, 18.5));
    p.drawLine(QPointF(1.5, 10), QPointF(4.5, 10));
    p.drawLine(QPointF(15.5, 10), QPointF(18.5, 10));
    return QIcon(pm);
}

// The clear icon: a bin.
QIcon clearIcon(const QColor &color)
{
    QPixmap pm(40, 40);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(3.5, 5.5), QPointF(16.5, 5.5));
    p.drawLine(QPointF(8, 3), QPointF(12, 3));
    p.drawRoundedRect(QRectF(5.5, 5.5, 9, 11.5), 1.5, 1.5);
    p.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 14));
    p.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 14));
    return QIcon(pm);
}

// A small spinning ring in the secondary text colour; it turns only while shown.
class QueueRing : public QWidget {
public:
    QueueRing(int diameter, QWidget *parent)
        : QWidget(parent)
        , m_timer(new QTimer(this))
    {
        setFixedSize(diameter, diameter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_timer->setInterval(40);
        connect(m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_timer->start(); }
    void hideEvent(QHideEvent *) override { m_timer->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal pen = width() >= 28 ? 3 : 2;
        p.setPen(QPen(ThemePalette::of(this).secondaryText, pen, Qt::SolidLine, Qt::RoundCap));
        // The outline is drawn centred on its path, so the box is pulled in by the pen width to
        // keep the stroke inside the widget. The 32-pixel ring uses a pen of 3 and the 20-pixel
        // one a pen of 2.
        const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
        p.drawArc(ring, -m_angle * 16, 270 * 16);
    }

private:
    QTimer *m_timer;
    int m_angle = 0;
};

} // namespace

PlaylistSheet::PlaylistSheet(PlaylistSheetController *controller, QWidget *parent)
    : QWidget(parent)
    , m_c(controller)
{
    setObjectName(QStringLiteral("player-playlist-sheet"));
    const ThemePalette palette = ThemePalette::of(parent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 4, 12, 8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("player-playlist-title"));
    m_title->setTextFormat(Qt::PlainText);
    QFont title = palette.titleFont();
    m_title->setFont(title);
    header->addWidget(m_title, 1);
    m_focus = new QToolButton(this);
    m_focus->setObjectName(QStringLiteral("player-playlist-focus"));
    m_focus->setAutoRaise(true);
    m_focus->setIcon(focusIndicatorIcon(palette.primaryText));
    m_focus->setIconSize(QSize(20, 20));
    m_focus->setToolTip(localizeHardcodedUiText(QStringLiteral("定位当前播放")));
    header->addWidget(m_focus);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("player-playlist-clear"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(clearIcon(palette.primaryText));
    m_clear->setIconSize(QSize(20, 20));
    m_clear->setToolTip(S::of(parent).clearPlaylist());
    header->addWidget(m_clear);
    // While a clear runs, a small ring stands in for the clear button.
    m_clearRing = new QueueRing(20, this);
    m_clearRing->setObjectName(QStringLiteral("player-playlist-clear-ring"));
    m_clearRing->hide();
    header->addWidget(m_clearRing, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    auto *bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("player-playlist-loading"));
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new QueueRing(32, m_loading), 0, Qt::AlignCenter);
    m_empty = new QLabel(bodyHost);
    m_empty->setObjectName(QStringLiteral("player-playlist-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setText(S::of(parent).playlistEmptyHint());
    setTextColour(m_empty, palette.secondaryText);
    m_list = new PlaylistListView(controller, bodyHost);
    m_pull = new PullToRefresh(m_list);
    // The order fixes the page numbers that rebuild() selects and bodyState() returns: 0 loading,
    // 1 empty, 2 list.
    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    layout->addWidget(bodyHost, 1);
    setTextColour(m_title, palette.primaryText);

    connect(m_focus, &QToolButton::clicked, this,
            [this] { runDetached(m_c->_scrollToCurrentPlaylistItem(), QStringLiteral("queue focus")); });
    connect(m_clear, &QToolButton::clicked, this,
            [this] { runDetached(m_c->_confirmAndClearPlaylist(), QStringLiteral("queue clear")); });
    connect(m_pull, &PullToRefresh::refreshRequested, this,
            [this] { runDetached(m_c->loadPlaylistPage(true), QStringLiteral("queue refresh")); });
    connect(m_list, &PlaylistListView::rowActivated, this, [this](qsizetype i) {
        // The index travels through a signal, so it is checked against the present rows before
        // use. The coroutine gets its own copy of the row.
        if (i >= 0 && i < m_c->items().size())
            runDetached(m_c->_playPlaylistSongWithoutClosing(m_c->items().at(i)), QStringLiteral("queue play"));
    });
    connect(m_list, &PlaylistListView::removeRequested, this, [this](qsizetype i) {
        if (i >= 0 && i < m_c->items().size())
            runDetached(m_c->_removeFromPlaylist(m_c->items().at(i), i), QStringLiteral("queue remove"));
    });
    QTimer::singleShot(0, this, [this] { m_c->logFirstFrame(); });
    connect(m_c, &PlaylistSheetController::changed, this, &PlaylistSheet::rebuild);
    connect(m_c, &PlaylistSheetController::animateToIndex, m_list, &PlaylistListView::animateTo);
    connect(m_c, &PlaylistSheetController::restoreAnchor, this, [this] {
        // Waits for the event loop, so that a list page that has just become visible can get its
        // size first: jumpTo() limits the target by the viewport height. With the list as context,
        // the call is dropped if the list is destroyed.
        QTimer::singleShot(0, m_list, [this] {
            if (const std::optional<double> target = m_c->_restorePlaylistScrollAnchor())
                m_list->jumpTo(*target);
        });
    });
    rebuild();
}

int PlaylistSheet::bodyState() const { return m_body->currentIndex(); }

void PlaylistSheet::rebuild()
{
    const S &s = S::of(this);
    const qint64 n = m_c->shownCount();
    m_title->setText(s.playlist() + QStringLiteral(" (") + s.songCount(n) + QStringLiteral(")"));
    m_focus->setEnabled(!m_c->isClearing());
    const bool clearable = m_c->canClear();
    // The button shows only when clearing is allowed and gives way to the ring while a clear runs.
    // It is greyed out during a load, when _confirmAndClearPlaylist() would return without doing
    // anything.
    m_clear->setVisible(clearable && !m_c->isClearing());
    m_clearRing->setVisible(m_c->isClearing());
    m_clear->setEnabled(!m_c->isClearing() && !m_c->isLoading() && n >= 1);
    if (m_c->isClearing())
        m_clear->setToolTip(s.clearPlaylist());
    // Loaded rows are shown even while another page loads. Without rows, the ring stays until a
    // first load has ended, so the empty hint does not flash up before an answer.
    if (m_c->items().isEmpty())
        m_body->setCurrentIndex(m_c->isLoading() || !m_c->hasLoaded() ? 0 : 1);
    else
        m_body->setCurrentIndex(2);
    // The pull indicator has no completion signal of its own here; it is put away on the first
    // rebuild after the load has ended, whether it succeeded or not.
    if (!m_c->isLoading() && m_pull->isRefreshing())
        m_pull->setRefreshing(false);
    m_list->refresh();
    // Happens once in the life of this sheet, when rows first appear. If no position was captured
    // there is no target, and the list stays at the top.
    if (!m_firstItemsShown && !m_c->items().isEmpty()) {
        m_firstItemsShown = true;
        QTimer::singleShot(0, m_list, [this] {
            if (const std::optional<double> target = m_c->_restorePlaylistScrollAnchor())
                m_list->jumpTo(*target);
        });
    }
}
