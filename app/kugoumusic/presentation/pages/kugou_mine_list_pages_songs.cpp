/*
 * Runs two account song lists, favourites read a page at a time and recent plays read in one
 * answer, plus the singer opening both share. A page draws itself empty, starts its load, and each
 * answer replaces the held songs before the rows are rebuilt from them, so a row's index is also
 * its song's index. Taps play through the device control service or open an action sheet whose
 * picks come back to the page. Work resumed after a service call checks that the page still exists
 * before touching it. The app's music provider is looked up one event loop turn after
 * construction.
 */
#include "kugoumusic/presentation/pages/kugou_mine_favorite_songs_page.h"
#include "kugoumusic/presentation/pages/kugou_header_icon_button.h"
#include "kugoumusic/presentation/pages/kugou_mine_list_page_base.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"
#include "kugoumusic/presentation/pages/kugou_recent_playback_page.h"
#include "kugoumusic/presentation/pages/kugou_row_bindings.h"
#include "kugoumusic/presentation/state/kugou_session_favorites.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"

#include "core/utils/task_utils.h"
#include "data/models/third_party_music_info.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_playback_marks.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Also drops outer spaces: "  Abc " gives "Abc", while "   " gives "-".
QString mineOrDash(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

// A singer that isn't blank comes back untrimmed; joinNonEmpty trims it later when the row's
// second line is built.
QString mineSingerOrUnknown(const QString &singer) { return singer.trimmed().isEmpty() ? QStringLiteral("未知歌手") : singer; }

// The form in which two names are compared: all whitespace gone, inner spaces too, and lower case,
// so " Blue  Sky" and "bluesky" both become "bluesky".
QString mineSquashed(const QString &text)
{
    QString out;
    for (const QChar c : text.trimmed())
        if (!c.isSpace())
            out.append(c);
    return out.toLower();
}

} // namespace

// Opens by id when there is one, otherwise searches the name and takes the id of the best hit. All
// arguments come by value because the coroutine outlives the caller's locals while it waits for
// the search.
QCoro::Task<> KugouMineListPageBase::openSinger(std::shared_ptr<KugouMusicHomeService> service, QString id, QString name, QString avatar)
{
    QPointer<KugouMineListPageBase> self(this);
    if (id.isEmpty() && !name.isEmpty()) {
        const ServiceResult<KugouSearchPagePayload<KugouSearchSinger>> found = co_await service->fetchSearchSingers(name, 5, 1);
        // A failed search counts as no match, so it ends in the same message as a singer without
        // an id. The name given is kept when the hit's own name is blank.
        if (const std::optional<KugouSearchSinger> pick = found ? KugouMineFavoriteSongsPage::_pickSearchSinger(found.value().items, name) : std::nullopt) {
            id = pick->singerId.trimmed();
            if (!pick->singerName.trimmed().isEmpty())
                name = pick->singerName;
            avatar = pick->avatarUrl;
        }
        // The page may have been destroyed during the search. This has to come before alive(),
        // which is itself a call on the page.
        if (!self)
            co_return;
    }
    if (!alive())
        co_return;
    // Reached with an empty id when neither id nor name was given, or when the search brought no
    // usable hit.
    if (id.isEmpty()) {
        toast(QStringLiteral("歌手信息缺失，暂时无法打开"));
        co_return;
    }
    KugouDetailOpeners::openSinger(this, KugouSingerPageInputs{id, name.isEmpty() ? QStringLiteral("歌手详情") : name, avatar, QString()});
}

// Favourite songs

