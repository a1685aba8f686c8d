/*
 * Shows the device's recently played songs as a paged list, and plays a row or opens its action
 * sheet, from which it can be removed. A page of records comes from the library client through the
 * region filter into _records, and _setRecords hands it to the model that the row delegate paints.
 * _updateView then picks the loading, error, empty or list view and the footer from the loader's
 * state. The constructor only builds widgets: the first showEvent binds the providers and queues
 * the first load. Requests to the device run as coroutines that hold a QPointer to the screen and
 * a request token, so a late answer is dropped once the page has closed or a newer request has
 * taken over.
 */
#include "screens/library/recent_played_list_screen.h"
#include "data/services/library_client.h"
#include "data/services/library_edit_client.h"
#include "kit/navigation/device_scope.h"
#include "kit/widgets/common/content_column.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/streaming_app_region_policy.h"
#include "data/models/third_party_music_info.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "features/unified_favorites/recent_played_visibility_filter.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/live_text.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/list_page_chrome.h"
#include "kit/widgets/music/recent_music_action_sheet.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/playback/playback_confirmation_waiter.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMaxColumn = ContentColumn::kMaxWidth;
constexpr int kFooterHeight = 48;

// Cuts the 11 characters of the leading "Exception: ", so "Exception: timed out" becomes "timed
// out". A second such prefix or one inside the text stays.
QString stripException(QString text)
{
    if (text.startsWith(QLatin1String("Exception: ")))
        text.remove(0, 11);
    return text;
}

// A small mark of the record's origin on its cover.
void paintOriginBadge(QPainter &painter, const QRectF &cover, RecentMusicOrigin origin, const ThemePalette &p)
{
    // A local record sets a colour but leaves the letter empty, while an unsupported one returns
    // before anything is painted.
    QColor fill;
    QString letter;
    switch (origin) {
    case RecentMusicOrigin::local:
        fill = p.originLibrary;
        break;
    case RecentMusicOrigin::appleMusic:
        fill = p.originAppleMusic;
        letter = QStringLiteral("A");
        break;
    case RecentMusicOrigin::netease:
        fill = p.originNetease;
        letter = QStringLiteral("N");
        break;
    case RecentMusicOrigin::kugou:
        fill = p.originKugou;
        letter = QStringLiteral("K");
        break;
    case RecentMusicOrigin::unsupported:
        return;
    }
    MusicIcons::paintOriginBadge(painter, cover, fill, letter, p);
}

} // namespace

// ---- The model.

int RecentPlayedModel::rowCount(const QModelIndex &parent) const
{
    // The footer is one extra row after the records: with 20 records and a footer there are 21
    // rows, and row 20 is the footer. A valid parent gives 0 because the list has no child rows.
    return parent.isValid() ? 0 : int(m_records.size()) + (m_footer ? 1 : 0);
}

QVariant RecentPlayedModel::data(const QModelIndex &index, int role) const
{
    // The footer row has no record behind it, so it answers every role with an empty value;
    // without this check at() would run past the end.
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const RecentPlayedRecord &r = m_records.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r.music.displayTitle();
    if (role == TrackListModel::AvailabilityRole)
        return true;
    if (role == TrackListModel::SourceTagRole) {
        if (RecentPlayedVisibilityFilter::originOf(r) == RecentMusicOrigin::unsupported)
            return localizeHardcodedUiText(QStringLiteral("未知来源"));
        return {};
    }
    if (role == TrackListModel::MarkRole) {
        // The busy and playing marks live on the screen, so the model has to be created with the
        // screen as its QObject parent; with another parent no row is marked. The call is
        // qualified because item models also have a parent() that takes an index.
        auto *screen = qobject_cast<const RecentPlayedListScreen *>(QObject::parent());
        if (!screen)
            return int(TrackMark::none);
        // Busy is tested before playing, so a tapped song shows the spinner even if it is already
        // the current one. Rows are matched by playback identity, which means that a song listed
        // twice is marked on both rows. The isEmpty() test keeps records without an identity from
        // looking busy when nothing is pending.
        if (!screen->pendingPlayIdentity().isEmpty() && screen->pendingPlayIdentity() == r.music.playbackIdentity())
            return int(TrackMark::busy);
        return int(screen->_isRecentMusicSelected(r) ? TrackMark::playing : TrackMark::none);
    }
    // The row shows no favorite state, although _updateFavoriteStatus keeps it current in the
    // records, because the action sheet is opened with the record's song.
    if (role == TrackListModel::FavoriteRole)
        return {};
    const QVariant shown = TrackListModel::songData(r.music, role, TrackListModel::Subtitle::album);
    if (shown.isValid())
        return shown;
    // A contract v2 record is identified by its stable key alone. For others the row number is
    // added, so two records with key "k" at rows 3 and 7 give "k:3" and "k:7"; such a key changes
    // when the row moves.
    if (role == Qt::UserRole)
        return r.isContractV2 ? r.stableKey() : r.stableKey() + u':' + QString::number(index.row());
    return {};
}

