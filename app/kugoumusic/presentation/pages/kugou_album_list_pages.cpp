/*
 * Shows the albums of one singer or one category as a scrolling list, loaded 20 at a time, and
 * lets each album be opened, queued or favourited. The frame's signals drive it: refresh, retry
 * and a new sort restart the list through _loadAlbums(true), while nearing the end asks for the
 * next page. Each accepted reply goes into m_albums, then m_paging, then the rows, and
 * refreshView() hands the resulting state to the frame. Network work runs in coroutines on the
 * page, so after an await they check a QPointer before touching members.
 */
#include "kugoumusic/presentation/pages/kugou_album_list_pages.h"

#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_row_bindings.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_browse_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_sort_bottom_sheet.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>

namespace {

// Holds the replaceable opener, empty until one is set. Returning a reference lets the setter
// below assign to the same object that openKugouAlbumListPage tests.
KugouAlbumListOpener &listOpener()
{
    static KugouAlbumListOpener opener;
    return opener;
}

} // namespace

KugouAlbumListPage::KugouAlbumListPage(KugouAlbumListKind kind, const QString &id, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_id(id)
    , m_name(name)
    , m_homeService(std::make_shared<KugouMusicHomeService>())
    , m_authService(std::make_unique<KugouAuthService>())
{
    setObjectName(kind == KugouAlbumListKind::singer ? QStringLiteral("kugou-singer-albums-page") : QStringLiteral("kugou-category-albums-page"));
    setFocusPolicy(Qt::StrongFocus);
    m_frame = new KugouListPageFrame(kind == KugouAlbumListKind::singer, this);
    m_frame->setTitle(title());
    m_rows = new KugouSongRowsView(KugouSongRowsView::Style::playlist, this);
    m_frame->setContent(m_rows);
    // Both handlers look the album up by row index, so row i has to stay album i of m_albums
    // whenever the rows are rebuilt or cleared.
    bindKugouRowTaps(
        this, m_rows, m_albums, [this](int i) { KugouDetailOpeners::openListedAlbum(this, m_albums.at(i)); },
        [this](int i) { _showAlbumMoreSheet(m_albums.at(i)); });
    connect(m_frame, &KugouListPageFrame::backRequested, this, [this] { closePage(); });
    connect(m_frame, &KugouListPageFrame::sortRequested, this, [this] { _showSortSheet(); });
    connect(m_frame, &KugouListPageFrame::retryRequested, this, [this] { _loadAlbums(true); });
    connect(m_frame, &KugouListPageFrame::nearEnd, this, [this] { _loadAlbums(false); });
    connect(m_frame, &KugouListPageFrame::refreshRequested, this, [this] {
        kugouRefresh(this, _loadAlbums(true), [this] { m_frame->setRefreshing(false); }, QStringLiteral("[KugouAlbumList] refresh"));
    });
    refreshView();
    // The first load waits for the event loop, so it starts after the constructor has returned.
    // With the page as context object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { _loadAlbums(true); });
}

KugouAlbumListPage::~KugouAlbumListPage() = default;

// A name of only spaces counts as missing: a singer page named "  " yields 歌手.
QString KugouAlbumListPage::displayName() const
{
    const QString t = m_name.trimmed();
    if (!t.isEmpty())
        return t;
    return m_kind == KugouAlbumListKind::singer ? QStringLiteral("歌手") : QStringLiteral("分类");
}

QString KugouAlbumListPage::title() const
{
    return m_kind == KugouAlbumListKind::singer ? m_name + QStringLiteral("的专辑") : displayName() + QStringLiteral("专辑精选");
}

// Pushes only the state to the frame, not the rows. It reads m_paging and m_albums afresh, so call
// it after changing either one.
void KugouAlbumListPage::refreshView()
{
    m_frame->setState({m_paging.loading(), m_paging.loadingMore(), !m_albums.isEmpty(), m_paging.failure(), QStringLiteral("暂无专辑"), false});
}

// With reset the reply replaces the list; without it the reply is appended as the next page.
QCoro::Task<> KugouAlbumListPage::_loadAlbums(bool reset)
{
    const bool singer = m_kind == KugouAlbumListKind::singer;
    const QString id = m_id.trimmed();
    // A reset outdates every load still running, a next page among them: their replies are
    // dropped, so a late page never lands on the refreshed list.
    const std::optional<TrackListPaging::Request> request = kugouBeginLoad(
        m_paging, reset, id, singer ? QStringLiteral("歌手信息错误") : QStringLiteral("分类信息错误"), [this] { refreshView(); });
    if (!request)
        co_return;
    const int page = TrackListPaging::pageOf(*request);
    // Copied before the await because m_sort can change while the request is out; the copy records
    // which order the reply is in.
    const KugouSingerAlbumSort sort = m_sort;
    QPointer<KugouAlbumListPage> self(this);
    const ServiceResult<QList<KugouAlbum>> result =
        singer ? co_await m_homeService->fetchSingerAlbums(page, id, 20, int(sort)) : co_await m_homeService->fetchCategoryAlbums(id, page, 20);
    // The self test must come first: m_paging is a member and can't be read once the page is gone.
    if (!self || m_paging.isStale(*request))
        co_return;
    if (!result) {
        ServiceFailureRoute::showLoadFailure(this, result.failure());
        co_return;
    }
    const QList<KugouAlbum> *fetched = &result.value();
    // Albums fetched under another sort order must not be mixed into the list now being shown.
    if (singer && sort != m_sort)
        co_return;
    if (reset)
        m_albums = *fetched;
    else
        m_albums.append(*fetched);
    // A full page of 20 is taken to mean more may follow, while 13 albums end the list. A total of
    // exactly 40 therefore costs a third request, which comes back empty.
    m_paging.land(*request, fetched->size(), fetched->size() >= 20);
    // Rebuilt from the whole list rather than only the new page, which keeps row indexes equal to
    // album indexes.
    QList<KugouSongRowsView::Row> rows;
    for (const KugouAlbum &album : std::as_const(m_albums))
        rows.append({album.albumName.trimmed().isEmpty() ? QStringLiteral("-") : album.albumName,
                     localizedUiText(this, kugouAlbumSubtitle(album.singerName, album.publishYear, QStringLiteral(" · "))),
                     KugouAlbumDetailPage::_normalizeQualityLabel(album.qualityLabel), album.coverUrl, album.albumName, true});
    m_rows->setRows(rows);
    refreshView();
}

QString KugouAlbumListPage::_sheetSubtitle(const KugouAlbum &album) const
{
    if (!album.singerName.trimmed().isEmpty())
        return album.singerName;
    return m_kind == KugouAlbumListKind::singer ? displayName() : QStringLiteral("专辑");
}

// The actions run later, from the sheet, so they capture the album by value and reach the page
// through a QPointer instead of a plain this.
QList<KugouSongActionSheetOption> KugouAlbumListPage::_albumMoreOptions(const KugouAlbum &album)
{
    QPointer<KugouAlbumListPage> self(this);
    return {
        {QStringLiteral("添加到当前播放列表"), QStringLiteral("assets/images/icon_add_play.png"),
         sheetAction(self, [album](auto *page) { page->_addAlbumToCurrentPlaylist(album); })},
        {QStringLiteral("收藏"), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
         sheetAction(self, [album](auto *page) { page->_favoriteAlbum(album); })},
    };
}

void KugouAlbumListPage::_showAlbumMoreSheet(const KugouAlbum &album)
{
    KugouSongActionSheetArgs args;
    args.coverUrl = album.coverUrl;
    args.subtitle = _sheetSubtitle(album);
    args.title = album.albumName.trimmed().isEmpty() ? QStringLiteral("-") : album.albumName;
    args.options = _albumMoreOptions(album);
    showKugouSongActionSheet(this, args);
}

// On a singer page a blank artist is filled with the page's own name. A category has no such name
// to offer, so the artist stays as it came.
KugouDeviceCard KugouAlbumListPage::_buildAlbumCard(const KugouAlbum &album) const
{
    QString artist = album.singerName;
    if (m_kind == KugouAlbumListKind::singer && artist.trimmed().isEmpty())
        artist = displayName();
    const QString title = album.albumName.trimmed().isEmpty() ? QStringLiteral("-") : album.albumName;
    return KugouDeviceCard::forAlbum(album.albumId, artist, album.coverUrl, title);
}

// Describes the list the album was picked from, not the album itself. The name passes through
// displayName(), so a blank singer name gives 歌手的专辑.
KugouDeviceSource KugouAlbumListPage::_albumSource() const
{
    if (m_kind == KugouAlbumListKind::singer)
        return KugouDeviceSource{QStringLiteral("singer_album"), m_id, displayName() + QStringLiteral("的专辑"), QString()};
    return KugouDeviceSource{QStringLiteral("category_album"), m_id, displayName() + QStringLiteral("专辑精选"), QString()};
}

// The album is taken by value because the coroutine outlives the caller's statement; a reference
// could dangle after the first suspension.
QCoro::Task<> KugouAlbumListPage::_addAlbumToCurrentPlaylist(KugouAlbum album)
{
    if (album.albumId.trimmed().isEmpty()) {
        showHint(QStringLiteral("专辑信息缺失，暂时无法添加"));
        co_return;
    }
    const KugouDeviceCard card = _buildAlbumCard(album);
    const QString title = album.albumName.trimmed().isEmpty() ? QStringLiteral("-") : album.albumName;
    QPointer<KugouAlbumListPage> self(this);
    auto add = KugouMusicDeviceControlService::instance().addCollectionToCurrentPlaylist(card, title, album.coverUrl, _albumSource());
    const std::optional<nlohmann::ordered_json> reply = co_await std::move(add);
    if (!self)
        co_return;
    if (KugouMusicDeviceControlService::isSuccess(reply)) {
        // A blank message or a bare "success" in any letter case says nothing useful to the user,
        // so the standard text replaces it.
        const QString message = KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("已添加到当前播放")).trimmed();
        showHint(message.isEmpty() || message.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0 ? QStringLiteral("已添加到当前播放")
                                                                                                          : message);
        co_return;
    }
    showHint(KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("添加到当前播放失败")));
}