KugouMineFavoriteSongsPage::KugouMineFavoriteSongsPage(std::shared_ptr<KugouMusicHomeService> service, QWidget *parent)
    : KugouMineListPageBase(QStringLiteral("kugou-mine-favorite-songs-page"), 220, parent)
    , m_service(service ? std::move(service) : std::make_shared<KugouMusicHomeService>())
{
    m_frame->setTitle(S::of(this).kugouFavoriteSongs());
    m_rows = new KugouSongRowsView(KugouSongRowsView::Style::playlist, this);
    m_frame->setContent(m_rows);
    // Rows report only an index, which is looked up in m_songs at the time of the tap. _playSong
    // then takes its own copy of the song, so a reload that replaces the list cannot change it
    // midway.
    bindKugouRowTaps(
        this, m_rows, m_songs, [this](int i) { runDetached(_playSong(m_songs.at(i), i), QStringLiteral("[KugouMineFavorites] play")); },
        [this](int i) { _showSongActionSheet(m_songs.at(i)); });
    // An index past the held songs gets no mark instead of reading beyond the list.
    m_rows->setMarker([this](int i) {
        if (i >= m_songs.size())
            return TrackMark::none;
        const KugouPlaylistSong &song = m_songs.at(i);
        return kugouTrackMarkOf(m_musicProvider.data(), {song.songId, song.songName, song.singerName});
    });
    connect(m_frame, &KugouListPageFrame::retryRequested, this, [this] { runDetached(_loadSongs(true), QStringLiteral("[KugouMineFavorites] retry")); });
    // Draws the empty state first; the load started next then switches the frame to loading.
    refreshView();
    runDetached(_loadSongs(true), QStringLiteral("[KugouMineFavorites] load"));
    // The provider is found once the page sits in the app's tree.
    QTimer::singleShot(0, this, [this] {
        MusicProvider *provider = music();
        // Connects only to a provider not yet held, and drops the connections to an earlier one,
        // so that one change doesn't reach the handler twice.
        if (provider && provider != m_musicProvider) {
            if (m_musicProvider)
                disconnect(m_musicProvider, nullptr, this, nullptr);
            m_musicProvider = provider;
            connect(provider, &MusicProvider::changed, this, &KugouMineFavoriteSongsPage::_handleMusicProviderChanged);
            // Rows drawn before the provider was known carry no playing mark, so the marks are
            // worked out again now.
            m_rows->refreshPlaying();
        }
    });
}

KugouMineFavoriteSongsPage::~KugouMineFavoriteSongsPage() = default;

// Searches anew on each call. m_musicProvider keeps the result for the marks and the change
// handler, and callers fall back to this while it is unset.
MusicProvider *KugouMineFavoriteSongsPage::music() const { return AppScope::find<MusicProvider>(this); }

// Can be called repeatedly while scrolling: beginPage gives no request while a load runs or once
// the list is complete.
void KugouMineFavoriteSongsPage::loadMore() { runDetached(_loadSongs(false), QStringLiteral("[KugouMineFavorites] more")); }

KugouDeviceSource KugouMineFavoriteSongsPage::source()
{
    return KugouDeviceSource{QStringLiteral("favorite_song"), QStringLiteral("favorite_song"), QStringLiteral("收藏歌曲"), QString()};
}

// Rebuilds all rows in the order of m_songs. No song may be skipped here, since taps and marks use
// the row index to find the song.
void KugouMineFavoriteSongsPage::refreshView()
{
    QList<KugouSongRowsView::Row> rows;
    rows.reserve(m_songs.size());
    for (const KugouPlaylistSong &song : std::as_const(m_songs)) {
        const QString title = mineOrDash(song.songName);
        // The label is the trimmed album name, or the song title when the album is blank.
        const QString label = song.albumName.trimmed().isEmpty() ? title : song.albumName.trimmed();
        // A blank album leaves no trailing separator: singer "A" with album "B" gives "A · B", and
        // with no album just "A".
        rows.append({title, KugouMineLists::joinNonEmpty({localizedUiText(this, mineSingerOrUnknown(song.singerName)), song.albumName}),
                     KugouMineLists::qualityBadge(song.qualityLabel), song.coverUrl, label, false});
    }
    m_rows->setRows(rows);
    m_rows->refreshPlaying();
    m_frame->setState({m_load.isLoading(), m_load.isLoadingMore(), !m_songs.isEmpty(), m_load.error(), QStringLiteral("暂无收藏歌曲"), false});
}

