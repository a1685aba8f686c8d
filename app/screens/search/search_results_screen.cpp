/*
 * Builds and drives the search screen: a keyword field, a tab bar and three swipeable result lists
 * for songs, albums and artists. Text typed, submitted or carried over by a tab change becomes a
 * searchMusic call on the shared SearchProvider, whose changed signal rebuilds the lists from its
 * result lists. The rebuild methods turn those lists into grouped SearchResultRow entries and
 * choose between loading, error, empty and results pages. A tap goes through _activate, which
 * either opens a detail page or starts one of the playback coroutines. Those coroutines can
 * outlive the screen, so they hold QPointers and test them after waiting.
 */
#include "screens/search/search_results_screen.h"

#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/log_redaction.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/media_sync_manager.h"
#include "data/services/queue_client.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route.h"
#include "screens/library/album_card_widget.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "screens/search/search_result_playback.h"
#include "screens/shell/mini_player.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/keyboard_dismiss_focus_synchronizer.h"
#include "kit/widgets/common/live_text.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/playing_song_repaint.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/search_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace {

const QString kLocalIcon = QStringLiteral("assets/images/ison_search_local.png");
const QString kAppleIcon = QStringLiteral("assets/images/ison_search_apple.png");
const QString kSpotifyIcon = QStringLiteral("assets/images/ison_search_spotify.png");
const QString kNeteaseIcon = QStringLiteral("assets/images/icon_music_netease.png");
const QString kKugouIcon = QStringLiteral("assets/images/svg/app_icon_kugou_hifi.svg");

// The row's item in its service's list; none when the row points past it.
template <class T>
std::optional<T> rowOf(const QList<T> &list, int i)
{
    // Returns a copy, so a caller can capture the item in a page builder and no longer depend on
    // the engine's list. With three items, 2 gives the last one, while 3 and -1 both give nullopt.
    return i >= 0 && i < list.size() ? std::optional<T>(list.at(i)) : std::nullopt;
}

// The index stays at its default of -1, since a header stands for no entry in a source list, and
// the default kind is song, so the kind has to be set here.
SearchResultRow header(SearchResultSource source, const QString &title, const QString &icon)
{
    SearchResultRow row;
    row.kind = SearchResultRow::Kind::header;
    row.source = source;
    row.title = title;
    row.icon = icon;
    return row;
}

// Appends one group, header first, and nothing at all for an empty source, so no header ever
// stands alone. The row index counts within the source list, not within the tab: the first song of
// a second group has index 0 wherever it lands in the model.
void appendSongs(QList<SearchResultRow> &rows, SearchResultSource source, const QString &title, const QString &icon,
                 const QList<MusicModel> &songs)
{
    if (songs.isEmpty())
        return;
    rows.append(header(source, title, icon));
    for (int i = 0; i < songs.size(); ++i) {
        SearchResultRow row;
        row.kind = SearchResultRow::Kind::song;
        row.source = source;
        row.index = i;
        row.song = songs.at(i);
        const QString subtitle =
            resolveSearchSongSubtitle(row.song, source == SearchResultSource::apple, source == SearchResultSource::kugou);
        // The fallbacks are fixed texts, shown in the active language.
        const bool fallback = subtitle == QStringLiteral("未知艺术家") || subtitle == QStringLiteral("未知专辑");
        // Only these two fixed texts are translated. A real artist or album name passes through
        // unchanged, so a name that happens to be in the translation table is not altered.
        row.subtitle = fallback ? localizeHardcodedUiText(subtitle) : subtitle;
        rows.append(row);
    }
}

// Shared by album and artist rows. The index is the position in the source's own list, which
// _openStreamingAlbum and _openStreamingArtist later use to fetch the full record, so it must be
// taken from the same list that the row's source names.
SearchResultRow entry(SearchResultRow::Kind kind, SearchResultSource source, int index, const QString &key, const QString &title,
                      const QString &subtitle, const QString &artwork = QString())
{
    SearchResultRow row;
    row.kind = kind;
    row.source = source;
    row.index = index;
    row.key = key;
    row.title = title;
    row.subtitle = subtitle;
    row.artworkUrl = artwork;
    return row;
}

// An absent artist and an empty one both give the same fixed text. It is returned untranslated
// because it also goes into row keys and into the album screen's parameters; the row's visible
// text is translated separately.
QString unknownArtist(const std::optional<QString> &artist)
{
    const QString text = artist.value_or(QString());
    return text.isEmpty() ? QStringLiteral("未知艺术家") : text;
}

// A cheap stamp for "the same list as last time": copies of a QList that still share their data
// give the same pointer, so no items are compared. Every empty list gives null, which makes two
// empty lists equal whatever storage they hold. The pointer is for comparison and must not be
// dereferenced, as the list behind it may be gone by then.
template <typename T>
const void *identity(const QList<T> &list)
{
    return list.isEmpty() ? nullptr : static_cast<const void *>(list.constData());
}

} // namespace

