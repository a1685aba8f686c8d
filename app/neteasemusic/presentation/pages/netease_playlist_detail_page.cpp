#include "neteasemusic/presentation/pages/netease_playlist_detail_page.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "presentation/widgets/common/cover_image_cache.h"
#include "presentation/widgets/common/service_failure_route.h"
#include "presentation/widgets/common/toast_utils.h"
#include "providers/playback/cover_palette_extractor.h"

#include <QtGui/QPixmapCache>
#include <QtWidgets/QLabel>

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

NetEasePlaylistDetailPage::NetEasePlaylistDetailPage(const NetEaseOpenApiCard &card, std::optional<bool> initialCollected, bool isCreatedByUser,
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
    m_isLoading = !m_playlistId.isEmpty();
    redrawAll();
}

NetEasePlaylistDetailPage::~NetEasePlaylistDetailPage()
{
    markClosed();
    ++m_requestGeneration;
    cancelHeld(m_songsCancelToken, kClosed);
    cancelHeld(m_metadataCancelToken, kClosed);
    cancelHeld(m_loadMoreCancelToken, kClosed);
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
    const S &s = S::of(this);
    setHeader(shownTitle(), subtitleLine(), shownCover());
    m_actions->setCollected(m_isCollected, m_isCollected ? s.favoriteAdded() : s.favoriteAction(),
                            QStringLiteral("assets/images/svg/icon_neatese_collection_save.svg"),
                            QStringLiteral("assets/images/svg/icon_neatese_collection.svg"));
    redraw();
}

// First page and metadata

void NetEasePlaylistDetailPage::_loadPlaylistDetail()
{
    const S &s = S::of(this);
    const QString playlistId = m_card.id.trimmed();
    if (playlistId.isEmpty()) {
        m_errorMessage = s.neteasePlaylistLoadFailed(s.playlistNoSongs());
        m_isLoading = false;
        redrawAll();
        return;
    }
    const int generation = ++m_requestGeneration;
    cancelHeld(m_songsCancelToken, kNewRequest);
    cancelHeld(m_metadataCancelToken, kNewRequest);
    cancelHeld(m_loadMoreCancelToken, kNewRequest);
    m_loadMoreCancelToken.reset();
    CancelToken songs;
    CancelToken metadata;
    m_songsCancelToken = songs;
    m_metadataCancelToken = metadata;
    m_isLoading = true;
    m_isLoadingMore = false;
    m_errorMessage.reset();
    redrawAll();
    runDetached(_loadPlaylistMetadata(metadata, generation, playlistId), QStringLiteral("[NetEasePlaylistDetailPage] metadata"));
    runDetached(_runFirstLoad(generation, songs, metadata, playlistId), QStringLiteral("[NetEasePlaylistDetailPage] first page"));
}

QCoro::Task<> NetEasePlaylistDetailPage::_runFirstLoad(int generation, CancelToken songs, CancelToken, QString playlistId)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEasePlaylistDetailPage> self(this);
    const QString reason = S::of(this).neteasePlaylistSongsLoadTimeout();
    const auto current = [self, generation] { return self && !self->isClosed() && self->m_requestGeneration == generation; };
    auto request = service->getPlaylistSongsPage(playlistId, 0, songs, m_card.coverUrl, m_card.subtitle, m_card.title);
    const ServiceResult<NetEasePlaylistDetail> loaded = co_await netEaseWithTimeLimit(std::move(request), songs, limits().songsMs, reason);
    const NetEasePlaylistDetail *detail = loaded ? &loaded.value() : nullptr;
    const std::optional<ServiceFailure> failure = loaded ? std::nullopt : std::optional<ServiceFailure>(loaded.failure());
    if (!self)
        co_return;
    if (current()) {
        if (detail) {
            const bool more = playlistHasMore(detail->hasMore, 0, detail->pageRecordCount, detail->total, true, 1);
            setRows(detail->songs);
            m_nextOffset = detail->pageRecordCount;
            m_hasMore = more;
            if (!m_isCreatedByUser && !m_initialCollected)
                runDetached(_refreshCollectedState(generation, m_playlistId, m_title), QStringLiteral("[NetEasePlaylistDetailPage] collected"));
        } else if (failure) {
            ServiceFailureRoute::showLoadFailure(this, *failure);
        }
    }
    if (sameHandle(m_songsCancelToken, songs))
        m_songsCancelToken.reset();
    if (current()) {
        m_isLoading = false;
        redrawAll();
    }
}

