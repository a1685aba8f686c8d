/*
 * Polls the device for the disc in its drive and turns each answer into one of three stacked
 * views: reading, message or track list. _load sends a request, _finishLoad takes the answer, and
 * _applyPayload stores it, renders it, matches it with the player's state and arms the next poll,
 * so one poll leads to the next. Going behind another page or leaving the foreground breaks that
 * chain, and coming back restarts it with a fresh load. A tap runs beside it: _playTrack marks a
 * track pending, and the mark ends when the player reports that track playing, when the request is
 * refused, or when a timer runs out. Play answers carry a generation number, so one that belongs
 * to an earlier selection is dropped.
 */
#include "screens/storage/cd_track_list_screen.h"

#include "core/platform/lifecycle_source.h"
#include "core/utils/monotonic_clock.h"
#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/storage/storage_file_rules.h"
#include "screens/storage/storage_navigation.h"
#include "kit/navigation/relink.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "kit/widgets/player/optical_disc_icon.h"
#include "providers/music_provider.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kDiscIconSize = 76;

} // namespace

// ---- The model.

int CdTrackListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_tracks.size());
}

QVariant CdTrackListModel::data(const QModelIndex &index, int role) const
{
    // An index with a negative row is already invalid, so the upper bound is the one left to test.
    if (!index.isValid() || index.row() >= m_tracks.size())
        return {};
    const CurrentCdTrack &track = m_tracks.at(index.row());
    // Marks are not stored in the rows: they are read from the owning screen at the moment of
    // asking. With any other parent the cast gives null, and the rows then show no mark and the
    // artist as received.
    auto *screen = qobject_cast<const CdTrackListScreen *>(QObject::parent());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TrackListModel::TitleRole:
        return track.title;
    case TrackListModel::SubtitleRole:
        return track.artist.trimmed().isEmpty() && screen ? S::of(screen).unknownArtist() : track.artist;
    case TrackListModel::PositionRole:
        return track.trackNumber;
    case TrackListModel::AvailabilityRole:
        return true;
    case TrackListModel::MarkRole:
        // Pending is tested before playing, so a tap on the track that is already playing shows
        // busy until it is confirmed. An empty optional equals no track number, so without a
        // pending track this is false for every row.
        if (screen && screen->pendingTrack() == track.trackNumber)
            return int(TrackMark::busy);
        return int(screen && screen->playingTrack() == track.trackNumber ? TrackMark::playing : TrackMark::none);
    default:
        return {};
    }
}

