/*
 * Shows one playlist: a header with cover and buttons, its songs as rows that load page by page,
 * and the sheets and dialogs that act on the playlist or on one song. The constructor starts the
 * first load; replies go into m_songs, and refreshRows and refreshBody redraw the list from there,
 * while refreshHeader redraws the title and favourite mark. The playlist's source decides which
 * service call, buttons and menu rows apply. Long actions are coroutines, and those that touch the
 * page after a wait, such as removal and rename, first check through a QPointer that it still
 * exists. A rename or delete raises a barrier, and the page refuses to close until it is lowered.
 * Closing gives the opener a result through m_closer if one is set, otherwise through the
 * Navigator.
 */
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/data/services/kugou_search_matching.h"
#include "kit/widgets/common/service_failure_route.h"

#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/models/kugou_playlist_mutation_error.h"
#include "kugoumusic/data/models/kugou_search_payloads.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_palette_background.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_dialogs.h"
#include "kugoumusic/presentation/widgets/kugou_progress_ring.h"
#include "kugoumusic/presentation/widgets/kugou_sort_bottom_sheet.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// A reply of this many songs or more is taken to mean that another page follows: 40 songs keep the
// paging open, 39 end it. The fetch calls below are not given this number, so it has to agree with
// the page size they work with.
constexpr int kPlaylistPageSize = 40;

// One slot shared by all playlist pages, built on first use. It is returned by reference so that
// setDialogsForTesting can fill it; while it is empty, _showRenamePlaylistDialog shows the real
// dialog.
KugouPlaylistDetailPage::NameAsker &nameAsker()
{
    static KugouPlaylistDetailPage::NameAsker asker;
    return asker;
}

KugouPlaylistDetailPage::DeleteAsker &deleteAsker()
{
    static KugouPlaylistDetailPage::DeleteAsker asker;
    return asker;
}

// When this slot is filled, openKugouPlaylistDetailPage returns what it gives and neither asks for
// the transition lock nor pushes a route.
KugouPlaylistPageOpener &playlistOpener()
{
    static KugouPlaylistPageOpener opener;
    return opener;
}

// The header cover: the default playlist cover, or the generated cover with its disc; the white
// mark in its top corner either way.
class PlaylistCover : public QWidget {
public:
    explicit PlaylistCover(QWidget *parent)
        : QWidget(parent)
    {
        // The fixed size also sets the size for which paintEvent asks the cover loader for an
        // image, so that request does not change with the window.
        setFixedSize(168, 168);
    }
    void set(const QString &title, const QString &url, bool useDefault)
    {
        m_title = title;
        m_url = url.trimmed();
        m_default = useDefault;
        update();
    }
    bool usesDefault() const { return m_default; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (m_default) {
            // The SVG is drawn as a plain rectangle, so the clip path gives it the 12 pixel
            // corners. The generated cover gets the same radius through its spec instead.
            QPainterPath clip;
            clip.addRoundedRect(r, 12, 12);
            p.setClipPath(clip);
            QSvgRenderer svg(QStringLiteral(":/assets/images/svg/icon_kugou_playlist_default_cover.svg"));
            svg.render(&p, r);
            p.setClipping(false);
        } else {
            KugouCoverSpec spec;
            spec.title = m_title;
            spec.label = m_title;
            spec.imageSource = m_url;
            spec.radius = 12;
            spec.disc = true;
            // The image is asked for on each paint, so the URL that set() stored last is the one
            // that counts and set() needs to do no more than call update().
            KugouMusicGeneratedCover::paint(p, r, spec, m_covers.image(m_url, size()), devicePixelRatioF());
        }
        QSvgRenderer mark(QStringLiteral(":/assets/images/kugou_icons/logo_white.svg"));
        // The mark is 22 pixels square with 8 pixels of space above and to its right: on the 168
        // pixel cover it spans 138 to 160 across and 8 to 30 down.
        mark.render(&p, QRectF(r.right() - 30, r.top() + 8, 22, 22));
    }

private:
    QString m_title;
    QString m_url;
    bool m_default = false;
    KugouCoverLoader m_covers{this};
};

// The full-page veil while a rename or delete runs: it takes every click and key.
class MutationBarrier : public QWidget {
public:
    explicit MutationBarrier(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("kugou-mutation-barrier"));
        // The barrier must be able to take the focus. setMutationBusy moves it here, so that keys
        // arrive in keyPressEvent below and not at the control that was used last.
        setFocusPolicy(Qt::StrongFocus);
        auto *ring = new KugouProgressRing(this);
        ring->setFixedSize(40, 40);
        m_ring = ring;
        // A child created before its parent is shown would appear together with it, so the barrier
        // starts hidden and waits for setMutationBusy.
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 150));
    }
    void resizeEvent(QResizeEvent *) override { m_ring->move((width() - 40) / 2, (height() - 40) / 2); }
    // Qt hands a mouse or wheel event that a widget does not accept on to its parent. Accepting
    // these three kinds here keeps them from the page underneath.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Esc still reaches the page, which refuses to leave with its notice.
        if (event->key() == Qt::Key_Escape && parentWidget()) {
            // The cast is unchecked and holds because the page builds the barrier with itself as
            // the parent. Giving the barrier any other parent would break this line.
            static_cast<KugouPlaylistDetailPage *>(parentWidget())->_closePage();
        }
        event->accept();
    }