// Reads page one when refreshing, otherwise the next page. The held songs stay on screen until an
// answer has been accepted.
QCoro::Task<> KugouMineFavoriteSongsPage::_loadSongs(bool refresh)
{
    const std::optional<PagedLoader::Request> request = KugouMineLists::beginPage(m_load, refresh);
    if (!request)
        co_return;
    // Shows the loading state before the wait begins; the rows themselves are not rebuilt for it.
    m_frame->setState({m_load.isLoading(), m_load.isLoadingMore(), !m_songs.isEmpty(), m_load.error(), QStringLiteral("暂无收藏歌曲"), false});
    // Requests count from 0 and the service from 1, so request page 0 fetches page 1.
    const int page = request->page + 1;
    QPointer<KugouMineFavoriteSongsPage> self(this);
    // A local copy of the pointer keeps the service alive through the wait even if the page, and
    // its m_service, are destroyed.
    std::shared_ptr<KugouMusicHomeService> service = m_service;
    const ServiceResult<KugouMineFavoriteSongsPayload> result = co_await service->fetchMineFavoriteSongs(page, kPageSize);
    if (!self)
        co_return;
    // An outdated request is released too, before its answer is dropped. A refresh started during
    // the wait thus isn't overwritten by the older page.
    m_load.release(*request);
    if (m_load.isStale(*request))
        co_return;
    if (!result) {
        // The songs already held survive a failed load; the loader is told whether there are rows
        // left to show.
        m_load.stop(!m_songs.isEmpty());
        m_load.setError(KugouMineLists::normalizeError(result.failure(), QStringLiteral("收藏歌曲加载失败")));
        refreshView();
        co_return;
    }
    const KugouMineFavoriteSongsPayload *answer = &result.value();
    // A refresh replaces the list and a further page is appended to it.
    QList<KugouPlaylistSong> next = refresh ? answer->songs : m_songs + answer->songs;
    const qint64 total = answer->total >= 1 ? answer->total : next.size();
    m_songs = std::move(next);
    // More follows only after a full page that leaves the list under the total: a full page that
    // reaches 60 of 61 songs goes on, one that reaches 61 of 61 stops. A short page ends the list
    // whatever the total says.
    m_load.arrived(*request, answer->songs.size(), kPageSize, answer->songs.size() >= kPageSize && (total < 1 || m_songs.size() < total));
    m_load.setError(std::nullopt);
    refreshView();
}

QCoro::Task<> KugouMineFavoriteSongsPage::_playSong(KugouPlaylistSong song, int index)
{
    // Checked before the preview, so a song without an id never appears as playing.
    if (song.songId.trimmed().isEmpty()) {
        toast(QStringLiteral("歌曲信息缺失，暂时无法播放"));
        co_return;
    }
    // The preview is shown without waiting for the device; the play request follows and reports
    // its failure by toast.
    kugouShowPreview(m_musicProvider ? m_musicProvider.data() : music(), song, song.duration, true);
    // Builds the device's track list from the whole held list, not just the tapped song. Nothing
    // is awaited before this point, so the index still fits m_songs. The start position sent is
    // the one returned here, not the index itself.
    const auto [tracks, start] = KugouDeviceTrack::listOf(m_songs, index, song, &KugouDeviceTrack::fromFavoriteSong);
    co_await KugouPageMessages::tellDeviceFailure(this, KugouMusicDeviceControlService::instance().playTrackList(tracks, start, source()),
                                                  QStringLiteral("歌曲播放失败"), [this](const QString &text) { toast(text); });
}

// Starts from the shared song arguments and overrides what differs for a favourite. The callbacks
// hold a copy of the song and a guarded page pointer, so they depend neither on m_songs staying
// the same nor on the page outliving the sheet.
KugouSongActionSheetArgs KugouMineFavoriteSongsPage::_sheetArgs(const KugouPlaylistSong &song)
{
    KugouSongActionSheetArgs args = kugouSongSheetArgs(song);
    args.title = mineOrDash(song.songName);
    args.songExtraId = song.songExtraId;
    // Every song in this list is a favourite, so the sheet opens with the mark set.
    args.isFavorite = true;
    QPointer<KugouMineFavoriteSongsPage> self(this);
    args.onFavoriteTap = kugouSheetPick(self, [song](auto *page, bool wanted) {
        runDetached(page->_setSongFavorite(song, wanted), QStringLiteral("[KugouMineFavorites] favourite"));
    });
    args.onViewAlbumTap =
        sheetTask(self, QStringLiteral("[KugouMineFavorites] album"), [song](auto *page) { return page->_openAlbumDetail(song); });
    args.onViewArtistTap =
        sheetTask(self, QStringLiteral("[KugouMineFavorites] singer"), [song](auto *page) { return page->_openSingerDetail(song); });
    // Used when one particular singer is picked; the artist entry above passes none and falls back
    // to the singer stored with the song.
    args.onViewSingerTap = kugouSheetPick(self, [song](auto *page, const KugouSongSinger &singer) {
        runDetached(page->_openSingerDetail(song, singer), QStringLiteral("[KugouMineFavorites] singer"));
    });
    return args;
}