void RecentPlayedModel::setRecords(const QList<RecentPlayedRecord> &records)
{
    beginResetModel();
    m_records = records;
    endResetModel();
}

void RecentPlayedModel::setFooter(bool shown, bool retry)
{
    // A reset makes the view discard its indexes and selection, so it is skipped when nothing
    // changes. _updateView calls this on each state change, often with the same values.
    if (shown == m_footer && retry == m_retry)
        return;
    beginResetModel();
    m_footer = shown;
    m_retry = retry;
    endResetModel();
}

// ---- The screen.

RecentPlayedListScreen::RecentPlayedListScreen(QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
    , m_model(new RecentPlayedModel(this))
{
    setObjectName(QStringLiteral("recentPlayedListScreen"));
    m_load.reset(false);
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ListPageBar bar = ListPageBar::build(m_column, new ListBackButton(QStringLiteral("recentPlayedBack"), nullptr), s.homeSectionRecent());
    ThemedLabel *title = bar.title;
    bindLiveText(title, [title](const S &s) { title->setText(s.homeSectionRecent()); });
    column->addWidget(bar.bar);

    auto *body = new ListStateStack(m_column, s.statusLoading());
    m_states = body;
    m_emptyView = CommonStateWidgets::buildEmptyState(body, s.noPlayHistory(), QString());
    body->addView(m_emptyView);
    m_list = new SmoothListView(body);
    m_list->setObjectName(QStringLiteral("recentPlayedList"));
    m_list->setModel(m_model);
    // The shared song row with the record's origin on its cover, and below the records a footer
    // row: a spinner while the next page loads, the retry once it failed.
    auto *delegate = new TrackRowDelegate(TrackRowPainter(TrackRowPainter::Style::cover), this);
    delegate->setHintWidth(320);
    delegate->setTrailingHeight(kFooterHeight);
    delegate->setAnimatesBusy(true);
    delegate->setTapsOnRelease(true);
    // Paints the row below the records in one of its two forms. The mode comes from the model,
    // which _updateView sets from _loadMoreError.
    delegate->setFooterPainter([this](QPainter &painter, const RowPaintContext &c) {
        painter.save();
        painter.setFont(c.palette.bodyFont());
        if (m_model->footerIsRetry()) {
            painter.setPen(c.palette.accent);
            painter.drawText(c.rect, Qt::AlignCenter, S::of(c.view).retry());
        } else {
            MusicItemWidget::paintSpinner(painter, QRectF(c.rect.center().x() - 9, c.rect.center().y() - 9, 18, 18), c.nowMs,
                                          c.palette.secondaryText);
            // Painting the spinner asks for the next frame 40 ms later, so it runs at up to 25
            // frames a second and stops by itself once the footer is no longer painted. The view
            // is the timer's receiver, so the call is dropped if the view is destroyed first.
            QTimer::singleShot(40, const_cast<QWidget *>(c.view), qOverload<>(&QWidget::update));
        }
        painter.restore();
    });
    delegate->setCoverBadge([this](QPainter &painter, const QRect &cover, const RowPaintContext &c, int row) {
        // The upper bound leaves out the footer row, which has no record.
        if (row >= 0 && row < m_model->records().size())
            paintOriginBadge(painter, cover, RecentPlayedVisibilityFilter::originOf(m_model->records().at(row)), c.palette);
    });
    // Taps on the footer count only while it shows Retry; during loading it is just a spinner.
    connect(delegate, &TrackRowDelegate::footerTapped, this, [this] {
        if (m_model->footerIsRetry())
            QCoro::connect(_loadMoreData(), this, [] {});
    });
    // The coroutine takes its record by value, so it keeps its own copy while a reload replaces
    // the model's list. QCoro::connect ties just the callback to this screen; the coroutine itself
    // can outlive it, hence the QPointer checks inside.
    connect(delegate, &TrackRowDelegate::tapped, this, [this](int row) {
        if (row < m_model->records().size())
            QCoro::connect(_playMusic(m_model->records().at(row)), this, [] {});
    });
    connect(delegate, &TrackRowDelegate::moreTapped, this, [this](int row) {
        if (row < m_model->records().size())
            QCoro::connect(_showRecentMusicActions(m_model->records().at(row)), this, [] {});
    });
    m_list->setItemDelegate(delegate);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    // The shared song row keeps 16 free at each side itself: the list adds only its top margin.
    m_list->setListMargins(0, 16, 0, 0);
    body->addView(m_list);
    body->setViews(m_list, m_emptyView);
    column->addWidget(body, 1);
    m_pull = new PullToRefresh(m_list);
    // The pull indicator is released when _refreshRecentPlayed ends, which is after both the
    // reload and the capability probe.
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        QCoro::connect(_refreshRecentPlayed(), this, [this] { m_pull->setRefreshing(false); });
    });
    // Loads the next page from 200 px before the end: with a maximum of 1000 that is from 800 on.
    // The _loadMoreError test keeps scrolling near the end from repeating a failed request.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_list->verticalScrollBar()->maximum() - 200 && !m_load.isLoadingMore() && m_load.hasMore() && !_loadMoreError)
            QCoro::connect(_loadMoreData(), this, [] {});
    });
    _updateView();
}

