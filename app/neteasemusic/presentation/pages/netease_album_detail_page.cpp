/*
 * Shows one album, or the day's picks in the same layout, and sends its songs to the device.
 * _loadAlbumDetail() and _loadMoreSongs() take a request from m_load and start a detached
 * coroutine that carries it. After each wait the coroutine checks that the page is still open and
 * its request still current before touching members, then reports what arrived and releases the
 * request. The rows, m_albumId and m_artist filled in this way are what the play, collect and
 * artist actions work on, and redrawAll() brings the header and buttons in line with them.
 */
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_song_routes.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

using namespace NetEaseDetailRules;
using Device = NetEaseMusicDeviceControlService;

namespace {
// A page with at least this many songs is taken as a sign that more may follow; a shorter one ends
// the paging. getAlbumDetail() is given an offset but not this size, so the two have to agree.
constexpr int kAlbumPage = 80;
}

NetEaseAlbumDetailPage::NetEaseAlbumDetailPage(const NetEaseCard &card, bool isDailyRecommendEntry, QWidget *parent)
    : NetEaseDetailPageBase(QStringLiteral("netEaseAlbumDetailPage"), card, parent)
    , m_daily(isDailyCard(card, isDailyRecommendEntry))
    , m_service(std::make_shared<NetEaseMusicHomeService>())
{
    m_coverMin = 176;
    m_coverMax = 248;
    m_rowSpacing = 18;
    m_emptyText = S::of(parent).noSongsInAlbum();
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setMaximumHeight(64);
    setTextColour(m_subtitleLabel, QColor::fromRgba(0xFFFF3A3A));
    m_subtitleLabel->setCursor(Qt::PointingHandCursor);
    // A plain label has no click signal, so eventFilter() watches it for the mouse release.
    m_subtitleLabel->installEventFilter(this);
    // The card's own values fill the header until the load answers, and they stay wherever the
    // answer leaves a field blank.
    m_title = card.title;
    m_artist = cardArtist();
    m_coverUrl = card.coverUrl;
    m_albumId = card.id.trimmed();
    m_actions->setCollectShown(!m_daily);
    m_topBar->setMoreShown(!m_daily);
    updateCoverColours(m_coverUrl);
    // Nothing to page through until the first page says so.
    m_load.end();
    // Set before the first redraw, so the page opens as loading and not as an empty album,
    // although the request goes out only after the event loop turns.
    m_load.showLoading();
    redrawAll();
    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        if (!m_didStartLoad) {
            m_didStartLoad = true;
            _loadAlbumDetail();
        }
    });
}

NetEaseAlbumDetailPage::~NetEaseAlbumDetailPage()
{
    // The QPointer held by a running coroutine is cleared only in the base destructors, which run
    // after this body; the coroutines test isClosed() as well.
    markClosed();
}

bool NetEaseAlbumDetailPage::isDailyCard(const NetEaseCard &card, bool isDailyRecommendEntry)
{
    return isDailyRecommendEntry || card.resourceType.trimmed().toLower() == QLatin1String("daily_song_rec");
}

// The subtitle stands in only when the card carries no artist at all. An artist that is set but
// blank still wins and gives an empty text.
QString NetEaseAlbumDetailPage::cardArtist() const { return m_card.artist.value_or(m_card.subtitle.value_or(QString())).trimmed(); }
// The substitute is for display: m_artist itself stays blank, and _openArtistDetailFromAlbum()
// tests that one.
QString NetEaseAlbumDetailPage::artistLineText() const { return m_artist.trimmed().isEmpty() ? S::of(this).myPlaylistTitle() : m_artist; }
QString NetEaseAlbumDetailPage::sourceCategory() const { return m_daily ? QStringLiteral("daily_recommend") : QStringLiteral("album"); }

QString NetEaseAlbumDetailPage::sourceId() const { return sourceIdFrom(m_albumId, sourceCategory()); }

QColor NetEaseAlbumDetailPage::pinnedColor() const
{
    // The first gradient colour is preferred; the base colour serves when there is no gradient or
    // its list is empty.
    return albumPinnedColor(m_coverGradientColors && !m_coverGradientColors->isEmpty() ? std::optional<QRgb>(m_coverGradientColors->first())
                                                                                       : m_coverBaseColor);
}