void KugouMineFavoriteSongsPage::_showSongActionSheet(const KugouPlaylistSong &song) { showKugouSongActionSheet(this, _sheetArgs(song)); }

// Changes the favourite at the service first and touches the list only after success, so a refused
// change leaves the rows as they were.
QCoro::Task<> KugouMineFavoriteSongsPage::_setSongFavorite(KugouPlaylistSong song, bool favorite)
{
    // The trimmed id serves only for the blank check; the service, the session record and the
    // provider get the id as the song holds it.
    const QString id = song.songId.trimmed();
    if (id.isEmpty()) {
        toast(QStringLiteral("歌曲信息缺失，暂时无法操作"));
        co_return;
    }
    QPointer<KugouMineFavoriteSongsPage> self(this);
    std::shared_ptr<KugouMusicHomeService> service = m_service;
    const ServiceResult<KugouFavoriteState> set = co_await service->setSongFavorite(favorite, song.songExtraId, song.songId);
    // The song sheets of the other pages offer what was done here.
    if (set)
        KugouSessionFavorites::remember(song.songId, favorite);
    // The session record above is written even if the page closed during the request; from here on
    // the page itself is needed.
    if (!self)
        co_return;
    if (!set) {
        // The message joins action and reason, for example "取消收藏失败：" followed by the normalized
        // error text.
        ServiceFailureRoute::showActionFailure(set.failure(),
                                               (favorite ? QStringLiteral("收藏") : QStringLiteral("取消收藏")) + QStringLiteral("失败：")
                                                   + KugouMineLists::normalizeError(set.failure(), QStringLiteral("收藏歌曲加载失败")),
                                               [this](const QString &text) { toast(text); });
        co_return;
    }
    if (MusicProvider *provider = m_musicProvider ? m_musicProvider.data() : music())
        provider->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).updateFavoriteStatus(favorite, song.songId);
    // The provider call runs code outside this page, so the page is checked again before its list
    // is changed.
    if (!self)
        co_return;
    // Adding reads page one again, so the song appears where the service lists it. Removing needs
    // no request as long as the song is held.
    if (favorite) {
        auto load = _loadSongs(true);
        co_await std::move(load);
        if (!self)
            co_return;
    } else {
        _removeSongLocally(song.songId);
    }
    // Reports the favourite change, not the reload: it appears even when the reload failed, and
    // the frame shows that error separately.
    toast(favorite ? QStringLiteral("已收藏") : QStringLiteral("已取消收藏"));
}

// Drops every entry with this id, comparing trimmed ids: removing "2" from 1, 2, 2, 3 leaves 1, 3.
void KugouMineFavoriteSongsPage::_removeSongLocally(const QString &songId)
{
    const QString wanted = songId.trimmed();
    QList<KugouPlaylistSong> kept;
    for (const KugouPlaylistSong &song : std::as_const(m_songs))
        if (song.songId.trimmed() != wanted)
            kept.append(song);
    // Nothing matched, so the held list doesn't reflect the change and is read again from page
    // one.
    if (kept.size() == m_songs.size()) {
        runDetached(_loadSongs(true), QStringLiteral("[KugouMineFavorites] reload"));
        return;
    }
    m_songs = std::move(kept);
    m_load.showLoaded();
    m_load.setError(std::nullopt);
    refreshView();
}

// Keeps the list in step when a favourite is removed elsewhere, such as from the player. The
// playing marks are refreshed on every change, before any of the early returns.
void KugouMineFavoriteSongsPage::_handleMusicProviderChanged()
{
    m_rows->refreshPlaying();
    if (!alive() || m_songs.isEmpty() || !m_musicProvider)
        return;
    const ThirdPartyMusicInfoPtr &info = m_musicProvider->thirdPartyMusicInfo();
    // Only a definite "not collected" goes on. An unset state means unknown and must not remove a
    // row.
    if (!info || !info->isKugouHifi() || !info->collect.has_value() || *info->collect)
        return;
    const QString id = info->kugouHifiSongId().value_or(QString()).trimmed();
    if (id.isEmpty())
        return;
    // The id is looked for first because _removeSongLocally reloads when it finds nothing; calling
    // it directly would start a load on each provider change for a song that isn't listed.
    for (const KugouPlaylistSong &song : std::as_const(m_songs)) {
        if (song.songId.trimmed() == id) {
            // The call replaces m_songs while this loop walks it, so the loop must be left at
            // once.
            _removeSongLocally(id);
            return;
        }
    }
}