RecentPlayedListScreen::~RecentPlayedListScreen()
{
    // Work that is still waiting must not act on a page that is going away. _closing and the
    // raised counter both make _isCurrentRecentPlayedPlayRequest false, and the provider is
    // disconnected because it can outlive the page.
    _closing = true;
    m_load.cancel(QStringLiteral("page closed"));
    ++_playRequest;
    if (_settingsProvider)
        disconnect(_settingsProvider, nullptr, this, nullptr);
}

void RecentPlayedListScreen::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new RecentPlayedListScreen; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/recent_played"), {}}));
}

RecentPlayedListScreen::View RecentPlayedListScreen::shownView() const
{
    // The order is a priority: loading hides an error, and an error hides records that are still
    // held. A reload with the loading state therefore covers a filled list, while a silent one
    // leaves it in view.
    if (m_load.isLoading())
        return View::loading;
    if (m_load.error())
        return View::error;
    if (_records.isEmpty())
        return View::empty;
    return View::list;
}

void RecentPlayedListScreen::_updateView()
{
    // The error details are given as a callback because dereferencing m_load.error() is valid only
    // while an error is set.
    m_states->showState(shownView(), [&] {
        return ListStateStack::Error{S::of(this).loadFailed(), *m_load.error(), [this] { QCoro::connect(_loadRecentPlayed(true), this, [] {}); }};
    });
    // The footer needs both another page to fetch and at least one record above it. Its second
    // argument turns it from spinner into Retry.
    m_model->setFooter(m_load.hasMore() && !_records.isEmpty(), _loadMoreError.has_value());
}

// Keeps the screen's list and the model's in step. The delegate reports rows by number and the
// handlers look them up in the model, so changing _records alone would leave old rows on show.
void RecentPlayedListScreen::_setRecords(const QList<RecentPlayedRecord> &records)
{
    _records = records;
    m_model->setRecords(records);
}

void RecentPlayedListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _bindProviders();
    m_list->setBottomInset(_recentPlayedListBottomPadding());
    // Showing the page again does not start a second first load, though _bindProviders above may
    // still reload it after a region change. The zero timer lets the show event finish before
    // loading begins.
    if (!_started) {
        _started = true;
        QTimer::singleShot(0, this, [this] { _initializeRecentPlayed(); });
    }
}