// The failure is stored before refreshView(), which reads it back from m_paging to show it.
void KugouAlbumListPage::showLoadFailure(const ServiceFailure &failure)
{
    m_paging.fail(kugouFailureText(failure));
    refreshView();
}

QCoro::Task<ServiceResult<void>> KugouAlbumListPage::_ensureRuntimeAuthReady() { return m_authService->restoreRuntimeAuthFor(this, m_authReady); }

// One favourite request runs at a time for the whole page, not per album; a second tap meanwhile
// is ignored without a hint.
QCoro::Task<> KugouAlbumListPage::_favoriteAlbum(KugouAlbum album)
{
    const QString id = album.albumId.trimmed();
    if (id.isEmpty()) {
        showHint(QStringLiteral("专辑信息缺失，暂时无法收藏"));
        co_return;
    }
    if (m_favoriting)
        co_return;
    // Set before the first await, so a tap arriving while this coroutine is suspended already sees
    // it.
    m_favoriting = true;
    QPointer<KugouAlbumListPage> self(this);
    const ServiceResult<void> ready = co_await _ensureRuntimeAuthReady();
    if (!self)
        co_return;
    // A failed sign-in check is converted to the same result type, so both kinds of failure share
    // the one reporting branch below and the favourite call is skipped.
    const ServiceResult<KugouFavoriteState> set =
        ready ? co_await m_homeService->setAlbumFavorite(id, true) : ServiceResult<KugouFavoriteState>(ready.failure());
    if (!self)
        co_return;
    if (set)
        showHint(QStringLiteral("已收藏"));
    else
        ServiceFailureRoute::showActionFailure(set.failure(), _normalizeErrorMessage(kugouFailureText(set.failure())),
                                               [this](const QString &text) { showHint(text); });
    // Reached after success and failure alike. The early returns above leave it set only when the
    // page no longer exists.
    m_favoriting = false;
}