// Two blank names do not count as equal, so a missing name never produces a match.
bool KugouMineFavoriteSongsPage::_isSameText(const QString &a, const QString &b)
{
    const QString x = mineSquashed(a);
    return !x.isEmpty() && x == mineSquashed(b);
}

// Picks in three steps: same album and singer, then same album by any singer, then the first
// result that has an id. A close but different album can therefore be returned; nothing is
// returned only when no result has an id.
std::optional<KugouSearchAlbum> KugouMineFavoriteSongsPage::_pickSearchAlbum(const QList<KugouSearchAlbum> &results, const KugouPlaylistSong &song)
{
    QList<KugouSearchAlbum> usable;
    for (const KugouSearchAlbum &a : results)
        if (!a.albumId.trimmed().isEmpty())
            usable.append(a);
    for (const KugouSearchAlbum &a : usable)
        if (_isSameText(a.albumName, song.albumName) && _isSameText(a.singerName, song.singerName))
            return a;
    for (const KugouSearchAlbum &a : usable)
        if (_isSameText(a.albumName, song.albumName))
            return a;
    if (!usable.isEmpty())
        return usable.first();
    return std::nullopt;
}

// For "night" with results "Night" without id, "Night Walk" with id 7 and "NIGHT" with id 9, the
// last is picked. For "dawn" none matches, so "Night Walk" is taken as the first with an id.
std::optional<KugouSearchSinger> KugouMineFavoriteSongsPage::_pickSearchSinger(const QList<KugouSearchSinger> &results, const QString &name)
{
    QList<KugouSearchSinger> usable;
    for (const KugouSearchSinger &s : results)
        if (!s.singerId.trimmed().isEmpty())
            usable.append(s);
    for (const KugouSearchSinger &s : usable)
        if (_isSameText(s.singerName, name))
            return s;
    if (!usable.isEmpty())
        return usable.first();
    return std::nullopt;
}

// Fills the page inputs from the song and searches by album title only when the album id is
// missing.
QCoro::Task<> KugouMineFavoriteSongsPage::_openAlbumDetail(KugouPlaylistSong song)
{
    KugouAlbumPageInputs in{song.albumId.trimmed(), song.albumName.trimmed(), song.coverUrl, song.singerName, QString(), song.qualityLabel, QString(),
                            QString()};
    QPointer<KugouMineFavoriteSongsPage> self(this);
    if (in.albumId.isEmpty() && !in.title.isEmpty()) {
        std::shared_ptr<KugouMusicHomeService> service = m_service;
        const ServiceResult<KugouSearchPagePayload<KugouSearchAlbum>> found = co_await service->fetchSearchAlbums(in.title, 5, 1);
        // Values of the hit replace the song's own only where they aren't blank. Publish time and
        // intro are taken as they come, since the song supplied none.
        if (const std::optional<KugouSearchAlbum> pick = found ? _pickSearchAlbum(found.value().items, song) : std::nullopt) {
            in.albumId = pick->albumId.trimmed();
            if (!pick->albumName.trimmed().isEmpty())
                in.title = pick->albumName;
            if (!pick->coverUrl.trimmed().isEmpty())
                in.coverUrl = pick->coverUrl;
            if (!pick->singerName.trimmed().isEmpty())
                in.artistName = pick->singerName;
            if (!pick->qualityLabel.trimmed().isEmpty())
                in.qualityLabel = pick->qualityLabel;
            in.publishTime = pick->publishTime;
            in.intro = pick->intro;
        }
        if (!self)
            co_return;
    }
    if (!alive())
        co_return;
    if (in.albumId.isEmpty()) {
        toast(QStringLiteral("专辑信息缺失，暂时无法打开"));
        co_return;
    }
    // Only a song with an album id but no album name gets here without a title; with both missing
    // it ended at the message above.
    if (in.title.isEmpty())
        in.title = QStringLiteral("专辑详情");
    KugouDetailOpeners::openAlbum(this, in);
}

// Without a picked singer the song's own id and name are used, with no avatar. This is no
// coroutine: it hands back openSinger's task, which owns its arguments, so the local singer may go
// out of scope.
QCoro::Task<> KugouMineFavoriteSongsPage::_openSingerDetail(KugouPlaylistSong song, std::optional<KugouSongSinger> selectedSinger)
{
    const KugouSongSinger singer = selectedSinger ? *selectedSinger : KugouSongSinger{song.singerId, song.singerName, QString()};
    return openSinger(m_service, singer.singerId.trimmed(), singer.singerName.trimmed(), singer.avatarUrl.trimmed());
}