// Builds the widgets, looks up the providers from the parent, wires the signals and leaves the
// engine connection and the first search to a zero timer. The three rebuilds at the end run before
// that timer, so every tab already has a page chosen when the screen first shows.
SearchHistoryScreen::SearchHistoryScreen(std::optional<QString> initialKeyword, QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
    , m_field(new QLineEdit(m_column))
    , m_tabBar(nullptr)
    , m_tabs(new SwipePageView(m_column))
    , m_feedback(new TrackRowPressFade(this))
    , m_actions(new SongListActions(this, _actionsConfig()))
    , _debounceTimer(new QTimer(this))
    , _keyboardFocusSynchronizer(nullptr)
{
    setObjectName(QStringLiteral("searchHistoryScreen"));
    const S &s = S::of(this);
    _debounceTimer->setSingleShot(true);
    _debounceTimer->setInterval(kDebounceMs);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(8);

    // Keyword box and Cancel.
    auto *bar = new QHBoxLayout;
    auto *box = new QWidget(m_column);
    box->setObjectName(QStringLiteral("searchResultsKeywordBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    const ThemePalette pal = ThemePalette::of(this);
    // HexArgb keeps the alpha channel in the style sheet; the plain name() would write an opaque
    // colour. The object name in the selector limits the rule to the box, so the field and the
    // icon inside it don't inherit the background.
    box->setStyleSheet(QStringLiteral("#searchResultsKeywordBox { background: %1; border-radius: 8px; }").arg(pal.surfaceAlt.name(QColor::HexArgb)));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 0, 8, 0);
    m_field->setObjectName(QStringLiteral("searchResultsKeyword"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(s.searchInputHintTyping());
    m_field->setMinimumHeight(40);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 15px; }").arg(pal.primaryText.name()));
    boxRow->addWidget(m_field, 1);
    auto *searchIcon = new QToolButton(box);
    searchIcon->setObjectName(QStringLiteral("searchResultsSearchIcon"));
    searchIcon->setAutoRaise(true);
    searchIcon->setFixedSize(28, 28);
    // The glyph is painted once into a 40 by 40 pixmap and shown at 20 by 20, which leaves twice
    // the pixels for dense displays. The lambda is called on the spot and just keeps the painter's
    // scope closed around the pixmap.
    searchIcon->setIcon(QIcon([&] {
        QPixmap pixmap(QSize(40, 40));
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        MusicIcons::paint(p, MusicIcons::Icon::search, QRectF(0, 0, 40, 40), pal.theme == AppTheme::white ? Qt::black : pal.primaryText);
        return pixmap;
    }()));
    searchIcon->setIconSize(QSize(20, 20));
    boxRow->addWidget(searchIcon);
    bar->addWidget(box, 1);
    auto *cancel = new AppButton(s.cancel(), AppButton::Kind::text, m_column);
    cancel->setObjectName(QStringLiteral("searchResultsCancel"));
    bindLiveText(cancel, [cancel](const S &s) { cancel->setText(s.cancel()); });
    bar->addWidget(cancel);
    column->addLayout(bar);

    m_tabBar = new SegmentedTabBar({s.singleSongs(), s.unifiedFavoritesSectionAppleAlbums(), s.artistCountStat()}, m_column);
    m_tabBar->setObjectName(QStringLiteral("searchResultsTabs"));
    bindLiveText(m_tabBar, [bar = m_tabBar](const S &s) {
        bar->setLabels({s.singleSongs(), s.unifiedFavoritesSectionAppleAlbums(), s.artistCountStat()});
    });
    column->addWidget(m_tabBar);
    column->addWidget(m_tabs, 1);
    // The mini player is a child of the column but is not added to its layout, so it can float
    // over the lists. _placeMiniPlayer has to position and raise it by hand.
    m_mini = new MiniPlayer(MiniPlayer::Options(), m_column);

    // Each tab is a stack of four pages added in the order loading, error, empty, results.
    // _showBody and tabBody cast between TabBody and the stack index, so this order and the enum's
    // values must stay in step. The error and empty pages get just a bare layout here; their
    // content is built when there is a text to show. The parallel lists filled at the end of the
    // loop are all indexed by the tab number.
    for (int tab = 0; tab < 3; ++tab) {
        auto *body = new QStackedWidget(m_tabs);
        auto *loading = new QWidget(body);
        auto *loadingLayout = new QVBoxLayout(loading);
        loadingLayout->addStretch();
        loadingLayout->addWidget(new GifLoadingWidget(45, QColor::fromRgba(0xFF00BCD4), 800, loading), 0, Qt::AlignCenter);
        loadingLayout->addStretch();
        body->addWidget(loading);
        auto *error = new QWidget(body);
        new QVBoxLayout(error);
        body->addWidget(error);
        auto *empty = new QWidget(body);
        new QVBoxLayout(empty);
        body->addWidget(empty);
        auto *model = new SearchResultModel(this);
        auto *list = new SmoothListView(body);
        list->setObjectName(QStringLiteral("searchResultsList%1").arg(tab));
        list->setModel(model);
        // The check reads m_music at the time of the call, because the provider is looked up after
        // this loop and may be set as late as the zero timer. Until then no row counts as playing.
        model->setPlayingCheck([this](const MusicModel &song) { return m_music && m_music->isMusicPlaying(song); });
        TrackRowDelegate *delegate = searchResultDelegate(model, m_feedback, list);
        list->setItemDelegate(delegate);
        list->setFrameShape(QFrame::NoFrame);
        list->setMouseTracking(true);
        list->setAttribute(Qt::WA_TranslucentBackground);
        list->viewport()->setAutoFillBackground(false);
        list->setSpacing(0);
        // The 80 at the bottom lets the last rows scroll up from under the floating mini player's
        // area.
        list->setListMargins(0, 8, 0, 80);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(delegate, &TrackRowDelegate::tapped, this, [this, tab](int row) { _activate(tab, row); });
        connect(delegate, &TrackRowDelegate::moreTapped, this, [this, tab](int row) {
            // The row is fetched again from the model at the time of the tap. Headers, albums and
            // artists are turned away here, since the option sheet works on a song.
            const SearchResultRow *r = m_models.value(tab)->rowAt(row);
            if (!r || r->kind != SearchResultRow::Kind::song)
                return;
            _dismissKeyboard();
            m_actions->showOptions(r->song);
        });
        // Brings activation from the keyboard to the same handler as a tap, so a row chosen with
        // the arrow keys can be opened with Return.
        connect(list, &QAbstractItemView::activated, this, [this, tab](const QModelIndex &index) { _activate(tab, index.row()); });
        // One fade object serves all three lists, so each list repaints its viewport when the fade
        // moves on, whichever list holds the pressed row.
        connect(m_feedback, &TrackRowPressFade::changed, list->viewport(), qOverload<>(&QWidget::update));
        body->addWidget(list);
        m_tabs->addPage(body);
        m_bodies.append(body);
        m_lists.append(list);
        m_models.append(model);
        m_errorViews.append(error);
        m_emptyViews.append(empty);
    }

    // These lookups start from the parent. open() creates the screen with just a keyword, so they
    // may come back empty there, and the zero timer below repeats them from the screen itself once
    // it has its place in the widget tree.
    m_engine = AppScope::find<SearchProvider>(parent);
    m_mdns = AppScope::find<MdnsDeviceProvider>(parent);
    m_music = AppScope::find<MusicProvider>(parent);

    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    connect(m_field, &QLineEdit::textChanged, this, &SearchHistoryScreen::_onKeywordChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchHistoryScreen::_submit);
    connect(searchIcon, &QAbstractButton::clicked, this, &SearchHistoryScreen::_submit);
    // The field is read again when the timer fires, and the search runs just when the trimmed text
    // is still the one that was scheduled. Typing "a", "ab", "abc" within the interval restarts
    // the timer each time and ends in a single search for "abc".
    connect(_debounceTimer, &QTimer::timeout, this, [this] {
        const QString text = m_field->text().trimmed();
        if (text.isEmpty() || text != _debounceTimer->property("scheduled").toString() || !m_engine)
            return;
        LogUtils::d(QStringLiteral("SearchScreen: debounce keyword search: ") + text);
        QCoro::connect(m_engine->searchMusic(text, _currentSearchScope()), this, [] {});
    });
    // The bar moves the pages through _onTabChanged, and a swiped page moves the bar in turn.
    // _onTabChanged then asks the pages for an index they already have, which ends the circle.
    connect(m_tabBar, &SegmentedTabBar::currentChanged, this, &SearchHistoryScreen::_onTabChanged);
    // The pages slide with the indicator; a sideways swipe on the results turns the tab.
    connect(m_tabs, &SwipePageView::currentChanged, m_tabBar, &SegmentedTabBar::setCurrentIndex);

    _keyboardFocusSynchronizer = new KeyboardDismissFocusSynchronizer(m_field, this);
    _keyboardFocusSynchronizer->attach();

    if (initialKeyword && !initialKeyword->isEmpty()) {
        // With signals blocked, setting the text does not run _onKeywordChanged, so no debounced
        // search is scheduled beside the one _initialize makes. The keyword must therefore be
        // stored by hand on the next lines, or the rebuilds would treat the screen as having no
        // keyword.
        const QSignalBlocker blocker(m_field);
        m_field->setText(*initialKeyword);
        _currentKeyword = *initialKeyword;
    }

    // After the first frame: listen to the engine, then the saved SN and the first search.
    QTimer::singleShot(0, this, [this] {
        AppScope::findIfUnset(this, m_engine);
        AppScope::findIfUnset(this, m_mdns);
        AppScope::findIfUnset(this, m_music);
        // Without a provider in scope the shared instance is used, so from here on the engine is
        // set. The connection is made before _initialize starts the first search, so that search's
        // changes are seen, and the direct _onEngineChanged call picks up whatever the engine held
        // before the connection.
        if (!m_engine)
            m_engine = &SearchProvider::instance();
        connect(m_engine, &SearchProvider::changed, this, &SearchHistoryScreen::_onEngineChanged);
        if (m_music)
            repaintOnPlayingSongChange(m_music, m_lists.at(0)->viewport());
        _onEngineChanged();
        QCoro::connect(_initialize(), this, [] {});
    });
    _rebuildSongs();
    _rebuildAlbums();
    _rebuildArtists();
}

// The engine outlives the screen. It is disconnected before cancelSearch, so a change signalled by
// the cancelling cannot start a rebuild on a screen that is being torn down. The debounce timer is
// stopped first for the same reason.
SearchHistoryScreen::~SearchHistoryScreen()
{
    _debounceTimer->stop();
    if (m_engine) {
        disconnect(m_engine, nullptr, this, nullptr);
        m_engine->cancelSearch();
    }
    if (_keyboardFocusSynchronizer && _keyboardFocusSynchronizer->isAttached())
        _keyboardFocusSynchronizer->detach();
}

// The keyword is captured by value because the navigator calls the builder itself. The optional
// callback is tied to the context widget, not to the search screen, which is already closing when
// the future completes.
void SearchHistoryScreen::open(QWidget *context, std::optional<QString> initialKeyword, std::function<void()> onClosed)
{
    RouteFuture closed = AppNavigator::push(context, [initialKeyword] { return new SearchHistoryScreen(initialKeyword); },
                                            AppPushOptions()
                                                .withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                                                .withSettings(RouteSettings{QStringLiteral("/search_history"), {}}));
    if (onClosed)
        closed.then(context, [onClosed](const QVariant &) { onClosed(); });
}

// Runs once, from the constructor's zero timer. The stored device serial is read before the first
// search because _playLibrary refuses to play without one. An exception from the preferences or
// the search ends in a log entry, so the screen stays usable and the user can search again.
QCoro::Task<> SearchHistoryScreen::_initialize()
{
    QPointer<SearchHistoryScreen> self(this);
    try {
        PreferencesUtils::instance().init();
        _deviceSn = PreferencesUtils::instance().getDeviceSn();
        LogUtils::d(QStringLiteral("SearchScreen: 获取到保存的SN码: ") + maskedLogValue(_deviceSn));
        if (!_currentKeyword.isEmpty() && m_engine) {
            QCoro::Task<> first = m_engine->searchMusic(_currentKeyword, _currentSearchScope());
            co_await std::move(first);
        }
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("SearchScreen: 初始化失败 - ") + errorText(error));
    }
    Q_UNUSED(self);
}

// The pages hold the current tab, not the tab bar. _currentSearchScope reads the same index, so
// the visible page and the scope of a search can't drift apart.
int SearchHistoryScreen::currentTab() const { return m_tabs->currentIndex(); }

void SearchHistoryScreen::setCurrentTab(int tab)
{
    m_tabBar->setCurrentIndex(tab);
    _onTabChanged(tab);
}

// Maps the visible page to what the engine should look for, for example page 1 to albums. An index
// outside the three pages, such as -1 from an empty page view, falls back to all.
SearchScope SearchHistoryScreen::_currentSearchScope() const
{
    switch (m_tabs->currentIndex()) {
    case 0: return SearchScope::singles;
    case 1: return SearchScope::albums;
    case 2: return SearchScope::artists;
    default: return SearchScope::all;
    }
}

// Runs on each edit. The untrimmed text becomes the current keyword at once, while the search
// itself waits for the debounce. The rebuilds still have to run now, because the empty page and
// its hint depend on whether a keyword is present, even when the engine has nothing new.
void SearchHistoryScreen::_onKeywordChanged(const QString &text)
{
    _currentKeyword = text;
    _scheduleSearch(text);
    _rebuildSongs();
    _rebuildAlbums();
    _rebuildArtists();
}

// Each edit cancels the pending search before deciding what to do. Blank text, including text of
// spaces alone, clears the engine right away instead of waiting for the timer. Other text is
// stored on the timer as a property, which the timeout handler compares with the field.
void SearchHistoryScreen::_scheduleSearch(const QString &text)
{
    _debounceTimer->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (m_engine)
            m_engine->clearSearch();
        return;
    }
    _debounceTimer->setProperty("scheduled", trimmed);
    _debounceTimer->start();
}

void SearchHistoryScreen::_submit()
{
    _dismissKeyboard();
    // A submit replaces the pending debounced search; without the stop, the same text would be
    // searched a second time when the timer fired.
    _debounceTimer->stop();
    const QString text = m_field->text().trimmed();
    if (!m_engine)
        return;
    if (text.isEmpty()) {
        m_engine->clearSearch();
        return;
    }
    // The stored keyword may still have outer spaces from typing, so " abc " becomes "abc" here.
    // The views are rebuilt at once, as _retry and the Kugou source read this stored keyword.
    if (_currentKeyword != text) {
        _currentKeyword = text;
        _onEngineChanged();
    }
    LogUtils::d(QStringLiteral("SearchScreen: submit keyword search: ") + text);
    QCoro::connect(m_engine->searchMusic(text, _currentSearchScope()), this, [] {});
}

// Searches again on a tab change, because each tab asks the engine for its own scope. The page
// must be switched before _currentSearchScope is called: the scope comes from the current page,
// and the other order would search for the tab being left.
void SearchHistoryScreen::_onTabChanged(int tab)
{
    if (tab < 0 || tab >= m_tabs->count())
        return;
    m_tabs->setCurrentIndex(tab);
    const QString text = m_field->text().trimmed();
    if (!text.isEmpty() && m_engine)
        QCoro::connect(m_engine->searchMusic(text, _currentSearchScope()), this, [] {});
}

// Called from the error page's button. The error is cleared first, since _rebuildSongs shows the
// error page for as long as the engine reports one. The third argument is set here and left at its
// default by the other searches, which marks this call as a repeat of the same keyword and scope.
void SearchHistoryScreen::_retry()
{
    if (!m_engine)
        return;
    m_engine->clearError();
    if (!_currentKeyword.isEmpty())
        QCoro::connect(m_engine->searchMusic(_currentKeyword, _currentSearchScope(), true), this, [] {});
}

// One signal covers every list of the engine, so all tabs are brought up to date, hidden ones too.
// For albums and artists this is cheap when their lists have not changed, thanks to
// _updateInPlace; the song rows are built anew each time.
void SearchHistoryScreen::_onEngineChanged()
{
    _rebuildSongs();
    _rebuildAlbums();
    _rebuildArtists();
    _preloadArtistPhotos();
}

SearchHistoryScreen::TabBody SearchHistoryScreen::tabBody(int tab) const
{
    return TabBody(m_bodies.at(tab)->currentIndex());
}

void SearchHistoryScreen::_showBody(int tab, TabBody body)
{
    QStackedWidget *stack = m_bodies.at(tab);
    if (body == TabBody::empty) {
        QWidget *empty = m_emptyViews.at(tab);
        const QString text = _currentKeyword.isEmpty() ? S::of(this).searchEmptyInputHint() : S::of(this).searchNoResults();
        // The text on show is remembered as a property of the page. Engine changes come often, and
        // comparing first avoids tearing down and rebuilding the same widgets. The text differs
        // between "type something" and "no results", so a keyword being cleared is noticed here as
        // well.
        if (empty->property("text").toString() != text) {
            QLayout *layout = empty->layout();
            CommonStateWidgets::clearLayout(layout);
            layout->addWidget(CommonStateWidgets::buildEmptyState(empty, text, QString()));
            empty->setProperty("text", text);
        }
    }
    stack->setCurrentIndex(int(body));
}

// Picks the page for the song tab by priority: searching, then error, then no keyword, then
// results. While a search runs the method leaves early, and the old rows stay in the model behind
// the loading page until the search ends.
void SearchHistoryScreen::_rebuildSongs()
{
    const S &s = S::of(this);
    SearchProvider *e = m_engine;
    if (e && e->isSearching())
        return _showBody(0, TabBody::loading);
    if (e && e->searchError()) {
        const QString message = localizeHardcodedUiText(*e->searchError());
        QWidget *error = m_errorViews.at(0);
        if (error->property("text").toString() != message) {
            QLayout *layout = error->layout();
            CommonStateWidgets::clearLayout(layout);
            QWidget *view = CommonStateWidgets::buildErrorState(error, message, QString(), [this] { _retry(); });
            view->setObjectName(QStringLiteral("searchResultsError"));
            layout->addWidget(view);
            error->setProperty("text", message);
        }
        return _showBody(0, TabBody::error);
    }
    // Forgets the last error once it has passed, so the next one builds its view afresh, even with
    // the same message.
    m_errorViews.at(0)->setProperty("text", QString());
    if (_currentKeyword.isEmpty() || !e)
        return _showBody(0, TabBody::empty);
    // The groups are appended in the order of SearchResultSource. The songs are taken as the
    // engine has them, and sources without hits leave no trace in the list.
    QList<SearchResultRow> rows;
    appendSongs(rows, SearchResultSource::library, s.localMusic(), kLocalIcon, e->librarySingles());
    appendSongs(rows, SearchResultSource::apple, QStringLiteral("Apple Music"), kAppleIcon, e->appleSingles());
    appendSongs(rows, SearchResultSource::spotify, QStringLiteral("Spotify"), kSpotifyIcon, e->spotifySingles());
    appendSongs(rows, SearchResultSource::netease, localizeHardcodedUiText(QStringLiteral("网易云音乐")), kNeteaseIcon,
                e->neteaseSingles());
    appendSongs(rows, SearchResultSource::kugou, QStringLiteral("KUGOU HiFi"), kKugouIcon, e->kugouSingles());
    if (!rows.isEmpty()) {
        m_models.at(0)->setRows(rows);
        return _showBody(0, TabBody::results);
    }
    m_models.at(0)->setRows({});
    // No rows yet doesn't mean no results: while remote services are still searching, the tab
    // keeps loading instead of showing "no results" for a moment.
    _showBody(0, e->isSearching() || e->isRemoteSearching() ? TabBody::loading : TabBody::empty);
}

// Rebuilds the album tab, but first tries _updateInPlace, which keeps the existing rows, and so
// the scroll position, when the library list alone has grown or nothing but the searching flag has
// changed. The m_albums fields record what the model was last built from and must be written
// whenever the rows are replaced in full.
void SearchHistoryScreen::_rebuildAlbums()
{
    SearchProvider *e = m_engine;
    if (!e || _currentKeyword.isEmpty()) {
        // Slot 4 marks a valid build. Clearing it makes the next call with a keyword rebuild in
        // full, even if the engine's lists are the same ones as before.
        m_albumsBuiltFrom[4] = nullptr;
        return _showBody(1, TabBody::empty);
    }
    // Slots 0 to 3 identify the library, Apple, NetEase and Kugou lists. Slot 4 is a constant
    // non-null marker; once copied into the built array it says that a build has taken place. The
    // value 1 is never used as an address.
    const void *from[5] = {identity(e->libraryAlbums()), identity(e->appleAlbums()), identity(e->neteaseAlbums()),
                           identity(e->kugouAlbums()), reinterpret_cast<const void *>(1)};
    const QList<AlbumItem> &library = e->libraryAlbums();
    // Captures the engine's list by reference, so it may be used within this call but not stored.
    // The full build and the in-place growth share it, which keeps rows added later identical in
    // form to the first ones.
    const auto libraryRow = [&library](int i) {
        const AlbumItem &album = library.at(i);
        const QString artist = unknownArtist(album.artist);
        // The visible artist is translated only when the name is absent or empty. The key below
        // takes the untranslated text, so a row keeps the same key in every language.
        const QString shown = album.artist.value_or(QString()).isEmpty() ? localizeHardcodedUiText(artist) : artist;
        SearchResultRow row = entry(SearchResultRow::Kind::album, SearchResultSource::library, i,
                                    QStringLiteral("album_") + album.name + QLatin1Char('_') + artist, album.name, shown);
        row.album = album;
        return row;
    };
    if (_updateInPlace(1, from, m_albumsBuiltFrom, e->isSearchingAlbums(), m_albumsFlag, e->libraryAlbumsStamp(), m_albumsStamp,
                       library.size(), m_albumsLibraryRows, libraryRow))
        return;
    // Taken before the rows are built, from the same engine state, so the next call compares
    // against exactly what went into the model.
    std::copy(from, from + 5, m_albumsBuiltFrom);
    m_albumsFlag = e->isSearchingAlbums();
    m_albumsStamp = e->libraryAlbumsStamp();
    m_albumsLibraryRows = library.size();
    const S &s = S::of(this);
    QList<SearchResultRow> rows;
    if (!library.isEmpty()) {
        rows.reserve(library.size() + 1);
        rows.append(header(SearchResultSource::library, s.localAlbums(), kLocalIcon));
        for (int i = 0; i < library.size(); ++i)
            rows.append(libraryRow(i));
    }
    if (!e->appleAlbums().isEmpty()) {
        rows.append(header(SearchResultSource::apple, QStringLiteral("Apple Music"), kAppleIcon));
        for (int i = 0; i < e->appleAlbums().size(); ++i) {
            const AppleMusicItem &item = e->appleAlbums().at(i);
            rows.append(entry(SearchResultRow::Kind::album, SearchResultSource::apple, i, QStringLiteral("apple_album_") + item.id, item.title,
                              item.subtitle, item.artworkUrl));
        }
    }
    if (!e->neteaseAlbums().isEmpty()) {
        rows.append(header(SearchResultSource::netease, localizeHardcodedUiText(QStringLiteral("网易云音乐")), kNeteaseIcon));
        for (int i = 0; i < e->neteaseAlbums().size(); ++i) {
            const NetEaseCard &card = e->neteaseAlbums().at(i);
            // An artist that is present wins even if it is empty; the card's subtitle is used when
            // there is no artist value at all.
            const QString subtitle = card.artist ? *card.artist : card.subtitle.value_or(QString());
            rows.append(entry(SearchResultRow::Kind::album, SearchResultSource::netease, i, QStringLiteral("netease_album_") + card.id,
                              card.title, subtitle.trimmed(), card.coverUrl));
        }
    }
    if (!e->kugouAlbums().isEmpty()) {
        rows.append(header(SearchResultSource::kugou, QStringLiteral("KUGOU HiFi"), kKugouIcon));
        for (int i = 0; i < e->kugouAlbums().size(); ++i) {
            const KugouSearchAlbum &album = e->kugouAlbums().at(i);
            rows.append(entry(SearchResultRow::Kind::album, SearchResultSource::kugou, i, QStringLiteral("kugou_album_") + album.albumId,
                              album.albumName, album.singerName, album.coverUrl));
        }
    }
    m_models.at(1)->setRows(rows);
    if (!rows.isEmpty())
        return _showBody(1, TabBody::results);
    _showBody(1, e->isSearchingAlbums() ? TabBody::loading : TabBody::empty);
}

// Tries to update a tab without replacing its rows, and returns false when a full rebuild is
// needed, leaving the model and the record of the last build as they were. It applies only after a
// first build and only while the Apple, NetEase and Kugou lists, slots 1 to 3, are the same as
// then. The caller passes its record by reference, so a successful update also brings that up to
// date.
bool SearchHistoryScreen::_updateInPlace(int tab, const void *const from[5], const void *built[5], bool flag, bool &builtFlag,
                                         quint64 stamp, quint64 builtStamp, qsizetype libraryCount, qsizetype &libraryRows,
                                         const std::function<SearchResultRow(int)> &libraryRow)
{
    if (!built[4] || !std::equal(from + 1, from + 4, built + 1))
        return false;
    SearchResultModel *model = m_models.at(tab);
    if (from[0] == built[0]) {
        // Only the searching flag: the rows stand, the body follows the flag.
        builtFlag = flag;
        if (model->rowCount() > 0)
            _showBody(tab, TabBody::results);
        else
            _showBody(tab, flag ? TabBody::loading : TabBody::empty);
        return true;
    }
    // The library list grew by pages of its walk: its group (first, after its header) gets the
    // new rows at its end.
    if (stamp != builtStamp || libraryRows <= 0 || libraryCount <= libraryRows)
        return false;
    QList<SearchResultRow> tail;
    tail.reserve(libraryCount - libraryRows);
    for (qsizetype i = libraryRows; i < libraryCount; ++i)
        tail.append(libraryRow(int(i)));
    // The 1 is the library header at row 0. With 50 library rows built and 80 in the list now,
    // items 50 to 79 are inserted at row 51, just before the next group's header. The streaming
    // rows move down, but their index is counted within their own source and stays right.
    model->insertRowsAt(int(1 + libraryRows), std::move(tail));
    libraryRows = libraryCount;
    built[0] = from[0];
    builtFlag = flag;
    _showBody(tab, TabBody::results);
    return true;
}

// Works like _rebuildAlbums, with its own record of the last build. One thing differs: library
// rows also carry a decoded photo, which can arrive after the rows were built, so
// _preloadArtistPhotos has to clear that record to have them made again.
void SearchHistoryScreen::_rebuildArtists()
{
    SearchProvider *e = m_engine;
    if (!e || _currentKeyword.isEmpty()) {
        m_artistsBuiltFrom[4] = nullptr;
        return _showBody(2, TabBody::empty);
    }
    const void *from[5] = {identity(e->libraryArtists()), identity(e->appleArtists()), identity(e->neteaseArtists()),
                           identity(e->kugouArtists()), reinterpret_cast<const void *>(1)};
    const S &s = S::of(this);
    const QList<ArtistItem> &library = e->libraryArtists();
    const QString artistLabel = s.artistLabel();
    const auto libraryRow = [&library, &artistLabel](int i) {
        const ArtistItem &artist = library.at(i);
        SearchResultRow row = entry(SearchResultRow::Kind::artist, SearchResultSource::library, i, QStringLiteral("artist_") + artist.name,
                                    artist.name, artistLabel);
        row.artist = artist;
        // The photo is read from the cache as the row is made. On a cache miss the image stays
        // null and the row is complete without it; _activate tests for that before passing the
        // photo on.
        if (const auto bytes = SingerPhotoCacheService::instance().get(artist.name))
            row.artwork = QImage::fromData(*bytes);
        return row;
    };
    if (_updateInPlace(2, from, m_artistsBuiltFrom, e->isSearchingArtists(), m_artistsFlag, e->libraryArtistsStamp(), m_artistsStamp,
                       library.size(), m_artistsLibraryRows, libraryRow))
        return;
    std::copy(from, from + 5, m_artistsBuiltFrom);
    m_artistsFlag = e->isSearchingArtists();
    m_artistsStamp = e->libraryArtistsStamp();
    m_artistsLibraryRows = library.size();
    QList<SearchResultRow> rows;
    if (!library.isEmpty()) {
        rows.reserve(library.size() + 1);
        rows.append(header(SearchResultSource::library, s.localArtists(), kLocalIcon));
        for (int i = 0; i < library.size(); ++i)
            rows.append(libraryRow(i));
    }
    if (!e->appleArtists().isEmpty()) {
        rows.append(header(SearchResultSource::apple, QStringLiteral("Apple Music"), kAppleIcon));
        for (int i = 0; i < e->appleArtists().size(); ++i) {
            const AppleMusicItem &item = e->appleArtists().at(i);
            rows.append(entry(SearchResultRow::Kind::artist, SearchResultSource::apple, i, QStringLiteral("apple_artist_") + item.id, item.title,
                              item.subtitle.isEmpty() ? s.artistLabel() : item.subtitle, item.artworkUrl));
        }
    }
    if (!e->neteaseArtists().isEmpty()) {
        rows.append(header(SearchResultSource::netease, localizeHardcodedUiText(QStringLiteral("网易云音乐")), kNeteaseIcon));
        const QString neteaseServiceArtistLabel = NetEaseMusicHomeService::_s().neteaseArtistLabel();
        for (int i = 0; i < e->neteaseArtists().size(); ++i) {
            const NetEaseCard &card = e->neteaseArtists().at(i);
            QString subtitle = card.subtitle.value_or(QString()).trimmed();
            // The service labels its artist records in its own language; the row speaks the app's.
            if (subtitle == neteaseServiceArtistLabel)
                subtitle = s.neteaseArtistLabel();
            // The Apple, NetEase and Kugou rows all end up with the general artist label when the
            // service gives no text of its own; NetEase subtitles are trimmed first, so one made
            // of spaces counts as empty.
            rows.append(entry(SearchResultRow::Kind::artist, SearchResultSource::netease, i, QStringLiteral("netease_artist_") + card.id,
                              card.title, subtitle.isEmpty() ? s.artistLabel() : subtitle, card.coverUrl));
        }
    }
    if (!e->kugouArtists().isEmpty()) {
        rows.append(header(SearchResultSource::kugou, QStringLiteral("KUGOU HiFi"), kKugouIcon));
        for (int i = 0; i < e->kugouArtists().size(); ++i) {
            const KugouSearchSinger &singer = e->kugouArtists().at(i);
            rows.append(entry(SearchResultRow::Kind::artist, SearchResultSource::kugou, i, QStringLiteral("kugou_artist_") + singer.singerId,
                              singer.singerName, s.artistLabel(), singer.avatarUrl));
        }
    }
    m_models.at(2)->setRows(rows);
    if (!rows.isEmpty())
        return _showBody(2, TabBody::results);
    _showBody(2, e->isSearchingArtists() ? TabBody::loading : TabBody::empty);
}

// Called after each engine change, but loads just when the set of library artists differs from the
// last one. The signature joins each trimmed name and photo reference, for example "A|x||B|", so a
// new photo reference for the same artist starts a load too.
void SearchHistoryScreen::_preloadArtistPhotos()
{
    if (!m_engine)
        return;
    QStringList parts;
    for (const ArtistItem &artist : m_engine->libraryArtists())
        parts.append(artist.name.trimmed() + QLatin1Char('|') + artist.singerPhoto.value_or(QString()).trimmed());
    const QString signature = parts.join(QStringLiteral("||"));
    if (signature == _lastArtistResultsSignature)
        return;
    // Stored before the load starts, so engine changes that arrive while it runs do not start a
    // second one for the same artists.
    _lastArtistResultsSignature = signature;
    if (m_engine->libraryArtists().isEmpty()) {
        update();
        return;
    }
    QCoro::connect(SingerPhotoCacheService::instance().preload(m_engine->libraryArtists()), this, [this](bool loaded) {
        if (loaded) {
            // The engine's lists have not changed, so _updateInPlace would keep the rows without
            // photos. Clearing the whole record, marker included, forces a full rebuild that reads
            // the new photos from the cache.
            std::fill(std::begin(m_artistsBuiltFrom), std::end(m_artistsBuiltFrom), nullptr);
            _rebuildArtists();
        }
    });
}

// The one entry point for a tap and for keyboard activation. An unknown tab gives a null model and
// a row outside the list gives a null row; both end here quietly.
void SearchHistoryScreen::_activate(int tab, int rowIndex)
{
    const SearchResultRow *row = m_models.value(tab) ? m_models.value(tab)->rowAt(rowIndex) : nullptr;
    if (!row)
        return;
    // The row is copied because the pointer leads into the model's list, which an engine change
    // can replace while the actions below are still using the row.
    const SearchResultRow r = *row;
    switch (r.kind) {
    case SearchResultRow::Kind::header: return;
    case SearchResultRow::Kind::song:
        switch (r.source) {
        case SearchResultSource::library: return _playSong(r.song);
        case SearchResultSource::spotify: return _showSpotifyPlaybackUnsupported();
        case SearchResultSource::kugou: return _playKugouHifiSong(r.song);
        case SearchResultSource::netease: return _playNeteaseSong(r.song);
        case SearchResultSource::apple: return _playAppleMusicSong(r.song);
        }
        return;
    case SearchResultRow::Kind::album:
        if (r.source != SearchResultSource::library)
            return _openStreamingAlbum(r);
        _dismissKeyboard();
        {
            AlbumSongsScreen::Params params;
            params.album = r.album.name;
            params.artist = unknownArtist(r.album.artist);
            params.coverSuffix = ArtworkResolver::defaultSuffixFor(r.album.name);
            params.coverArt = r.album.coverArt;
            params.dataSource = AlbumDataSource::albumApi;
            params.songCount = r.album.trackCount;
            AlbumSongsScreen::open(this, params);
        }
        return;
    case SearchResultRow::Kind::artist:
        if (r.source != SearchResultSource::library)
            return _openStreamingArtist(r);
        _dismissKeyboard();
        {
            ArtistDetailScreen::Params params;
            params.artistName = r.artist.name;
            params.coverSuffix = ArtworkResolver::defaultSuffixFor(r.artist.name);
            params.dataSource = ArtistDataSource::artistApi;
            // The photo already decoded for the row is handed on if there is one; otherwise the
            // parameter keeps its default and the detail screen starts without it.
            if (!r.artwork.isNull())
                params.artistPhoto = r.artwork;
            ArtistDetailScreen::open(this, params);
        }
        return;
    }
}

// Used for the NetEase, Apple and Kugou album pages and the NetEase and Apple artist pages. The
// result handler is tied to this screen, so nothing runs if the screen is gone when the pushed
// page closes.
void SearchHistoryScreen::_pushStreamingPage(AppPageRoute::Builder page)
{
    _dismissKeyboard();
    RouteFuture done = AppNavigator::push(this, std::move(page), AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll));
    // Back on this screen: the keyboard stays down after the next frame as well.
    done.then(this, [this](const QVariant &) { QTimer::singleShot(0, this, [this] { _dismissKeyboard(); }); });
}