void CdTrackListModel::setTracks(const QList<CurrentCdTrack> &tracks)
{
    // The same disc polled again keeps its rows (and the scroll position); only the texts move.
    bool sameRows = tracks.size() == m_tracks.size();
    // Rows are compared by track number in order, not by text. Tracks 1, 2, 3 polled again with
    // their titles filled in count as the same rows and only announce changed data; 1, 2, 3
    // followed by 1, 2 resets the model.
    for (qsizetype i = 0; sameRows && i < tracks.size(); ++i)
        sameRows = tracks[i].trackNumber == m_tracks[i].trackNumber;
    if (sameRows) {
        m_tracks = tracks;
        if (!m_tracks.isEmpty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_tracks = tracks;
    endResetModel();
}

void CdTrackListModel::refreshMarks()
{
    // Naming the one role tells the view that texts and numbers still hold. An empty list has no
    // first or last index to announce.
    if (!m_tracks.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {TrackListModel::MarkRole});
}

// ---- The screen.

CdTrackListScreen::CdTrackListScreen(QWidget *parent)
    : CdTrackListScreen(Services(), parent)
{
}

// Builds the views and timers but asks the device for nothing; the first load waits for showEvent,
// which binds the scope first.
CdTrackListScreen::CdTrackListScreen(Services services, QWidget *parent)
    : StoragePageFrame(S::of(parent).cdDrive(), parent)
    , m_services(std::move(services))
    , m_payload(_readingPayload())
    , m_pollTimer(new QTimer(this))
    , m_readingTimer(new QTimer(this))
    , m_confirmationTimer(new QTimer(this))
    , m_model(new CdTrackListModel(this))
{
    setObjectName(QStringLiteral("cdTrackListScreen"));
    // Each poll is armed anew once an answer has been handled, so a slow device does not collect a
    // backlog of requests as it would with a repeating timer.
    for (QTimer *timer : {m_pollTimer, m_readingTimer, m_confirmationTimer})
        timer->setSingleShot(true);
    m_readingTimer->setInterval(kReadingTimeoutMs);
    m_confirmationTimer->setInterval(kConfirmationTimeoutMs);
    connect(m_pollTimer, &QTimer::timeout, this, &CdTrackListScreen::_pollTimerFired);
    connect(m_readingTimer, &QTimer::timeout, this, &CdTrackListScreen::_readingTimerFired);
    connect(m_confirmationTimer, &QTimer::timeout, this, &CdTrackListScreen::_confirmationTimerFired);

    const S &s = S::of(this);
    auto *body = new QWidget(column());
    m_stack = new QStackedLayout(body);

    m_readingView = new QWidget(body);
    m_readingView->setObjectName(QStringLiteral("cdReadingView"));
    auto *reading = new QVBoxLayout(m_readingView);
    reading->addStretch(1);
    reading->addWidget(new GifLoadingWidget(45, ThemePalette::of(this).loadingIndicator, 800, m_readingView), 0, Qt::AlignHCenter);
    auto *readingText = new ThemedLabel(s.cdReading(), ThemedLabel::Role::secondary, m_readingView);
    readingText->setAlignment(Qt::AlignCenter);
    reading->addWidget(readingText);
    reading->addStretch(1);
    m_stack->addWidget(m_readingView);

    m_messageView = new QWidget(body);
    m_messageView->setObjectName(QStringLiteral("cdMessageView"));
    auto *message = new QVBoxLayout(m_messageView);
    message->setContentsMargins(32, 32, 32, 32);
    message->setSpacing(12);
    message->addStretch(1);
    message->addWidget(new OpticalDiscIcon(kDiscIconSize, m_messageView), 0, Qt::AlignHCenter);
    m_messageLabel = new ThemedLabel(QString(), ThemedLabel::Role::primary, m_messageView);
    m_messageLabel->setObjectName(QStringLiteral("cdMessageText"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    message->addWidget(m_messageLabel);
    auto *retry = new AppButton(s.retry(), AppButton::Kind::primary, m_messageView);
    retry->setObjectName(QStringLiteral("cdRetry"));
    // An error arms no further poll, so this button has to start the cycle again. The true also
    // grants a new reading period and, as an error holds no tracks, brings the reading view back
    // at once.
    connect(retry, &QAbstractButton::clicked, this, [this] { _load(true); });
    message->addWidget(retry, 0, Qt::AlignHCenter);
    message->addStretch(2);
    m_stack->addWidget(m_messageView);

    m_list = new SmoothListView(body);
    setInsetList(m_list);
    m_list->setObjectName(QStringLiteral("cdTrackList"));
    m_list->setModel(m_model);
    auto *delegate = new TrackRowDelegate(TrackRowPainter(TrackRowPainter::Style::cdTrack, [](QPainter &painter, const QRectF &rect) {
        StorageFileRules::paintIcon(painter, StorageFileIcon::music, rect);
    }), m_list);
    delegate->setHintWidth(320);
    delegate->setAnimatesBusy(true);
    m_list->setItemDelegate(delegate);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setListMargins(16, 8, 16, 0);
    // The row is checked against the tracks held now, which may be fewer than when the view made
    // its index.
    auto play = [this](int row) {
        if (row >= 0 && row < m_model->tracks().size())
            _playTrack(m_model->tracks().at(row));
    };
    // Keyboard-style activation and clicks share one handler. Should both signals arrive for one
    // tap, the pending track set by the first makes the second return.
    connect(m_list, &SmoothListView::activatedRow, this, play);
    connect(m_list, &QAbstractItemView::clicked, this, [play](const QModelIndex &index) { play(index.row()); });
    m_stack->addWidget(m_list);
    bodyLayout()->addWidget(body, 1);
    m_pull = new PullToRefresh(m_list);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        _load(true);
        // The pull indicator ends at once instead of waiting for the answer; the list stays on
        // screen while the request runs.
        m_pull->setRefreshing(false);
    });

    // A lifecycle passed in wins: _bindScope looks one up only while m_lifecycle is null.
    if (m_services.lifecycle) {
        m_lifecycle = m_services.lifecycle;
        m_resumed = m_lifecycle->state() == AppLifecycleState::resumed;
        connect(m_lifecycle, &LifecycleSource::stateChanged, this, &CdTrackListScreen::_onLifecycle);
    }
    // Shows the reading view from the start; it needs the stack, the label and the model, so it
    // comes last.
    _render();
}

CdTrackListScreen::~CdTrackListScreen()
{
    // The load, play and timer handlers test this flag, so it is set before anything below is torn
    // down.
    m_closing = true;
    m_load.cancel(QStringLiteral("page closed"));
    ++m_playGeneration;
    m_pollTimer->stop();
    m_readingTimer->stop();
    m_confirmationTimer->stop();
    // The connections to the playback state, the lifecycle and the navigator end with this object.
}

void CdTrackListScreen::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new CdTrackListScreen; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/cd_track_list"), {}}));
}



qint64 CdTrackListScreen::_now() const
{
    // Values from this clock are only compared with or subtracted from each other, so an injected
    // clock may start at any number.
    return m_services.monotonicMs ? m_services.monotonicMs() : MonotonicClock::elapsedMilliseconds();
}

CurrentCdPayload CdTrackListScreen::_readingPayload()
{
    CurrentCdPayload payload;
    payload.state = CurrentCdState::reading;
    return payload;
}

CurrentCdPayload CdTrackListScreen::_errorPayload(const QString &message)
{
    // The message is kept in the payload for callers, while _render shows its own general text for
    // every error. No tracks or disc id are set.
    CurrentCdPayload payload;
    payload.state = CurrentCdState::error;
    payload.message = message;
    return payload;
}

std::optional<int> CdTrackListScreen::scheduledPollMs() const
{
    if (!m_pollTimer->isActive())
        return std::nullopt;
    // This is the whole delay the poll was started with, not the time left.
    return m_pollTimer->interval();
}

bool CdTrackListScreen::readingTimerActive() const { return m_readingTimer->isActive(); }
bool CdTrackListScreen::confirmationTimerActive() const { return m_confirmationTimer->isActive(); }

bool CdTrackListScreen::isShowingList() const { return m_stack->currentWidget() == m_list; }

QString CdTrackListScreen::messageText() const
{
    // The label keeps its last text while another view is in front, so the text counts only when
    // the message view is the current one.
    return m_stack->currentWidget() == m_messageView ? m_messageLabel->text() : QString();
}

void CdTrackListScreen::showEvent(QShowEvent *event)
{
    StoragePageFrame::showEvent(event);
    // Runs at every show, since the page may have been put under another scope. It comes before
    // the first load and starts none itself, because m_started is still false then.
    _bindScope();
    // Later shows do not load from here; the visibility and lifecycle handlers take care of coming
    // back.
    if (!m_started) {
        m_started = true;
        _load(true);
    }
}

void CdTrackListScreen::_bindScope()
{
    if (!m_lifecycle) {
        if (LifecycleSource *lifecycle = AppScope::find<LifecycleSource>(this)) {
            m_lifecycle = lifecycle;
            // A state not yet known counts as resumed.
            m_resumed = lifecycle->state() == AppLifecycleState::resumed;
            connect(lifecycle, &LifecycleSource::stateChanged, this, &CdTrackListScreen::_onLifecycle);
        }
    }
    Navigator *navigator = Navigator::of(this);
    relink(m_navigator, navigator, &Navigator::stackChanged, this, &CdTrackListScreen::_updateVisibility);
    MusicProvider *music = AppScope::find<MusicProvider>(this);
    if (relink(m_music, music, &MusicProvider::changed, this, [this] { _syncPlaybackSelection(true); }))
        _syncPlaybackSelection(false);
    _updateVisibility();
}

void CdTrackListScreen::_updateVisibility()
{
    if (m_closing)
        return;
    // With no navigator, or none of its routes holding this page, the page counts as visible, so
    // it still polls when shown on its own.
    bool visible = true;
    if (auto *navigator = qobject_cast<Navigator *>(m_navigator.data())) {
        for (Route *route : navigator->routes()) {
            // The route's page may be this widget or one that wraps it, hence the ancestor test.
            if (route->page() && (route->page() == this || route->page()->isAncestorOf(this))) {
                visible = route->isCurrent();
                break;
            }
        }
    }
    _setVisibleForPolling(visible);
}

void CdTrackListScreen::_setVisibleForPolling(bool visible)
{
    // The navigator signals every change of its stack, also those that leave this page where it
    // was; without this test each of them would start a load.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (!visible) {
        // A request in flight is left to finish and its answer is still applied, but
        // _scheduleNextLoad arms nothing while the page is covered.
        m_pollTimer->stop();
        return;
    }
    // Asks at once rather than after a poll delay, and without a new reading period. It also asks
    // again after an error, for which no poll was armed.
    if (m_started)
        _load(false);
}