int RecentPlayedListScreen::_recentPlayedListBottomPadding() const
{
    // With inline mini players suppressed, the list must also clear the bottom bar: an inset of 64
    // gives 80. Otherwise the plain 16 is enough.
    if (BottomChromeScope::suppressesInlineMiniPlayersOf(this))
        return BottomChromeScope::contentBottomInsetOf(this) + 16;
    return 16;
}

// Looks up the providers again on every show and at the start of every reload, since they may
// differ from the last time. It is cheap to repeat: an unchanged provider is neither rebound nor
// reconnected.
void RecentPlayedListScreen::_bindProviders()
{
    MdnsDeviceProvider *mdns = AppScope::find<MdnsDeviceProvider>(this);
    // The filter's availability service is built on the device provider, so a new provider needs a
    // new filter. The second test creates the first filter even when there is no provider and both
    // pointers are null.
    if (mdns != _deviceProvider || !_filter) {
        _deviceProvider = mdns;
        _filter = std::make_shared<RecentPlayedVisibilityFilter>(std::make_shared<DeviceFavoriteAvailabilityService>(mdns));
    }
    DeviceSettingsProvider *settings = AppScope::find<DeviceSettingsProvider>(this);
    if (settings != _settingsProvider) {
        if (_settingsProvider)
            disconnect(_settingsProvider, nullptr, this, nullptr);
        _settingsProvider = settings;
        if (settings)
            connect(settings, &DeviceSettingsProvider::changed, this, &RecentPlayedListScreen::_handleDeviceSettingsChanged);
    }
    const std::optional<bool> flag = _regionFlag();
    // Reloads only when a known region turns into a different known one. The first known flag is
    // merely stored, and an unknown one replaces the stored value without a reload.
    if (_inChinaRegion && flag && *flag != *_inChinaRegion) {
        _inChinaRegion = flag;
        _reloadAfterRegionChange(*flag);
        return;
    }
    _inChinaRegion = flag;
}

std::optional<bool> RecentPlayedListScreen::_regionFlag() const
{
    // No value means that the region is not known yet, which is different from being outside it.
    if (!_settingsProvider)
        return std::nullopt;
    return StreamingAppRegionPolicy::isGreaterChinaTimeZone(_settingsProvider->deviceTimeZone(), _settingsProvider->deviceTimeZoneId());
}

void RecentPlayedListScreen::_handleDeviceSettingsChanged()
{
    if (_closing || !_settingsProvider)
        return;
    const std::optional<bool> flag = _regionFlag();
    // An unknown new region keeps the old flag. Unlike in _bindProviders, going from unknown to
    // known does reload here, because _loadPage filtered the earlier pages as if outside the
    // region.
    if (flag == _inChinaRegion || !flag)
        return;
    _inChinaRegion = flag;
    _reloadAfterRegionChange(*flag, true);
}

// The running load is cancelled first, so that a page filtered for the old region cannot replace
// the rows set here.
void RecentPlayedListScreen::_reloadAfterRegionChange(bool flag, bool rebuild)
{
    m_load.cancel(QStringLiteral("region changed"));
    if (_filter)
        _filter->reset();
    // Out of the region the NetEase and Kugou rows go at once; the reload follows.
    _setRecords(RecentPlayedVisibilityFilter::filterByRegion(_records, flag));
    if (rebuild)
        _updateView();
    // Queued rather than called directly, because _bindProviders can get here from inside
    // _loadRecentPlayed, and a direct call would nest one load in another.
    QTimer::singleShot(0, this, [this] { QCoro::connect(_loadRecentPlayed(true), this, [] {}); });
}

void RecentPlayedListScreen::_initializeRecentPlayed()
{
    QPointer<RecentPlayedListScreen> self(this);
    // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with the lambda when this method returns.
    // The probe waits for the first load here, unlike in _refreshRecentPlayed.
    auto run = [](QPointer<RecentPlayedListScreen> self) -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->_loadRecentPlayed(true);
        if (self)
            co_await self->_checkRecentPlayedRemoveCapability(true);
    };
    QCoro::connect(run(self), this, [] {});
}