// The row holds just what the list displays, so the full record is fetched from the engine by the
// row's index. The engine's list may have become shorter since the row was built, hence the range
// checks. The page builders capture copies and don't depend on later searches. Library albums are
// opened by _activate, and no Spotify album rows are built, so those two cases return.
void SearchHistoryScreen::_openStreamingAlbum(const SearchResultRow &row)
{
    if (!m_engine)
        return;
    const int i = row.index;
    switch (row.source) {
    case SearchResultSource::kugou: {
        if (i < 0 || i >= m_engine->kugouAlbums().size())
            return;
        const KugouSearchAlbum album = m_engine->kugouAlbums().at(i);
        KugouAlbumPageInputs inputs;
        inputs.albumId = album.albumId;
        inputs.title = album.albumName;
        inputs.coverUrl = album.coverUrl;
        inputs.artistName = album.singerName;
        inputs.publishTime = album.publishTime;
        inputs.qualityLabel = album.qualityLabel;
        inputs.intro = album.intro;
        _pushStreamingPage([inputs] { return new KugouAlbumDetailPage(inputs); });
        return;
    }
    case SearchResultSource::netease:
        if (const std::optional<NetEaseCard> card = rowOf(m_engine->neteaseAlbums(), i))
            _pushStreamingPage([card = *card] { return new NetEaseAlbumDetailPage(card, false); });
        return;
    case SearchResultSource::apple:
        if (const std::optional<AppleMusicItem> item = rowOf(m_engine->appleAlbums(), i))
            _pushStreamingPage([item = *item] { return new AppleMusicAlbumDetailPage(item); });
        return;
    case SearchResultSource::library:
    case SearchResultSource::spotify: return;
    }
}

