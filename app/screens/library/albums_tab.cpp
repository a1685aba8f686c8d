/*
 * Implements the library's index tabs: a shared base that shows a list or grid with an alphabet
 * bar, and the album and artist tabs built on it. A subclass makes its delegates, passes them to
 * setListDelegate() and then starts initializeAndLoad(), which hands over to load(). The loaders
 * fetch summaries from the device, fill m_model and report through setError() and setLoading();
 * applyView() turns that state into one of four stacked views. Slow work on rows and photos goes
 * to WorkerPool, and results are applied only after checking that the tab still exists.
 */
#include "screens/library/albums_tab.h"
#include "data/services/cover_client.h"
#include "data/services/library_client.h"
#include "kit/navigation/device_scope.h"
#include "screens/library/artists_tab.h"
#include "screens/library/library_index_tab.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/album_summary_list_response.h"
#include "data/models/artist_list_response.h"
#include "data/services/coalescing_refresh_runner.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/alphabet_navigation.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "providers/mdns_device_provider.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroFuture>

// ---- The shared tab.

QWidget *addStateHost(QStackedLayout *stack, QWidget *parent)
{
    // The host is an empty page with a margin-free layout, so its content can be added or replaced
    // later without changing the stack. The error view relies on this whenever its message
    // changes.
    auto *host = new QWidget(parent);
    new QVBoxLayout(host);
    host->layout()->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(host);
    return host;
}

LibraryIndexTab::LibraryIndexTab(int rowHeight, bool gridMode, int refreshCounter, QWidget *parent)
    : QWidget(parent)
    , m_model(new LibraryEntryModel(this))
    , m_rowHeight(rowHeight)
    , m_gridMode(gridMode)
    , m_refreshCounter(refreshCounter)
{
    // The loading and empty pages stay blank here because their content comes from virtual
    // methods, and a call from this constructor would not reach the subclass. setListDelegate()
    // fills them.
    m_stack = new QStackedLayout(this);
    m_loadingView = addStateHost(m_stack, this);
    m_errorHost = addStateHost(m_stack, this);
    m_emptyView = addStateHost(m_stack, this);

    m_content = new QWidget(this);
    m_list = new SmoothListView(m_content);
    m_list->setModel(m_model);
    m_index = new AlphabetNavigation([this](const QString &letter) { _scrollToLetter(letter); }, m_content);
    m_bubble = new LetterBubble(m_content);
    m_stack->addWidget(m_content);
    // The list and its overlays follow the content's own size, which the stack sets.
    m_content->installEventFilter(this);
    m_pull = new PullToRefresh(m_list);
    // The pull indicator stays until the whole refresh() task has ended, whether the load
    // succeeded or put up an error.
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        QCoro::connect(refresh(), this, [this] { m_pull->setRefreshing(false); });
    });
    // Clears the letter and its bubble a fixed time after the last choice. _showLetter() restarts
    // it, so dragging along the bar keeps the bubble up.
    m_letterTimer = new QTimer(this);
    m_letterTimer->setSingleShot(true);
    m_letterTimer->setInterval(kLetterMs);
    connect(m_letterTimer, &QTimer::timeout, this, [this] {
        m_letter.reset();
        m_index->setCurrentLetter(std::nullopt);
        m_bubble->hide();
    });
}

void LibraryIndexTab::setListDelegate(QStyledItemDelegate *listDelegate, CardDelegate *gridDelegate, const QString &gridName)
{
    m_listDelegate = listDelegate;
    m_gridDelegate = gridDelegate;
    m_gridName = gridName;
    // Cards are painted to the cell size, which changes with the window, so the grid delegate must
    // learn the new size before the items are laid out again.
    connect(m_list, &SmoothListView::cellSizeChanged, this, [this](const QSize &cell) {
        m_gridDelegate->setCellSize(cell);
        m_list->doItemsLayout();
    });
    // Both delegates must be stored by now, as setGridMode() installs one of them. The applyView()
    // at the end comes after the pages are filled, so no blank page is chosen.
    setGridMode(m_gridMode);
    if (m_loadingView->layout()->count() == 0)
        m_loadingView->layout()->addWidget(CommonStateWidgets::buildLoadingState(this, loadingMessage()));
    if (m_emptyView->layout()->count() == 0)
        m_emptyView->layout()->addWidget(buildEmptyState());
    applyView();
}