void NetEaseAlbumDetailPage::redrawAll()
{
    const S &s = S::of(this);
    setHeader(shownTitle(), artistLineText(), shownCover());
    // Counts the rows loaded so far, not the album's total: it can read 80 after the first page
    // and 160 after the second.
    m_actions->setPlayAllText(s.playAll() + QStringLiteral(" (") + QString::number(m_songs.size()) + QStringLiteral(")"));
    m_actions->setCollected(m_isCollected);
    redraw();
}

bool NetEaseAlbumDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_subtitleLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        _openArtistDetailFromAlbum();
        // The release is consumed here and does not reach the label; other buttons and events go
        // on to the base class.
        return true;
    }
    return NetEaseDetailPageBase::eventFilter(watched, event);
}

// Loads

void NetEaseAlbumDetailPage::_loadAlbumDetail()
{
    // The paging has to be copied before startFirst() begins a new first page, because _runLoad()
    // puts this copy back if the load fails.
    const KeptPaging kept = KeptPaging::of(m_load);
    const PagedLoader::Request request = m_load.startFirst();
    m_load.showLoading();
    redrawAll();
    runDetached(_runLoad(request, kept), QStringLiteral("[NetEaseAlbumDetailPage] load"));
}

QCoro::Task<ServiceResult<NetEasePlaylistDetail>> NetEaseAlbumDetailPage::_loadDailyRecommendDetail()
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEaseAlbumDetailPage> self(this);
    const ServiceResult<QList<NetEaseCard>> fetched = co_await service->getDailyRecommendSongs();
    // Returned before the page is tested, as this path uses nothing of the page.
    if (!fetched)
        co_return fetched.failure();
    // The texts and card fields below are read through the page, so a closed page must stop here.
    // The caller's own check then drops this failure without showing it.
    if (!self)
        co_return ServiceFailure{ServiceFailureKind::cancelled, std::nullopt, QStringLiteral("page closed")};
    const QList<NetEaseCard> &cards = fetched.value();
    const S &s = S::of(this);
    NetEasePlaylistDetail detail;
    for (const NetEaseCard &card : cards) {
        // The day's list may hold cards of other kinds; those are skipped, so there can be fewer
        // rows than cards.
        if (card.resourceType.trimmed().toLower() != QLatin1String("song"))
            continue;
        NetEasePlaylistSong song;
        song.id = Device::resolveSongIdFromCard(card);
        song.name = card.title.trimmed().isEmpty() ? s.defaultUnknownSong() : card.title.trimmed();
        QString artist = Device::_artistOf(card);
        // The artist is sought in three steps: the song's own, then the one on the page's card,
        // then the text for an unknown artist.
        if (artist.isEmpty())
            artist = cardArtist();
        song.artist = artist.isEmpty() ? s.unknownArtist() : artist;
        song.coverUrl = card.coverUrl;
        song.vip = card.vipPlayFlag;
        song.qualityLevel = card.qualityLevel;
        song.isSpatialAudio = card.isSpatialAudio;
        detail.songs.append(song);
    }
    detail.id = m_card.id.trimmed();
    detail.title = m_card.title.trimmed().isEmpty() ? s.neteaseQuickDailyRecommend() : m_card.title;
    detail.subtitle = cardArtist().isEmpty() ? s.myPlaylistTitle() : cardArtist();
    detail.coverUrl = m_card.coverUrl;
    co_return detail;
}