void CdTrackListScreen::_onLifecycle(AppLifecycleState state)
{
    const bool resumed = state == AppLifecycleState::resumed;
    if (resumed == m_resumed)
        return;
    m_resumed = resumed;
    if (!resumed) {
        m_pollTimer->stop();
        return;
    }
    // Being resumed is not enough: a page under another one stays quiet, and _setVisibleForPolling
    // loads when it comes to the top.
    if (m_visible && m_started)
        _load(false);
}

bool CdTrackListScreen::_canPoll() const
{
    return !m_closing && m_resumed && m_visible;
}

void CdTrackListScreen::_load(bool resetPollingCycle)
{
    // Any load replaces the scheduled poll, so the two cannot follow each other closely.
    m_pollTimer->stop();
    // A call made while covered or in the background is dropped, not queued; coming back makes its
    // own load.
    if (!_canPoll())
        return;
    if (m_load.hasActiveRequest()) {
        // Calls made meanwhile collapse into one follow-up load.
        m_reloadQueued = true;
        // Kept until the follow-up runs, whatever comes after. _load(true) and then _load(false)
        // during one request give a single follow-up that still resets, although it is started
        // with false.
        if (resetPollingCycle)
            m_queuedReset = true;
        return;
    }
    // This load stands for any follow-up still waiting.
    resetPollingCycle = resetPollingCycle || m_queuedReset;
    m_reloadQueued = false;
    m_queuedReset = false;
    if (resetPollingCycle) {
        // The limit is watched in two ways: this deadline is tested when an answer arrives, and
        // the timer fires even if none does. At clock 5000 the deadline is 65000.
        m_readingDeadline = _now() + kReadingTimeoutMs;
        _armReadingTimeout();
        // The wait for titles starts over too, which brings back the quicker polling for them.
        m_metadataPendingStart.reset();
        // Only a page without tracks goes back to the reading view; a refresh over a filled list
        // leaves it in place until the answer comes.
        if (m_payload.tracks.isEmpty()) {
            m_payload = _readingPayload();
            _render();
        }
    }
    const PagedLoader::Request request = m_load.startFirst();
    // The answer is taken only while this page lives; the request itself holds nothing of it.
    QCoro::connect(DeviceScope::of(this).storage().getCurrentCdTracks(), this,
                   [this, request](CurrentCdTracksResponse reply) { _finishLoad(request, std::move(reply)); });
}