void LibraryIndexTab::setGridMode(bool grid)
{
    m_gridMode = grid;
    if (grid) {
        m_list->setItemDelegate(m_gridDelegate);
        m_list->setGridLayout(kGridColumns, LibraryCards::kGridAspect, 12, 16, 16);
        m_list->setMaximumCellWidth(kMaxTileWidth);
        // Takes the current cell size at once, since the delegate may have missed changes from
        // before it was in use.
        m_gridDelegate->setCellSize(m_list->cellSize());
        m_list->setObjectName(m_gridName);
    } else {
        m_list->setItemDelegate(m_listDelegate);
        m_list->setListLayout();
        m_list->setObjectName(QStringLiteral("libraryIndexList"));
    }
    // The letter bar works only with the list, where a row number gives a scroll offset. The
    // margins also differ between the modes, so the overlays are placed again.
    m_index->setVisible(!grid);
    layoutOverlays();
}

void LibraryIndexTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

bool LibraryIndexTab::eventFilter(QObject *watched, QEvent *event)
{
    // The stack can resize the content at another moment than the tab itself, so resizeEvent()
    // alone could leave the overlays at an old size. The event is only observed and still goes on
    // to its target.
    if (watched == m_content && event->type() == QEvent::Resize)
        layoutOverlays();
    return QWidget::eventFilter(watched, event);
}

void LibraryIndexTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor may run before the tab is part of the window's widget tree, so the provider
    // is looked up again on show. The loaders do the same, as they can run earlier.
    AppScope::findIfUnset(this, m_mdns);
    layoutOverlays();
    MainTabView::watchScrollArea(m_list);
}

// Places the list, letter bar and bubble around the bottom chrome. With a content height of 700
// and an inset of 60, the list gets 140 px of space at its end, the bar is 700 - 8 - 68 = 624 high
// and the bubble is centred in the upper 640. std::max keeps the bar's height from going negative
// while the content is still tiny.
void LibraryIndexTab::layoutOverlays()
{
    const QRect r = m_content->rect();
    const int inset = BottomChromeScope::contentBottomInsetOf(this);
    m_list->setGeometry(r);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (!m_gridMode) {
        // Room for the index bar on the trailing side.
        const int lead = 16, trail = 50;
        m_list->setListMargins(rtl ? trail : lead, 8, rtl ? lead : trail, inset + 80);
    } else {
        m_list->setBottomInset(inset + 80);
    }
    const int barTop = 8, barBottom = inset + 8;
    m_index->setGeometry(rtl ? 8 : r.width() - 8 - m_index->width(), barTop, m_index->width(), std::max(0, r.height() - barTop - barBottom));
    m_index->raise();
    m_bubble->move((r.width() - m_bubble->width()) / 2, (r.height() - inset - m_bubble->height()) / 2);
    m_bubble->raise();
}

void LibraryIndexTab::setLoading(bool loading)
{
    m_loading = loading;
    applyView();
}

void LibraryIndexTab::setError(const std::optional<QString> &error)
{
    m_error = error;
    applyView();
}

// Loading wins over an error, an error over the empty page, and that over the content. Loaders
// therefore set the error or the rows first and clear loading last; the other way round, this
// would briefly select the empty page.
void LibraryIndexTab::applyView()
{
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
    } else if (m_error) {
        // m_errorShown is the text the error page was last built with. It outlives the error, so
        // the same failure twice reuses the widget. Code that empties m_errorHost must reset it
        // too, or the page would stay blank.
        if (m_errorShown != *m_error) {
            m_errorShown = *m_error;
            QLayout *layout = m_errorHost->layout();
            CommonStateWidgets::clearLayout(layout);
            layout->addWidget(CommonStateWidgets::buildErrorState(m_errorHost, QStringLiteral("加载失败"), *m_error, [this] {
                QCoro::connect(refresh(), this, [] {});
            }));
        }
        m_stack->setCurrentWidget(m_errorHost);
    } else if (m_model->rowCount() == 0) {
        m_stack->setCurrentWidget(m_emptyView);
    } else {
        m_stack->setCurrentWidget(m_content);
    }
}

// Relies on all rows having the same height: with 70 px rows, row 10 is at 700. Row 0 and negative
// rows go to the top.
int LibraryIndexTab::_scrollTargetFor(int row) const
{
    return row <= 0 ? 0 : row * m_rowHeight;
}

void LibraryIndexTab::_showLetter(const QString &letter)
{
    m_letterTimer->stop();
    m_letter = letter;
    m_index->setCurrentLetter(letter);
    m_bubble->setLetter(letter);
    m_bubble->show();
    m_bubble->raise();
    m_letterTimer->start();
}