// Follows the same pattern as _openStreamingAlbum, with the artist lists. Kugou singers go through
// their own opener and not through _pushStreamingPage, so the keyboard has to be dismissed here
// explicitly.
void SearchHistoryScreen::_openStreamingArtist(const SearchResultRow &row)
{
    if (!m_engine)
        return;
    const int i = row.index;
    switch (row.source) {
    case SearchResultSource::kugou: {
        if (i < 0 || i >= m_engine->kugouArtists().size())
            return;
        const KugouSearchSinger singer = m_engine->kugouArtists().at(i);
        KugouSingerPageInputs inputs;
        inputs.singerId = singer.singerId;
        inputs.singerName = singer.singerName;
        inputs.avatarUrl = singer.avatarUrl;
        inputs.intro = singer.intro;
        _dismissKeyboard();
        // The Kugou pages' own singer opener: a stand-in page until the singer page is built.
        KugouDetailOpeners::openSinger(this, inputs);
        return;
    }
    case SearchResultSource::netease:
        if (const std::optional<NetEaseCard> card = rowOf(m_engine->neteaseArtists(), i))
            _pushStreamingPage([card = *card] { return new NetEaseArtistDetailPage(card); });
        return;
    case SearchResultSource::apple:
        if (const std::optional<AppleMusicItem> item = rowOf(m_engine->appleArtists(), i))
            _pushStreamingPage([item = *item] { return new AppleMusicArtistDetailPage(item); });
        return;
    case SearchResultSource::library:
    case SearchResultSource::spotify: return;
    }
}