// Recent plays

KugouRecentPlaybackPage::KugouRecentPlaybackPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> homeService, QWidget *parent)
    : KugouMineListPageBase(QStringLiteral("kugou-mine-recent-page"), -1, parent)
    , m_service(homeService ? std::move(homeService) : std::make_shared<KugouMusicHomeService>())
    , m_total(initialTotal)
{
    // The header scrolls with the list: the frame's own header gives way to one in the body.
    if (QLabel *fixed = m_frame->findChild<QLabel *>(QStringLiteral("kugou-list-title")))
        fixed->parentWidget()->hide();
    // Placed inside the scrolled widget, which is what makes the header move with the rows.
    auto *header = new QWidget(m_frame->scrollArea()->widget());
    header->setObjectName(QStringLiteral("kugou-recent-header"));
    header->setFixedHeight(52);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    auto *back = new KugouHeaderIconButton(QStringLiteral("back"), S::of(this).remoteControlBack(), 40, header);
    connect(back, &KugouHeaderIconButton::clicked, this, [this] { closePage(); });
    line->addWidget(back);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("kugou-recent-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color:white;font-size:17px;font-weight:700;"));
    line->addWidget(m_title, 1);
    // Balances the 40 given to the back button, so the title stays centred across the full width.
    line->addSpacing(40);
    if (auto *body = qobject_cast<QVBoxLayout *>(m_frame->scrollArea()->widget()->layout()))
        body->insertWidget(0, header);

    m_rows = new KugouSongRowsView(KugouSongRowsView::Style::playlist, this);
    m_frame->setContent(m_rows);
    bindKugouSongRows(
        this, m_rows, m_songs, [this](int i) { runDetached(_playSong(m_songs.at(i), i), QStringLiteral("[KugouRecent] play")); },
        [this](int i) { _showSongActionSheet(m_songs.at(i)); });
    connect(m_frame, &KugouListPageFrame::retryRequested, this, [this] { runDetached(_loadSongs(false), QStringLiteral("[KugouRecent] retry")); });
    // Needs both the title label and the rows view, so it has to follow their creation. Until the
    // load answers, the title shows the count passed to the constructor.
    refreshView();
    runDetached(_loadSongs(false), QStringLiteral("[KugouRecent] load"));
    // The page is the timer's context, so the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (MusicProvider *provider = music()) {
            connect(provider, &MusicProvider::changed, this, &KugouRecentPlaybackPage::refreshPlaying);
            refreshPlaying();
        }
    });
}

KugouRecentPlaybackPage::~KugouRecentPlaybackPage() = default;

MusicProvider *KugouRecentPlaybackPage::music() const { return AppScope::find<MusicProvider>(this); }

QString KugouRecentPlaybackPage::title() const { return S::of(this).kugouRecentPlayedWithCount(m_total); }

KugouDeviceSource KugouRecentPlaybackPage::source()
{
    return KugouDeviceSource{QStringLiteral("recent_play"), QStringLiteral("recent_play"), QStringLiteral("最近播放"), QString()};
}

void KugouRecentPlaybackPage::refreshPlaying() { m_rows->refreshPlaying(); }

// The title is composed text with a count, so it has to be made again in the new language. The
// label is checked because it is created only partway through construction.
void KugouRecentPlaybackPage::changeEvent(QEvent *event)
{
    KugouMineListPageBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_title)
        m_title->setText(title());
}

// Like the favourites, row i must stay song i. Here the row label is the song name, never the
// album.
void KugouRecentPlaybackPage::refreshView()
{
    m_title->setText(title());
    QList<KugouSongRowsView::Row> rows;
    rows.reserve(m_songs.size());
    for (const KugouSong &song : std::as_const(m_songs)) {
        const QString name = mineOrDash(song.songName);
        rows.append({name, KugouMineLists::joinNonEmpty({localizedUiText(this, mineSingerOrUnknown(song.singerName)), song.albumName}),
                     KugouMineLists::qualityBadge(song.qualityLabel), song.coverUrl, name, false});
    }
    m_rows->setRows(rows);
    m_rows->refreshPlaying();
    // The second value, loading more, is fixed to false because the list comes in a single answer.
    m_frame->setState({m_load.isLoading(), false, !m_songs.isEmpty(), m_load.error(), QStringLiteral("暂无最近播放"), false});
}

