/*
 * Builds two pages about one singer, a detail page and a full song list, with the helpers both use
 * to open a singer or an album from a song sheet. Each page owns a KugouMusicHomeService, starts
 * its first load from a zero timer, stores the results in its fields, passes rows to the widgets
 * and ends with refreshView. Taps come back as an index into the stored songs, so rows and lists
 * must change together. A page can be destroyed while a request is pending, so the loads hold a
 * QPointer and test it before touching members.
 */
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"

#include "core/utils/log_utils.h"
#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/models/kugou_search_payloads.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_album_list_pages.h"
#include "kugoumusic/presentation/widgets/kugou_album_card_strip.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_browse_album_card.h"
#include "kugoumusic/presentation/widgets/kugou_browse_hero.h"
#include "kugoumusic/presentation/widgets/kugou_browse_section_header.h"
#include "kugoumusic/presentation/widgets/kugou_browse_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/data/services/kugou_search_matching.h"
#include "kugoumusic/presentation/widgets/kugou_song_columns_strip.h"
#include "kugoumusic/presentation/widgets/kugou_sort_bottom_sheet.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/music_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Makes exactly one row per song in the same order, because a tapped row's index is later used
// with at(i) on the song list. A song with blank fields therefore gets fallback texts rather than
// being skipped.
QList<KugouSongRowsView::Row> songRows(const QList<KugouSingerSong> &songs)
{
    QList<KugouSongRowsView::Row> rows;
    for (const KugouSingerSong &song : songs) {
        const QString title = song.songName.trimmed().isEmpty() ? QStringLiteral("-") : song.songName;
        const QString singer = song.singerName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : song.singerName;
        // The label falls back to the raw song name, not to the title: when both album and song
        // name are blank it stays blank while the title shows "-".
        const QString label = song.albumName.trimmed().isEmpty() ? song.songName : song.albumName;
        rows.append({title, singer, KugouAlbumDetailPage::_normalizeQualityLabel(song.qualityLabel), song.coverUrl, label});
    }
    return rows;
}

// Builds the sheet's data without any callbacks; singerPageSongArgs adds those. The singer id
// comes from the page, not from the song.
KugouSongActionSheetArgs singerSongArgs(const KugouSingerSong &song, const QString &singerId, const QString &fallbackSinger)
{
    KugouSongActionSheetArgs args;
    args.coverUrl = song.coverUrl;
    args.title = song.songName.trimmed().isEmpty() ? QStringLiteral("-") : song.songName;
    args.subtitle = song.singerName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : song.singerName;
    args.songId = song.songId;
    args.albumId = song.albumId;
    args.albumName = song.albumName;
    args.singerId = singerId;
    // The blank case differs from the subtitle on purpose of use: with no singer on the song and
    // "A" as fallback, the sheet shows the unknown-singer text, but singerName carries "A" for
    // whatever acts on it.
    args.singerName = song.singerName.trimmed().isEmpty() ? fallbackSinger : song.singerName;
    args.singers = song.singers;
    return args;
}

// The song's album opened over the page, or a hint when the song names none.
void openSongAlbum(QWidget *page, const KugouSingerSong &song, const QString &fallbackSinger)
{
    // The id is trimmed for the test and again for the page inputs, so an id of spaces counts as
    // missing and a padded one still opens.
    if (song.albumId.trimmed().isEmpty()) {
        KugouPageMessages::hint(page, QStringLiteral("专辑信息缺失，暂时无法打开"));
        return;
    }
    KugouDetailOpeners::openAlbum(page,
                                  KugouAlbumPageInputs{song.albumId.trimmed(), song.albumName, song.coverUrl,
                                                       song.singerName.trimmed().isEmpty() ? fallbackSinger : song.singerName, QString(),
                                                       song.qualityLabel, QString(), QString()});
}