// Clears the field first, then whatever else inside the screen still has the focus. A focused
// widget outside this screen, such as one in another page or window, is left alone.
void SearchHistoryScreen::_dismissKeyboard()
{
    m_field->clearFocus();
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

// A provider that was not found counts as an unusable device. _playLibrary relies on this: once
// the check has passed, it uses the provider without testing the pointer again before its first
// wait.
bool SearchHistoryScreen::_deviceUsable() const { return m_mdns && m_mdns->isHttpMainPathUsable(); }

void SearchHistoryScreen::_toast(const QString &text) { ToastUtils::show(this, text); }

// ---- Playback.

void SearchHistoryScreen::_playSong(const MusicModel &song) { QCoro::connect(_playLibrary(song), this, [] {}); }
// These starters take the song by reference, but the coroutines take it by value, so the copy
// lives in the coroutine frame after the tapped row is gone. The empty callback means the result
// is not used here; each coroutine reports its own failures.
void SearchHistoryScreen::_playKugouHifiSong(const MusicModel &song) { QCoro::connect(_playKugou(song), this, [] {}); }
void SearchHistoryScreen::_playNeteaseSong(const MusicModel &song) { QCoro::connect(_playNetease(song), this, [] {}); }
void SearchHistoryScreen::_playAppleMusicSong(const MusicModel &song) { QCoro::connect(_playAppleMusic(song), this, [] {}); }

void SearchHistoryScreen::_showSpotifyPlaybackUnsupported() { _toast(QStringLiteral("Spotify 搜索结果暂不支持在设备端直接播放")); }

// Replaces the device's playlist with all library results and then starts the tapped song. Devices
// that don't support the replacement get the single song added instead. Any failure sets one
// message, shown at the end, so a failed step never produces more than one toast.
QCoro::Task<> SearchHistoryScreen::_playLibrary(MusicModel tapped)
{
    const S &s = S::of(this);
    if (!_deviceUsable()) {
        _toast(s.deviceNotConnectedPleaseConnect());
        co_return;
    }
    if (!_deviceSn || _deviceSn->isEmpty()) {
        _toast(s.deviceNotConnectedCheckFirst());
        co_return;
    }
    // Each wait below gives control back to the event loop, where the screen or a provider may be
    // destroyed. The local QPointers live in the coroutine frame and turn null in that case, while
    // reading the members through a destroyed screen would not work.
    QPointer<SearchHistoryScreen> self(this);
    QPointer<MdnsDeviceProvider> mdns = m_mdns;
    QPointer<MusicProvider> music = m_music;
    const QList<MusicModel> queue = SearchResultPlayback::_buildLocalSearchQueue(m_engine ? m_engine->librarySingles() : QList<MusicModel>());
    int index = -1;
    // The song is looked up in the queue instead of using the row's index, because the queue is
    // derived anew from the engine's current list and need not have the same positions. With
    // duplicates the first match is taken.
    for (int i = 0; i < queue.size() && index < 0; ++i)
        if (queue.at(i).hasSamePlaybackIdentity(tapped))
            index = i;
    if (index < 0) {
        _toast(QStringLiteral("无法播放：当前歌曲不在本地搜索结果中"));
        co_return;
    }
    const MusicModel song = queue.at(index);
    std::optional<QString> message;
    try {
        const LocalPlaylistReplaceStatus status = co_await mdns->libraryCommands().replaceLocalCurrentPlaylist(index, queue);
        bool go = true;
        if (status == LocalPlaylistReplaceStatus::unsupported) {
            LogUtils::d(QStringLiteral("设备服务不支持本地整列替换，回退旧版单曲添加播放逻辑"));
            const bool added = mdns ? co_await mdns->libraryCommands().addSingleMusicToPlaylistViaWebSocket(song.displayTitle(), song.path(), song.trackId())
                                    : false;
            if (!added) {
                message = QStringLiteral("添加本地歌曲到播放列表失败");
                go = false;
            }
        } else if (status == LocalPlaylistReplaceStatus::failed) {
            message = QStringLiteral("替换本地播放列表失败");
            go = false;
        }
        // Playing is a separate command after the list update, and is skipped when the update
        // failed. The now-playing song is changed only once the device has confirmed, so the
        // interface doesn't mark a song that never started.
        if (go && mdns) {
            const bool played = co_await mdns->playbackCommands().playMusicViaWebSocket(song.displayTitle(), song.path(), song.trackId());
            if (played) {
                if (music)
                    music->setCurrentPlayingMusic(song);
            } else {
                message = QStringLiteral("本地播放列表已更新，但歌曲起播失败");
            }
        }
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("播放失败: ") + errorText(error));
        message = QStringLiteral("本地歌曲播放失败");
    }
    if (self && message)
        self->_toast(*message);
}