QCoro::Task<> NetEaseAlbumDetailPage::_runLoad(PagedLoader::Request request, KeptPaging kept)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEaseAlbumDetailPage> self(this);
    // To be asked again after each co_await: meanwhile the page may have closed or a newer load
    // may have made this request stale.
    const auto current = [self, request] { return self && !self->isClosed() && !self->m_load.isStale(request); };
    const ServiceResult<NetEasePlaylistDetail> loaded =
        co_await (m_daily ? _loadDailyRecommendDetail() : service->getAlbumDetail(m_card.id, m_card.title, cardArtist(), m_card.coverUrl, 0));
    if (!current())
        co_return;
    if (loaded) {
        const NetEasePlaylistDetail &detail = loaded.value();
        if (!detail.title.trimmed().isEmpty())
            m_title = detail.title.trimmed();
        m_artist = detail.subtitle.trimmed().isEmpty() ? cardArtist() : detail.subtitle.trimmed();
        m_coverUrl = detail.coverUrl.trimmed().isEmpty() ? m_card.coverUrl : detail.coverUrl.trimmed();
        // The service may answer with an id other than the card's. From here on, collecting,
        // further pages and the play source use that one; a blank answer keeps the old id.
        if (!detail.id.trimmed().isEmpty())
            m_albumId = detail.id.trimmed();
        setRows(detail.songs);
        // The list reads as loading until the collected state is in; the paging lands then.
        const qsizetype count = detail.songs.size();
        // Exactly 80 songs mean another page is asked for later, 79 mean the end. The daily list
        // has no further pages, whatever its length.
        const bool more = !m_daily && count >= kAlbumPage;
        redrawAll();
        updateCoverColours(m_coverUrl);
        if (!m_daily) {
            const QString id = m_albumId.trimmed();
            if (id.isEmpty()) {
                m_isCollected = false;
            } else {
                const ServiceResult<bool> collected = co_await service->getDetailCollectedState(id, QStringLiteral("album"), m_title);
                // This second wait lets the page close or reload as well, so the earlier check no
                // longer holds.
                if (!current())
                    co_return;
                // If the state cannot be fetched, the previous value stays and the load still
                // counts as successful.
                if (collected)
                    m_isCollected = collected.value();
            }
        }
        m_load.arrivedAt(request, count, kAlbumPage, more);
    } else {
        ServiceFailureRoute::showLoadFailure(this, loaded.failure());
        // The rows shown before keep their paging.
        kept.restore(m_load, request);
    }
    // Reached after success and failure alike. A stale request has returned earlier and leaves the
    // paging to the load that replaced it.
    m_load.release(request);
    redrawAll();
}

QString NetEaseAlbumDetailPage::loadFailureText(const ServiceFailure &failure) const
{
    return S::of(this).getAlbumListException(NetEasePageKit::userErrorText(failure));
}

void NetEaseAlbumDetailPage::_loadMoreSongs()
{
    // The list can near its end many times while scrolling; this lets one request run at a time
    // and none during a first load.
    if (m_load.isLoading() || m_load.isLoadingMore() || !m_load.hasMore())
        return;
    const QString id = (m_albumId.isEmpty() ? m_card.id : m_albumId).trimmed();
    if (id.isEmpty())
        return;
    if (m_daily) {
        m_load.end();
        return;
    }
    const std::optional<PagedLoader::Request> request = m_load.startMore();
    if (!request)
        return;
    redraw();
    runDetached(_runMore(*request, m_load.nextOffset(), id), QStringLiteral("[NetEaseAlbumDetailPage] more"));
}

QCoro::Task<> NetEaseAlbumDetailPage::_runMore(PagedLoader::Request request, int offset, QString id)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    QPointer<NetEaseAlbumDetailPage> self(this);
    const auto current = [self, request] { return self && !self->isClosed() && !self->m_load.isStale(request); };
    const ServiceResult<NetEasePlaylistDetail> fetched = co_await service->getAlbumDetail(id, shownTitle(), m_artist, m_coverUrl, offset);
    // A failure is shown only while the request is current, so a closed or reloaded page gives no
    // message about an old one.
    if (!fetched && current())
        ServiceFailureRoute::showActionFailure(this, fetched.failure(), S::of(this).loadFailed());
    if (!current())
        co_return;
    if (fetched) {
        const NetEasePlaylistDetail *detail = &fetched.value();
        const QList<NetEasePlaylistSong> added = newRows(m_songs, detail->songs);
        if (!added.isEmpty())
            appendRows(added);
        // More is expected only after a full page that also brought something new. If 80 songs
        // come back and all are known, paging ends; otherwise each scroll to the end could fetch
        // the same songs again.
        m_load.arrivedAt(request, added.size(), kAlbumPage, detail->songs.size() >= kAlbumPage && !added.isEmpty());
    } else {
        // The rows already shown stay in place, and no arrival is reported for the failed page.
        m_load.showLoaded();
    }
    m_load.release(request);
    redrawAll();
}

// Collect