void CdTrackListScreen::_finishLoad(const PagedLoader::Request &request, CurrentCdTracksResponse reply)
{
    // The answer to a request that m_load no longer accepts is dropped before it can touch the
    // payload.
    if (m_closing || !m_load.finish(request))
        return;
    // Either code means success. Anything else becomes an error payload, which ends the polling
    // chain.
    const bool ok = reply.code == 1 || reply.code == 200;
    _applyPayload(ok ? std::move(reply.data) : _errorPayload(reply.message));
    if (m_reloadQueued && !m_load.hasActiveRequest()) {
        // The follow-up starts from the event loop, never from inside the answer being handled;
        // a load started before then stands for it.
        QTimer::singleShot(0, this, [this] {
            if (m_reloadQueued && !m_load.hasActiveRequest())
                _load(false);
        });
    }
}

// Takes an answer in a fixed order: time limits first, as they may turn it into an error, then the
// disc comparison against the old payload, and only then the new payload, its view, its marks and
// its next poll.
void CdTrackListScreen::_applyPayload(CurrentCdPayload payload)
{
    const qint64 now = _now();
    if (payload.state == CurrentCdState::reading) {
        // A plain poll can find the disc being read again, for instance after a change of disc. No
        // deadline is set then, and the period starts with this answer.
        if (!m_readingDeadline) {
            m_readingDeadline = now + kReadingTimeoutMs;
            _armReadingTimeout();
        } else if (now >= *m_readingDeadline) {
            // With a deadline of 65000, a reading answer at 64999 keeps waiting and one at 65000
            // becomes the error.
            payload = _errorPayload(QStringLiteral("reading_timeout"));
        }
    }
    // Tested again rather than joined with an else, so a reading that has just timed out clears
    // its deadline and timer as well.
    if (payload.state != CurrentCdState::reading) {
        m_readingDeadline.reset();
        m_readingTimer->stop();
    }
    if (payload.state == CurrentCdState::ready && payload.metadataPending) {
        // Set by the first pending answer and kept by the following ones, so the wait is measured
        // from its beginning.
        if (!m_metadataPendingStart)
            m_metadataPendingStart = now;
    } else {
        m_metadataPendingStart.reset();
    }
    const QString shownDisc = _normalizeDiscId(m_payload.discId);
    const QString newDisc = _normalizeDiscId(payload.discId);
    // Once a disc with an id was shown, an answer that is not ready, has no id or has another one
    // ends the selection. Showing disc a1 and receiving b2 clears both marks and makes an
    // outstanding play answer stale; receiving a1 again changes nothing.
    if (!shownDisc.isEmpty() && (payload.state != CurrentCdState::ready || newDisc.isEmpty() || newDisc != shownDisc))
        _invalidatePlaybackSelection();
    m_payload = std::move(payload);
    _render();
    // Follows the assignment because it compares with the new disc id. It asks for no refresh of
    // marks: _render has just announced the rows, and marks are read when asked for.
    _syncPlaybackSelection(false);
    _scheduleNextLoad(m_payload);
}