// Reads the whole list at once. The flag goes straight to the service; both the first load and the
// retry pass false.
QCoro::Task<> KugouRecentPlaybackPage::_loadSongs(bool forceRefresh)
{
    m_load.showLoading();
    // Passes no error, so an earlier failure disappears from view while a retry runs.
    m_frame->setState({true, false, !m_songs.isEmpty(), std::nullopt, QStringLiteral("暂无最近播放"), false});
    QPointer<KugouRecentPlaybackPage> self(this);
    std::shared_ptr<KugouMusicHomeService> service = m_service;
    const ServiceResult<KugouMineRecentSongsPayload> result = co_await service->fetchMineRecentPlayedSongs(forceRefresh);
    if (!self)
        co_return;
    m_load.showLoaded();
    if (!result) {
        m_load.setError(KugouMineLists::normalizeError(result.failure(), QStringLiteral("最近播放加载失败")));
        // The songs and the count are untouched by a failure, so only the frame's state is updated
        // and the rows aren't rebuilt.
        m_frame->setState({false, false, !m_songs.isEmpty(), m_load.error(), QStringLiteral("暂无最近播放"), false});
        co_return;
    }
    m_songs = result.value().songs;
    // The number of songs received replaces the initial count: opened with 120 and answered with
    // 100 songs, the title changes to 100.
    m_total = m_songs.size();
    m_load.setError(std::nullopt);
    refreshView();
}

QCoro::Task<> KugouRecentPlaybackPage::_playSong(KugouSong song, int index)
{
    if (song.songId.trimmed().isEmpty()) {
        toast(QStringLiteral("歌曲信息缺失，暂时无法播放"));
        co_return;
    }
    // The provider is looked up at each play, since this page keeps no pointer to it.
    kugouShowPreview(music(), song, song.duration);
    const auto [tracks, start] = KugouDeviceTrack::listOf(m_songs, index, song, &KugouDeviceTrack::fromSong);
    co_await KugouPageMessages::tellDeviceFailure(this, KugouMusicDeviceControlService::instance().playTrackList(tracks, start, source()),
                                                  QStringLiteral("歌曲播放失败"), [this](const QString &text) { toast(text); });
}

KugouSongActionSheetArgs KugouRecentPlaybackPage::_sheetArgs(const KugouSong &song)
{
    KugouSongActionSheetArgs args = kugouSongSheetArgs(song);
    args.title = mineOrDash(song.songName);
    QPointer<KugouRecentPlaybackPage> self(this);
    args.onViewSingerTap = kugouSheetPick(self, [song](auto *page, const KugouSongSinger &singer) {
        runDetached(page->_openSingerDetail(song, singer), QStringLiteral("[KugouRecent] singer"));
    });
    args.onViewArtistTap =
        sheetTask(self, QStringLiteral("[KugouRecent] singer"), [song](auto *page) { return page->_openSingerDetail(song); });
    // Unlike the favourites, an album is not searched by name here, so the action is set only when
    // the song has an album id.
    if (!song.albumId.trimmed().isEmpty())
        args.onViewAlbumTap = sheetAction(self, [song](auto *page) { page->_openAlbumDetail(song); });
    return args;
}

void KugouRecentPlaybackPage::_showSongActionSheet(const KugouSong &song) { showKugouSongActionSheet(this, _sheetArgs(song)); }

QCoro::Task<> KugouRecentPlaybackPage::_openSingerDetail(KugouSong song, std::optional<KugouSongSinger> selectedSinger)
{
    const KugouSongSinger singer = selectedSinger ? *selectedSinger : KugouSongSinger{song.singerId, song.singerName, QString()};
    return openSinger(m_service, singer.singerId.trimmed(), singer.singerName.trimmed(), singer.avatarUrl.trimmed());
}

// Does no id check of its own and relies on _sheetArgs offering it only for songs with an album
// id.
void KugouRecentPlaybackPage::_openAlbumDetail(const KugouSong &song)
{
    KugouDetailOpeners::openAlbum(this, KugouAlbumPageInputs{song.albumId, song.albumName, song.coverUrl, song.singerName, QString(), song.qualityLabel,
                                                             QString(), QString()});
}
