#include "neteasemusic/presentation/pages/netease_playlist_detail_page.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/memory_pressure_source.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/playback/cover_palette_extractor.h"

#include <QtGui/QPixmapCache>

using namespace NetEaseDetailRules;
using Device = NetEaseMusicDeviceControlService;

namespace {

const QString kNewRequest = QStringLiteral("已开始新的歌单请求");
const QString kClosed = QStringLiteral("页面已关闭");

bool sameHandle(const std::optional<CancelToken> &held, const CancelToken &token) { return held && held->state() == token.state(); }

void cancelHeld(std::optional<CancelToken> &held, const QString &reason)
{
    if (held)
        held->cancel(reason);
}

} // namespace

NetEasePlaylistDetailPage::NetEasePlaylistDetailPage(const NetEaseCard &card, std::optional<bool> initialCollected, bool isCreatedByUser,
                                                     QWidget *parent)
    : NetEaseDetailPageBase(QStringLiteral("netEasePlaylistDetailPage"), card, parent)
    , m_initialCollected(initialCollected)
    , m_isCreatedByUser(isCreatedByUser)
    , m_service(std::make_shared<NetEaseMusicHomeService>())
{
    connect(&MemoryPressureSource::instance(), &MemoryPressureSource::memoryPressure, this, [] { _releaseImageCaches(true); });
    m_title = card.title;
    m_subtitle = card.subtitle.value_or(QString()).trimmed();
    m_coverUrl = card.coverUrl;
    m_playlistId = card.id.trimmed();
    m_isCollected = isCreatedByUser ? false : initialCollected.value_or(false);
    m_actions->setCollectShown(!isCreatedByUser);
    updateCoverColours(m_coverUrl);
    // The first frame already shows the spinner.
    if (!m_playlistId.isEmpty())
        m_load.showLoading();
    redrawAll();
}

NetEasePlaylistDetailPage::~NetEasePlaylistDetailPage()
{
    markClosed();
    cancelHeld(m_readCancelToken, kClosed);
    cancelHeld(m_metadataCancelToken, kClosed);
    _releaseImageCaches(false);
}

void NetEasePlaylistDetailPage::_releaseImageCaches(bool clearDecodedImageCache)
{
    CoverPaletteExtractor::clearCache();
    NetEaseNativeImageCache::clear();
    if (clearDecodedImageCache) {
        CoverImageCache::instance().clear();
        QPixmapCache::clear();
    }
}

void NetEasePlaylistDetailPage::showEvent(QShowEvent *event)
{
    NetEaseDetailPageBase::showEvent(event);
    if (!m_didStartLoad) {
        m_didStartLoad = true;
        _loadPlaylistDetail();
    }
}

QString NetEasePlaylistDetailPage::sourceId() const { return sourceIdFrom(m_playlistId, QStringLiteral("playlist")); }

QString NetEasePlaylistDetailPage::subtitleLine() const { return m_subtitle.isEmpty() ? S::of(this).myPlaylistTitle() : m_subtitle; }

void NetEasePlaylistDetailPage::redrawAll()
{
    setHeader(shownTitle(), subtitleLine(), shownCover());
    m_actions->setCollected(m_isCollected);
    redraw();
}

// First page and metadata

void NetEasePlaylistDetailPage::_loadPlaylistDetail()
{
    const S &s = S::of(this);
    const QString playlistId = m_card.id.trimmed();
    if (playlistId.isEmpty()) {
        m_load.showLoaded();
        m_load.setError(s.neteasePlaylistLoadFailed(s.playlistNoSongs()));
        redrawAll();
        return;
    }
    // The running read (a first page or a further one) and the metadata are cancelled.
    const KeptPaging kept = KeptPaging::of(m_load);
    cancelHeld(m_readCancelToken, kNewRequest);
    cancelHeld(m_metadataCancelToken, kNewRequest);
    const PagedLoader::Request request = m_load.startFirst();
    CancelToken songs;
    CancelToken metadata;
    m_readCancelToken = songs;
    m_metadataCancelToken = metadata;
    m_load.showLoading();
    redrawAll();
    runDetached(_loadPlaylistMetadata(metadata, request, playlistId), QStringLiteral("[NetEasePlaylistDetailPage] metadata"));
    runDetached(_runFirstLoad(request, songs, playlistId, kept), QStringLiteral("[NetEasePlaylistDetailPage] first page"));
}