void LibraryIndexTab::_scrollToLetter(const QString &letter)
{
    // A letter without rows moves nothing but still shows its bubble, so the tap gets an answer. A
    // grid has several items per line, so the offset from _scrollTargetFor() would not fit it.
    const int row = m_model->firstRowWithLetter(letter);
    if (row >= 0 && m_model->rowCount() > 0 && !m_gridMode)
        m_list->scrollToOffset(_scrollTargetFor(row), 300);
    _showLetter(letter);
}

void LibraryIndexTab::applyParams(bool gridMode, int refreshCounter)
{
    if (gridMode != m_gridMode)
        setGridMode(gridMode);
    // The counter is a signal, not an amount: any difference from the last value forces one
    // reload. A mode change alone loads nothing.
    if (refreshCounter != m_refreshCounter) {
        m_refreshCounter = refreshCounter;
        LogUtils::i(QString::fromLatin1(metaObject()->className()) + QStringLiteral(": refreshCounter 变化 ")
                    + QString::number(refreshCounter));
        QCoro::connect(initializeAndLoad(true), this, [] {});
    }
}

QCoro::Task<> LibraryIndexTab::refresh()
{
    QPointer<LibraryIndexTab> self(this);
    // Emptied first, so old rows do not come back if the load fails. onRefresh runs after a failed
    // load as well, when the loader has turned the failure into an error page.
    m_model->setEntries({});
    co_await load(true);
    if (self && onRefresh)
        onRefresh();
}

QCoro::Task<> LibraryIndexTab::initializeAndLoad(bool force)
{
    try {
        PreferencesUtils::instance().init();
    } catch (const std::exception &error) {
        // load() is skipped when the preferences fail; the error page's retry goes straight to
        // refresh().
        setError(QStringLiteral("初始化失败: ") + errorText(error));
        setLoading(false);
        co_return;
    }
    co_await load(force);
}

// ---- Albums.

AlbumsTab::AlbumsTab(const Params &params, QWidget *parent)
    : LibraryIndexTab(LibraryCards::kAlbumRowHeight, params.isGridMode, params.refreshCounter, parent)
    , m_params(params)
    , m_card(LibraryCards::makeDelegate(LibraryCards::Kind::album, m_model, false, this))
    , m_gridCard(LibraryCards::makeDelegate(LibraryCards::Kind::album, m_model, true, this))
{
    // Setup comes before the load because the task starts running at once and switches to the
    // loading page. The load also has to start here and not in the base constructor, where load()
    // could not reach this class.
    setObjectName(QStringLiteral("albumsTab"));
    setListDelegate(m_card, m_gridCard, QStringLiteral("music-library-album-grid"));
    for (CardDelegate *card : {m_card, m_gridCard})
        connect(card, &CardDelegate::tapped, this, &AlbumsTab::_navigateToAlbumSongs);
    connect(m_list, &SmoothListView::activatedRow, this, &AlbumsTab::_navigateToAlbumSongs);
    QCoro::connect(initializeAndLoad(false), this, [] {});
}

QString AlbumsTab::loadingMessage() const
{
    return QStringLiteral("正在加载专辑列表...");
}

QWidget *AlbumsTab::buildEmptyState()
{
    return CommonStateWidgets::buildAlbumEmptyState(this);
}

void AlbumsTab::update(const Params &params)
{
    // Kept for _navigateToAlbumSongs(), which passes on deviceSn; the base handles only the mode
    // and the counter.
    m_params = params;
    applyParams(params.isGridMode, params.refreshCounter);
}

LibraryEntry AlbumsTab::_albumToMap(const AlbumSummaryItem &item)
{
    LibraryEntry e;
    e.name = item.name;
    e.artist = item.artist.value_or(QStringLiteral("未知艺术家"));
    e.songCount = item.trackCount;
    e.coverArt = item.coverArt;
    e.firstLetter = item.firstLetter;
    return e;
}