private:
    QWidget *m_ring;
};

} // namespace

// Replaces both askers at once; passing empty functions brings the real dialogs back. The slots
// are shared, so the change lasts beyond a single page.
void KugouPlaylistDetailPage::setDialogsForTesting(NameAsker name, DeleteAsker confirm)
{
    nameAsker() = std::move(name);
    deleteAsker() = std::move(confirm);
}

KugouPlaylistDetailPage::KugouPlaylistDetailPage(const KugouPlaylistPageInputs &inputs, QWidget *parent)
    : KugouDetailFrame(QStringLiteral("[KugouPlaylistDetail]"), parent)
    , m_inputs(inputs)
    , _playlistTitle(inputs.title)
    , m_homeService(std::make_shared<KugouMusicHomeService>())
    , m_palette(new KugouCoverPalette(this))
{
    setObjectName(QStringLiteral("kugou-playlist-page"));
    setExposurePage(_playlistBiPage());
    scrollArea()->setObjectName(QStringLiteral("kugou-playlist-scroll"));
    m_hero = new KugouCoverPaletteBackground(content());
    QVBoxLayout *header = addCoverBand(m_hero);
    // buildHeader uses this widget as the parent of all that it creates, so it has to be set
    // before that call.
    m_headerColumn = header->parentWidget();
    buildHeader(header);
    m_list = addTrackList(KugouSongRowsView::Style::playlist, [this] { _loadSongs(true); });
    // The callbacks look songs up by row number, so the rows must have the same order and length
    // as m_songs. Any change to m_songs therefore needs a refreshRows call.
    bindKugouSongRows(this, m_list.rows, m_songs, [this](int i) { _playSong(m_songs.at(i)); }, [this](int i) { _showSongActionSheet(m_songs.at(i)); });
    // A delete request counts only in a self-built playlist, and the row number is checked against
    // the current list before it is used.
    connect(m_list.rows, &KugouSongRowsView::deleteRequested, this, [this](int i) {
        if (m_inputs.source == KugouPlaylistSongSource::selfBuilt && i >= 0 && i < m_songs.size())
            _removeSongFromPlaylist(m_songs.at(i));
    });
    // This needs the title label, which exists only once buildHeader has run.
    setPinnedTitle(m_titleLabel);
    finishFrame();
    m_barrier = new MutationBarrier(this);
    // Connected before the first gradient request below, so that a change reported at once still
    // reaches the hero background.
    connect(m_palette, &KugouCoverPalette::changed, this,
            [this] { m_hero->setColors(m_palette->baseColor(), m_palette->gradientColors()); });

    refreshHeader();
    refreshBody();
    // An own or collected playlist without songs keeps the uncoloured header of the default cover.
    m_palette->_updateCoverGradient(m_inputs.source == KugouPlaylistSongSource::regular || m_inputs.songCount > 0 ? m_inputs.coverUrl
                                                                                                                   : QString());
    // The returned task is dropped on purpose: a QCoro task starts running when called and goes on
    // by itself. The QPointer inside _loadSongs covers the case that the page is gone before the
    // reply arrives.
    _loadSongs(true);
    if (_shouldShowFavoriteActions())
        _refreshFavoriteState();
}

void KugouPlaylistDetailPage::scrolledNearEnd() { _loadSongs(false); }

QCoro::Task<> KugouPlaylistDetailPage::refreshContent()
{
    // Both tasks are started before the first wait, so the songs and the favourite state are
    // fetched side by side. The refresh counts as finished only when both are done.
    auto load = _loadSongs(true);
    std::optional<QCoro::Task<>> favorite;
    if (_shouldShowFavoriteActions())
        favorite.emplace(_refreshFavoriteState());
    co_await std::move(load);
    if (favorite)
        co_await std::move(*favorite);
}

KugouPlaylistDetailPage::~KugouPlaylistDetailPage() = default;

// Self-built and collected playlists report as the same analytics page. The value is used for the
// page's exposure and is also sent along with a favourite change.
KugouBiPage KugouPlaylistDetailPage::_playlistBiPage() const
{
    return m_inputs.source == KugouPlaylistSongSource::regular ? KugouBiPages::playlistDetail : KugouBiPages::userPlaylist;
}

