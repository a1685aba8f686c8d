/*
 * Shows one chart over a blurred picture of its cover and sends its songs to be played, queued or
 * collected. The constructor fills the page from the card, so a header stands while the first load
 * runs. Each load is a detached coroutine that gathers its answer in local variables and writes it
 * to the page only if the page is still open and no newer load has begun. redrawAll then carries
 * the fields to the header, the background and the collect button. Playing and collecting read
 * those same fields, so they act on what the last successful load left.
 */
#include "neteasemusic/presentation/pages/netease_toplist_detail_page.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_detail_song_list.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/toast_utils.h"

#include <QtCore/QCache>
#include <QtGui/QPainter>
#include "kit/widgets/player/music_blur_gradient_background.h"
#include "kit/theme/text_colour.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using namespace NetEaseDetailRules;
using Device = NetEaseMusicDeviceControlService;

namespace {

// The cover enlarged by 1.35 and blurred, rendered once per cover and kept; over it the chart's
// gradient. Widgets have no live backdrop filter, so the blur is a picture.
class ToplistBackground : public QWidget {
public:
    explicit ToplistBackground(QWidget *parent)
        : QWidget(parent)
        , m_source(new NetEaseNativeImage(this))
    {
        setObjectName(QStringLiteral("netease-toplist-background"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        NetEaseNativeImage::Style style;
        style.background = Qt::black;
        style.icon = NetEaseNativeImage::Icon::none;
        m_source->setStyle(style);
        m_source->setLogicalSize(240, 240);
        m_source->lower();
        // The cover arrives some time after setCover, and only this signal brings the repaint that
        // can blur it.
        connect(m_source, &NetEaseNativeImage::stateChanged, this, [this] { update(); });
    }
    void setCover(const QString &url)
    {
        // redrawAll passes the cover on every redraw, so an unchanged address has to cost nothing.
        if (url == m_url)
            return;
        m_url = url;
        m_source->setVisible(!url.trimmed().isEmpty());
        m_source->setUrl(url);
        update();
    }
    // The blurred picture of the cover (rendered at most once per cover).
    static QImage blurred(const QString &key, const QImage &image)
    {
        // Each picture has the default cost of 1, so eight covers are kept and a ninth pushes out
        // the least recently used. As one picture always fits, the cache does not delete it on
        // insert, and reading it through the pointer just afterwards is valid.
        static QCache<QString, QImage> cache(8);
        if (QImage *hit = cache.object(key))
            return *hit;
        // A Gaussian of sigma 42 at this size is close to a box scaled down to a few pixels and
        // smoothly scaled back up, twice.
        QImage small = image.scaled(12, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Going up through 48 pixels smooths the 12 by 12 picture twice; a single jump to 240
        // would leave its coarse squares easier to see.
        small = small.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        auto *made = new QImage(small.scaled(240, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        cache.insert(key, made);
        return *made;
    }
    // Counts how often the scaled picture was made, so a resize adds to it even when the blur
    // itself comes from the cache.
    static int renders() { return s_renders; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_source->setGeometry(rect());
        // Only the scaled copy depends on the size. The next paint makes it again from the cached
        // blur.
        m_scaled = QPixmap();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!m_url.trimmed().isEmpty() && m_source->state() == NetEaseNativeImage::State::loaded) {
            // Scaling is the costly step, so its result is kept until the size or the cover
            // changes. Paints in between only draw it.
            if (m_scaled.isNull() || m_scaledFor != m_url) {
                const QImage blur = blurred(m_url, m_source->image());
                // The longer side sets a square that covers the whole widget: at 400 by 800 the
                // side is 1080, drawn from -340, -140, so the overhang is equal on opposite edges.
                // The picture's proportions are not kept, which a blur this strong hides.
                const int side = int(qMax(width(), height()) * 1.35);
                m_scaled = QPixmap::fromImage(blur.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                m_scaledFor = m_url;
                ++s_renders;
            }
            painter.drawPixmap((width() - m_scaled.width()) / 2, (height() - m_scaled.height()) / 2, m_scaled);
        }
        // The shade grows denser downwards: its alpha is 177 of 255 at the top, 204 at 43% of the
        // height, 247 at 67% and full at the bottom. The cover therefore shows through mostly
        // behind the header, and the rows lie on near black.
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor::fromRgba(0xB1455135));
        shade.setColorAt(0.43, QColor::fromRgba(0xCC21271A));
        shade.setColorAt(0.67, QColor::fromRgba(0xF7000000));
        shade.setColorAt(1, Qt::black);
        painter.fillRect(rect(), shade);
    }

private:
    NetEaseNativeImage *m_source;
    QString m_url;
    QPixmap m_scaled;
    QString m_scaledFor;
    static inline int s_renders = 0;
};

} // namespace

NetEaseToplistDetailPage::NetEaseToplistDetailPage(const NetEaseCard &card, QWidget *parent)
    : NetEaseDetailPageBase(QStringLiteral("netEaseToplistDetailPage"), card, parent)
    , m_service(std::make_shared<NetEaseMusicHomeService>())
{
    m_blurred = new ToplistBackground(this);
    // Stacking works only between children of the same parent, so the background has to be a
    // sibling of the scroll area.
    m_blurred->stackUnder(scrollArea());
    m_gradient->hide();
    m_background = m_blurred;
    m_coverMin = 176;
    m_coverMax = 248;
    m_rowSpacing = 18;
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setMaximumHeight(64);
    setTextColour(m_subtitleLabel, QColor::fromRgba(0xFFFF3A3A));
    setPixelFont(m_subtitleLabel, 15, QFont::Medium);
    // These fields must be set before the load at the end of the constructor, because it redraws
    // the page from them at once.
    m_title = card.title;
    m_subtitle = card.subtitle.value_or(QString()).trimmed();
    m_coverUrl = card.coverUrl;
    m_playlistId = card.id.trimmed();
    updateCoverColours(m_coverUrl);
    _loadToplistDetail();
}

// A running load may resume while the page is being torn down, before its guarded pointer is
// cleared; the closed mark makes it stop then too.
NetEaseToplistDetailPage::~NetEaseToplistDetailPage() { markClosed(); }

void NetEaseToplistDetailPage::resizeEvent(QResizeEvent *event)
{
    NetEaseDetailPageBase::resizeEvent(event);
    // No layout holds the background, so it follows the page's size by hand.
    m_blurred->setGeometry(rect());
}

NetEaseDetailSongList::Options NetEaseToplistDetailPage::tileOptions(int index) const
{
    NetEaseDetailSongList::Options options;
    // Ranks start at 1 while rows start at 0: row 0 shows 1.
    options.rank = index + 1;
    options.showLiked = false;
    options.hqFallback = true;
    options.height = 52;
    options.coverRadius = 10;
    return options;
}

QColor NetEaseToplistDetailPage::pinnedColor() const { return toplistPinnedColor(m_coverBaseColor); }

void NetEaseToplistDetailPage::coloursChanged() { m_topBar->setBackgroundColor(pinnedColor()); }

QString NetEaseToplistDetailPage::sourceId() const { return sourceIdFrom(m_playlistId, QStringLiteral("toplist")); }

QString NetEaseToplistDetailPage::subtitleLine() const { return m_subtitle.isEmpty() ? S::of(this).myPlaylistTitle() : m_subtitle; }

void NetEaseToplistDetailPage::redrawAll()
{
    setHeader(shownTitle(), subtitleLine(), shownCover());
    setExtraLine(m_dateText.trimmed());
    // The member is a plain QWidget because the class is local to this source. The cast holds only
    // as long as the constructor puts a ToplistBackground there.
    static_cast<ToplistBackground *>(m_blurred)->setCover(shownCover());
    m_actions->setCollected(m_isCollected, QStringLiteral("assets/images/icon_collection_yes.png"), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"));
    redraw();
}

void NetEaseToplistDetailPage::_loadToplistDetail()
{
    // A load that a newer one superseded changes nothing.
    const PagedLoader::Request request = m_load.startFirst();
    m_load.showLoading();
    redrawAll();
    runDetached(_runLoad(request), QStringLiteral("[NetEaseToplistDetailPage] load"));
}

QCoro::Task<> NetEaseToplistDetailPage::_runLoad(PagedLoader::Request request)
{
    // The service outlives the page while its requests run.
    const std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    // The page may be deleted during any wait below, so after each one it is checked through this
    // pointer before a member is touched.
    QPointer<NetEaseToplistDetailPage> self(this);
    const auto open = [self] { return self && !self->isClosed(); };
    const auto current = [self, request] { return self && !self->isClosed() && !self->m_load.isStale(request); };
    const QString id = m_card.id.trimmed();
    std::optional<NetEasePlaylistDetail> detail;
    if (!id.isEmpty()) {
        // A chart that cannot be read falls back to a search by its title.
        ServiceResult<NetEasePlaylistDetail> read = co_await service->getPlaylistDetail(id, m_card.title, m_card.subtitle.value_or(QString()), m_card.coverUrl);
        if (read)
            detail = std::move(read).value();
    }
    // This stops only for a closed page. A superseded load may still run the search, but the
    // stricter check further down drops its result.
    if (!open())
        co_return;
    std::optional<ServiceFailure> failure;
    QList<NetEasePlaylistSong> rows;
    QString title = m_card.title;
    QString subtitle = m_card.subtitle.value_or(QString()).trimmed();
    QString cover = m_card.coverUrl;
    QString date;
    QString playlistId = id;
    if (detail) {
        // A chart that was read but has no songs stays empty; the search runs only when there is
        // no detail at all. Blank fields of the detail leave the card's values in place.
        rows = detail->songs;
        title = detail->title.trimmed().isEmpty() ? m_card.title : detail->title.trimmed();
        if (!detail->subtitle.trimmed().isEmpty())
            subtitle = detail->subtitle.trimmed();
        if (!detail->coverUrl.trimmed().isEmpty())
            cover = detail->coverUrl.trimmed();
        date = detail->dateText.value_or(QString()).trimmed();
        if (!detail->id.trimmed().isEmpty())
            playlistId = detail->id.trimmed();
    } else {
        const ServiceResult<QList<NetEaseCard>> found = co_await service->searchSongs(m_card.title, 100);
        if (!found)
            failure = found.failure();
        for (const NetEaseCard &card : found.valueOr({})) {
            NetEasePlaylistSong song;
            song.id = Device::resolveSongIdFromCard(card);
            song.name = card.title;
            // The card's subtitle stands in only when it has no artist value; an artist that is
            // present but empty stays empty.
            song.artist = card.artist.value_or(card.subtitle.value_or(QString())).trimmed();
            song.coverUrl = card.coverUrl;
            song.vip = card.vipPlayFlag;
            rows.append(song);
        }
    }
    // Up to here only locals were changed, so a superseded load leaves no trace on the page.
    if (!current())
        co_return;
    if (failure) {
        // A failure leaves the songs, title and cover as they were, so a failed reload keeps the
        // rows of the one before.
        ServiceFailureRoute::showLoadFailure(this, *failure);
    } else {
        setRows(rows);
        m_title = title;
        m_subtitle = subtitle;
        m_coverUrl = cover;
        m_dateText = date;
        m_playlistId = playlistId;
        // The songs are shown before the collected state is asked for, so that request does not
        // hold them back.
        redrawAll();
        updateCoverColours(cover);
        const QString wanted = playlistId.trimmed();
        if (wanted.isEmpty()) {
            m_isCollected = false;
        } else {
            const ServiceResult<bool> collected = co_await service->getDetailCollectedState(wanted, QStringLiteral("playlist"), title);
            // A newer load may have started during this wait; its state must not be overwritten,
            // nor its loading ended, by this one.
            if (!current())
                co_return;
            // If the state cannot be read, the button keeps the one it had.
            if (collected)
                m_isCollected = collected.value();
        }
        if (!current())
            co_return;
    }
    // The chart is one page.
    m_load.arrived(request, m_songs.size(), m_songs.size(), false);
    m_load.release(request);
    // Failed loads count too; superseded ones and those of a closed page do not.
    ++m_loadsFinished;
    redrawAll();
}

void NetEaseToplistDetailPage::_playSong(int index)
{
    if (index < 0 || index >= m_songs.size())
        return;
    const NetEasePlaylistSong song = m_songs.at(index);
    // A song without an id cannot be asked for, so the tap does nothing.
    if (song.serviceId().trimmed().isEmpty())
        return;
    Device::SingleOptions options;
    options.sourceCategory = QStringLiteral("toplist");
    options.sourceId = sourceId();
    options.sourceTitle = shownTitle();
    options.sourceSubtitle = m_subtitle.trimmed();
    options.sourceCoverUrl = shownCover();
    runDetached(sendSinglePlay(songCard(song), options, QStringLiteral("[NetEaseToplistDetailPage]")), QStringLiteral("[NetEaseToplistDetailPage] play"));
}

void NetEaseToplistDetailPage::_playAllSongs()
{
    if (m_songs.isEmpty())
        return;
    // A chart with a blank title is named by its subtitle line instead, here and when its songs
    // are added to the current list.
    runDetached(sendCollectionPlay(playableCards(m_songs), QStringLiteral("toplist"), shownCover(), sourceId(),
                                   shownTitle().trimmed().isEmpty() ? subtitleLine() : shownTitle(), subtitleLine(),
                                   QStringLiteral("[NetEaseToplistDetailPage]"), QStringLiteral("play all")),
                QStringLiteral("[NetEaseToplistDetailPage] play all"));
}

void NetEaseToplistDetailPage::_addAllSongsToCurrentPlaylist()
{
    addAllToCurrentList(m_songs, shownTitle().trimmed().isEmpty() ? subtitleLine() : shownTitle(), sourceId(), QStringLiteral("toplist"),
                        QStringLiteral("[NetEaseToplistDetailPage]"));
}

void NetEaseToplistDetailPage::_toggleToplistCollect()
{
    const QString id = m_playlistId.trimmed();
    // The toggle starts only if the base class admits it for this id.
    if (!beginCollectToggle(id))
        return;
    runDetached(toggleCollected(m_service, id, QStringLiteral("playlist"), shownTitle(), false), QStringLiteral("[NetEaseToplistDetailPage] collect"));
}

QList<QString> NetEaseToplistDetailPage::topSheetLabels() const
{
    const S &s = S::of(this);
    // These must keep the order and texts of the options in _showToplistTopActionSheet, which
    // builds its own list.
    return {s.addToCurrentPlayQueue(), s.favoriteAction()};
}

void NetEaseToplistDetailPage::_showToplistTopActionSheet()
{
    const S &s = S::of(this);
    QPointer<NetEaseToplistDetailPage> self(this);
    QList<NetEaseSongActionSheetOption> options;
    options.append({s.addToCurrentPlayQueue(), QStringLiteral("assets/images/icon_add_play.png"),
                    sheetAction(self, [](auto *page) { page->_addAllSongsToCurrentPlaylist(); })});
    // The icon is chosen when the sheet opens, from the state at that moment; the label is the
    // same for both states.
    options.append({s.favoriteAction(),
                    m_isCollected ? QStringLiteral("assets/images/icon_collection_yes.png") : QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                    sheetAction(self, [](auto *page) { page->_toggleToplistCollect(); })});
    showTopSheet(options, shownTitle(), subtitleLine());
}