QCoro::Task<> AlbumsTab::_loadAlbumList(bool force)
{
    QPointer<AlbumsTab> self(this);
    // Rows already present are reused unless the load is forced, as refresh() and a new
    // refreshCounter do.
    if (m_model->rowCount() > 0 && !force)
        co_return;
    setError(std::nullopt);
    setLoading(true);
    AppScope::findIfUnset(this, m_mdns);
    try {
        ServiceCapabilitiesProbeResult probe;
        if (m_mdns)
            probe = co_await m_mdns->resolveServiceCapabilities();
        if (!self)
            co_return;
        // The compact form is requested only if the probe returned capabilities that include it; a
        // probe without them means false.
        const bool compact = probe.capabilities && probe.capabilities->supportsHttpAlbumSummaryV1();
        LogUtils::i(QStringLiteral("AlbumsTab: 专辑列表协议 compact=") + (compact ? QStringLiteral("true") : QStringLiteral("false"))
                    + QStringLiteral(", probe=") + QString::number(int(probe.status)));
        const AlbumSummaryListResponse reply = co_await DeviceScope::of(this).library().getAllAlbumSummaries(compact);
        if (!self)
            co_return;
        // Both 1 and 200 count as success. Another code is thrown so that refused replies and
        // failed calls share the one error path below.
        if (reply.code != 1 && reply.code != 200)
            throw std::runtime_error(QString(QStringLiteral("Exception: ") + reply.message).toStdString());
        // The rows and their index letters (pinyin for Chinese names) are made off the UI thread, so
        // a long list shows without holding the window on a busy machine.
        using Rows = std::pair<QList<LibraryEntry>, QStringList>;
        // The job captures a copy of the data and not the tab, so it can finish after the tab is
        // destroyed. The letters must be made before entries is moved into the result.
        QFuture<Rows> made = QtConcurrent::run(WorkerPool::instance(), [data = reply.data] {
            QList<LibraryEntry> entries;
            entries.reserve(data.size());
            for (const AlbumSummaryItem &item : data)
                entries.append(_albumToMap(item));
            QStringList letters = LibraryEntryModel::lettersOf(entries);
            return Rows(std::move(entries), std::move(letters));
        });
        const Rows rows = co_await made;
        if (!self)
            co_return;
        const QList<LibraryEntry> &entries = rows.first;
        // The rows go in before loading is cleared, because applyView() checks the row count and
        // would otherwise choose the empty page. The letters match the entries by position, as
        // both come from the same list.
        m_model->setEntries(entries, rows.second);
        setLoading(false);
        LogUtils::i(QStringLiteral("AlbumsTab: 加载专辑 ") + QString::number(entries.size()) + QStringLiteral(" 个, total=")
                    + QString::number(reply.total));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setError(QStringLiteral("加载专辑列表失败: ") + errorText(error));
        setLoading(false);
    }
}

void AlbumsTab::_navigateToAlbumSongs(int row)
{
    // The entry belongs to the model, so its values are copied into the params. albumKey stays
    // unset, which makes the screen use the album name as key; songCount becomes its header count
    // and its paging limit when a reply has no total.
    const LibraryEntry *e = m_model->entryAt(row);
    if (!e)
        return;
    PreferencesUtils::instance().savePlayType(QStringLiteral("album"));
    AlbumSongsScreen::Params p;
    p.album = e->name;
    p.artist = e->artist;
    p.deviceSn = m_params.deviceSn;
    p.coverSuffix = ArtworkResolver::defaultSuffixFor(e->name);
    p.coverArt = e->coverArt;
    p.dataSource = AlbumDataSource::albumApi;
    p.songCount = e->songCount;
    AlbumSongsScreen::open(this, p);
}

// ---- Artists.

ArtistsTab::ArtistsTab(const Params &params, QWidget *parent)
    : LibraryIndexTab(LibraryCards::kArtistRowHeight, params.isGridMode, params.refreshCounter, parent)
    , m_card(LibraryCards::makeDelegate(LibraryCards::Kind::artist, m_model, false, this))
    , m_gridCard(LibraryCards::makeDelegate(LibraryCards::Kind::artist, m_model, true, this))
    , m_runner(std::make_unique<CoalescingRefreshRunner>())
{
    setObjectName(QStringLiteral("artistsTab"));
    setListDelegate(m_card, m_gridCard, QStringLiteral("music-library-artist-grid"));
    for (CardDelegate *card : {m_card, m_gridCard}) {
        connect(card, &CardDelegate::tapped, this, &ArtistsTab::_navigateToArtistDetail);
        connect(card, &CardDelegate::favoriteTapped, this, [this](int row) { QCoro::connect(_toggleArtistFollow(row), this, [] {}); });
    }
    connect(m_list, &SmoothListView::activatedRow, this, &ArtistsTab::_navigateToArtistDetail);
    QCoro::connect(initializeAndLoad(false), this, [] {});
}

// Defined here, where CoalescingRefreshRunner is a complete type, as the unique_ptr needs to
// delete it.
ArtistsTab::~ArtistsTab() = default;