void KugouPlaylistDetailPage::buildHeader(QVBoxLayout *column)
{
    const S &s = S::of(this);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(-8, 0, 0, 0);
    KugouHeaderIconButton::addTo(top, QStringLiteral("kugou-playlist-back"), QStringLiteral("back"), s.remoteControlBack(), 40,
                                 m_headerColumn, [this] { _closePage(); });
    top->addStretch(1);
    column->addLayout(top);
    m_cover = new PlaylistCover(m_headerColumn);
    column->addWidget(m_cover, 0, Qt::AlignHCenter);
    m_titleLabel = kugouDetailLabel(QString(), 22, QFont::Bold, Qt::white, m_headerColumn);
    m_titleLabel->setObjectName(QStringLiteral("kugou-playlist-title"));
    m_titleLabel->setWordWrap(true);
    // Caps the title at two lines plus 4 pixels: with a line spacing of 30 the limit is 64. A very
    // long title therefore cannot push the buttons further down. The intro below is capped in the
    // same way.
    m_titleLabel->setMaximumHeight(m_titleLabel->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(m_titleLabel);
    m_introLabel = kugouDetailLabel(QString(), 13, QFont::Normal, QColor(255, 255, 255, 170), m_headerColumn);
    m_introLabel->setWordWrap(true);
    m_introLabel->setMaximumHeight(m_introLabel->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(m_introLabel);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // The button is made only where favourites apply, which is why refreshHeader checks
    // m_favoriteButton before it sets the icon.
    if (_shouldShowFavoriteActions())
        m_favoriteButton = KugouHeaderIconButton::addTo(actions, QStringLiteral("kugou-playlist-favorite"), QStringLiteral("favorite"),
                                                        s.favoriteAction(), 40, m_headerColumn, [this] { _toggleFavorite(); });
    KugouHeaderIconButton::addTo(actions, QStringLiteral("kugou-playlist-more"), QStringLiteral("more"), s.more(), 40, m_headerColumn,
                                 [this] { _showPlaylistMoreSheet(); });
    KugouHeaderIconButton::addTo(actions, QStringLiteral("kugou-playlist-sort"), QStringLiteral("sequence"), s.sortBy(), 40, m_headerColumn,
                                 [this] { _showSortSheet(); });
    actions->addStretch(1);
    KugouHeaderIconButton::addTo(actions, QStringLiteral("kugou-playlist-play-all"), QStringLiteral("play_all"), s.playAll(), 48,
                                 m_headerColumn, [this] { _playPlaylist(); });
    column->addLayout(actions);
}

// Call this after any change to _playlistTitle, m_favorite or the inputs shown in the header,
// since nothing here follows them by itself. The pinned bar holds its own copy of the title and
// has to be updated too.
void KugouPlaylistDetailPage::refreshHeader()
{
    static_cast<PlaylistCover *>(m_cover)->set(_playlistTitle, m_inputs.coverUrl, _shouldUseDefaultCover());
    m_titleLabel->setText(_playlistTitle);
    const QString intro = m_inputs.intro.trimmed();
    m_introLabel->setText(intro);
    m_introLabel->setVisible(!intro.isEmpty());
    if (m_favoriteButton)
        m_favoriteButton->setIcon(m_favorite ? QStringLiteral("favorite_filled") : QStringLiteral("favorite"));
    pinnedBar()->setTitle(_playlistTitle);
}

// The status view is used only while there are no songs, where it shows a spinner, the failure
// text or the empty notice, in that order of precedence. With songs present the rows stay visible
// even after a failure: if 40 songs are shown and the next page fails, those 40 remain.
void KugouPlaylistDetailPage::refreshBody()
{
    const bool empty = m_songs.isEmpty();
    if (m_paging.loading() && empty) {
        m_list.status->showSpinner();
    } else if (empty) {
        if (m_paging.failure() && !m_paging.failure()->isEmpty())
            m_list.status->showError(*m_paging.failure());
        else
            m_list.status->showEmpty(QStringLiteral("暂无歌曲"));
    }
    m_list.status->setVisible(empty);
    m_list.rows->setVisible(!empty);
    m_list.moreSpinner->setVisible(m_paging.loadingMore());
}

void KugouPlaylistDetailPage::refreshRows()
{
    QList<KugouSongRowsView::Row> rows;
    // The whole row list is rebuilt in the order of m_songs, since clicks are matched by row
    // number. A song with a blank album name gets its own name in that place.
    for (const KugouPlaylistSong &song : std::as_const(m_songs))
        rows.append({song.songName, song.singerName, KugouAlbumDetailPage::_normalizeQualityLabel(song.qualityLabel), song.coverUrl,
                     song.albumName.trimmed().isEmpty() ? song.songName : song.albumName});
    m_list.rows->setRows(rows);
}

// Loading

QCoro::Task<> KugouPlaylistDetailPage::_loadSongs(bool reset)
{
    const QString playlistId = m_inputs.playlistId.trimmed();
    const std::optional<TrackListPaging::Request> request =
        kugouBeginLoad(m_paging, reset, playlistId, QStringLiteral("歌单ID无效"), [this] { refreshBody(); });
    // No request means that no load may start now, and the call ends without touching the songs.
    // This lets scrolling near the end call _loadSongs freely.
    if (!request)
        co_return;
    // Offset, page, sort order and source are fixed before the wait, because the page can change
    // them while the call is running.
    const int beginIndex = m_paging.nextOffset();
    const int page = TrackListPaging::pageOf(*request);
    const Sort sort = m_sort;
    const KugouPlaylistSongSource source = m_inputs.source;
    QPointer<KugouPlaylistDetailPage> self(this);
    // A regular playlist is read from a song offset, the other two kinds by page number, which is
    // why both values are prepared above.
    const ServiceResult<QList<KugouPlaylistSong>> read =
        source == KugouPlaylistSongSource::regular
            ? co_await m_homeService->fetchPlaylistSongs(beginIndex, playlistId, int(sort))
            : co_await m_homeService->fetchFavoritePlaylistSongs(
                  page, playlistId, source == KugouPlaylistSongSource::selfBuilt ? QStringLiteral("self") : QStringLiteral("other"));
    // The page is checked first because m_paging belongs to it. A stale reply is dropped whole, so
    // that a slow answer from before a reset cannot be mixed into the newer list.
    if (!self || m_paging.isStale(*request))
        co_return;
    if (!read) {
        ServiceFailureRoute::showLoadFailure(this, read.failure());
        co_return;
    }
    if (sort != m_sort || source != m_inputs.source)
        co_return;
    const QList<KugouPlaylistSong> &reply = read.value();
    // A reset replaces the songs only once a good reply is here, so a failed refresh does not
    // empty the list. This has to come before the paging update below, which compares the new
    // length of m_songs with the known song count.
    if (reset)
        m_songs = reply;
    else
        m_songs.append(reply);
    // Decides whether another page may follow. With a known count of 100, a self-built or
    // collected playlist goes on at 80 loaded songs and stops at 100; an empty reply stops it as
    // well, so a count that is too high cannot cause requests without end. With no count, or for a
    // regular playlist, a full reply decides.
    if (source == KugouPlaylistSongSource::regular)
        m_paging.landAt(*request, reply.size(), int(reply.size()), reply.size() >= kPlaylistPageSize);
    else if (m_inputs.songCount <= 0)
        m_paging.land(*request, reply.size(), reply.size() >= kPlaylistPageSize);
    else
        m_paging.land(*request, reply.size(), m_songs.size() < m_inputs.songCount && !reply.isEmpty());
    refreshRows();
    refreshBody();
}

// Favourite

void KugouPlaylistDetailPage::showLoadFailure(const ServiceFailure &failure)
{
    // The failure has to be stored first, as both the log line and refreshBody read it back from
    // m_paging.
    m_paging.fail(kugouFailureText(failure));
    LogUtils::w(QStringLiteral("[KugouPlaylistDetail] load failed: ") + *m_paging.failure());
    refreshBody();
}

QCoro::Task<> KugouPlaylistDetailPage::_refreshFavoriteState()
{
    const QString playlistId = m_inputs.playlistId.trimmed();
    if (!_shouldShowFavoriteActions() || playlistId.isEmpty())
        co_return;
    const std::optional<KugouFavoriteState> state = co_await favoriteAfterAuth(
        [this, playlistId] { return m_homeService->fetchPlaylistFavoriteState(playlistId); }, QStringLiteral("favourite lookup failed: "));
    // Without an answer the favourite mark stays as it was and the user is shown nothing from
    // here.
    if (!state)
        co_return;
    m_favorite = state->isFavorite;
    // Kept because _toggleFavorite has to send this ID back with the next change.
    m_favoriteExtraId = state->extraId;
    refreshHeader();
}

// Asks the service for the opposite of m_favorite and changes the icon only after the reply, so a
// failed change leaves the old mark. While m_favoriteBusy is set, further taps are dropped;
// otherwise two quick taps would both ask for the same new state.
QCoro::Task<> KugouPlaylistDetailPage::_toggleFavorite()
{
    const QString playlistId = m_inputs.playlistId.trimmed();
    if (!_shouldShowFavoriteActions() || playlistId.isEmpty() || m_favoriteBusy)
        co_return;
    m_favoriteBusy = true;
    QPointer<KugouPlaylistDetailPage> self(this);
    const std::optional<KugouFavoriteState> state = co_await favoriteAfterAuth(
        [this, playlistId] {
            return m_homeService->setPlaylistFavorite(QStringLiteral("/playlist/songs"), _playlistBiPage(), !m_favorite, m_favoriteExtraId,
                                                      playlistId);
        },
        QStringLiteral("favourite change failed: "));
    if (!self)
        co_return;
    if (state) {
        m_favorite = state->isFavorite;
        m_favoriteExtraId = state->extraId;
    }
    // Cleared after success and failure alike, otherwise one failed change would block the button
    // for as long as the page lives.
    m_favoriteBusy = false;
    refreshHeader();
}

// Song sheet and resolve-by-name

KugouSongActionSheetArgs KugouPlaylistDetailPage::_songActionArgs(const KugouPlaylistSong &song)
{
    // The sheet's callbacks run later, when the page may be gone, so they get a QPointer. Each
    // also holds its own copy of the song, because a reload can replace m_songs while the sheet is
    // open.
    QPointer<KugouPlaylistDetailPage> self(this);
    KugouSongActionSheetArgs args = kugouSongSheetArgs(song);
    args.songExtraId = song.songExtraId;
    args.onViewSingerTap = kugouSheetPick(self, [song](auto *page, const KugouSongSinger &picked) { page->_openSingerDetail(song, picked); });
    args.onViewArtistTap = sheetAction(self, [song](auto *page) { page->_openSingerDetail(song); });
    args.onViewAlbumTap = sheetAction(self, [song](auto *page) { page->_openAlbumDetail(song); });
    if (m_inputs.source == KugouPlaylistSongSource::selfBuilt)
        args.additionalOptions.append({S::of(this).kugouRemoveSongFromPlaylist(), QStringLiteral("assets/images/icon_delete.png"),
                                       sheetAction(self, [song](auto *page) { page->_removeSongFromPlaylist(song); })});
    return args;
}

void KugouPlaylistDetailPage::_showSongActionSheet(const KugouPlaylistSong &song) { showKugouSongActionSheet(this, _songActionArgs(song)); }

// The song and the singer are taken by value because the coroutine outlives the call that started
// it. Without a picked singer, the ID and name stored with the song are used.
QCoro::Task<> KugouPlaylistDetailPage::_openSingerDetail(KugouPlaylistSong song, std::optional<KugouSongSinger> selectedSinger)
{
    const KugouSongSinger singer = selectedSinger ? *selectedSinger : KugouSongSinger{song.singerId, song.singerName, QString()};
    QPointer<KugouPlaylistDetailPage> self(this);
    auto resolve = kugouResolveSheetSinger(*m_homeService, singer, QStringLiteral("[KugouPlaylistDetail] singer search failed: "), true);
    const std::optional<KugouSingerPageInputs> inputs = co_await std::move(resolve);
    // Nothing opens if the page was destroyed or hidden during the search, so a late answer cannot
    // bring up a singer over whatever the user has moved on to.
    if (!self || !isVisible())
        co_return;
    if (!inputs) {
        _showHint(QStringLiteral("歌手信息缺失，暂时无法打开"));
        co_return;
    }
    KugouDetailOpeners::openSinger(this, *inputs);
}

QCoro::Task<> KugouPlaylistDetailPage::_openAlbumDetail(KugouPlaylistSong song)
{
    KugouAlbumPageInputs album{song.albumId.trimmed(), song.albumName.trimmed(), song.coverUrl, song.singerName,
                               QString(), song.qualityLabel, QString(), QString()};
    QPointer<KugouPlaylistDetailPage> self(this);
    // The search is needed only when the song has an album name but no album ID. If it fails or
    // finds no match, the ID stays empty and the user gets the hint below; with an ID at hand the
    // album opens without a search.
    if (album.albumId.isEmpty() && !album.title.isEmpty()) {
        const ServiceResult<KugouSearchPagePayload<KugouSearchAlbum>> found = co_await m_homeService->fetchSearchAlbums(album.title, 5, 1);
        if (!found) {
            LogUtils::w(QStringLiteral("[KugouPlaylistDetail] album search failed: ") + found.failure().message);
        } else if (const std::optional<KugouSearchAlbum> picked =
                       kugouPickSearchAlbum(found.value().items, album.title, song.singerName)) {
            album.albumId = picked->albumId.trimmed();
            album.title = KugouAlbumDetailPage::_pickPreferredText(album.title, picked->albumName);
            album.coverUrl = KugouAlbumDetailPage::_pickPreferredText(album.coverUrl, picked->coverUrl);
            album.artistName = KugouAlbumDetailPage::_pickPreferredText(album.artistName, picked->singerName);
            album.qualityLabel = KugouAlbumDetailPage::_pickPreferredText(album.qualityLabel, picked->qualityLabel);
            album.publishTime = picked->publishTime;
            album.intro = picked->intro;
        }
    }
    if (!self || !isVisible())
        co_return;
    if (album.albumId.isEmpty()) {
        _showHint(QStringLiteral("专辑信息缺失，暂时无法打开"));
        co_return;
    }
    // Reached with a known album ID and a blank name, since a blank name skips the search; the
    // page then opens under a general title.
    if (album.title.isEmpty())
        album.title = QStringLiteral("专辑详情");
    KugouDetailOpeners::openAlbum(this, album);
}

// Song removal

QString KugouPlaylistDetailPage::_normalizeSongRemovalError(const QString &textForm, const S &messages)
{
    // The failure is recognised by phrases inside its text, so these must stay the same as the
    // ones the service uses. Text that matches none of them becomes the general removal message
    // and is not shown as it came.
    if (textForm.contains(QStringLiteral("请先登录")))
        return messages.kugouLoginRequired();
    if (textForm.contains(QStringLiteral("歌曲关联信息缺失")))
        return messages.kugouPlaylistSongExtraIdMissing();
    if (textForm.contains(QStringLiteral("歌曲信息缺失")))
        return messages.kugouPlaylistSongInvalid();
    if (textForm.contains(QStringLiteral("歌单信息缺失")))
        return messages.kugouPlaylistIdInvalid();
    return messages.kugouRemoveSongFromPlaylistFailed();
}

QCoro::Task<> KugouPlaylistDetailPage::_removeSongFromPlaylist(KugouPlaylistSong song)
{
    const S &s = S::of(this);
    const QString playlistId = m_inputs.playlistId.trimmed();
    const QString songId = song.songId.trimmed();
    const QString extraId = song.songExtraId.trimmed();
    if (playlistId.isEmpty()) {
        _toast(s.kugouPlaylistIdInvalid());
        co_return;
    }
    // An ID of "0" is treated like a missing one and never reaches the service.
    if (songId.isEmpty() || songId == QLatin1String("0")) {
        _toast(s.kugouPlaylistSongInvalid());
        co_return;
    }
    if (extraId.isEmpty()) {
        _toast(s.kugouPlaylistSongExtraIdMissing());
        co_return;
    }
    // Playlist and song entry together make the key, for example "12|34". A second request for the
    // same entry is ignored while the first is running, but different songs can be removed at the
    // same time.
    const QString key = playlistId + QLatin1Char('|') + extraId;
    if (m_removingKeys.contains(key))
        co_return;
    m_removingKeys.insert(key);
    QPointer<KugouPlaylistDetailPage> self(this);
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    if (!self)
        co_return;
    // If the login check failed, its result is passed on as the outcome, so both kinds of failure
    // go through the one branch below.
    const ServiceResult<void> done = ready ? co_await m_homeService->removeSongFromMinePlaylist(playlistId, extraId, songId) : ready;
    if (!self)
        co_return;
    if (!done) {
        ServiceFailureRoute::showActionFailure(done.failure(), _normalizeSongRemovalError(kugouFailureText(done.failure()), S::of(this)),
                                               [this](const QString &text) { _toast(text); });
    } else {
        // The list may have changed during the waits, so the entry is looked up again by its ID
        // and not by an old row number. Only the first match is taken out, which gives an instant
        // result; the reload further down then fetches the list anew.
        for (qsizetype i = 0; i < m_songs.size(); ++i)
            if (m_songs.at(i).songExtraId.trimmed() == extraId) {
                m_songs.removeAt(i);
                break;
            }
        refreshRows();
        refreshBody();
        _toast(S::of(this).kugouRemoveSongFromPlaylistSuccess());
        _loadSongs(true);
    }
    // Released after success and failure, so a failed removal can be tried again. It does not wait
    // for the reload started above.
    m_removingKeys.remove(key);
}

// Device commands

KugouDeviceCard KugouPlaylistDetailPage::_buildPlaylistCard(const QString &extSongId) const
{
    // The current title is used, not the one the page was opened with, so a rename also shows on
    // the device. The song ID is given when a single song is played and left at its default for
    // the whole playlist.
    return KugouDeviceCard::forPlaylist(m_inputs.coverUrl, m_inputs.playlistId, _playlistTitle, extSongId);
}

KugouDeviceSource KugouPlaylistDetailPage::_playlistSource() const
{
    return KugouDeviceSource{QStringLiteral("playlist"), m_inputs.playlistId, _playlistTitle, QString()};
}

QCoro::Task<> KugouPlaylistDetailPage::_playSong(KugouPlaylistSong song)
{
    // The preview comes first, so the player can show the song before the device command is sent.
    // The lambda holds a copy of the song and so does not depend on m_songs staying unchanged.
    return _sendWhenKnown(song.songId, QStringLiteral("歌曲信息缺失，暂时无法播放"), [this, song] {
        kugouShowPreview(music(), song, song.duration);
        return KugouMusicDeviceControlService::instance().playContextTrack(_buildPlaylistCard(song.songId), _playlistTitle,
                                                                           _playlistSource(), KugouDeviceTrack::fromPlaylistSong(song),
                                                                           m_inputs.coverUrl);
    });
}

QCoro::Task<> KugouPlaylistDetailPage::_playPlaylist()
{
    // Sends the playlist itself and nothing from m_songs, so playing all does not depend on how
    // many pages have been loaded.
    return _sendWhenKnown(m_inputs.playlistId, QStringLiteral("歌单信息缺失，暂时无法播放"), [this] {
        return KugouMusicDeviceControlService::instance().playCollection(_buildPlaylistCard(), _playlistTitle, m_inputs.coverUrl,
                                                                         _playlistSource());
    });
}

QCoro::Task<> KugouPlaylistDetailPage::_addPlaylistToCurrentPlaylist()
{
    return _sendWhenKnown(m_inputs.playlistId, QStringLiteral("歌单信息缺失，暂时无法添加"), [this] {
        return KugouMusicDeviceControlService::instance().addCollectionToCurrentPlaylist(_buildPlaylistCard(), _playlistTitle,
                                                                                         m_inputs.coverUrl, _playlistSource());
    });
}

// Sort and more

QCoro::Task<> KugouPlaylistDetailPage::_showSortSheet()
{
    QPointer<KugouPlaylistDetailPage> self(this);
    const QList<KugouSortOption> options{{int(Sort::defaultOrder), QStringLiteral("默认排序")}, {int(Sort::smartOrder), QStringLiteral("智能排序")}};
    auto ask = showKugouSortBottomSheet(this, options, int(m_sort));
    const std::optional<int> chosen = co_await std::move(ask);
    // Closing the sheet without a choice, or choosing the order already in use, leaves the list
    // alone and causes no load.
    if (!self || !chosen || *chosen == int(m_sort))
        co_return;
    m_sort = Sort(*chosen);
    // Cleared before the load so that rows in the old order disappear at once and refreshBody,
    // finding no songs, shows the large spinner.
    m_songs.clear();
    refreshRows();
    auto load = _loadSongs(true);
    co_await std::move(load);
}

QList<KugouSongActionSheetOption> KugouPlaylistDetailPage::_playlistMoreOptions()
{
    const S &s = S::of(this);
    QPointer<KugouPlaylistDetailPage> self(this);
    QList<KugouSongActionSheetOption> rows;
    rows.append({QStringLiteral("添加到当前播放列表"), QStringLiteral("assets/images/icon_add_play.png"),
                 sheetAction(self, [](auto *page) { page->_addPlaylistToCurrentPlaylist(); })});
    if (m_inputs.source != KugouPlaylistSongSource::selfBuilt)
        rows.append({m_favorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏"),
                     m_favorite ? QStringLiteral("assets/images/icon_collection_yes.png")
                                : QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                     sheetAction(self, [](auto *page) { page->_toggleFavorite(); })});
    if (m_inputs.source == KugouPlaylistSongSource::selfBuilt) {
        rows.append({s.kugouRenamePlaylist(), QStringLiteral("assets/images/home_v14/header_edit.svg"),
                     sheetAction(self, [](auto *page) { page->_showRenamePlaylistDialog(); })});
        // _deletePlaylist sends this second ID and not playlistId, so the row is offered only when
        // there is one.
        if (!m_inputs.playlistExtraId.trimmed().isEmpty())
            rows.append({s.deletePlaylist(), QStringLiteral("assets/images/icon_delete.png"),
                         sheetAction(self, [](auto *page) { page->_showDeletePlaylistConfirmation(); })});
    }
    return rows;
}

void KugouPlaylistDetailPage::_showPlaylistMoreSheet()
{
    KugouSongActionSheetArgs args;
    args.coverUrl = m_inputs.coverUrl;
    args.title = _playlistTitle;
    args.subtitle = m_inputs.intro.trimmed();
    args.useDefaultArtwork = _shouldUseDefaultCover();
    args.options = _playlistMoreOptions();
    showKugouSongActionSheet(this, args);
}

// Rename and delete

QString KugouPlaylistDetailPage::_normalizeMutationError(const ServiceFailure &failure, const QString &fallback, const S &messages)
{
    // A failure that carries a known code gets the message for it; one without a code gets the
    // caller's fallback, which names the action that failed. The switch has no default, so a new
    // code also ends at the fallback until it is given a case.
    if (const std::optional<KugouPlaylistMutationErrorCode> code = kugouPlaylistMutationCode(failure)) {
        switch (*code) {
        case KugouPlaylistMutationErrorCode::invalidPlaylistId: return messages.kugouPlaylistIdInvalid();
        case KugouPlaylistMutationErrorCode::emptyPlaylistName: return messages.kugouPlaylistNameRequired();
        case KugouPlaylistMutationErrorCode::loginRequired: return messages.kugouLoginRequired();
        case KugouPlaylistMutationErrorCode::invalidPlaylistExtraId: return messages.kugouPlaylistDeleteIdInvalid();
        case KugouPlaylistMutationErrorCode::renameFailed: return messages.kugouPlaylistRenameFailed();
        case KugouPlaylistMutationErrorCode::deleteFailed: return messages.kugouPlaylistDeleteFailed();
        }
    }
    return fallback;
}

// Shows or lifts the barrier together with the flag that the closing methods check, so the two
// must not be set separately. It is shown before it is raised and focused, because a hidden widget
// cannot take the focus right away.
void KugouPlaylistDetailPage::setMutationBusy(bool busy)
{
    m_mutationBusy = busy;
    m_barrier->setVisible(busy);
    if (busy) {
        m_barrier->raise();
        m_barrier->setFocus(Qt::OtherFocusReason);
    } else if (m_barrier->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<> KugouPlaylistDetailPage::_showRenamePlaylistDialog()
{
    if (m_mutationBusy)
        co_return;
    QPointer<KugouPlaylistDetailPage> self(this);
    const QString title = S::of(this).kugouRenamePlaylist();
    auto ask = nameAsker() ? nameAsker()(this, title, _playlistTitle) : showKugouPlaylistNameDialog(this, title, _playlistTitle);
    const std::optional<QString> name = co_await std::move(ask);
    if (!self || !name)
        co_return;
    // Compared without outer spaces, so changing "Mix" to " Mix " only brings the notice and no
    // service call.
    if (name->trimmed() == _playlistTitle.trimmed()) {
        _toast(S::of(this).kugouPlaylistNameUnchanged());
        co_return;
    }
    auto rename = _renamePlaylist(name->trimmed());
    co_await std::move(rename);
}

QCoro::Task<> KugouPlaylistDetailPage::_renamePlaylist(QString name)
{
    // Checked again although the dialog checked it too, since another rename or delete may have
    // begun while the dialog was open.
    if (m_mutationBusy)
        co_return;
    setMutationBusy(true);
    QPointer<KugouPlaylistDetailPage> self(this);
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    if (!self)
        co_return;
    const ServiceResult<void> done = ready ? co_await m_homeService->renameMinePlaylist(name, m_inputs.playlistId) : ready;
    if (!self)
        co_return;
    if (!done) {
        ServiceFailureRoute::showActionFailure(done.failure(),
                                               _normalizeMutationError(done.failure(), S::of(this).kugouPlaylistRenameFailed(), S::of(this)),
                                               [this](const QString &text) { _toast(text); });
    } else {
        // The new title is taken over only after the service has accepted it. m_wasRenamed stays
        // set until the page closes, where it turns into the result for the opener.
        _playlistTitle = name;
        m_wasRenamed = true;
        refreshHeader();
        _toast(S::of(this).kugouPlaylistRenameSuccess());
    }
    setMutationBusy(false);
}

QCoro::Task<> KugouPlaylistDetailPage::_showDeletePlaylistConfirmation()
{
    if (m_mutationBusy)
        co_return;
    QPointer<KugouPlaylistDetailPage> self(this);
    auto ask = deleteAsker() ? deleteAsker()(this, _playlistTitle) : showKugouPlaylistDeleteDialog(this, _playlistTitle);
    const std::optional<bool> confirmed = co_await std::move(ask);
    // A dismissed dialog gives no value and a refusal gives false; only a clear yes goes on to the
    // delete.
    if (!self || !confirmed || !*confirmed)
        co_return;
    auto remove = _deletePlaylist();
    co_await std::move(remove);
}

QCoro::Task<> KugouPlaylistDetailPage::_deletePlaylist()
{
    if (m_mutationBusy)
        co_return;
    const QString extraId = m_inputs.playlistExtraId.trimmed();
    if (extraId.isEmpty()) {
        _toast(S::of(this).kugouPlaylistDeleteIdInvalidRetry());
        co_return;
    }
    setMutationBusy(true);
    QPointer<KugouPlaylistDetailPage> self(this);
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    if (!self)
        co_return;
    const ServiceResult<void> done = ready ? co_await m_homeService->deleteMinePlaylist(extraId) : ready;
    if (!self)
        co_return;
    if (!done) {
        ServiceFailureRoute::showActionFailure(done.failure(),
                                               _normalizeMutationError(done.failure(), S::of(this).kugouPlaylistDeleteFailed(), S::of(this)),
                                               [this](const QString &text) { _toast(text); });
        setMutationBusy(false);
        co_return;
    }
    setMutationBusy(false);
    _toast(S::of(this).deleteSuccess());
    // Set before the result goes out, so that a _closePage call that follows from it returns at
    // once and the opener does not get a second result.
    m_closed = true;
    if (m_closer) {
        m_closer(KugouPlaylistMutationResult::deleted);
        co_return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(int(KugouPlaylistMutationResult::deleted));
}

// Closing

void KugouPlaylistDetailPage::_closePage()
{
    // The busy check comes before the closed check, so an attempt to leave during a rename or
    // delete gets the notice. The barrier's Esc key also ends up here.
    if (m_mutationBusy) {
        _toast(S::of(this).kugouPlaylistMutationInProgress());
        return;
    }
    if (m_closed)
        return;
    m_closed = true;
    // The opener gets the renamed result if a rename succeeded on this page, and otherwise an
    // empty one, which tells it that the playlist is unchanged.
    const std::optional<KugouPlaylistMutationResult> result =
        m_wasRenamed ? std::optional<KugouPlaylistMutationResult>(KugouPlaylistMutationResult::renamed) : std::nullopt;
    if (m_closer) {
        m_closer(result);
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(result ? QVariant(int(*result)) : QVariant());
}

// Answers whether the caller may leave the page by itself. It returns false during a rename or
// delete, and also after a rename, where the page closes itself.
bool KugouPlaylistDetailPage::_handleSystemBack()
{
    if (m_mutationBusy) {
        _toast(S::of(this).kugouPlaylistMutationInProgress());
        return false;
    }
    // The zero timer lets the present back request end with a no first; _closePage then runs from
    // the event loop and leaves with the renamed result. For example, renaming and then going back
    // gives one refused pop, followed by the page's own.
    if (m_wasRenamed) {
        // The opener must hear of the new name however the page is left.
        QTimer::singleShot(0, this, [this] { _closePage(); });
        return false;
    }
    m_closed = true;
    return true;
}

void KugouPlaylistDetailPage::_toast(const QString &text) { KugouPageMessages::toast(this, text); }

// Layout

void KugouPlaylistDetailPage::layoutOverlays()
{
    // The barrier is in no layout, so it has to be fitted to the page by hand. It is raised again
    // while visible, so that other overlays do not end up above it.
    m_barrier->setGeometry(rect());
    if (m_barrier->isVisible())
        m_barrier->raise();
}

void KugouPlaylistDetailPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // A yes from _handleSystemBack has already set m_closed, because it expects the caller to
        // remove the page. Here the page does that itself, so the flag is reset first; otherwise
        // _closePage would return without doing anything.
        if (_handleSystemBack()) {
            m_closed = false;
            _closePage();
        }
        return;
    }
    KugouDetailFrame::keyPressEvent(event);
}

// Route and opener

KugouPlaylistPageRoute::KugouPlaylistPageRoute(KugouPlaylistPageInputs inputs)
    : AppPageRoute([inputs] { return new KugouPlaylistDetailPage(inputs); }, AppRouteChrome::standard, std::nullopt, std::nullopt,
                   RouteSettings{QStringLiteral("/kugou_playlist_detail"), {}})
{
}

bool KugouPlaylistPageRoute::willPop()
{
    // With no page yet, or one of another type, there is nothing to protect and the pop is
    // allowed. Otherwise the page decides, so an unfinished rename or delete also stops the
    // system's back.
    auto *p = qobject_cast<KugouPlaylistDetailPage *>(page());
    return !p || p->_handleSystemBack();
}

void setKugouPlaylistPageOpenerForTesting(KugouPlaylistPageOpener opener) { playlistOpener() = std::move(opener); }

RouteFuture openKugouPlaylistDetailPage(QWidget *context, const KugouPlaylistPageInputs &inputs)
{
    if (playlistOpener())
        return playlistOpener()(context, inputs);
    Navigator *navigator = Navigator::of(context);
    // Without a navigator, or when the transition lock is not granted, nothing is pushed and a
    // completed future is returned, so callers can wait on the result in either case.
    if (!navigator || !AppNavigator::_tryLockTransition(navigator, AppRouteMotion::standard))
        return RouteFuture::completed();
    return navigator->push(new KugouPlaylistPageRoute(inputs));
}
