#include "kugoumusic/presentation/pages/kugou_category_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_category_songs_page.h"
#include "kugoumusic/presentation/pages/kugou_category_library_tab.h"
#include "kugoumusic/presentation/state/kugou_category_item.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_song_columns_strip.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/music/track_row_painter.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_album_list_pages.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_browse_album_card.h"
#include "kugoumusic/presentation/widgets/kugou_browse_hero.h"
#include "kugoumusic/presentation/widgets/kugou_browse_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_music_category_card.h"
#include "kugoumusic/presentation/widgets/kugou_playback_marks.h"
#include "kugoumusic/presentation/widgets/kugou_resize_host.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kColumnMax = ContentColumn::kMaxWidth;

KugouCategoryOpener &categoryOpener()
{
    static KugouCategoryOpener opener;
    return opener;
}

QList<KugouSongRowsView::Row> categoryRows(const QList<KugouSong> &songs)
{
    QList<KugouSongRowsView::Row> rows;
    for (const KugouSong &song : songs) {
        const QString title = song.songName.trimmed().isEmpty() ? QStringLiteral("-") : song.songName;
        const QString singer = song.singerName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : song.singerName;
        const QString label = song.albumName.trimmed().isEmpty() ? song.songName : song.albumName;
        rows.append({title, singer, KugouAlbumDetailPage::_normalizeQualityLabel(song.qualityLabel), song.coverUrl, label});
    }
    return rows;
}

// A category song's sheet on either category page: its singers open theirs, its album the album
// page.
template <typename Page>
KugouSongActionSheetArgs categorySongSheet(Page *page, const KugouSong &song, void (Page::*openAlbum)(const KugouSong &))
{
    QPointer<Page> self(page);
    KugouSongActionSheetArgs args = kugouSongSheetArgs(song);
    args.onViewSingerTap = kugouSheetPick(self, [song](auto *page, const KugouSongSinger &picked) { page->_openSingerDetail(song, picked); });
    args.onViewArtistTap = sheetAction(self, [song](auto *page) { page->_openSingerDetail(song); });
    if (!song.albumId.trimmed().isEmpty())
        args.onViewAlbumTap = sheetAction(self, [song, openAlbum](auto *page) { (page->*openAlbum)(song); });
    return args;
}

KugouAlbumPageInputs songAlbumInputs(const KugouSong &song)
{
    return KugouAlbumPageInputs{song.albumId, song.albumName, song.coverUrl, song.singerName, QString(), song.qualityLabel, QString(), QString()};
}

// A category card that takes clicks, Enter and Space.
class CategoryCell : public KugouTapWidget {
public:
    CategoryCell(const KugouCategoryItem &category, std::function<void()> tapped, QWidget *parent)
        : KugouTapWidget(std::move(tapped), parent)
    {
        setObjectName(QStringLiteral("kugou-category-cell"));
        setAccessibleName(category.title);
        m_card = new KugouMusicCategoryCard(category, this);
        m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    KugouMusicCategoryCard *card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent *) override { m_card->setGeometry(rect()); }
    void paintEvent(QPaintEvent *) override
    {
        if (!FocusFrame::shows(this))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(KugouColors::gold), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        update();
        QWidget::focusOutEvent(event);
    }

private:
    KugouMusicCategoryCard *m_card;
};

} // namespace

// Category detail page