QCoro::Task<> NetEasePlaylistDetailPage::_loadPlaylistMetadata(CancelToken handle, int generation, QString playlistId)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEasePlaylistDetailPage> self(this);
    const QString reason = S::of(this).neteasePlaylistMetadataLoadTimeout();
    auto request = service->getPlaylistMetadata(playlistId, handle, m_card.coverUrl, m_card.subtitle, m_card.title);
    const ServiceResult<NetEasePlaylistDetail> loaded = co_await netEaseWithTimeLimit(std::move(request), handle, limits().metadataMs, reason);
    const NetEasePlaylistDetail *detail = loaded ? &loaded.value() : nullptr;
    const std::optional<ServiceFailure> failure = loaded ? std::nullopt : std::optional<ServiceFailure>(loaded.failure());
    if (!self)
        co_return;
    if (!self->isClosed() && m_requestGeneration == generation) {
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
            LogUtils::d(QStringLiteral("网易云歌单信息加载失败: ") + failureText(*failure));
        }
    }
    if (sameHandle(m_metadataCancelToken, handle))
        m_metadataCancelToken.reset();
}

// Further pages

void NetEasePlaylistDetailPage::_loadMoreSongs()
{
    if (m_isLoading || m_isLoadingMore || !m_hasMore)
        return;
    const QString playlistId = (m_playlistId.isEmpty() ? m_card.id : m_playlistId).trimmed();
    if (playlistId.isEmpty())
        return;
    m_isLoadingMore = true;
    redraw();
    CancelToken handle;
    m_loadMoreCancelToken = handle;
    runDetached(_runMore(m_requestGeneration, m_nextOffset, handle, playlistId), QStringLiteral("[NetEasePlaylistDetailPage] more songs"));
}

QCoro::Task<> NetEasePlaylistDetailPage::_runMore(int generation, int offset, CancelToken handle, QString playlistId)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEasePlaylistDetailPage> self(this);
    const QString reason = S::of(this).neteasePlaylistMoreSongsLoadTimeout();
    const auto current = [self, generation] { return self && !self->isClosed() && self->m_requestGeneration == generation; };
    auto request = service->getPlaylistSongsPage(playlistId, offset, handle, m_coverUrl, m_subtitle, m_title);
    const ServiceResult<NetEasePlaylistDetail> loaded = co_await netEaseWithTimeLimit(std::move(request), handle, limits().songsMs, reason);
    const NetEasePlaylistDetail *detail = loaded ? &loaded.value() : nullptr;
    const std::optional<ServiceFailure> failure = loaded ? std::nullopt : std::optional<ServiceFailure>(loaded.failure());
    if (!self)
        co_return;
    if (current()) {
        if (detail) {
            const QList<NetEasePlaylistSong> added = newRows(m_songs, detail->songs);
            const bool more = playlistHasMore(detail->hasMore, offset, detail->pageRecordCount, detail->total, false, int(added.size()));
            if (!added.isEmpty())
                appendRows(added);
            m_nextOffset = offset + detail->pageRecordCount;
            m_hasMore = more;
        } else if (failure) {
            ServiceFailureRoute::showActionFailure(this, *failure, S::of(this).loadFailed());
        }
    }
    if (sameHandle(m_loadMoreCancelToken, handle))
        m_loadMoreCancelToken.reset();
    if (current()) {
        m_isLoadingMore = false;
        redraw();
    }
}

// Collect

QCoro::Task<> NetEasePlaylistDetailPage::_refreshCollectedState(int generation, QString playlistId, QString title)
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
    if (collected && self && !self->isClosed() && !*timedOut && m_requestGeneration == generation) {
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
    if (m_songs.isEmpty())
        return;
    _play(playableCards(m_songs), subtitleLine(), QStringLiteral("play all"));
}

void NetEasePlaylistDetailPage::_play(const QList<NetEaseOpenApiCard> &cards, const QString &subtitle, const QString &what)
{
    if (cards.isEmpty())
        return;
    runDetached(sendCollectionPlay(cards, QStringLiteral("playlist"), shownCover(), sourceId(), shownTitle(), subtitle,
                                   QStringLiteral("[NetEasePlaylistDetailPage]"), QStringLiteral("play")),
                QStringLiteral("[NetEasePlaylistDetailPage] ") + what);
}

void NetEasePlaylistDetailPage::_addAllSongsToCurrentPlaylist()
{
    if (m_songs.isEmpty()) {
        ToastUtils::show(this, S::of(this).noPlaylistsAvailable());
        return;
    }
    runDetached(addAllToCurrentList(playableCards(m_songs), shownTitle(), shownCover(), sourceId(), QStringLiteral("playlist"),
                                    QStringLiteral("[NetEasePlaylistDetailPage]")),
                QStringLiteral("[NetEasePlaylistDetailPage] add all"));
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
    options.append({s.addToCurrentPlayQueue(), QStringLiteral("assets/images/icon_add_play.png"), [self] {
                        if (self)
                            self->_addAllSongsToCurrentPlaylist();
                    }});
    if (!m_isCreatedByUser)
        options.append({m_isCollected ? s.unfavoriteAction() : s.favoriteAction(), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"), [self] {
                            if (self)
                                self->_togglePlaylistCollect();
                        }});
    NetEaseSongActionSheetArgs args;
    args.title = shownTitle();
    args.subtitle = subtitleLine();
    args.coverUrl = shownCover();
    args.options = options;
    showNetEaseSongActionSheet(this, args);
}