QCoro::Task<> NetEasePlaylistDetailPage::_runFirstLoad(PagedLoader::Request request, CancelToken songs, QString playlistId, KeptPaging kept)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEasePlaylistDetailPage> self(this);
    const QString reason = S::of(this).neteasePlaylistSongsLoadTimeout();
    const auto current = [self, request] { return self && !self->isClosed() && !self->m_load.isStale(request); };
    auto read = service->getPlaylistSongsPage(playlistId, 0, songs, m_card.coverUrl, m_card.subtitle, m_card.title);
    const ServiceResult<NetEasePlaylistDetail> loaded = co_await netEaseWithTimeLimit(std::move(read), songs, limits().songsMs, reason);
    const NetEasePlaylistDetail *detail = loaded ? &loaded.value() : nullptr;
    const std::optional<ServiceFailure> failure = loaded ? std::nullopt : std::optional<ServiceFailure>(loaded.failure());
    if (!self)
        co_return;
    // Without an answer the rows shown before keep their paging.
    qsizetype count = 0;
    int advance = kept.offset;
    bool more = kept.more;
    if (current()) {
        if (detail) {
            more = playlistHasMore(detail->hasMore, 0, detail->pageRecordCount, detail->total, true, 1);
            setRows(detail->songs);
            count = detail->songs.size();
            advance = detail->pageRecordCount;
            if (!m_isCreatedByUser && !m_initialCollected)
                runDetached(_refreshCollectedState(request, m_playlistId, m_title), QStringLiteral("[NetEasePlaylistDetailPage] collected"));
        } else if (failure) {
            ServiceFailureRoute::showLoadFailure(this, *failure);
        }
    }
    m_load.release(request);
    if (sameHandle(m_readCancelToken, songs))
        m_readCancelToken.reset();
    if (current()) {
        m_load.arrivedAt(request, count, advance, more);
        redrawAll();
    }
}

QCoro::Task<> NetEasePlaylistDetailPage::_loadPlaylistMetadata(CancelToken handle, PagedLoader::Request request, QString playlistId)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEasePlaylistDetailPage> self(this);
    const QString reason = S::of(this).neteasePlaylistMetadataLoadTimeout();
    auto read = service->getPlaylistMetadata(playlistId, handle, m_card.coverUrl, m_card.subtitle, m_card.title);
    const ServiceResult<NetEasePlaylistDetail> loaded = co_await netEaseWithTimeLimit(std::move(read), handle, limits().metadataMs, reason);
    const NetEasePlaylistDetail *detail = loaded ? &loaded.value() : nullptr;
    const std::optional<ServiceFailure> failure = loaded ? std::nullopt : std::optional<ServiceFailure>(loaded.failure());
    if (!self)
        co_return;
    if (!self->isClosed() && !m_load.isStale(request)) {
        if (detail) {
            const QString cover = detail->coverUrl.trimmed().isEmpty() ? m_card.coverUrl : detail->coverUrl.trimmed();
            m_title = detail->title.trimmed().isEmpty() ? m_card.title : detail->title.trimmed();
            m_subtitle = detail->subtitle.trimmed().isEmpty() ? m_card.subtitle.value_or(QString()).trimmed() : detail->subtitle.trimmed();
            m_coverUrl = cover;
            if (!detail->id.trimmed().isEmpty())
                m_playlistId = detail->id.trimmed();
            redrawAll();
            updateCoverColours(cover);
        } else if (failure && !isCancelled(*failure)) {
            LogUtils::d(QStringLiteral("网易云歌单信息加载失败: ") + NetEasePageKit::userErrorText(*failure));
        }
    }
    if (sameHandle(m_metadataCancelToken, handle))
        m_metadataCancelToken.reset();
}

// Further pages

void NetEasePlaylistDetailPage::_loadMoreSongs()
{
    if (m_load.isLoading() || m_load.isLoadingMore() || !m_load.hasMore())
        return;
    const QString playlistId = (m_playlistId.isEmpty() ? m_card.id : m_playlistId).trimmed();
    if (playlistId.isEmpty())
        return;
    const std::optional<PagedLoader::Request> request = m_load.startMore();
    if (!request)
        return;
    redraw();
    CancelToken handle;
    m_readCancelToken = handle;
    runDetached(_runMore(*request, handle, m_load.nextOffset(), playlistId), QStringLiteral("[NetEasePlaylistDetailPage] more songs"));
}