QString ArtistsTab::loadingMessage() const
{
    return QStringLiteral("正在加载艺人列表...");
}

QWidget *ArtistsTab::buildEmptyState()
{
    return CommonStateWidgets::buildArtistEmptyState(this);
}

void ArtistsTab::update(const Params &params)
{
    applyParams(params.isGridMode, params.refreshCounter);
}

LibraryEntry ArtistsTab::_artistToMap(const ArtistItem &item)
{
    LibraryEntry e;
    e.name = item.name;
    e.songCount = item.songCount;
    e.albumCount = item.albumCount;
    e.singerPhoto = item.singerPhoto;
    // Stored as 1 or 0 because _toggleArtistFollow() compares with 1.
    e.isFollowed = item.isArtistFollowed ? 1 : 0;
    e.firstLetter = item.firstLetter;
    return e;
}

QCoro::Task<> ArtistsTab::_loadArtistList(bool force)
{
    if (m_model->rowCount() > 0 && !force)
        co_return;
    QPointer<ArtistsTab> self(this);
    try {
        // The task tests the tab when it is run, which may be later than this call. It is a named
        // local so that its capture stays alive through the wait below.
        const CoalescingRefreshRunner::RefreshTask task = [self](bool f) -> QCoro::Task<> {
            if (self)
                co_await self->_performArtistListLoad(f);
        };
        co_await m_runner->run(force, task);
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("ArtistsTab: 加载失败 ") + errorText(error));
    }
}

QCoro::Task<> ArtistsTab::_performArtistListLoad(bool)
{
    QPointer<ArtistsTab> self(this);
    setError(std::nullopt);
    setLoading(true);
    AppScope::findIfUnset(this, m_mdns);
    try {
        ServiceCapabilitiesProbeResult probe;
        if (m_mdns)
            probe = co_await m_mdns->resolveServiceCapabilities();
        if (!self)
            co_return;
        const bool all = probe.capabilities && probe.capabilities->supportsHttpArtistSummaryV1();
        LogUtils::i(QStringLiteral("ArtistsTab: 艺人列表协议 all=") + (all ? QStringLiteral("true") : QStringLiteral("false")));
        const ArtistListResponse reply = co_await DeviceScope::of(this).library().getAllArtistSummaries(all);
        if (!self)
            co_return;
        if (reply.code != 1 && reply.code != 200)
            throw std::runtime_error(QString(QStringLiteral("Exception: ") + reply.message).toStdString());
        QList<LibraryEntry> entries;
        entries.reserve(reply.data.size());
        for (const ArtistItem &item : reply.data)
            entries.append(_artistToMap(item));
        m_model->setEntries(entries);
        setLoading(false);
        // The photos load as a separate task, so the names show without waiting for them and a
        // photo failure does not turn the list into an error page.
        QCoro::connect(_loadSingerPhotos(entries), this, [] {});
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setError(QStringLiteral("加载艺人列表失败: ") + errorText(error));
        setLoading(false);
    }
}

// Uses only its arguments, so it can run on a worker thread. Content that cannot be decoded is
// skipped, and the last picture wins if a name repeats. Scaling keeps the proportions and brings
// the shorter side to size: 400 x 200 at a size of 100 becomes 200 x 100.
QHash<QString, QImage> ArtistsTab::decodePhotos(const QList<QPair<QString, QString>> &items, int size, int maxChars)
{
    QHash<QString, QImage> out;
    for (const auto &[name, content] : items) {
        const std::optional<QByteArray> bytes = ArtworkResolver::decodeInline(content, maxChars);
        if (!bytes)
            continue;
        const QImage image = CoverImageCache::decode(*bytes, QSize(size, size));
        if (image.isNull())
            continue;
        // Cap what is kept: a picture that would not scale down keeps at most the decode size.
        out.insert(name, image.width() > size || image.height() > size
                             ? image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                             : image);
    }
    return out;
}