KugouCategoryDetailPage::KugouCategoryDetailPage(const QString &categoryId, const QString &categoryName, const QString &imagePath, QWidget *parent)
    : KugouDetailFrame(QStringLiteral("[KugouCategoryDetail]"), parent)
    , _categoryId(categoryId.trimmed())
    , _categoryName(categoryName.trimmed())
    , _categoryImagePath(imagePath.trimmed())
    , m_homeService(std::make_shared<KugouMusicHomeService>())
{
    setObjectName(QStringLiteral("kugou-category-page"));
    scrollArea()->setObjectName(QStringLiteral("kugou-category-scroll"));
    QWidget *bodyColumn = contentColumn();
    auto *column = new QVBoxLayout(bodyColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_hero = new KugouBrowseHero(false, bodyColumn);
    m_hero->setFallbackColors(0xFF2E3644, 0xFF11151C);
    m_hero->playButton()->hide();
    connect(m_hero, &KugouBrowseHero::backRequested, this, [this] { closePage(); });
    column->addWidget(m_hero);
    m_browse = addBrowseSections(column, QStringLiteral("专辑精选"),
                                 {[this] { _loadDetail(); }, [this] { _openCategorySongsPage(); }, [this] { _openCategoryAlbumsPage(); },
                                  [this] { return m_songs.size(); }, [this](int i) { _playSong(m_songs.at(i)); },
                                  [this](int i) { _showSongActionSheet(m_songs.at(i)); }});
    auto *grid = new KugouResizeHost(m_browse.view);
    connect(grid, &KugouResizeHost::resized, this, [this] { layoutAlbumGrid(); });
    m_albumGrid = grid;
    m_browse.layout->addWidget(m_albumGrid);
    column->addWidget(m_browse.view);
    column->addStretch(1);
    setPinnedTitle(m_hero->titleLabel());
    finishFrame();
    if (MusicProvider *provider = music())
        connect(provider, &MusicProvider::changed, this, [this] {
            for (int i = 0; i < m_browse.songStrip->columnCount(); ++i)
                m_browse.songStrip->column(i)->refreshPlaying();
        });
    refreshView();
    QTimer::singleShot(0, this, [this] { _loadDetail(); });
}

QCoro::Task<> KugouCategoryDetailPage::refreshContent()
{
    auto load = _loadDetail();
    co_await std::move(load);
}

KugouCategoryDetailPage::~KugouCategoryDetailPage() = default;

QString KugouCategoryDetailPage::_displayCategoryName() const
{
    return _categoryName.trimmed().isEmpty() ? QStringLiteral("分类详情") : _categoryName;
}

void KugouCategoryDetailPage::refreshView()
{
    // The category name is the service's text; only the fallback is ours to translate.
    const QString name = _categoryName.trimmed().isEmpty() ? localizedUiText(this, _displayCategoryName()) : _categoryName;
    m_hero->setContent(name, QString(), _categoryImagePath);
    pinnedBar()->setTitle(name);
    // A valid category shows its sections from the first frame; only a missing id, or both
    // previews failing, shows the status view instead.
    const bool content = !m_songs.isEmpty() || !m_albums.isEmpty() || (!_categoryId.isEmpty() && !m_failure);
    showBrowseState(m_browse, m_loading, m_failure, content, !m_songs.isEmpty(), !m_albums.isEmpty());
    m_albumGrid->setVisible(!m_albums.isEmpty());
}

QCoro::Task<> KugouCategoryDetailPage::_loadDetail()
{
    if (_categoryId.isEmpty()) {
        m_loading = false;
        m_failure = QStringLiteral("分类信息错误");
        refreshView();
        co_return;
    }
    m_loading = true;
    m_failure.reset();
    refreshView();
    QPointer<KugouCategoryDetailPage> self(this);
    QList<KugouSong> songs;
    QList<KugouAlbum> albums;
    std::optional<QString> firstFailure;
    int failures = 0;
    const ServiceResult<QList<KugouSong>> songsRead = co_await m_homeService->fetchCategorySongs(_categoryId, 1, 6);
    if (songsRead) {
        songs = songsRead.value().mid(0, 6);
    } else {
        firstFailure = kugouFailureText(songsRead.failure());
        ++failures;
    }
    if (!self)
        co_return;
    const ServiceResult<QList<KugouAlbum>> albumsRead = co_await m_homeService->fetchCategoryAlbums(_categoryId, 1, 12);
    if (albumsRead) {
        albums = albumsRead.value().mid(0, 12);
    } else {
        if (!firstFailure)
            firstFailure = kugouFailureText(albumsRead.failure());
        ++failures;
    }
    if (!self)
        co_return;
    m_songs = songs;
    m_albums = albums;
    m_loading = false;
    // Both previews failing is a failure, not an empty category: the status view offers a retry.
    // Previews that answer empty keep the sections with their empty texts.
    m_failure = failures == 2 ? firstFailure : std::nullopt;
    if (failures > 0)
        LogUtils::w(QStringLiteral("[KugouCategoryDetail] previews failed: ") + QString::number(failures) + QStringLiteral(" first=")
                    + firstFailure.value_or(QString()));
    m_browse.songStrip->setSongs(categoryRows(m_songs));
    for (int i = 0; i < m_browse.songStrip->columnCount(); ++i) {
        KugouSongRowsView *column = m_browse.songStrip->column(i);
        const int start = i * 3;
        column->setMarker([this, start](int row) {
            const int index = start + row;
            if (index >= m_songs.size())
                return TrackMark::none;
            const KugouSong &song = m_songs.at(index);
            return kugouTrackMarkOf(music(), {song.songId, song.songName, song.singerName});
        });
        column->refreshPlaying();
    }
    qDeleteAll(m_albumCards);
    m_albumCards.clear();
    for (int i = 0; i < m_albums.size(); ++i) {
        const KugouAlbum &album = m_albums.at(i);
        auto *card = new KugouBrowseAlbumCard(
            {album.albumName, kugouAlbumSubtitle(album.singerName, album.publishYear, QStringLiteral("·")), album.coverUrl, album.qualityLabel},
            m_albumGrid);
        connect(card, &KugouBrowseAlbumCard::tapped, this, [this, i] {
            if (i < m_albums.size())
                KugouDetailOpeners::openListedAlbum(this, m_albums.at(i));
        });
        card->show();
        m_albumCards.append(card);
    }
    layoutAlbumGrid();
    refreshView();
}

void KugouCategoryDetailPage::layoutAlbumGrid()
{
    const int available = qMax(120, qMin(width(), kColumnMax) - 32);
    const int w = (available - 12) / 2;
    const int h = qRound(w / 0.72);
    const int rows = int((m_albumCards.size() + 1) / 2);
    m_albumGrid->setFixedHeight(qMax(0, rows * (h + 16) - 16));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_albumCards.size(); ++i) {
        const int col = i % 2;
        const int x = col * (w + 12);
        m_albumCards[i]->setGeometry(rtl ? available - x - w : x, (i / 2) * (h + 16), w, h);
    }
}