// Sends all Kugou results as the queue, starting at the tapped one. The song id is resolved first
// and the queue is searched by that id, since both are needed before anything is sent: an empty id
// or a song no longer among the results stops here with a toast.
QCoro::Task<> SearchHistoryScreen::_playKugou(MusicModel tapped)
{
    const QString id = SearchResultPlayback::_resolveKugouHifiSongId(tapped);
    if (id.isEmpty()) {
        LogUtils::d(QStringLiteral("Kugou HIFI song play skipped: missing songId"));
        _toast(QStringLiteral("无法播放：缺少酷狗HIFI歌曲ID"));
        co_return;
    }
    const QList<KugouDeviceTrack> queue =
        SearchResultPlayback::_buildKugouHifiSearchQueue(m_engine ? m_engine->kugouSingles() : QList<MusicModel>());
    int index = -1;
    for (int i = 0; i < queue.size() && index < 0; ++i)
        if (queue.at(i).id == id)
            index = i;
    if (index < 0) {
        LogUtils::d(QStringLiteral("Kugou HIFI playlist play skipped: selected song missing from queue"));
        _toast(QStringLiteral("无法播放：当前歌曲不在酷狗HIFI搜索结果中"));
        co_return;
    }
    // Tells the device where the queue came from. The keyword is part of the id, so searches for
    // different words give different sources, for example "global_search_abc" for "abc".
    KugouDeviceSource source;
    source.type = QStringLiteral("search");
    source.id = QStringLiteral("global_search_") + _currentKeyword.trimmed();
    source.name = QStringLiteral("全局搜索-酷狗HIFI");
    source.keyword = _currentKeyword.trimmed();
    QPointer<SearchHistoryScreen> self(this);
    const std::optional<nlohmann::ordered_json> reply = co_await KugouMusicDeviceControlService::instance().playTrackList(queue, index, source);
    if (self && !KugouMusicDeviceControlService::isSuccess(reply))
        self->_toast(KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("播放失败，请检查设备连接")));
}