QCoro::Task<> NetEasePlaylistDetailPage::_runMore(PagedLoader::Request request, CancelToken handle, int offset, QString playlistId)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEasePlaylistDetailPage> self(this);
    const QString reason = S::of(this).neteasePlaylistMoreSongsLoadTimeout();
    const auto current = [self, request] { return self && !self->isClosed() && !self->m_load.isStale(request); };
    auto read = service->getPlaylistSongsPage(playlistId, offset, handle, m_coverUrl, m_subtitle, m_title);
    const ServiceResult<NetEasePlaylistDetail> loaded = co_await netEaseWithTimeLimit(std::move(read), handle, limits().songsMs, reason);
    const NetEasePlaylistDetail *detail = loaded ? &loaded.value() : nullptr;
    const std::optional<ServiceFailure> failure = loaded ? std::nullopt : std::optional<ServiceFailure>(loaded.failure());
    if (!self)
        co_return;
    std::optional<QList<NetEasePlaylistSong>> added;
    if (current()) {
        if (detail) {
            added = newRows(m_songs, detail->songs);
            if (!added->isEmpty())
                appendRows(*added);
        } else if (failure) {
            ServiceFailureRoute::showActionFailure(this, *failure, S::of(this).loadFailed());
        }
    }
    m_load.release(request);
    if (sameHandle(m_readCancelToken, handle))
        m_readCancelToken.reset();
    if (current()) {
        if (added)
            m_load.arrivedAt(request, added->size(), detail->pageRecordCount,
                             playlistHasMore(detail->hasMore, offset, detail->pageRecordCount, detail->total, false, int(added->size())));
        else
            m_load.showLoaded();
        redraw();
    }
}

// Collect

QCoro::Task<> NetEasePlaylistDetailPage::_refreshCollectedState(PagedLoader::Request request, QString playlistId, QString title)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    if (m_isCreatedByUser)
        co_return;
    QPointer<NetEasePlaylistDetailPage> self(this);
    const QString id = playlistId.trimmed();
    if (id.isEmpty()) {
        m_isCollected = false;
        redrawAll();
        co_return;
    }
    auto timedOut = std::make_shared<bool>(false);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [timedOut] { *timedOut = true; });
    limit.start(limits().collectedMs);
    const ServiceResult<bool> collected = co_await service->getDetailCollectedState(id, QStringLiteral("playlist"), title);
    // A failure leaves the state unknown, as it was.
    if (collected && self && !self->isClosed() && !*timedOut && !m_load.isStale(request)) {
        m_isCollected = collected.value();
        redrawAll();
    }
}

void NetEasePlaylistDetailPage::_togglePlaylistCollect()
{
    if (m_isCreatedByUser)
        return;
    const QString id = m_playlistId.trimmed();
    if (!beginCollectToggle(id))
        return;
    redraw();
    runDetached(toggleCollected(m_service, id, QStringLiteral("playlist"), shownTitle(), false), QStringLiteral("[NetEasePlaylistDetailPage] collect"));
}

// Device commands

void NetEasePlaylistDetailPage::_playSong(int index)
{
    if (index < 0 || index >= m_songs.size() || m_songs.at(index).serviceId().trimmed().isEmpty())
        return;
    _play(playableCards(rotatedFrom(m_songs, index)), m_subtitle.trimmed(), QStringLiteral("play"));
}

void NetEasePlaylistDetailPage::_playAllSongs()
{
    _play(playableCards(m_songs), subtitleLine(), QStringLiteral("play all"));
}

void NetEasePlaylistDetailPage::_play(const QList<NetEaseCard> &cards, const QString &subtitle, const QString &what)
{
    if (cards.isEmpty())
        return;
    runDetached(sendCollectionPlay(cards, QStringLiteral("playlist"), shownCover(), sourceId(), shownTitle(), subtitle,
                                   QStringLiteral("[NetEasePlaylistDetailPage]"), QStringLiteral("play")),
                QStringLiteral("[NetEasePlaylistDetailPage] ") + what);
}

void NetEasePlaylistDetailPage::_addAllSongsToCurrentPlaylist()
{
    addAllToCurrentList(m_songs, shownTitle(), sourceId(), QStringLiteral("playlist"), QStringLiteral("[NetEasePlaylistDetailPage]"));
}

QList<QString> NetEasePlaylistDetailPage::topSheetLabels() const
{
    const S &s = S::of(this);
    QList<QString> labels{s.addToCurrentPlayQueue()};
    if (!m_isCreatedByUser)
        labels.append(m_isCollected ? s.unfavoriteAction() : s.favoriteAction());
    return labels;
}

void NetEasePlaylistDetailPage::_showPlaylistTopActionSheet()
{
    const S &s = S::of(this);
    QPointer<NetEasePlaylistDetailPage> self(this);
    QList<NetEaseSongActionSheetOption> options;
    options.append({s.addToCurrentPlayQueue(), QStringLiteral("assets/images/icon_add_play.png"),
                    sheetAction(self, [](auto *page) { page->_addAllSongsToCurrentPlaylist(); })});
    if (!m_isCreatedByUser)
        options.append({m_isCollected ? s.unfavoriteAction() : s.favoriteAction(), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                        sheetAction(self, [](auto *page) { page->_togglePlaylistCollect(); })});
    showTopSheet(options, shownTitle(), subtitleLine());
}