void CdTrackListScreen::_scheduleNextLoad(const CurrentCdPayload &payload)
{
    m_pollTimer->stop();
    if (!_canPoll())
        return;
    int delay = -1;
    switch (payload.state) {
    case CurrentCdState::reading:
        delay = 1000;
        break;
    case CurrentCdState::ready:
        if (payload.metadataPending) {
            // With the wait begun at 10000, an answer handled at 39999 gives 29999 and a poll
            // after 2 seconds; at 40000 it gives 30000 and the pace drops to 10 seconds.
            const qint64 since = m_metadataPendingStart ? _now() - *m_metadataPendingStart : 0;
            delay = since < kMetadataSlowAfterMs ? 2000 : 10000;
        } else {
            delay = 5000;
        }
        break;
    case CurrentCdState::noDisc:
        delay = 3000;
        break;
    case CurrentCdState::unsupportedDisc:
        delay = 5000;
        break;
    case CurrentCdState::error:
        // Polling stops until Retry or pull-to-refresh.
        return;
    }
    m_pollTimer->start(delay);
}

void CdTrackListScreen::_pollTimerFired()
{
    // A single-shot timer has already stopped when it fires; the stop matters when this is called
    // directly.
    m_pollTimer->stop();
    if (_canPoll())
        _load(false);
}

void CdTrackListScreen::_armReadingTimeout()
{
    m_readingTimer->stop();
    m_readingTimer->start(kReadingTimeoutMs);
}

void CdTrackListScreen::_readingTimerFired()
{
    m_readingTimer->stop();
    // An answer may have ended the reading state in the meantime, and its view must not be
    // replaced by a timeout.
    if (m_closing || m_payload.state != CurrentCdState::reading)
        return;
    // The request in flight is not cancelled. If it still answers with reading, the cleared
    // deadline lets _applyPayload begin a new period instead of failing at once.
    m_readingDeadline.reset();
    m_payload = _errorPayload(QStringLiteral("reading_timeout"));
    _render();
    _scheduleNextLoad(m_payload);
}