QCoro::Task<> KugouCategoryDetailPage::_playSong(KugouSong song)
{
    return _sendWhenKnown(
        song.songId, QStringLiteral("歌曲信息缺失，暂时无法播放"),
        [this, song] {
            kugouShowPreview(music(), song, song.duration > 0 ? std::optional<qint64>(song.duration) : std::nullopt);
            const KugouDeviceCard card = KugouDeviceCard::forCategory(_categoryId, song.songId, _displayCategoryName(), _categoryImagePath);
            const KugouDeviceSource source{QStringLiteral("category"), _categoryId, _displayCategoryName(), QString()};
            return KugouMusicDeviceControlService::instance().playContextTrack(card, _displayCategoryName(), source,
                                                                               KugouDeviceTrack::fromSong(song), _categoryImagePath);
        },
        QStringLiteral("歌曲播放失败"));
}

KugouSongActionSheetArgs KugouCategoryDetailPage::_songActionArgs(const KugouSong &song)
{
    return categorySongSheet(this, song, &KugouCategoryDetailPage::_openSongAlbumDetail);
}

void KugouCategoryDetailPage::_showSongActionSheet(const KugouSong &song) { showKugouSongActionSheet(this, _songActionArgs(song)); }

QCoro::Task<> KugouCategoryDetailPage::_openSingerDetail(KugouSong song, std::optional<KugouSongSinger> selectedSinger)
{
    const KugouSongSinger singer = selectedSinger ? *selectedSinger : KugouSongSinger{song.singerId, song.singerName, QString()};
    co_await kugouOpenSheetSinger(this, *m_homeService, singer, QStringLiteral("[KugouCategoryDetail] singer search failed: "));
}

void KugouCategoryDetailPage::_openSongAlbumDetail(const KugouSong &song) { KugouDetailOpeners::openAlbum(this, songAlbumInputs(song)); }

void KugouCategoryDetailPage::_openCategorySongsPage()
{
    if (_categoryId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("分类信息错误"));
        return;
    }
    const QString id = _categoryId;
    const QString name = _displayCategoryName();
    AppNavigator::push(this, [id, name] { return new KugouCategorySongsPage(id, name); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_category_songs"), {}}));
}

void KugouCategoryDetailPage::_openCategoryAlbumsPage()
{
    if (_categoryId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("分类信息错误"));
        return;
    }
    openKugouAlbumListPage(this, KugouAlbumListKind::category, _categoryId, _displayCategoryName());
}

void KugouCategoryDetailPage::resizeEvent(QResizeEvent *event)
{
    KugouDetailFrame::resizeEvent(event);
    layoutAlbumGrid();
}