void NetEaseAlbumDetailPage::_toggleAlbumCollect()
{
    if (m_daily)
        return;
    const QString id = m_albumId.trimmed();
    // Decides whether a toggle may start for this id; on a refusal nothing is sent.
    if (!beginCollectToggle(id))
        return;
    runDetached(toggleCollected(m_service, id, QStringLiteral("album"), shownTitle(), true), QStringLiteral("[NetEaseAlbumDetailPage] collect"));
}

// Device commands

void NetEaseAlbumDetailPage::_playSong(int index)
{
    // A song without a service id cannot be addressed on the device, so the tap is ignored without
    // a message.
    if (index < 0 || index >= m_songs.size() || m_songs.at(index).serviceId().trimmed().isEmpty())
        return;
    // Sends the list arranged around the tapped index, not that song alone, so playing goes on
    // through the album.
    _play(playableCards(rotatedFrom(m_songs, index)), shownTitle(), m_artist.trimmed(), QStringLiteral("play"));
}

void NetEaseAlbumDetailPage::_playAllSongs()
{
    const QString title = shownTitle().trimmed().isEmpty() ? artistLineText() : shownTitle();
    _play(playableCards(m_songs), title, artistLineText(), QStringLiteral("play all"));
}

void NetEaseAlbumDetailPage::_play(const QList<NetEaseCard> &cards, const QString &title, const QString &subtitle, const QString &what)
{
    // The list can be empty although rows are shown, since playableCards() prepares it from them;
    // nothing is sent then.
    if (cards.isEmpty())
        return;
    runDetached(sendCollectionPlay(cards, sourceCategory(), shownCover(), sourceId(), title, subtitle, QStringLiteral("[NetEaseAlbumDetailPage]"),
                                   QStringLiteral("play")),
                QStringLiteral("[NetEaseAlbumDetailPage] ") + what);
}

void NetEaseAlbumDetailPage::_addAllSongsToCurrentPlaylist()
{
    addAllToCurrentList(m_songs, shownTitle().trimmed().isEmpty() ? artistLineText() : shownTitle(), sourceId(), sourceCategory(),
                        QStringLiteral("[NetEaseAlbumDetailPage]"));
}

// Sheets and links

QList<QString> NetEaseAlbumDetailPage::topSheetLabels() const
{
    // Mirrors the options built in _showAlbumTopActionSheet(); a change to the order or wording
    // there has to be made here too.
    const S &s = S::of(this);
    return {s.addToCurrentPlayQueue(), m_isCollected ? s.unfavoriteAction() : s.favoriteAction(), s.neteaseArtistLabel()};
}

void NetEaseAlbumDetailPage::_showAlbumTopActionSheet()
{
    if (m_daily)
        return;
    const S &s = S::of(this);
    // The sheet's actions may be tapped after the page is gone, so they hold a guarded pointer and
    // not this.
    QPointer<NetEaseAlbumDetailPage> self(this);
    QList<NetEaseSongActionSheetOption> options;
    options.append({s.addToCurrentPlayQueue(), QStringLiteral("assets/images/icon_add_play.png"),
                    sheetAction(self, [](auto *page) { page->_addAllSongsToCurrentPlaylist(); })});
    options.append({m_isCollected ? s.unfavoriteAction() : s.favoriteAction(), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                    sheetAction(self, [](auto *page) { page->_toggleAlbumCollect(); })});
    options.append({s.neteaseArtistLabel(), QStringLiteral("assets/images/icon_net_singer.png"),
                    sheetAction(self, [](auto *page) { page->_openArtistDetailFromAlbum(); })});
    showTopSheet(options, shownTitle(), m_artist.trimmed());
}

void NetEaseAlbumDetailPage::_openArtistDetailFromAlbum()
{
    const QString artist = m_artist.trimmed();
    // The line can show its substitute text while there is no artist to open, and a tap then gets
    // a message.
    if (artist.isEmpty()) {
        ToastUtils::show(this, S::of(this).noFavoriteArtists());
        return;
    }
    NetEaseSongRoutes::openArtist(this, artist, shownCover());
}

// All rows belong to the one album on this page, so the song itself is not looked at.
std::pair<QString, QString> NetEaseAlbumDetailPage::rowSheetAlbum(const NetEasePlaylistSong &) const { return {shownTitle(), artistLineText()}; }