void CdTrackListScreen::_render()
{
    const S &s = S::of(this);
    QString text;
    switch (m_payload.state) {
    case CurrentCdState::reading:
        // Leaves the model alone: the hidden list keeps its rows, so if the same track numbers
        // come back the scroll position survives.
        m_stack->setCurrentWidget(m_readingView);
        return;
    case CurrentCdState::ready:
        if (!m_payload.tracks.isEmpty()) {
            m_model->setTracks(m_payload.tracks);
            m_stack->setCurrentWidget(m_list);
            return;
        }
        // A ready disc without tracks gets a message, yet its state stays ready and polling goes
        // on at that pace.
        text = s.cdNoTracks();
        break;
    case CurrentCdState::noDisc:
        text = s.cdNoDisc();
        break;
    case CurrentCdState::unsupportedDisc:
        text = s.cdUnsupportedDisc();
        break;
    case CurrentCdState::error:
        text = s.cdLoadFailed();
        break;
    }
    // All message states arrive here, and the rows go with them, so the hidden list holds no
    // tracks of a disc that is gone.
    m_model->setTracks({});
    m_messageLabel->setText(text);
    m_stack->setCurrentWidget(m_messageView);
}

// ---- The playing track.

void CdTrackListScreen::_syncPlaybackSelection(bool notify)
{
    if (!m_music)
        return;
    const QString source = m_music->controlMetadataKeySource().trimmed().toLower();
    // Without the active V2 state the id stays empty, fails to parse, and no track is marked.
    const QString mediaId = m_music->isHttpNowPlayingV2Active() ? m_music->v2MediaId() : QString();
    const std::optional<_CdMediaIdentity> identity = _parseCdMediaIdentity(mediaId);
    const QString disc = _normalizeDiscId(m_payload.discId);
    std::optional<qint64> playing;
    // Source, readable media id and disc must all agree. The same track number on another disc, or
    // from another source, marks nothing.
    if (source == QLatin1String(kCdPlayerSource) && identity && !disc.isEmpty() && disc == identity->discId)
        playing = identity->trackNumber;
    const bool flag = playing ? m_music->isPlaying() : false;
    const bool changed = playing != m_playingTrack || flag != m_playingFlag;
    m_playingTrack = playing;
    m_playingFlag = flag;
    // The track has to match and also be playing. With track 4 pending, a report of 4 paused
    // leaves it busy; a report of 4 playing ends the wait and its timer.
    if (m_pendingTrack && m_pendingTrack == m_playingTrack && m_playingFlag) {
        m_confirmationTimer->stop();
        m_pendingTrack.reset();
        // Refreshes even if the playing track itself did not change, because the busy mark has to
        // go.
        if (notify)
            m_model->refreshMarks();
        return;
    }
    if (notify && changed)
        m_model->refreshMarks();
}

std::optional<_CdMediaIdentity> CdTrackListScreen::_parseCdMediaIdentity(const QString &mediaId)
{
    // Reads two forms, both with scheme cd. Host disc with path /a1/track/4 gives disc a1, track
    // 4; host a1 with path /track/4 gives the same.
    const QUrl url(mediaId.trimmed());
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("cd"))
        return std::nullopt;
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    const QString host = url.host(QUrl::FullyDecoded);
    QString disc;
    QString number;
    if (host.toLower() == QLatin1String("disc") && segments.size() >= 3 && segments[1].toLower() == QLatin1String("track")) {
        disc = segments[0];
        number = segments[2];
    } else if (!host.isEmpty() && host.toLower() != QLatin1String("track") && segments.size() >= 2
               && segments[0].toLower() == QLatin1String("track")) {
        // QUrl lower-cases the host, so the short form only matches an all-lower-case disc id.
        disc = host.toLower();
        number = segments[1];
    } else {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 track = number.toLongLong(&ok);
    const QString normalised = _normalizeDiscId(disc);
    // Text such as 4x fails the conversion, and zero or negative numbers are refused too, so a
    // returned identity has a positive track and a disc id that is not empty.
    if (!ok || track <= 0 || normalised.isEmpty())
        return std::nullopt;
    return _CdMediaIdentity{normalised, track};
}

QString CdTrackListScreen::_normalizeDiscId(const std::optional<QString> &discId)
{
    if (!discId)
        return QString();
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9._-]"));
    // Each character outside the set becomes one underscore, so "a1 b/2" turns into "a1_b_2"; case
    // is kept. Both sides of a comparison must pass through here, and an empty result means the
    // disc is unknown.
    return discId->trimmed().replace(outside, QStringLiteral("_"));
}

void CdTrackListScreen::_invalidatePlaybackSelection()
{
    // Makes the answer to an outstanding play request stale, so _finishPlay cannot set or clear
    // anything for the new selection.
    ++m_playGeneration;
    m_confirmationTimer->stop();
    m_pendingTrack.reset();
    m_playingTrack.reset();
    m_playingFlag = false;
    m_model->refreshMarks();
}