// Category songs page

KugouCategorySongsPage::KugouCategorySongsPage(const QString &categoryId, const QString &categoryName, QWidget *parent)
    : KugouSongListPage(false, QStringLiteral("[KugouCategorySongs]"), parent)
    , m_categoryId(categoryId)
    , m_categoryName(categoryName)
    , m_homeService(std::make_shared<KugouMusicHomeService>())
{
    setObjectName(QStringLiteral("kugou-category-songs-page"));
    m_frame->setTitle(displayName() + QStringLiteral("热门歌曲"));
    bindKugouSongRows(this, m_rows, m_songs, [this](int i) { _playSong(m_songs.at(i), startIndexFor(m_songs, i)); },
                      [this](int i) { showKugouSongActionSheet(this, _songActionArgs(m_songs.at(i))); });
    refreshView();
    QTimer::singleShot(0, this, [this] { _loadSongs(true); });
}

KugouCategorySongsPage::~KugouCategorySongsPage() = default;

QString KugouCategorySongsPage::displayName() const
{
    const QString t = m_categoryName.trimmed();
    return t.isEmpty() ? QStringLiteral("分类") : t;
}

QCoro::Task<> KugouCategorySongsPage::_loadSongs(bool reset)
{
    const QString id = m_categoryId.trimmed();
    const std::optional<TrackListPaging::Request> request =
        kugouBeginLoad(m_paging, reset, id, QStringLiteral("分类信息错误"), [this] { refreshView(); });
    if (!request)
        co_return;
    QPointer<KugouCategorySongsPage> self(this);
    const ServiceResult<QList<KugouSong>> result = co_await m_homeService->fetchCategorySongs(id, TrackListPaging::pageOf(*request), 20);
    if (!self || m_paging.isStale(*request))
        co_return;
    if (!result) {
        ServiceFailureRoute::showLoadFailure(this, result.failure());
        co_return;
    }
    const QList<KugouSong> *fetched = &result.value();
    if (reset)
        m_songs = *fetched;
    else
        m_songs.append(*fetched);
    m_paging.land(*request, fetched->size(), fetched->size() >= 20);
    m_rows->setRows(categoryRows(m_songs));
    refreshView();
}

int KugouCategorySongsPage::startIndexFor(const QList<KugouSong> &songs, int row)
{
    int index = 0;
    for (int i = 0; i < row && i < songs.size(); ++i)
        if (!songs.at(i).songId.trimmed().isEmpty())
            ++index;
    return index;
}

QCoro::Task<> KugouCategorySongsPage::_playSong(KugouSong song, int index)
{
    if (song.songId.trimmed().isEmpty()) {
        showHint(QStringLiteral("歌曲信息缺失，暂时无法播放"));
        co_return;
    }
    kugouShowPreview(music(), song, song.duration > 0 ? std::optional<qint64>(song.duration) : std::nullopt);
    // A list without a valid track plays the song alone, from its start.
    const QList<KugouDeviceTrack> tracks = KugouDeviceTrack::listOf(m_songs, 0, song, &KugouDeviceTrack::fromSong).first;
    index = qBound(0, index, int(tracks.size()) - 1);
    const KugouDeviceSource source{QStringLiteral("category"), m_categoryId, displayName(), QString()};
    KugouMusicDeviceControlService::PlayOptions options;
    options.card = KugouDeviceCard::forCategory(m_categoryId, song.songId, displayName());
    co_await KugouPageMessages::tellDeviceFailure(this, KugouMusicDeviceControlService::instance().playTrackList(tracks, index, source, options),
                                                  QStringLiteral("歌曲播放失败"), [this](const QString &text) { showHint(text); });
}

KugouSongActionSheetArgs KugouCategorySongsPage::_songActionArgs(const KugouSong &song)
{
    return categorySongSheet(this, song, &KugouCategorySongsPage::_openAlbumDetail);
}

QCoro::Task<> KugouCategorySongsPage::_openSingerDetail(KugouSong song, std::optional<KugouSongSinger> selectedSinger)
{
    const KugouSongSinger singer = selectedSinger ? *selectedSinger : KugouSongSinger{song.singerId, song.singerName, QString()};
    co_await kugouOpenSheetSinger(this, *m_homeService, singer, QStringLiteral("[KugouCategorySongs] singer search failed: "));
}