QCoro::Task<RecentPlayedPage> RecentPlayedListScreen::_loadPage(std::optional<QString> cursor)
{
    // The local pointer keeps the filter alive during the wait, even if _bindProviders replaces it
    // or the page closes. Everything needed from the screen is read before the first suspension,
    // so nothing touches this afterwards.
    std::shared_ptr<RecentPlayedVisibilityFilter> filter = _filter;
    // An unknown region is filtered as outside; _handleDeviceSettingsChanged reloads once the flag
    // is known.
    const std::optional<bool> region = _inChinaRegion.value_or(false);
    LibraryClient *library = &DeviceScope::of(this).library();
    RecentPlayedVisibilityFilter::PageLoader loader = [library](std::optional<QString> at) -> QCoro::Task<RecentPlayedPage> {
        co_return co_await library->getRecentlyPlayedPage(kPageLimit, std::nullopt, at);
    };
    co_return co_await filter->loadVisiblePage(cursor, loader, region, kPageLimit);
}

// Loads the first page and replaces the list. showLoading also decides where a failure appears:
// true puts it in the error view with a retry, false leaves the current rows and shows a toast.
QCoro::Task<> RecentPlayedListScreen::_loadRecentPlayed(bool showLoading)
{
    QPointer<RecentPlayedListScreen> self(this);
    const PagedLoader::Request request = m_load.startReload();
    _bindProviders();
    const S &s = S::of(this);
    if (!_deviceProvider || !_deviceProvider->isHttpMainPathUsable()) {
        // The request was taken before the device was checked, so it has to be given back on this
        // early exit.
        m_load.release(request);
        if (showLoading) {
            m_load.setError(s.pleaseConnectDeviceFirst());
            m_load.showLoaded();
            _updateView();
        } else {
            ToastUtils::show(this, s.pleaseConnectDeviceFirst());
        }
        co_return;
    }
    if (showLoading)
        m_load.showLoading();
    m_load.setError(std::nullopt);
    _loadMoreError.reset();
    _updateView();
    // Paging starts again without a cursor, so what the filter remembers from earlier pages is
    // dropped too.
    _filter->reset();
    QString error;
    RecentPlayedPage page;
    try {
        page = co_await _loadPage(std::nullopt);
    } catch (const std::exception &e) {
        error = ::errorText(e);
    }
    // self comes first because m_load is a member of the page. finish then refuses a request that
    // was cancelled or overtaken, so an older answer cannot overwrite a newer one.
    if (!self || !m_load.finish(request))
        co_return;
    if (!error.isEmpty()) {
        const QString text = S::of(this).operationFailedWithError(localizeHardcodedUiText(stripException(error)));
        if (showLoading) {
            m_load.setError(text);
            m_load.showLoaded();
            _updateView();
        } else {
            ToastUtils::show(this, text);
        }
        co_return;
    }
    _setRecords(page.records);
    _nextCursor = page.nextCursor;
    m_load.answered(request, page.records.size(), page.hasMore);
    _updateView();
}

QCoro::Task<> RecentPlayedListScreen::_refreshRecentPlayed()
{
    QPointer<RecentPlayedListScreen> self(this);
    auto probe = [](QPointer<RecentPlayedListScreen> self) -> QCoro::Task<> {
        if (self)
            co_await self->_checkRecentPlayedRemoveCapability(true);
    };
    // QCoro tasks start when they are called, so the probe is already running while the list
    // reloads. Awaiting it last makes the refresh end when both are done.
    QCoro::Task<> probing = probe(self);
    co_await _loadRecentPlayed(true);
    co_await std::move(probing);
}

QCoro::Task<> RecentPlayedListScreen::_loadMoreData()
{
    QPointer<RecentPlayedListScreen> self(this);
    if (!_nextCursor || _nextCursor->isEmpty())
        co_return;
    // startMore may refuse to start. _loadMoreError is cleared only after it agrees, so a refused
    // call leaves the Retry row as it is.
    const std::optional<PagedLoader::Request> request = m_load.startMore();
    if (!request)
        co_return;
    _loadMoreError.reset();
    _updateView();
    QString error;
    RecentPlayedPage page;
    try {
        page = co_await _loadPage(_nextCursor);
    } catch (const std::exception &e) {
        error = ::errorText(e);
    }
    if (!self || !m_load.finish(*request))
        co_return;
    if (!error.isEmpty()) {
        // The last row turns into Retry; scrolling alone no longer loads.
        m_load.showLoaded();
        // _nextCursor is left alone, so Retry asks for the same page again.
        _loadMoreError = stripException(error);
        _updateView();
        co_return;
    }
    // Pages can overlap when the history changes between requests. With keys a and b held, a page
    // of b, c, c adds one c. Records without contract v2 are all appended, repeats included.
    QSet<QString> seen;
    for (const RecentPlayedRecord &r : _records)
        if (r.isContractV2)
            seen.insert(r.stableKey());
    QList<RecentPlayedRecord> records = _records;
    for (const RecentPlayedRecord &r : page.records) {
        if (r.isContractV2) {
            if (seen.contains(r.stableKey()))
                continue;
            seen.insert(r.stableKey());
        }
        records.append(r);
    }
    _setRecords(records);
    // The cursor moves on even if every record was a duplicate, so the same page is not asked for
    // again. The loader is told the size of the page, not the number of rows added: a page of 20
    // with 5 repeats counts as 20.
    _nextCursor = page.nextCursor;
    m_load.answered(*request, page.records.size(), page.hasMore);
    _updateView();
}