// The sheet of a song on one of the singer's own pages: asking for that singer again only says
// where the user already is (here).
template <class Page>
KugouSongActionSheetArgs singerPageSongArgs(Page *page, const KugouSingerSong &song, const QString &singerId, const QString &fallbackSinger,
                                            const QString &here)
{
    // The sheet's callbacks may fire after the page has been destroyed, so they are built on a
    // QPointer, which turns null then, and not on the raw pointer.
    QPointer<Page> self(page);
    KugouSongActionSheetArgs args = singerSongArgs(song, singerId, fallbackSinger);
    args.onViewSingerTap = kugouSheetPick(self, [](auto *page, const KugouSongSinger &picked) { page->_openSelectedSingerDetail(picked); });
    args.onViewArtistTap = sheetAction(self, [here](QWidget *shown) { KugouPageMessages::hint(shown, here); });
    // Without an album id the callback keeps its default value. The song is copied into the lambda
    // because the reference may no longer be valid when the user taps.
    if (!song.albumId.trimmed().isEmpty())
        args.onViewAlbumTap = sheetAction(self, [song](Page *shown) { shown->_openSongAlbumDetail(song); });
    return args;
}

// A singer picked on a sheet of the singer's own page (currentId, currentName): the same singer
// only says where the user already is (here); another one opens.
QCoro::Task<> openPickedSinger(QWidget *page, KugouMusicHomeService &service, KugouSongSinger singer, QString currentId,
                               QString currentName, QString here, QString failureLog)
{
    const QString id = singer.singerId.trimmed();
    const QString name = singer.singerName.trimmed();
    // An id, when there is one, decides alone; names are compared only when the pick has no id.
    // With the current singer "12" named "Abc", a pick of "12" or of no id and "abc " gives the
    // hint, while "34" named "Abc" is opened as another singer.
    if ((!id.isEmpty() && id == currentId) || (id.isEmpty() && KugouSingerDetailPage::_isSameSingerName(name, currentName))) {
        KugouPageMessages::hint(page, here);
        co_return;
    }
    co_await kugouOpenSheetSinger(page, service, singer, failureLog);
}

} // namespace

// Turns a picked singer into page inputs. A pick with an id is used as it is, without a request;
// one with only a name is searched for, and one with neither gives nullopt at once. The arguments
// are taken by value so that they survive the wait in the coroutine's own frame.
QCoro::Task<std::optional<KugouSingerPageInputs>> kugouResolveSheetSinger(KugouMusicHomeService &service, KugouSongSinger singer,
                                                                          QString failureLog, bool compactSpaces)
{
    QString id = singer.singerId.trimmed();
    QString name = singer.singerName.trimmed();
    QString avatar = singer.avatarUrl.trimmed();
    if (id.isEmpty() && !name.isEmpty()) {
        const ServiceResult<KugouSearchPagePayload<KugouSearchSinger>> found = co_await service.fetchSearchSingers(name, 5, 1);
        if (!found) {
            // A failed search is only logged. The id stays empty, so the caller gets the same
            // nullopt as for a search without a match.
            LogUtils::w(failureLog + found.failure().message);
        } else if (const std::optional<KugouSearchSinger> picked = kugouPickSearchSinger(found.value().items, name, compactSpaces)) {
            id = picked->singerId.trimmed();
            // The match's name replaces the asked one only when it isn't blank, so a known name is
            // never lost. The picture is taken from the match in either case.
            if (!picked->singerName.trimmed().isEmpty())
                name = picked->singerName.trimmed();
            avatar = picked->avatarUrl;
        }
    }
    // This also catches a match whose own id is blank: the singer page can load nothing without an
    // id.
    if (id.isEmpty())
        co_return std::nullopt;
    co_return KugouSingerPageInputs{id, name.isEmpty() ? QStringLiteral("歌手详情") : name, avatar, QString()};
}

// Wraps kugouResolveSheetSinger with what the user sees. The page is a QPointer because it can be
// closed during the search, and it must be tested before the hint or the new page uses it as
// parent.
QCoro::Task<> kugouOpenSheetSinger(QPointer<QWidget> page, KugouMusicHomeService &service, KugouSongSinger singer, QString failureLog,
                                   bool compactSpaces)
{
    auto resolve = kugouResolveSheetSinger(service, std::move(singer), std::move(failureLog), compactSpaces);
    const std::optional<KugouSingerPageInputs> inputs = co_await std::move(resolve);
    if (!page)
        co_return;
    if (!inputs) {
        KugouPageMessages::hint(page, QStringLiteral("歌手信息缺失，暂时无法打开"));
        co_return;
    }
    KugouDetailOpeners::openSinger(page, *inputs);
}