// ---- Playing a track.

void CdTrackListScreen::_playTrack(const CurrentCdTrack &track)
{
    // The pending track is the lock: it holds from the tap until confirmation, refusal, timeout or
    // a change of disc.
    if (m_pendingTrack)
        return;
    // The request carries the id as the device gave it, only trimmed; the normalised form serves
    // comparisons alone.
    const QString disc = m_payload.discId.value_or(QString()).trimmed();
    if (disc.isEmpty()) {
        _showPlayFailure();
        return;
    }
    // The number and the disc travel with the request, because m_payload may name another disc
    // when the answer comes.
    const int generation = ++m_playGeneration;
    m_pendingTrack = track.trackNumber;
    m_model->refreshMarks();
    QCoro::connect(DeviceScope::of(this).storage().playCurrentCdTrack(disc, track.trackNumber), this,
                   [this, generation, disc](CurrentCdPlayResponse answer) { _finishPlay(generation, disc, std::move(answer)); });
}

void CdTrackListScreen::_finishPlay(int generation, const QString &disc, CurrentCdPlayResponse answer)
{
    // A stale answer ends here without a message and without playAnswered.
    if (m_closing || generation != m_playGeneration)
        return;
    if ((answer.code != 1 && answer.code != 200) || !answer.data.accepted) {
        m_pendingTrack.reset();
        m_model->refreshMarks();
        _handlePlayRejected(answer.data.reason);
    } else if (const QString answered = _normalizeDiscId(answer.data.discId);
               !answered.isEmpty() && answered != _normalizeDiscId(disc)) {
        // The player accepted, but for another disc than the one asked, so this counts as a
        // refusal. An answer without a disc id is taken as a match.
        m_pendingTrack.reset();
        m_model->refreshMarks();
        _handlePlayRejected(QStringLiteral("disc_changed"));
    } else {
        // Acceptance does not mean the track is playing. If the player already reports it, this
        // call clears the pending track and no timer is needed; otherwise the report has 18
        // seconds to arrive.
        _syncPlaybackSelection(true);
        if (m_pendingTrack)
            m_confirmationTimer->start(kConfirmationTimeoutMs);
    }
    Q_EMIT playAnswered();
}

void CdTrackListScreen::_confirmationTimerFired()
{
    m_confirmationTimer->stop();
    if (m_closing || !m_pendingTrack)
        return;
    // Frees the row for another tap; the playing mark stays as last reported.
    m_pendingTrack.reset();
    m_model->refreshMarks();
    _showPlayFailure(QStringLiteral("confirmation_timeout"));
}

void CdTrackListScreen::_handlePlayRejected(const QString &reason)
{
    _showPlayFailure(reason);
    if (m_closing)
        return;
    // These three reasons mean the list shown no longer fits the drive, so it is dropped and read
    // anew. Others, such as service_start_failed, give the message alone and keep the list.
    if (reason == QLatin1String("disc_changed") || reason == QLatin1String("cd_not_ready")
        || reason == QLatin1String("track_not_found")) {
        _invalidatePlaybackSelection();
        m_payload = _readingPayload();
        _render();
        // If a request is already running, this queues one follow-up with a reset instead of
        // sending a second.
        _load(true);
    }
}

void CdTrackListScreen::_showPlayFailure(const std::optional<QString> &reason)
{
    if (m_closing)
        return;
    const S &s = S::of(this);
    const QString r = reason.value_or(QString());
    // Absent and unknown reasons keep this general text; the raw reason is not shown to the user.
    QString text = s.playFailedRetry();
    if (r == QLatin1String("disc_changed"))
        text = s.cdPlayDiscChanged();
    else if (r == QLatin1String("cd_not_ready"))
        text = s.cdPlayNotReady();
    else if (r == QLatin1String("track_not_found"))
        text = s.cdPlayTrackNotFound();
    else if (r == QLatin1String("service_start_failed"))
        text = s.cdPlayServiceStartFailed();
    else if (r == QLatin1String("confirmation_timeout"))
        text = s.cdPlayPreparingTimeout();
    SnackBar::show(this, text, QString(), {}, 2000);
}