QCoro::Task<bool> RecentPlayedListScreen::_checkRecentPlayedRemoveCapability(bool force)
{
    QPointer<RecentPlayedListScreen> self(this);
    MdnsDeviceProvider *mdns = _deviceProvider;
    QString key;
    // The serial number and the address together name the device, so a changed address also asks
    // again. Without a device the key is a bare "|".
    if (mdns && mdns->currentDevice())
        key = mdns->currentDevice()->sn.value_or(QString()).trimmed() + u'|' + mdns->currentDevice()->address.trimmed();
    else
        key = QStringLiteral("|");
    // The same device's answer is shared, even while it is still pending.
    if (!force && key == _capabilityKey && (_capabilityAnswer || _capabilityFlight)) {
        if (_capabilityAnswer)
            co_return *_capabilityAnswer;
        // The local pointer keeps the flight alive while waiting, since the check that started it
        // resets _capabilityFlight when it ends. If a newer check has cleared the answer
        // meanwhile, the result is false.
        std::shared_ptr<AsyncOnce> pending = _capabilityFlight;
        const std::function<QCoro::Task<>()> noop = []() -> QCoro::Task<> { co_return; };
        QCoro::Task<> waiting = pending->run(noop);
        co_await std::move(waiting);
        co_return self ? _capabilityAnswer.value_or(false) : false;
    }
    // The old answer is cleared before the new probe starts, so nobody reads one that belongs to
    // another device or to an earlier forced check.
    _capabilityKey = key;
    _capabilityAnswer.reset();
    const bool usable = mdns && mdns->isHttpMainPathUsable();
    auto flight = std::make_shared<AsyncOnce>();
    _capabilityFlight = flight;
    // Shared with the probe, so the result has a home that does not depend on the page. It stays
    // false if the device is unusable or the call throws.
    auto answer = std::make_shared<bool>(false);
    LibraryEditClient *edits = &DeviceScope::of(this).libraryEdits();
    const std::function<QCoro::Task<>()> probe = [usable, answer, edits]() -> QCoro::Task<> {
        if (!usable)
            co_return;
        const RecentPlayedRemoveCapability capability = co_await edits->probeRecentPlayedRemoveCapability();
        *answer = capability.removeByRecordId;
    };
    QCoro::Task<> probing = flight->run(probe);
    try {
        co_await std::move(probing);
    } catch (const std::exception &) {
        *answer = false;
    }
    if (!self)
        co_return false;
    // A forced check or a change of device may have started a newer flight during the wait. This
    // caller still gets its own answer, but it is not stored over the newer one.
    if (_capabilityFlight == flight) {
        _capabilityAnswer = *answer;
        _capabilityFlight.reset();
    }
    co_return *answer;
}

QCoro::Task<> RecentPlayedListScreen::_showRecentMusicActions(RecentPlayedRecord record)
{
    QPointer<RecentPlayedListScreen> self(this);
    // While a removal of this record is running, its menu does not open.
    if (_removing.contains(record.recordId))
        co_return;
    bool canRemove = false;
    // Removal works by record id, so other records skip the question to the device and get a sheet
    // without the remove action.
    if (record.isContractV2 && record.recordId > 0)
        canRemove = co_await _checkRecentPlayedRemoveCapability(false);
    if (!self || _closing)
        co_return;
    std::function<void()> onRemove;
    // The callback holds a copy of the record and a guarded pointer, because it runs later, when
    // the list may have changed or the page may be gone.
    if (canRemove)
        onRemove = [self, record] {
            if (self)
                QCoro::connect(self->_removeRecentPlayed(record), self.data(), [] {});
        };
    RecentMusicActionSheet::show(this, record.music, [self](const QString &key, const MusicModel &song) {
        if (self)
            self->_handleMusicOption(key, song);
    }, onRemove);
}

