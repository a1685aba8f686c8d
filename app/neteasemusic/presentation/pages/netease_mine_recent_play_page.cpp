/*
 * Shows the liked songs or the recent plays as one list and plays it from the tapped row.
 * _loadSongs() runs at construction, on retry and on pull to refresh; it stores songs or a failure
 * and calls redraw(), which fills the rows when new songs have come. A tap goes through
 * _playSong(), which turns the loaded songs into a queue starting at that row and hands it to the
 * device control service with the list's name and category. The kind chosen at construction
 * decides the service call, the texts and the category.
 */
#include "neteasemusic/presentation/pages/netease_mine_recent_play_page.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/pages/netease_song_routes.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/widgets/common/pull_to_refresh.h"

#include <QtWidgets/QVBoxLayout>

QString toString(NetEaseMineSongListType type)
{
    return type == NetEaseMineSongListType::liked ? QStringLiteral("NetEaseMineSongListType.liked") : QStringLiteral("NetEaseMineSongListType.recent");
}

NetEaseMineRecentPlayPage::NetEaseMineRecentPlayPage(int count, NetEaseMineSongListType kind, QWidget *parent)
    : NetEaseFullPage(parent)
    , m_kind(kind)
    , m_count(count)
    , m_service(std::make_shared<NetEaseMusicHomeService>())
{
    setObjectName(QStringLiteral("netEaseMineRecentPlayPage"));
    // Nothing loads until the page starts its read.
    m_load.reset(false);
    const ScrolledList list = addScrolledList(16);
    m_bar = list.bar;
    m_list = new QWidget(list.inner);
    m_list->setObjectName(QStringLiteral("netease-recent-list"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(18);
    m_songRows = new NetEaseSongRowList(NetEaseSongRowLook(), 18, m_list);
    m_rows->addWidget(m_songRows);
    connect(m_songRows, &NetEaseSongRowList::activated, this, [this](int i) {
        // The row number is an index into m_rowSongs, the list the rows were filled from, and not
        // a song id.
        if (i < m_rowSongs.size())
            runDetached(_playSong(m_rowSongs.at(i), i), QStringLiteral("[NetEaseMineRecentPlayPage] play"));
    });
    connect(m_songRows, &NetEaseSongRowList::menuRequested, this, [this](int i) {
        if (i < m_rowSongs.size())
            openSheet(m_rowSongs.at(i));
    });
    m_state = new StateView(NetEasePageKit::stateLook(80, QStringLiteral("netease-recent")), m_list, StateView::Shown::spinner, list.inner);
    m_state->setFailureText([this](const ServiceFailure &failure) { return failureText(failure); });
    connect(m_state, &StateView::retryTapped, this, [this] { runDetached(_loadSongs(), QStringLiteral("[NetEaseMineRecentPlayPage] retry")); });
    list.layout->addWidget(m_state);
    endScrolledList(list);
    addPullToReload(list.scroll, [this] { return _loadSongs(); }, QStringLiteral("[NetEaseMineRecentPlayPage] refresh"));
    // Comes after the bar, the state view and the rows are made, since redraw() uses all three.
    redraw();
    runDetached(_loadSongs(), QStringLiteral("[NetEaseMineRecentPlayPage] load"));
}

NetEaseMineRecentPlayPage::~NetEaseMineRecentPlayPage() = default;

QString NetEaseMineRecentPlayPage::_sourceCategory() const
{
    return m_kind == NetEaseMineSongListType::liked ? QStringLiteral("favorite_music") : QStringLiteral("recently_played");
}

QString NetEaseMineRecentPlayPage::listName() const
{
    return m_kind == NetEaseMineSongListType::liked ? S::of(this).neteaseMineLiked() : S::of(this).recentlyPlayed();
}

QString NetEaseMineRecentPlayPage::title() const { return NetEasePageKit::titleWithCount(listName(), m_count, int(m_songs.size()), true); }

QString NetEaseMineRecentPlayPage::artistText(const NetEaseCard &song)
{
    // Only a missing artist falls back to the subtitle; one that is set but blank gives an empty
    // line.
    return (song.artist ? *song.artist : song.subtitle.value_or(QString())).trimmed();
}

QCoro::Task<> NetEaseMineRecentPlayPage::_loadSongs()
{
    QPointer<NetEaseMineRecentPlayPage> self(this);
    // Keeps the service alive until the answer is in, even if the page is closed during the wait.
    std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    // Loads may overlap (a refresh while one runs): only the newest is applied.
    const PagedLoader::Request request = m_load.startFirst();
    const bool liked = m_kind == NetEaseMineSongListType::liked;
    m_load.showLoading();
    m_failure.reset();
    redraw();
    const ServiceResult<Cards> songs = co_await (liked ? service->getMineLikedSongs(500, 0) : service->getMineRecentPlaySongs());
    // The page is tested before m_load, which is one of its members. An outdated load ends here
    // and leaves the list and the state to the newer one.
    if (!self || m_load.isStale(request))
        co_return;
    if (!songs) {
        LogUtils::w(QStringLiteral("[NetEaseMineRecentPlayPage] load failed: ") + NetEasePageKit::userErrorText(songs.failure()));
        m_load.setError(failureText(songs.failure()));
        m_failure = songs.failure();
    } else {
        // Only a success replaces the songs, so a failed refresh leaves the old list in view.
        m_songs = songs.value();
        m_listDirty = true;
    }
    m_load.release(request);
    m_load.showLoaded();
    redraw();
}

QString NetEaseMineRecentPlayPage::failureText(const ServiceFailure &failure) const
{
    const S &s = S::of(this);
    return (m_kind == NetEaseMineSongListType::liked ? s.favoriteOperationFailed() : s.loadFailed()) + QStringLiteral(": ")
        + NetEasePageKit::userErrorText(failure);
}

NetEaseCard NetEaseMineRecentPlayPage::_mapSongToSourceCard(const NetEaseCard &song, const QString &category)
{
    NetEaseCard card;
    // Both id fields of the new card take the one resolved id, so they cannot disagree. If none
    // can be resolved they are empty, and rotatedQueue() drops the card.
    const QString id = NetEaseMusicDeviceControlService::resolveSongIdFromCard(song);
    card.id = id;
    card.extSongId = id;
    card.title = song.title;
    card.subtitle = song.subtitle;
    card.coverUrl = song.coverUrl;
    card.vipPlayFlag = song.vipPlayFlag;
    card.resourceType = QStringLiteral("song");
    card.category = category;
    card.artist = song.artist ? song.artist : song.subtitle;
    return card;
}

NetEaseMineRecentPlayPage::Cards NetEaseMineRecentPlayPage::rotatedQueue(const Cards &songs, int index, const QString &category)
{
    Cards queue;
    // Also covers an empty list, where any index is out of range, so the remainder below is never
    // taken by zero.
    if (index < 0 || index >= songs.size())
        return queue;
    for (int i = 0; i < songs.size(); ++i) {
        // Wraps around the end: with songs A, B, C, D and index 2 the order is C, D, A, B. If D
        // has no id the queue is C, A, B.
        const NetEaseCard card = _mapSongToSourceCard(songs.at((index + i) % songs.size()), category);
        if (!NetEaseMusicDeviceControlService::resolveSongIdFromCard(card).isEmpty())
            queue.append(card);
    }
    return queue;
}

// The song is taken by value: the coroutine can outlive the row list it came from, which a later
// load replaces.
QCoro::Task<> NetEaseMineRecentPlayPage::_playSong(NetEaseCard song, int index)
{
    // A tapped song without an id is refused here. Otherwise rotatedQueue() would leave it out and
    // the queue would begin with a different song.
    if (m_songs.isEmpty() || index < 0 || index >= m_songs.size() || NetEaseMusicDeviceControlService::resolveSongIdFromCard(song).isEmpty())
        co_return;
    const QString category = _sourceCategory();
    const Cards queue = rotatedQueue(m_songs, index, category);
    if (queue.isEmpty())
        co_return;
    NetEaseMusicDeviceControlService::CollectionOptions options;
    options.sourceCategory = category;
    // These lists are sent without an id of their own, so the category serves as the source id as
    // well.
    options.sourceId = category;
    // The queue begins with the tapped song, so its cover stands for the whole source.
    options.sourceCoverUrl = queue.first().coverUrl;
    options.sourceTitle = listName();
    // The check gets a guarded pointer, because it may be asked after the page has been closed.
    options.shouldAppendOnPlayFailure = NetEaseDetailRules::playCheck(QPointer<QWidget>(this));
    try {
        auto play = NetEaseMusicDeviceControlService::instance().playCollectionFromSourceWithVersionMode(queue, options);
        co_await std::move(play);
    } catch (const std::exception &error) {
        // The pending play's mark is cleared by the control service; nothing to show here.
        LogUtils::e(QStringLiteral("[NetEaseMineRecentPlayPage] play failed: ") + NetEasePageKit::userErrorText(error));
    }
}

void NetEaseMineRecentPlayPage::openSheet(const NetEaseCard &song)
{
    NetEaseSongRoutes::showSongSheet(this, song.title, artistText(song), song.coverUrl, song.id, m_kind == NetEaseMineSongListType::liked);
}

void NetEaseMineRecentPlayPage::redraw()
{
    m_bar->setTitle(title());
    const bool empty = m_songs.isEmpty();
    m_shown = !empty ? QStringLiteral("list") : m_load.isLoading() ? QStringLiteral("loading") : m_failure ? QStringLiteral("error") : QStringLiteral("empty");
    m_state->showLoad(!empty, m_load.isLoading(), m_failure,
                      m_kind == NetEaseMineSongListType::liked ? S::of(this).noFavoriteSongs() : S::of(this).noPlayHistory());
    // Title and state are refreshed on each call, the rows only after a successful load, so
    // starting or failing a load does not rebuild them.
    if (!m_listDirty)
        return;
    m_listDirty = false;
    // The rows keep the songs they show: a tap plays what the row showed.
    m_rowSongs = m_songs;
    QList<NetEaseSongRowList::Song> rows;
    rows.reserve(m_rowSongs.size());
    // m_rowSongs shares its data with m_songs after the assignment above; looping over it as
    // non-const would make Qt copy the list.
    for (const NetEaseCard &song : std::as_const(m_rowSongs))
        rows.append({song.extSongId.value_or(song.id), song.title, artistText(song), song.coverUrl});
    m_songRows->setSongs(rows);
}