// Sends the NetEase results as a queue. How the start song is given depends on the device, so its
// capabilities are asked for first, and the screen may have closed by the time they arrive.
QCoro::Task<> SearchHistoryScreen::_playNetease(MusicModel tapped)
{
    const QString id = SearchResultPlayback::_resolveNeteaseSongId(tapped);
    if (id.isEmpty()) {
        LogUtils::d(QStringLiteral("NetEase song play skipped: missing songId"));
        co_return;
    }
    QList<NetEaseCard> queue =
        SearchResultPlayback::_buildNeteaseSearchQueue(m_engine ? m_engine->neteaseSingles() : QList<MusicModel>());
    int index = -1;
    for (int i = 0; i < queue.size() && index < 0; ++i)
        if (NetEaseMusicDeviceControlService::resolveSongIdFromCard(queue.at(i)) == id)
            index = i;
    if (index < 0) {
        LogUtils::d(QStringLiteral("NetEase playlist play skipped: selected song missing from queue"));
        _toast(QStringLiteral("无法播放：当前歌曲不在网易云搜索结果中"));
        co_return;
    }
    QPointer<SearchHistoryScreen> self(this);
    QPointer<MdnsDeviceProvider> mdns = m_mdns;
    bool takesIndex = false;
    if (mdns) {
        const ServiceCapabilitiesProbeResult probe = co_await mdns->resolveServiceCapabilities();
        if (!self)
            co_return;
        // Everything except a completed probe that names the capability counts as unsupported,
        // including a device that couldn't be reached. The choice then falls on the form that
        // doesn't need the start index.
        takesIndex = probe.status == ServiceCapabilitiesProbeStatus::available && probe.capabilities
            && probe.capabilities->supportsNeteasePlaylistCurrentIndexV1();
    }
    NetEaseMusicDeviceControlService::ListOptions options;
    if (takesIndex) {
        options.currentIndex = index;
    } else {
        // Without start index support, playback begins at the first card, so the queue is rotated
        // around the tapped song's position and the index is 0. In a queue A, B, C with C tapped,
        // C has to come first for this to play the right song.
        queue = SearchResultPlayback::rotateSearchQueueForLegacyPlayback(queue, index);
        options.currentIndex = 0;
    }
    std::optional<nlohmann::ordered_json> reply;
    try {
        reply = co_await NetEaseMusicDeviceControlService::instance().playListFromCards(queue, options);
    } catch (const std::exception &error) {
        // A thrown error leaves the reply empty, and it then goes through the same success test
        // and message lookup as a real answer, with the connection hint as the fallback text.
        LogUtils::d(QStringLiteral("NetEase search play failed: ") + QString::fromUtf8(error.what()));
    }
    if (self && !NetEaseMusicDeviceControlService::isSuccess(reply))
        self->_toast(NetEaseMusicDeviceControlService::messageOf(reply, QStringLiteral("播放失败，请检查设备连接")));
}