void RecentPlayedListScreen::_handleMusicOption(const QString &key, const MusicModel &song)
{
    QPointer<RecentPlayedListScreen> self(this);
    RecentMusicLocalActionHandler handler(this, [self](const MusicModel &music, bool favorite) {
        if (self)
            self->_updateFavoriteStatus(music, favorite);
    });
    handler.handle(key, song);
}

void RecentPlayedListScreen::_updateFavoriteStatus(const MusicModel &song, bool favorite)
{
    QList<RecentPlayedRecord> records = _records;
    // The same song can be listed for several plays, so every row with its playback identity is
    // updated, not just the one whose menu was used.
    for (RecentPlayedRecord &r : records) {
        if (r.music.playbackIdentity() != song.playbackIdentity())
            continue;
        MusicModel::Overrides o;
        o.isFavorite = favorite ? 1 : 0;
        r = r.copyWith(r.music.copyWith(o));
    }
    _setRecords(records);
    _updateView();
}

QCoro::Task<> RecentPlayedListScreen::_removeRecentPlayed(RecentPlayedRecord record)
{
    QPointer<RecentPlayedListScreen> self(this);
    // Checked again although the menu was filtered already: the sheet may have stayed open while
    // another removal of the same record began.
    if (!record.isContractV2 || record.recordId <= 0 || _removing.contains(record.recordId))
        co_return;
    // A reload may have dropped the record since the menu opened; then there is nothing to remove
    // and no request is sent.
    bool listed = false;
    for (const RecentPlayedRecord &r : _records)
        listed = listed || r.recordId == record.recordId;
    if (!listed)
        co_return;
    const qint64 id = record.recordId;
    // Marked before the wait, so a second request for the same id returns early. Both the success
    // and the failure path take the mark away again.
    _removing.insert(id);
    RecentPlayedRemoveResult result;
    bool thrown = false;
    try {
        result = co_await DeviceScope::of(this).libraryEdits().removeRecentlyPlayedRecord(record.music.path(), id, record.music.startOffset().value_or(0),
                                                                            record.music.trackId().value_or(0));
    } catch (const std::exception &) {
        thrown = true;
    }
    if (!self)
        co_return;
    const S &s = S::of(this);
    if (thrown) {
        ToastUtils::show(this, s.removeFailed());
    } else if (!result.success) {
        ToastUtils::show(this, result.message.trimmed().isEmpty() ? s.removeFailed() : localizeHardcodedUiText(result.message));
    } else {
        // The row goes at once, without waiting for the reload. It is filtered from the current
        // _records, since the list may have changed during the request.
        QList<RecentPlayedRecord> kept;
        for (const RecentPlayedRecord &r : _records)
            if (r.recordId != id)
                kept.append(r);
        _setRecords(kept);
        _updateView();
        ToastUtils::show(this, result.message.trimmed().isEmpty() ? s.deleteSuccess() : localizeHardcodedUiText(result.message));
        _removing.remove(id);
        // A silent reload brings the list in line with the device; if it fails, the rows stay and
        // a toast tells why.
        co_await _loadRecentPlayed(false);
        co_return;
    }
    _removing.remove(id);
}

bool RecentPlayedListScreen::_isCurrentRecentPlayedPlayRequest(int request) const
{
    return !_closing && request == _playRequest;
}

bool RecentPlayedListScreen::_isRecentMusicSelected(const RecentPlayedRecord &record) const
{
    const MusicProvider *music = AppScope::find<MusicProvider>(this);
    if (!music)
        return false;
    // With no current song the matcher gets a null pointer and the third-party info has to decide.
    const std::optional<MusicModel> &current = music->currentMusic();
    return RecentPlaybackSelectionMatcher::matches(current ? &*current : nullptr, music->thirdPartyMusicInfo().get(), record.music,
                                                   RecentMusicSourceResolver::resolve(record.music));
}