void KugouCategorySongsPage::_openAlbumDetail(const KugouSong &song) { KugouDetailOpeners::openAlbum(this, songAlbumInputs(song)); }

// Category library tab

KugouCategoryLibraryTab::KugouCategoryLibraryTab(KugouMusicHomeProvider *home, QWidget *parent)
    : QScrollArea(parent)
    , m_home(home)
{
    setObjectName(QStringLiteral("kugou-category-tab"));
    kugouDarkScrollArea(this);
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 4, 16, 104);
    column->setSpacing(0);
    column->addSpacing(120);
    m_status = new StateView(kugouDetailStateLook(), nullptr, StateView::Shown::empty, m_content);
    m_status->setOnRetry([this] {
        runDetached(m_home->loadCategoryList(true), QStringLiteral("[KugouCategoryTab] retry"));
    });
    column->addWidget(m_status);
    m_grid = new QWidget(m_content);
    column->addWidget(m_grid);
    column->addStretch(1);
    setWidget(m_content);
    // The scroll area fills its widget; the page's backdrop shows through instead.
    m_content->setAutoFillBackground(false);
    m_pull = new PullToRefresh(this);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        kugouRefresh(this, m_home->loadCategoryList(true), [this] { m_pull->setRefreshing(false); }, QStringLiteral("[KugouCategoryTab] refresh"));
    });
    connect(m_home, &KugouMusicHomeProvider::changed, this, [this] { rebuild(); });
    rebuild();
}

KugouCategoryLibraryTab::State KugouCategoryLibraryTab::state() const
{
    if (m_home->categoryLoading && m_home->categories.isEmpty())
        return State::loading;
    if (m_home->categoryError && m_home->categories.isEmpty())
        return State::error;
    if (!m_home->categories.isEmpty())
        return State::content;
    return State::empty;
}

void KugouCategoryLibraryTab::rebuild()
{
    const State s = state();
    m_status->setVisible(s != State::content);
    if (s == State::loading)
        m_status->showSpinner();
    else if (s == State::error)
        m_status->showError(*m_home->categoryError);
    else if (s == State::empty)
        m_status->showEmpty(QStringLiteral("暂无分类内容"));
    m_grid->setVisible(s == State::content);
    bool same = m_cards.size() == m_home->categories.size();
    for (int i = 0; same && i < m_cards.size(); ++i)
        same = m_cards[i]->category().id == m_home->categories[i].id && m_cards[i]->category().title == m_home->categories[i].title
               && m_cards[i]->category().imagePath == m_home->categories[i].imagePath;
    if (same)
        return;
    for (KugouMusicCategoryCard *card : std::as_const(m_cards))
        delete card->parentWidget();
    m_cards.clear();
    for (const KugouCategoryItem &category : std::as_const(m_home->categories)) {
        auto *cell = new CategoryCell(category, [this, category] { _openCategory(category); }, m_grid);
        cell->show();
        m_cards.append(cell->card());
    }
    layoutGrid();
}

void KugouCategoryLibraryTab::layoutGrid()
{
    const int available = qMax(120, viewport()->width() - 32);
    m_spacing = spacingFor(viewport()->width());
    const int w = (available - m_spacing) / 2;
    const int h = w / 2;
    const int rows = int((m_cards.size() + 1) / 2);
    m_grid->setFixedHeight(qMax(0, rows * (h + m_spacing) - m_spacing));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int x = (i % 2) * (w + m_spacing);
        m_cards[i]->parentWidget()->setGeometry(rtl ? available - x - w : x, (i / 2) * (h + m_spacing), w, h);
    }
}

void KugouCategoryLibraryTab::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutGrid();
}

void KugouCategoryLibraryTab::_openCategory(const KugouCategoryItem &category)
{
    openKugouCategoryDetailPage(this, category.id, category.title, category.imagePath);
}

void openKugouCategoryDetailPage(QWidget *context, const QString &id, const QString &name, const QString &imagePath)
{
    if (categoryOpener()) {
        categoryOpener()(context, id, name, imagePath);
        return;
    }
    AppNavigator::push(context, [id, name, imagePath] { return new KugouCategoryDetailPage(id, name, imagePath); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_category_detail"), {}}));
}

void setKugouCategoryOpenerForTesting(KugouCategoryOpener opener) { categoryOpener() = std::move(opener); }