// Singer detail page

KugouSingerDetailPage::KugouSingerDetailPage(const KugouSingerPageInputs &inputs, QWidget *parent)
    : KugouDetailFrame(QStringLiteral("[KugouSingerDetail]"), parent)
    , _singerId(inputs.singerId.trimmed())
    , _singerName(inputs.singerName.trimmed())
    , _singerImagePath(inputs.avatarUrl.trimmed())
    , _intro(inputs.intro.trimmed())
    , m_homeService(std::make_shared<KugouMusicHomeService>())
{
    // The initialisers above trim the inputs once, so later code can compare _singerId directly
    // with a trimmed id, as openPickedSinger does.
    setObjectName(QStringLiteral("kugou-singer-page"));
    setExposurePage(KugouBiPages::artistDetail);
    scrollArea()->setObjectName(QStringLiteral("kugou-singer-scroll"));
    QWidget *bodyColumn = contentColumn();
    auto *column = new QVBoxLayout(bodyColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_hero = new KugouBrowseHero(true, bodyColumn);
    connect(m_hero, &KugouBrowseHero::backRequested, this, [this] { closePage(); });
    connect(m_hero, &KugouBrowseHero::followRequested, this, [this] { _toggleFavorite(); });
    connect(m_hero, &KugouBrowseHero::playRequested, this, [this] { _playSinger(); });
    column->addWidget(m_hero);

    // The callbacks read m_hotSongs when they run, not now, so they keep working after a reload
    // replaces the list. The count callback and the two index callbacks must refer to the same
    // list.
    m_browse = addBrowseSections(column, QStringLiteral("专辑"),
                                 {[this] { _loadDetail(); }, [this] { _openSingerSongsPage(); }, [this] { _openSingerAlbumsPage(); },
                                  [this] { return m_hotSongs.size(); }, [this](int i) { _playSong(m_hotSongs.at(i)); },
                                  [this](int i) { _showSongActionSheet(m_hotSongs.at(i)); }});
    QVBoxLayout *sections = m_browse.layout;
    m_albumStrip = new KugouAlbumCardStrip(m_browse.view);
    connect(m_albumStrip, &KugouAlbumCardStrip::tapped, this, [this](int i) {
        // The index comes from the strip's cards, which are set from m_albums in _loadDetail; the
        // range test keeps at(i) from being called outside the list.
        if (i >= 0 && i < m_albums.size())
            KugouDetailOpeners::openListedAlbum(this, m_albums.at(i));
    });
    sections->addWidget(m_albumStrip);
    sections->addSpacing(28);
    sections->addWidget(new KugouBrowseSectionHeader(QStringLiteral("歌手介绍"), false, m_browse.view));
    sections->addSpacing(16);
    m_introLabel = new QLabel(m_browse.view);
    m_introLabel->setObjectName(QStringLiteral("kugou-singer-intro"));
    m_introLabel->setTextFormat(Qt::PlainText);
    m_introLabel->setWordWrap(true);
    {
        setPixelFont(m_introLabel, 14);
        setTextColour(m_introLabel, QColor(255, 255, 255, 190));
    }
    sections->addWidget(m_introLabel);
    column->addWidget(m_browse.view);
    column->addStretch(1);
    setPinnedTitle(m_hero->titleLabel());
    finishFrame();

    // Shows the loading state first, since m_loading starts as true.
    refreshView();
    // The zero timer puts the requests off until control is back in the event loop, after
    // construction has ended. With this as context object, the lambda is dropped if the page is
    // destroyed first. The returned tasks are not awaited: the coroutines run on by themselves.
    QTimer::singleShot(0, this, [this] {
        _loadDetail();
        _refreshFavoriteState();
    });
}

QCoro::Task<> KugouSingerDetailPage::refreshContent()
{
    // QCoro tasks start when called, so both requests are under way before the first co_await. The
    // refresh ends when both have finished, without adding their times together.
    auto load = _loadDetail();
    auto favorite = _refreshFavoriteState();
    co_await std::move(load);
    co_await std::move(favorite);
}

KugouSingerDetailPage::~KugouSingerDetailPage() = default;

QString KugouSingerDetailPage::_displaySingerName() const { return _singerName.trimmed().isEmpty() ? QStringLiteral("歌手详情") : _singerName; }

QString KugouSingerDetailPage::_displayIntro() const
{
    const QString t = _intro.trimmed();
    return t.isEmpty() ? QStringLiteral("暂未提供歌手介绍") : t;
}

// The singer's name doesn't count as content: a page that knows only a name and a picture still
// has none.
bool KugouSingerDetailPage::hasContent() const { return !m_hotSongs.isEmpty() || !m_albums.isEmpty() || !_intro.trimmed().isEmpty(); }

void KugouSingerDetailPage::refreshView()
{
    // Names and the introduction are the service's texts; only our fallbacks are translated.
    const QString name = _singerName.trimmed().isEmpty() ? localizedUiText(this, _displaySingerName()) : _singerName;
    // A count below 1 gives an empty text, so an unknown total isn't shown as zero songs.
    const QString count = m_songCount >= 1 ? localizedUiText(this, QString::number(m_songCount) + QStringLiteral("首歌曲")) : QString();
    m_hero->setContent(name, count, _singerImagePath);
    m_hero->setFollowed(m_favorite);
    pinnedBar()->setTitle(name);
    const bool content = hasContent();
    // Passes loading, failure and content together with separate flags for songs and albums,
    // because one list can be empty while the other has entries.
    showBrowseState(m_browse, m_loading, m_failure, content, !m_hotSongs.isEmpty(), !m_albums.isEmpty());
    m_albumStrip->setVisible(!m_albums.isEmpty());
    m_introLabel->setText(_intro.trimmed().isEmpty() ? localizedUiText(this, _displayIntro()) : _displayIntro());
}

// Cuts the list into runs of three in order. Seven songs give groups of 3, 3 and 1, since mid()
// stops at the end of the list; an empty list gives no groups.
QList<QList<KugouSingerSong>> KugouSingerDetailPage::groupSongs(const QList<KugouSingerSong> &songs)
{
    QList<QList<KugouSingerSong>> groups;
    for (qsizetype start = 0; start < songs.size(); start += 3)
        groups.append(songs.mid(start, 3));
    return groups;
}

// Reads the profile, the hot songs and the albums one after another into local copies, then writes
// them to the fields in one go. Until then the page keeps showing the earlier data, and one failed
// request doesn't stop the others.
QCoro::Task<> KugouSingerDetailPage::_loadDetail()
{
    QPointer<KugouSingerDetailPage> self(this);
    // Without an id no request can be made. The loading flag starts as true, so it has to be
    // cleared here or the page would stay in its loading state.
    if (_singerId.isEmpty()) {
        m_loading = false;
        m_failure = QStringLiteral("歌手信息错误");
        refreshView();
        co_return;
    }
    m_loading = true;
    m_failure.reset();
    refreshView();
    // The locals start from the current fields, so whatever a request doesn't supply keeps its
    // present value. A failed profile read, for example, leaves name, picture and introduction as
    // they were.
    const QString singerId = _singerId;
    QString name = _singerName;
    QString picture = _singerImagePath;
    QString intro = _intro;
    QList<KugouSingerSong> hotSongs = m_hotSongs;
    QList<KugouAlbum> albums = m_albums;
    qint64 displayTotal = m_songCount;
    QString source = m_songCount >= 1 ? QStringLiteral("cached") : QStringLiteral("none");
    QList<QString> failures;
    qint64 infoCount = 0;
    qint64 songsTotal = 0;

    if (const ServiceResult<KugouSingerProfile> read = co_await m_homeService->fetchSingerInfo(singerId); !read) {
        failures.append(kugouFailureText(read.failure()));
    } else {
        const KugouSingerProfile &info = read.value();
        if (!info.singerName.trimmed().isEmpty())
            name = info.singerName.trimmed();
        if (!info.avatarUrl.trimmed().isEmpty())
            picture = info.avatarUrl.trimmed();
        if (!info.intro.trimmed().isEmpty())
            intro = info.intro.trimmed();
        infoCount = info.songCount;
        // Only a positive count replaces the total, and it is provisional, as the songs request
        // below may override it.
        if (info.songCount > 0) {
            displayTotal = info.songCount;
            source = QStringLiteral("singer_info");
        }
    }
    if (!self)
        co_return;
    if (const ServiceResult<KugouSingerSongsPayload> read = co_await m_homeService->fetchSingerHotSongsPayload(1, singerId, 6); !read) {
        failures.append(kugouFailureText(read.failure()));
        // Unlike the profile's texts, the songs are dropped when their request fails, and the
        // albums below are treated the same way.
        hotSongs.clear();
    } else {
        const KugouSingerSongsPayload &payload = read.value();
        hotSongs = payload.songs.mid(0, 6);
        songsTotal = payload.total;
        // The list's own total wins over the profile's count. With 120 from the profile and 95
        // here, 95 is shown with the source "singer_songs"; with 0 here, 120 stays with
        // "singer_info". If neither is positive, the earlier count remains as "cached" or "none".
        if (payload.total > 0) {
            displayTotal = payload.total;
            source = QStringLiteral("singer_songs");
        }
    }
    if (!self)
        co_return;
    if (const ServiceResult<QList<KugouAlbum>> read = co_await m_homeService->fetchSingerAlbums(1, singerId, 12); !read) {
        failures.append(kugouFailureText(read.failure()));
        albums.clear();
    } else {
        albums = read.value().mid(0, 12);
    }
    // Reads local variables only, so it can run before the check that the page still exists.
    LogUtils::i(QStringLiteral("[KugouSingerDetail][DisplayTotal] singerId=") + singerId + QStringLiteral(" singerName=") + name
                + QStringLiteral(" singerInfoSongCount=") + QString::number(infoCount) + QStringLiteral(" singerSongsTotal=")
                + QString::number(songsTotal) + QStringLiteral(" displayTotal=") + QString::number(displayTotal) + QStringLiteral(" source=")
                + source + QStringLiteral(" hotSongCount=") + QString::number(hotSongs.size()));
    if (!self)
        co_return;
    // There is no wait from here to the end of the method, so a tap can't meet new lists with old
    // cards.
    _singerName = name;
    _singerImagePath = picture;
    _intro = intro;
    m_hotSongs = hotSongs;
    m_albums = albums;
    m_songCount = displayTotal;
    m_lastTotalSource = source;
    m_loading = false;
    // A failure is kept only when there is nothing at all to show, and the name counts here,
    // unlike in hasContent(). A page opened with the name "A" therefore clears m_failure even if
    // all three requests failed. Otherwise the first failure in request order is the one kept.
    const bool shown = !name.trimmed().isEmpty() || !picture.trimmed().isEmpty() || !intro.trimmed().isEmpty() || !hotSongs.isEmpty()
                       || !albums.isEmpty();
    if (shown || failures.isEmpty())
        m_failure.reset();
    else
        m_failure = failures.first();
    // The strips get their rows before refreshView decides which sections are visible.
    m_browse.songStrip->setSongs(songRows(m_hotSongs));
    QList<KugouAlbumCardData> cards;
    for (const KugouAlbum &album : std::as_const(m_albums))
        cards.append({album.albumName, kugouAlbumSubtitle(album.singerName, album.publishYear, QStringLiteral("·")), album.coverUrl,
                      album.qualityLabel});
    m_albumStrip->setAlbums(cards);
    refreshView();
}

QCoro::Task<> KugouSingerDetailPage::_refreshFavoriteState()
{
    const QString singerId = _singerId.trimmed();
    // Without an id there is nobody to look up, and the follow state stays as it is.
    if (singerId.isEmpty())
        co_return;
    const std::optional<KugouFavoriteState> state = co_await favoriteAfterAuth(
        [this, singerId] { return m_homeService->fetchSingerFavoriteState(singerId); }, QStringLiteral("follow lookup failed: "));
    // No state means no answer, which is not the same as "not followed", so the last known value
    // is kept.
    if (!state)
        co_return;
    m_favorite = state->isFavorite;
    refreshView();
}

// Asks the service for the opposite of the present follow state and then shows the state the
// service returns, not the one asked for. The button doesn't change ahead of the answer.
QCoro::Task<> KugouSingerDetailPage::_toggleFavorite()
{
    const QString singerId = _singerId.trimmed();
    if (singerId.isEmpty() || m_favoriteBusy)
        co_return;
    // Set before the first wait, so a second tap during the request returns at the guard above. It
    // is cleared on success and on failure alike, or the button would stay dead for the life of
    // the page.
    m_favoriteBusy = true;
    refreshView();
    QPointer<KugouSingerDetailPage> self(this);
    // The lambda reads m_favorite when it is run, not when the user taps, so a follow state
    // updated in between decides the direction.
    const std::optional<KugouFavoriteState> state = co_await favoriteAfterAuth(
        [this, singerId] { return m_homeService->setSingerFavorite(!m_favorite, singerId); }, QStringLiteral("follow change failed: "));
    if (!self)
        co_return;
    if (state)
        m_favorite = state->isFavorite;
    m_favoriteBusy = false;
    refreshView();
}

// extSongId is left empty when the whole singer is played and holds the song's id when one song
// is.
KugouDeviceCard KugouSingerDetailPage::_buildSingerCard(const QString &extSongId) const
{
    return KugouDeviceCard::forSinger(_singerId, _displaySingerName(), _displaySingerName(), extSongId, _singerImagePath);
}

KugouDeviceSource KugouSingerDetailPage::_singerSource() const
{
    return KugouDeviceSource{QStringLiteral("singer"), _singerId, _displaySingerName(), QString()};
}

// Not a coroutine itself: it returns the task of _sendWhenKnown, which is given the id to check,
// the hint for a missing one and the command to send.
QCoro::Task<> KugouSingerDetailPage::_playSinger()
{
    return _sendWhenKnown(_singerId, QStringLiteral("歌手信息缺失，暂时无法播放"), [this] {
        return KugouMusicDeviceControlService::instance().playCollection(_buildSingerCard(), _displaySingerName(), _singerImagePath,
                                                                         _singerSource());
    });
}

// The song is taken by value and copied into the lambda, since a reload can replace m_hotSongs,
// and with it the tapped element, while the command is pending.
QCoro::Task<> KugouSingerDetailPage::_playSong(KugouSingerSong song)
{
    return _sendWhenKnown(song.songId, QStringLiteral("歌曲信息缺失，暂时无法播放"), [this, song] {
        // Placed in the lambda so that the preview appears only when the command is really being
        // sent.
        kugouShowPreview(music(), song);
        return KugouMusicDeviceControlService::instance().playContextTrack(
            _buildSingerCard(song.songId), _displaySingerName(), _singerSource(), KugouDeviceTrack::fromSingerSong(song), _singerImagePath);
    });
}

void KugouSingerDetailPage::_openSingerSongsPage()
{
    if (_singerId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("歌手信息错误"));
        return;
    }
    // Copies for the page builder, which then depends on nothing in this page.
    const QString id = _singerId;
    const QString name = _displaySingerName();
    AppNavigator::push(this, [id, name] { return new KugouSingerSongsPage(id, name); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_singer_songs"), {}}));
}

void KugouSingerDetailPage::_openSingerAlbumsPage()
{
    if (_singerId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("歌手信息错误"));
        return;
    }
    openKugouAlbumListPage(this, KugouAlbumListKind::singer, _singerId, _displaySingerName());
}

void KugouSingerDetailPage::_openSongAlbumDetail(const KugouSingerSong &song) { openSongAlbum(this, song, _displaySingerName()); }

KugouSongActionSheetArgs KugouSingerDetailPage::_songActionArgs(const KugouSingerSong &song)
{
    return singerPageSongArgs(this, song, _singerId, _displaySingerName(), QStringLiteral("已在歌手详情页"));
}

void KugouSingerDetailPage::_showSongActionSheet(const KugouSingerSong &song) { showKugouSongActionSheet(this, _songActionArgs(song)); }

QCoro::Task<> KugouSingerDetailPage::_openSelectedSingerDetail(KugouSongSinger singer)
{
    return openPickedSinger(this, *m_homeService, singer, _singerId, _displaySingerName(), QStringLiteral("已在歌手详情页"),
                            QStringLiteral("[KugouSingerDetail] singer search failed: "));
}

// Singer songs page

KugouSingerSongsPage::KugouSingerSongsPage(const QString &singerId, const QString &singerName, QWidget *parent)
    : KugouSongListPage(true, QStringLiteral("[KugouSingerSongs]"), parent)
    , m_singerId(singerId)
    , m_singerName(singerName)
    , m_homeService(std::make_shared<KugouMusicHomeService>())
{
    // The id is stored as it was passed, not trimmed as on the detail page, so the methods that
    // need an exact id trim it themselves.
    setObjectName(QStringLiteral("kugou-singer-songs-page"));
    m_frame->setTitle(m_singerName + QStringLiteral("的歌曲"));
    // Rows are bound to m_songs by index; m_rows and m_songs must therefore be updated in the same
    // step, as _loadSongs and _showSortSheet do.
    bindKugouSongRows(this, m_rows, m_songs, [this](int i) { _playSong(m_songs.at(i)); }, [this](int i) { _showSongActionSheet(m_songs.at(i)); });
    connect(m_frame, &KugouListPageFrame::sortRequested, this, [this] { _showSortSheet(); });
    refreshView();
    QTimer::singleShot(0, this, [this] { _loadSongs(true); });
}

KugouSingerSongsPage::~KugouSingerSongsPage() = default;

// Appends a page to the songs already held, keeping the order and the first copy of an id.
// Existing a, b with incoming b, c, c gives a, b, c. Repeats can arise when the service's list
// shifts between two page requests. Songs already in existing are not compared with each other.
QList<KugouSingerSong> KugouSingerSongsPage::_mergeUniqueSongs(const QList<KugouSingerSong> &existing,
                                                                  const QList<KugouSingerSong> &incoming)
{
    QList<KugouSingerSong> merged = existing;
    QSet<QString> seen;
    for (const KugouSingerSong &song : existing)
        if (!song.songId.trimmed().isEmpty())
            seen.insert(song.songId.trimmed());
    for (const KugouSingerSong &song : incoming) {
        const QString id = song.songId.trimmed();
        // A song without an id can't be recognised as a repeat, so it is always added.
        if (id.isEmpty()) {
            merged.append(song);
            continue;
        }
        if (seen.contains(id))
            continue;
        seen.insert(id);
        merged.append(song);
    }
    return merged;
}

QCoro::Task<> KugouSingerSongsPage::_loadSongs(bool refresh)
{
    const QString singerId = m_singerId.trimmed();
    // The paging object issues a request or nothing; with nothing, no load may start and the
    // method ends.
    const std::optional<TrackListPaging::Request> request =
        kugouBeginLoad(m_paging, refresh, singerId, QStringLiteral("歌手信息错误"), [this] { refreshView(); });
    if (!request)
        co_return;
    const int page = TrackListPaging::pageOf(*request);
    // The order is copied before the wait, as the user can pick another one while the page is
    // being fetched.
    const KugouSingerSongSort sort = m_sort;
    QPointer<KugouSingerSongsPage> self(this);
    const ServiceResult<KugouSingerSongsPayload> result = co_await m_homeService->fetchSingerHotSongsPayload(page, singerId, 20, int(sort));
    // The page is tested first because m_paging is its member. A stale answer belongs to a request
    // that has been replaced and must not be merged.
    if (!self || m_paging.isStale(*request))
        co_return;
    if (!result) {
        ServiceFailureRoute::showLoadFailure(this, result.failure());
        co_return;
    }
    const KugouSingerSongsPayload *payload = &result.value();
    if (sort != m_sort)
        co_return;
    // A refresh merges into an empty list, so old songs vanish only once the new page has arrived,
    // and repeats within that page are still removed.
    m_songs = _mergeUniqueSongs(refresh ? QList<KugouSingerSong>() : m_songs, payload->songs);
    // With a total, more pages follow while page * 20 is below it: for 45 songs, page 2 gives 40
    // and goes on, page 3 gives 60 and stops. Without one, a full page of 20 suggests more and 19
    // ends the list. The count is the received one, before repeats are removed, and qint64 keeps
    // the product from overflowing int.
    m_paging.land(*request, payload->songs.size(), payload->total > 0 ? qint64(page) * 20 < payload->total : payload->songs.size() >= 20);
    m_rows->setRows(songRows(m_songs));
    refreshView();
}

QCoro::Task<> KugouSingerSongsPage::_showSortSheet()
{
    QPointer<KugouSingerSongsPage> self(this);
    // The codes 1 and 2 are the values of KugouSingerSongSort, which the cast below relies on.
    auto sheet = showKugouSortBottomSheet(this, {{1, QStringLiteral("最热")}, {2, QStringLiteral("最新")}}, int(m_sort));
    const std::optional<int> chosen = co_await std::move(sheet);
    // A dismissed sheet, the present order or a code outside the enum leaves the list untouched,
    // without a new request.
    if (!self || !chosen || *chosen == int(m_sort) || (*chosen != 1 && *chosen != 2))
        co_return;
    // The order must be set before _loadSongs is called, since that method copies it at its start.
    // List and rows are cleared together, so songs in the old order neither stay visible nor
    // answer taps during the load.
    m_sort = KugouSingerSongSort(*chosen);
    m_songs.clear();
    m_rows->setRows({});
    refreshView();
    auto load = _loadSongs(true);
    co_await std::move(load);
}

QCoro::Task<> KugouSingerSongsPage::_playSong(KugouSingerSong song)
{
    if (song.songId.trimmed().isEmpty()) {
        showHint(QStringLiteral("歌曲信息缺失，暂时无法播放"));
        co_return;
    }
    // Comes after the id check, so a song that can't be sent never shows as a preview.
    kugouShowPreview(music(), song);
    const KugouDeviceCard card = KugouDeviceCard::forSinger(m_singerId, m_singerName, m_singerName, song.songId);
    const KugouDeviceSource source{QStringLiteral("singer"), m_singerId, m_singerName, QString()};
    // The last argument of playContextTrack is nullopt because this page holds no singer picture,
    // where the detail page passes its own. A failure is reported through showHint.
    co_await KugouPageMessages::tellDeviceFailure(
        this, KugouMusicDeviceControlService::instance().playContextTrack(card, m_singerName, source, KugouDeviceTrack::fromSingerSong(song), std::nullopt),
        QStringLiteral("歌曲播放失败"), [this](const QString &text) { showHint(text); });
}

KugouSongActionSheetArgs KugouSingerSongsPage::_songActionArgs(const KugouSingerSong &song)
{
    return singerPageSongArgs(this, song, m_singerId, m_singerName, QStringLiteral("已在歌手歌曲页"));
}

void KugouSingerSongsPage::_showSongActionSheet(const KugouSingerSong &song) { showKugouSongActionSheet(this, _songActionArgs(song)); }

void KugouSingerSongsPage::_openSongAlbumDetail(const KugouSingerSong &song) { openSongAlbum(this, song, m_singerName); }

QCoro::Task<> KugouSingerSongsPage::_openSelectedSingerDetail(KugouSongSinger singer)
{
    // The id is trimmed here because openPickedSinger compares it with a trimmed one; a padded id
    // would make the same singer look like another and open a second page.
    return openPickedSinger(this, *m_homeService, singer, m_singerId.trimmed(), m_singerName, QStringLiteral("已在歌手歌曲页"),
                            QStringLiteral("[KugouSingerSongs] singer search failed: "));
}