QCoro::Task<> RecentPlayedListScreen::_playMusic(RecentPlayedRecord record)
{
    QPointer<RecentPlayedListScreen> self(this);
    // Each tap takes a new number, which retires the one before. If the first tap holds 1 and a
    // second takes 2, the first one's answer changes nothing and shows no toast.
    const int request = ++_playRequest;
    const S &s = S::of(this);
    MdnsDeviceProvider *mdns = AppScope::find<MdnsDeviceProvider>(this);
    if (!mdns || !mdns->isHttpMainPathUsable() || !mdns->currentDevice() || mdns->currentDevice()->name.trimmed().isEmpty()) {
        ToastUtils::show(this, s.deviceNotConnectedPleaseConnect());
        co_return;
    }
    const QString path = record.music.path().trimmed();
    if (path.isEmpty()) {
        ToastUtils::show(this, s.playFailed());
        co_return;
    }
    const QString identity = record.music.playbackIdentity();
    // The model reads this through its parent and sends no change signal for it, so the viewport
    // has to be repainted by hand here and when the mark is cleared.
    _pendingPlayIdentity = identity;
    m_list->viewport()->update();
    QString toast;
    try {
        PreferencesUtils::instance().savePlayType(QStringLiteral("single"));
        if (_isCurrentRecentPlayedPlayRequest(request)) {
            const MdnsDeviceProvider::RecentPlayedPlaybackResult result =
                co_await mdns->playbackCommands().playRecentPlayedMusic(path, record.recordId, record.music.trackId());
            if (self && _isCurrentRecentPlayedPlayRequest(request)) {
                if (result.success) {
                    const RecentMusicSourceIdentity origin = RecentMusicSourceResolver::resolve(record.music);
                    MusicProvider *music = AppScope::find<MusicProvider>(this);
                    // For these origins the accepted command is enough, and the screen sets the
                    // current song itself. For a streaming origin it shows the toast at once and
                    // waits until the provider reports a matching track, so the row stays busy
                    // meanwhile.
                    if (origin.origin() == RecentMusicOrigin::local || origin.origin() == RecentMusicOrigin::unsupported) {
                        if (music) {
                            music->setCurrentPlayingMusic(record.music);
                            music->setPlayingState(true);
                        }
                        toast = S::of(this).playingMusic(record.music.displayTitle());
                    } else {
                        ToastUtils::show(this, S::of(this).playingMusic(record.music.displayTitle()));
                        QPointer<MusicProvider> provider(music);
                        // The wait is given up once a newer tap or closing retires this request.
                        // The provider is held by a guarded pointer because it may go away during
                        // the wait.
                        co_await PlaybackConfirmationWaiter::wait(
                            [self, request] { return self && self->_isCurrentRecentPlayedPlayRequest(request); },
                            [provider, origin] { return provider && origin.matchesThirdParty(provider->thirdPartyMusicInfo().get()); }, music);
                    }
                } else {
                    toast = result.message.trimmed().isEmpty() ? S::of(this).playFailed() : localizeHardcodedUiText(result.message);
                }
            }
        }
    } catch (const std::exception &error) {
        if (self && _isCurrentRecentPlayedPlayRequest(request))
            toast = S::of(this).operationFailedWithError(::errorText(error));
    }
    if (!self)
        co_return;
    // A retired request must leave the busy mark alone. After two taps on the same song the
    // identity is equal for both, so it is the request number that protects the newer tap's
    // spinner.
    if (_isCurrentRecentPlayedPlayRequest(request)) {
        if (!toast.isEmpty())
            ToastUtils::show(this, toast);
        if (_pendingPlayIdentity == identity) {
            _pendingPlayIdentity.clear();
            m_list->viewport()->update();
        }
    }
}

void RecentPlayedListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Centres the column and caps its width: a page 200 px wider than kMaxColumn puts it at x =
    // 100, a narrower one gives it the full width.
    const int w = std::min(width(), kMaxColumn);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
}

void RecentPlayedListScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painted on the whole page rather than on the column, so the margins beside it in a wide
    // window are covered too.
    paintHomeBackground(painter, this);
}