// Strips each prefix at most once, in this order: "HttpException: Exception: timeout" becomes
// "Exception: timeout", then "timeout".
QString KugouAlbumListPage::_normalizeErrorMessage(const QString &textForm)
{
    QString text = textForm.trimmed();
    for (const QString &prefix : {QStringLiteral("HttpException: "), QStringLiteral("Exception: ")}) {
        if (text.startsWith(prefix))
            text = text.mid(prefix.size()).trimmed();
    }
    // Trimming has already removed the space after the colon, so a message with no text no longer
    // matches the prefix and is caught here; the default text then applies.
    if (text == QLatin1String("Exception:"))
        text.clear();
    return text.isEmpty() ? QStringLiteral("收藏专辑失败") : text;
}

QCoro::Task<> KugouAlbumListPage::_showSortSheet()
{
    if (m_kind != KugouAlbumListKind::singer)
        co_return;
    QPointer<KugouAlbumListPage> self(this);
    auto sheet = showKugouSortBottomSheet(this, {{1, QStringLiteral("发布时间")}, {2, QStringLiteral("专辑音质")}, {3, QStringLiteral("热度")}},
                                          int(m_sort));
    const std::optional<int> chosen = co_await std::move(sheet);
    // Dismissing the sheet, picking the current order or getting a value outside 1 to 3 leaves the
    // list untouched.
    if (!self || !chosen || *chosen == int(m_sort) || *chosen < 1 || *chosen > 3)
        co_return;
    // Must precede _loadAlbums, which copies m_sort for its request.
    m_sort = KugouSingerAlbumSort(*chosen);
    m_albums.clear();
    // Emptied together with m_albums; rows left behind would let a tap index past the end of the
    // list.
    m_rows->setRows({});
    refreshView();
    auto load = _loadAlbums(true);
    co_await std::move(load);
}

void KugouAlbumListPage::showHint(const QString &text) { KugouPageMessages::hint(this, text); }

// The frame is sized by hand here to cover the whole page.
void KugouAlbumListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame->setGeometry(rect());
}

void KugouAlbumListPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closePage();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouAlbumListPage::closePage() { AppNavigator::maybePopNestedNavigator(Navigator::of(this)); }

// An installed opener takes over completely and nothing is pushed. Otherwise the page is built
// inside the pushed lambda, which holds its own copies of id and name.
void openKugouAlbumListPage(QWidget *context, KugouAlbumListKind kind, const QString &id, const QString &name)
{
    if (listOpener()) {
        listOpener()(context, kind, id, name);
        return;
    }
    AppNavigator::push(context, [kind, id, name] { return new KugouAlbumListPage(kind, id, name); },
                       AppPushOptions().withSettings(RouteSettings{
                           kind == KugouAlbumListKind::singer ? QStringLiteral("/kugou_singer_albums") : QStringLiteral("/kugou_category_albums"), {}}));
}

// Passing an empty opener brings back the normal navigation.
void setKugouAlbumListOpenerForTesting(KugouAlbumListOpener opener) { listOpener() = std::move(opener); }