// Takes the entries by value because the caller's list is gone once this task waits.
QCoro::Task<> ArtistsTab::_loadSingerPhotos(QList<LibraryEntry> items)
{
    QPointer<ArtistsTab> self(this);
    CoverClient::MediaItems request;
    QSet<QString> taken;
    for (const LibraryEntry &e : items) {
        // Each name is requested once, with its first non-empty photo. An entry without one is not
        // marked as taken, so a later entry of the same name can still supply it.
        if (!e.singerPhoto || e.singerPhoto->isEmpty() || taken.contains(e.name))
            continue;
        taken.insert(e.name);
        request.append({{QStringLiteral("artistName"), e.name}, {QStringLiteral("artistPath"), *e.singerPhoto}});
    }
    if (request.isEmpty()) {
        LogUtils::i(QStringLiteral("ArtistsTab: 没有需要请求的歌手头像"));
        co_return;
    }
    const SingerPhotoResponse reply = co_await DeviceScope::of(this).covers().getSingerPhotos(request);
    if (!self)
        co_return;
    if (reply.code != 1) {
        LogUtils::w(QStringLiteral("ArtistsTab: 获取歌手头像失败 code=") + QString::number(reply.code));
        co_return;
    }
    QList<QPair<QString, QString>> texts;
    for (const SingerPhotoItem &item : reply.data)
        if (item.coverContent && !item.coverContent->isEmpty())
            texts.append({item.artistName, *item.coverContent});
    // Scales the decode size with the screen and rounds down to an even number: 50 at a ratio of
    // 1.5 is 75, which becomes 74. Ratios below 1 count as 1, and the std::min below holds ratios
    // above 2 to twice the base size.
    const int px = int(kPhotoDecodePx * std::max<qreal>(1.0, devicePixelRatioF()) / 2) * 2;
    // Decoded off the UI thread; the future is a named local so nothing temporary spans the wait.
    QFuture<QHash<QString, QImage>> decoding = QtConcurrent::run(
        WorkerPool::instance(), [texts, px] { return decodePhotos(texts, std::min(px, 2 * kPhotoDecodePx), kMaxPhotoChars); });
    const QHash<QString, QImage> photos = co_await decoding;
    if (!self)
        co_return;
    ++m_photoLoads;
    for (auto it = photos.cbegin(); it != photos.cend(); ++it)
        m_model->setPhoto(it.key(), it.value());
}

QCoro::Task<> ArtistsTab::_toggleArtistFollow(int row)
{
    QPointer<ArtistsTab> self(this);
    const LibraryEntry *e = m_model->entryAt(row);
    if (!e)
        co_return;
    if (!m_mdns || !m_mdns->isHttpMainPathUsable()) {
        SnackBar::show(this, localizedUiText(this, QStringLiteral("设备未连接，请先连接设备")), QString(), {}, 2000);
        co_return;
    }
    // Copied before the wait, as a refresh can replace the rows and leave e dangling. For the same
    // reason firstRow() looks the name up again each time; it gives -1 when the artist is no
    // longer listed.
    const QString name = e->name;
    const int old = e->isFollowed == 1 ? 1 : 0;
    const int next = old == 1 ? 0 : 1;
    auto firstRow = [this, name] {
        for (int i = 0; i < m_model->rowCount(); ++i)
            if (m_model->entryAt(i)->name == name)
                return i;
        return -1;
    };
    // The new state shows at once, before the device has answered. A false result or an exception
    // puts old back, so the heart does not keep a change that failed.
    m_model->setFollowed(firstRow(), next);
    try {
        const bool ok = co_await m_mdns->favorites().collectArtistViaWebSocket(name, next);
        if (!self)
            co_return;
        if (ok) {
            ToastUtils::show(this, next == 1 ? S::of(this).artistFollowed() : S::of(this).unfollowArtist(name));
            co_return;
        }
        m_model->setFollowed(firstRow(), old);
        SnackBar::show(this, localizedUiText(this, QStringLiteral("关注操作失败，请检查设备连接")), QString(), {}, 2000);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_model->setFollowed(firstRow(), old);
        SnackBar::show(this, localizedUiText(this, QStringLiteral("关注操作失败: ") + errorText(error)), QString(), {}, 2000);
    }
}

void ArtistsTab::_navigateToArtistDetail(int row)
{
    const LibraryEntry *e = m_model->entryAt(row);
    if (!e)
        return;
    PreferencesUtils::instance().savePlayType(QStringLiteral("artist"));
    ArtistDetailScreen::Params p;
    // Only the shown name gets the placeholder; the suffix and the photo are looked up by the
    // entry's own name. A photo not loaded yet leaves artistPhoto unset.
    p.artistName = e->name.isEmpty() ? QStringLiteral("未知艺人") : e->name;
    p.coverSuffix = ArtworkResolver::defaultSuffixFor(e->name);
    p.dataSource = ArtistDataSource::artistApi;
    const QImage photo = m_model->photo(e->name);
    if (!photo.isNull())
        p.artistPhoto = photo;
    ArtistDetailScreen::open(this, p);
}