// Checks the login before playing, so the request itself is made by _sendAppleMusicPlayRequest,
// called through the login guard. The song, its id, the queue and the index travel to it in
// _appleMusicPlay. A second tap during this time is refused, since it would overwrite that shared
// state.
QCoro::Task<> SearchHistoryScreen::_playAppleMusic(MusicModel tapped)
{
    if (_isAppleMusicPlaybackInFlight) {
        _toast(QStringLiteral("Apple Music 正在处理播放，请稍候"));
        co_return;
    }
    const QString id = SearchResultPlayback::_resolveAppleMusicSongId(tapped);
    if (id.isEmpty()) {
        _toast(QStringLiteral("无法播放：缺少 Apple Music 歌曲ID"));
        co_return;
    }
    const QList<AppleMusicTrack> queue =
        SearchResultPlayback::_buildAppleMusicSearchQueue(m_engine ? m_engine->appleSingles() : QList<MusicModel>());
    int index = -1;
    for (int i = 0; i < queue.size() && index < 0; ++i)
        if (queue.at(i).resolvedSongId() == id)
            index = i;
    if (index < 0) {
        _toast(QStringLiteral("无法播放：当前歌曲不在 Apple Music 搜索结果中"));
        co_return;
    }
    // Set after the last early return and cleared after both catch blocks, so every path that sets
    // the flag also clears it, as long as the screen exists. A new return between the two would
    // leave Apple Music playback refused for the life of the screen.
    _isAppleMusicPlaybackInFlight = true;
    QPointer<SearchHistoryScreen> self(this);
    // The guard lives in this frame, so a screen closed meanwhile takes nothing from under it.
    AppleMusicPlaybackLoginGuard guard = _appleMusicPlaybackLoginGuard;
    std::optional<AppleMusicDeviceLoginStatus> status;
    QString failure;
    try {
        _appleMusicPlay = ApplePlay{};
        _appleMusicPlay->song = tapped;
        _appleMusicPlay->songId = id;
        _appleMusicPlay->queue = queue;
        _appleMusicPlay->index = index;
        // A named action: a closure made inside the awaited expression is not destroyed just once
        // by every compiler.
        const std::function<QCoro::Task<>()> action = [self]() -> QCoro::Task<> {
            // The login check can finish after the screen has closed. The action must still return
            // a task, so it returns one that completes without doing anything.
            if (!self)
                return []() -> QCoro::Task<> { co_return; }();
            return self->_sendAppleMusicPlayRequest();
        };
        status = co_await guard.runIfLoggedIn(action);
    } catch (const std::exception &error) {
        failure = errorText(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return;
    _isAppleMusicPlaybackInFlight = false;
    _appleMusicPlay.reset();
    const S &s = S::of(this);
    if (!status) {
        // The refusal's own message, as for any play that fails before the device answers.
        LogUtils::w(QStringLiteral("[SearchHistory] Apple Music play failed: songId=") + id + QStringLiteral(", error=") + failure);
        _toast(s.appleMusicLoginCheckFailed());
        co_return;
    }
    switch (*status) {
    // Nothing to show when logged in: the play request has then already run and has reported its
    // own outcome through the streaming rules.
    case AppleMusicDeviceLoginStatus::loggedIn: break;
    case AppleMusicDeviceLoginStatus::loggedOut: _toast(s.appleMusicLoginRequired()); break;
    case AppleMusicDeviceLoginStatus::timeout: _toast(s.appleMusicLoginCheckTimeout()); break;
    case AppleMusicDeviceLoginStatus::unknown: _toast(s.appleMusicLoginCheckFailed()); break;
    }
}

// Sends the play request and waits for an answer within the time limit. Failures are not shown as
// a toast here but passed to the music provider's streaming rules, under the same song id and
// request id with which the playback was staged.
QCoro::Task<> SearchHistoryScreen::_sendAppleMusicPlayRequest()
{
    using Answer = AppleMusicDeviceControlService::Answer;
    if (!_appleMusicPlay)
        co_return;
    // Copied into the coroutine frame before the first wait, so the later steps do not depend on
    // _appleMusicPlay, which goes away with the screen.
    const MusicModel song = _appleMusicPlay->song;
    const QString songId = _appleMusicPlay->songId;
    const QList<AppleMusicTrack> queue = _appleMusicPlay->queue;
    const int index = _appleMusicPlay->index;
    AppleMusicDeviceControlService &device = AppleMusicDeviceControlService::instance();
    const QString requestId = device._nextRequestId();
    QPointer<SearchHistoryScreen> self(this);
    QPointer<MusicProvider> music = m_music;
    // Staged before the request is sent, so the song and the request id are already known to the
    // streaming rules when an answer or a failure comes in.
    if (music)
        music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).stagePlayback(song, songId, requestId);

    // The play may take at most 15 s: whichever ends first, the answer or the limit, decides.
    struct Race {
        std::optional<Answer> answer;
        std::exception_ptr error;
    };
    // Shared, because the request runs detached and can end long after the limit has passed and
    // this frame is gone. A late answer then writes to the shared state, which nobody reads any
    // more, instead of to freed memory.
    const auto race = std::make_shared<Race>();
    const auto ended = std::make_shared<AsyncOnceValue<bool>>();
    QTimer limit;
    limit.setSingleShot(true);
    // The timer itself is the context object, so the connection ends with it. The raw pointer
    // stays valid that long because ended is declared before the timer and is destroyed after it.
    connect(&limit, &QTimer::timeout, &limit, [first = ended.get()] { first->finish(false); });
    limit.start(15000);
    AppleMusicDeviceControlService::PlaylistOptions options;
    options.requestId = requestId;
    // The lambda captures nothing and gets everything as parameters by value. Parameters are
    // copied into the coroutine frame, while captures would stay in the temporary closure, which
    // is gone after this statement even though the coroutine is still waiting.
    runDetached([](QList<AppleMusicTrack> tracks, int start, AppleMusicDeviceControlService::PlaylistOptions opts,
                   std::shared_ptr<Race> state, std::shared_ptr<AsyncOnceValue<bool>> first) -> QCoro::Task<> {
        try {
            state->answer = co_await AppleMusicDeviceControlService::instance().playPlaylistFromTracks(
                tracks, QString::fromLatin1(AppleMusicDeviceControlService::kDefaultSource), start, opts);
        } catch (...) {
            // The exception is kept for the waiting side. finish(true) follows in either case, so
            // an error ends the wait at once and doesn't have to run into the limit.
            state->error = std::current_exception();
        }
        first->finish(true);
    }(queue, index, options, race, ended), QStringLiteral("[SearchHistory] Apple Music play"));
    const bool answered = co_await ended->wait();
    limit.stop();
    // On a timeout the answer is dropped, so an answer that arrived just after the limit can't be
    // mixed with the timeout result.
    if (!answered)
        race->answer.reset();
    if (!self)
        co_return;
    if (answered && race->error) {
        LogUtils::w(QStringLiteral("[SearchHistory] Apple Music play request failed: songId=") + songId + QStringLiteral(", requestId=") + requestId
                    + QStringLiteral(", error=") + errorText(race->error));
        if (music)
            music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
                .deferPlaybackFailure(songId, QStringLiteral("Apple Music 播放请求失败"), requestId);
        co_return;
    }
    // Brings the three outcomes into one JSON value. An answer without content becomes JSON null,
    // which fails both success tests. A timeout becomes an object with code 408, which also fails
    // them and brings its own message along to the failure report.
    const nlohmann::ordered_json reply = answered && race->answer
        ? race->answer->value_or(nlohmann::ordered_json())
        : nlohmann::ordered_json{{"code", 408}, {"message", "播放超时"}, {"data", false}};
    const auto code = reply.is_object() ? reply.find("code") : reply.end();
    // Accepts an integer code of 1 or 200, or a success field that is the boolean true. A code
    // sent as the text "200" does not count, and the type is tested before get, which would throw
    // on a text.
    const bool numberSuccess = reply.is_object() && code != reply.end() && code->is_number_integer()
        && (code->get<qint64>() == 1 || code->get<qint64>() == 200);
    const bool flagSuccess = reply.is_object() && reply.contains("success") && reply.at("success") == true;
    if (numberSuccess || flagSuccess)
        co_return;
    // The replace handler puts a substitute character for invalid UTF-8 in the reply. With the
    // default handler, dump would throw and the failure would never be reported below.
    LogUtils::w(QStringLiteral("[SearchHistory] Apple Music play request not confirmed: songId=") + songId + QStringLiteral(", requestId=") + requestId
                + QStringLiteral(", response=") + QString::fromStdString(reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    const auto message = reply.is_object() ? reply.find("message") : reply.end();
    // The device's own message is used when it is a non-empty string; a number, an empty text, an
    // absent field or a reply that is no object gives the general text.
    const QString text = message != reply.end() && message->is_string() && !message->get<std::string>().empty()
        ? QString::fromStdString(message->get<std::string>())
        : QStringLiteral("Apple Music 播放失败");
    if (music)
        music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).deferPlaybackFailure(songId, text, requestId);
}

// ---- Option sheet of library songs.

void SearchHistoryScreen::_onOptionSelected(const QString &key, const MusicModel &song)
{
    m_actions->handleOption(key, song);
}

// Runs the current search again after a song was removed, so the results no longer come from
// before the removal. With an empty field there is nothing to refresh.
QCoro::Task<> SearchHistoryScreen::_refreshAfterRemoval()
{
    const QString text = m_field->text().trimmed();
    if (!text.isEmpty() && m_engine)
        co_await m_engine->searchMusic(text, _currentSearchScope());
}

// Called from the constructor's initializer list, before the constructor's body has run, so it
// must not touch the widgets or providers here. The callbacks stored in the config run later and
// reach the screen through the QPointer where they need it.
SongListActions::Config SearchHistoryScreen::_actionsConfig()
{
    QPointer<SearchHistoryScreen> self(this);
    SongListActions::Config config;
    config.songName = &songTitleOrName;
    config.texts = [](SongListActions::Texts &texts, const S &s) {
        texts.notConnected = s.deviceNotConnectedPleaseConnect();
        // These callbacks get the texts when they run, so a message follows the language active at
        // that moment.
        const auto failed = [](const QString &error) { return S::of().operationFailedWithError(error); };
        const auto added = [](const MusicModel &song) { return S::of().addedToPlaylistSuccess(songTitleOrName(song)); };
        texts.addedToQueueFor = added;
        texts.addToQueueRefused = s.addFailedCheckConnection();
        texts.addToQueueError = failed;
        texts.addedToPlaylistFor = added;
        texts.addToPlaylistRefused = s.addFailedCheckConnection();
        texts.addToPlaylistError = failed;
        texts.favoriteDone = [](const MusicModel &, bool favorite) { return favorite ? S::of().favoriteAdded() : S::of().favoriteRemoved(); };
        texts.favoriteRefused = s.operationFailedCheckConnection();
        texts.favoriteError = failed;
    };
    // A result's favourite shows with the next search.
    config.favoriteRows = SongListActions::FavoriteRows::untouched;
    config.favoriteUpdatesNowPlaying = true;
    config.offerLibrarySheet(this, MusicDetailBottomSheet::Variant::searchResult, [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_refreshAfterRemoval();
    });
    return config;
}

// ---- Layout and keys.

void SearchHistoryScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), kMaxColumn);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
    _placeMiniPlayer();
}

// The floating mini player over the bottom of the results (empty inside the shell, whose own
// bar shows the song).
void SearchHistoryScreen::_placeMiniPlayer()
{
    if (!m_mini)
        return;
    const int h = m_mini->sizeHint().height();
    // Leaves 12 pixels on the left, right and bottom. In a column of 600 by 800 with a hint 64
    // high, this gives x 12, y 724 and width 576. A column narrower than 24 gives width 0 and not
    // a negative one.
    m_mini->setGeometry(12, m_column->height() - h - 12, std::max(0, m_column->width() - 24), h);
    // The pages share the same parent, so the player has to be lifted above them to stay visible.
    m_mini->raise();
}

void SearchHistoryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _placeMiniPlayer();
    // Colours follow the theme of the window the page is shown in.
    const ThemePalette pal = ThemePalette::of(this);
    // The white theme uses black at alpha 0x14, that is 20 of 255 or about 8 percent, so the box
    // appears as a light grey tint over whatever background is painted behind it.
    const QColor box = pal.theme == AppTheme::white ? QColor::fromRgba(0x14000000) : pal.surfaceAlt;
    if (QWidget *frame = findChild<QWidget *>(QStringLiteral("searchResultsKeywordBox")))
        frame->setStyleSheet(QStringLiteral("#searchResultsKeywordBox { background: %1; border-radius: 8px; }").arg(box.name(QColor::HexArgb)));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 15px; }").arg(pal.primaryText.name()));
}

void SearchHistoryScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHomeBackground(painter, this);
}

// These keys arrive here because the line edit doesn't use them and passes them up to its parent.
// Without focus in the field they go on to the base class.
void SearchHistoryScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_field->hasFocus()) {
        // Clearing the field emits textChanged, which clears the engine's search as well. The
        // return keeps Escape from travelling on, so the first press empties the field and doesn't
        // act on the page around it.
        m_field->clear();
        return;
    }
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && m_field->hasFocus()) {
        QListView *list = m_lists.at(currentTab());
        list->setFocus();
        // Row 0 is always a group header, so the selection starts at row 1, the first result, for
        // both arrow keys. With no results the list takes the focus without a current row.
        if (list->model()->rowCount() > 1)
            list->setCurrentIndex(list->model()->index(1, 0));
        return;
    }
    QWidget::keyPressEvent(event);
}
