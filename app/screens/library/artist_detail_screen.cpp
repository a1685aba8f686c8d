/*
 * Shows one artist's songs page by page and starts playback of the whole list or of one song on
 * the device. Pages come from one of two library calls, chosen by the data source. A play takes a
 * numbered request id, sends the artist context with it, then polls the device until it reports
 * the expected item as playing or the deadline passes. Both kinds of play share one counter, so a
 * newer request makes an older coroutine stop at its next check. The page can close during a
 * co_await, so the play code tests a QPointer before it touches members again.
 */
#include "screens/library/artist_detail_screen.h"

#include "core/utils/error_text.h"
#include "core/utils/local_track_path_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/current_playlist_response.h"
#include "data/models/json_value_readers.h"
#include "data/services/library_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/device_scope.h"
#include "screens/library/album_card_widget.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <QCoro/QCoroTimer>

#include <nlohmann/json.hpp>

namespace {

constexpr int kHeaderHeight = 210;
constexpr int kAvatar = 132;

// Drops the track suffix and the case for comparing paths. _currentItemMatchesMusic compares the
// track numbers separately, so equality here means the same file and not yet the same song.
QString normalizePlaybackPath(const QString &path)
{
    return LocalTrackPathUtils::stripTrackSuffix(path).trimmed().toLower();
}

// Two blank artists become the same word and so compare as equal, while a blank one differs from a
// named one.
QString orUnknown(const QString &artist)
{
    return artist.trimmed().isEmpty() ? QStringLiteral("未知艺术家") : artist;
}

} // namespace

// Keeps no copy of the name, photo or count but reads them from the screen on each paint, so a
// plain update() is enough after the list changes.
class ArtistDetailScreen::Header : public LibraryPageHeader {
public:
    explicit Header(ArtistDetailScreen *screen)
        : LibraryPageHeader(QStringLiteral("artistHeader"), kHeaderHeight)
        , m_screen(screen)
    {
    }

protected:
    void paintHeader(QPainter &painter, const ThemePalette &p) override
    {
        const Params &params = m_screen->params();
        const QRectF avatar((width() - kAvatar) / 2.0, 12, kAvatar, kAvatar);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        // The shadow is painted before the clip is set, or it would be cut off. It reaches 2
        // pixels past the avatar at the sides and 5 below it.
        painter.drawEllipse(avatar.translated(0, 3).adjusted(-2, -2, 2, 2));
        QPainterPath clip;
        clip.addEllipse(avatar);
        painter.save();
        painter.setClipPath(clip);
        if (params.artistPhoto && !params.artistPhoto->isNull()) {
            const QImage &image = *params.artistPhoto;
            // The larger ratio fills the circle and crops the excess: a 264 x 528 photo gets
            // max(0.5, 0.25) = 0.5 and is drawn 132 x 264, losing 66 pixels each at the top and
            // bottom.
            const double scale = std::max(avatar.width() / image.width(), avatar.height() / image.height());
            const QSizeF drawn = QSizeF(image.size()) * scale;
            painter.drawImage(QRectF(avatar.center().x() - drawn.width() / 2, avatar.center().y() - drawn.height() / 2, drawn.width(),
                                     drawn.height()),
                              image);
        } else {
            LibraryCards::buildDefaultAvatar(painter, params.artistName, avatar);
        }
        // Lifts the circular clip; the name and the count below the avatar would otherwise not be
        // visible.
        painter.restore();
        QFont title = p.headlineFont();
        painter.setFont(title);
        painter.setPen(p.primaryText);
        const QRect name(16, int(avatar.bottom()) + 8, width() - 32, QFontMetrics(title).height() + 2);
        painter.drawText(name, Qt::AlignCenter, QFontMetrics(title).elidedText(params.artistName, Qt::ElideRight, name.width()));
        painter.setFont(p.bodyFont());
        painter.setPen(p.secondaryText);
        // Until a total is known this is the number of rows in the list, so it can grow as pages
        // arrive.
        const qint64 count = m_screen->m_total.value_or(m_screen->songs()->rowCount());
        painter.drawText(QRect(16, name.bottom() + 4, width() - 32, 20), Qt::AlignCenter, S::of(this).songsCount(count));
    }

private:
    ArtistDetailScreen *m_screen;
};

ArtistDetailScreen::ArtistDetailScreen(const Params &params, QWidget *parent)
    : LibrarySongPage(S::of(parent).artistDetail(), parent)
    , m_params(params)
    , m_header(new Header(this))
{
    // _actionsConfig and the header need m_params and m_header, which the initializer list has set
    // by now.
    setUp(_actionsConfig(), QStringLiteral("artistDetailScreen"), m_header, kHeaderHeight);
    QPointer<ArtistDetailScreen> self(this);
    setEmptyView(S::of(this).noSong(), S::of(this).noSongsForArtist(), S::of(this).reload(), [this] {
        QCoro::connect(_loadFirstPage(true), this, [] {});
    });
    // The pointer is a parameter and not a capture: a coroutine copies its parameters into its own
    // frame, while captures live in the lambda object, which is gone once the constructor returns,
    // possibly with the load still suspended.
    auto init = [](QPointer<ArtistDetailScreen> self) -> QCoro::Task<> {
        try {
            PreferencesUtils::instance().init();
            if (!self)
                co_return;
            self->m_deviceSn = PreferencesUtils::instance().getDeviceSn();
            co_await self->_loadFirstPage(true);
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            self->setErrorView(QStringLiteral("初始化失败: ") + errorText(error), QString(), [self] {
                if (self)
                    QCoro::connect(self->_loadFirstPage(true), self.data(), [] {});
            });
            self->setView(View::error);
        }
    };
    QCoro::connect(init(self), this, [] {});
}

ArtistDetailScreen::~ArtistDetailScreen()
{
    m_load.cancel(QStringLiteral("page closed"));
    // QPointer guards are cleared only later, in the base class destructor. Until then the raised
    // counter is what makes a pending play count as outdated.
    ++m_playRequestCounter;
}

void ArtistDetailScreen::open(QWidget *context, const Params &params)
{
    // The builder holds its own copy of the params, so it doesn't depend on how long the caller's
    // reference lives.
    AppNavigator::push(context, [params] { return new ArtistDetailScreen(params); },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/artist_detail"), {}}));
}

QCoro::Task<CollectListResponse> ArtistDetailScreen::fetchPage(int page)
{
    if (m_params.dataSource == ArtistDataSource::collectApi)
        co_return co_await DeviceScope::of(this).library().getRecentlyCollected(m_params.artistName, page, kPageSize);
    co_return co_await DeviceScope::of(this).library().getArtistMusicList(m_params.artistName, page);
}

bool ArtistDetailScreen::moreAfter(const CollectListResponse &reply, int loaded, int pageSongs) const
{
    // A known total decides alone: 40 loaded of 95 means more, 95 of 95 means done. Without one, a
    // full page is taken as a sign of more, so a list that exactly fills its last page still
    // answers true there.
    if (m_total)
        return loaded < *m_total;
    Q_UNUSED(reply)
    return pageSongs >= kPageSize;
}

QString ArtistDetailScreen::firstPageError(const CollectListResponse &reply) const
{
    const QString message = m_params.dataSource == ArtistDataSource::collectApi ? QStringLiteral("获取收藏单曲失败") : reply.message;
    return QStringLiteral("加载艺人信息失败: Exception: ") + message;
}

QString ArtistDetailScreen::completeFooterText() const
{
    return S::of(this).noMoreData();
}

void ArtistDetailScreen::listChanged()
{
    m_header->update();
}

QCoro::Task<> ArtistDetailScreen::pullRefresh()
{
    co_await _loadFirstPage(false);
}

// Builds prefix, time and counter joined by dashes, such as "artist-all-5000-3". The counter must
// stay last because _isLatestPlayRequest reads only what follows the last dash; it also keeps two
// ids made in the same millisecond apart. Taking an id outdates all earlier ones.
QString ArtistDetailScreen::_nextPlayRequestId(const QString &prefix)
{
    ++m_playRequestCounter;
    return prefix + u'-' + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + u'-' + QString::number(m_playRequestCounter);
}

bool ArtistDetailScreen::_isLatestPlayRequest(const QString &id) const
{
    const qsizetype dash = id.lastIndexOf(u'-');
    // Text that isn't a number reads as 0, which can equal the counter only before the first
    // request.
    return dash >= 0 && id.mid(dash + 1).toInt() == m_playRequestCounter;
}

// The order of the keys is their priority. A key whose value can't be read as a flag is passed
// over for the next one, and an empty result means "not reported", which callers can tell from a
// reported false.
std::optional<bool> ArtistDetailScreen::_readBool(const nlohmann::ordered_json &map, const QStringList &keys)
{
    if (!map.is_object())
        return std::nullopt;
    for (const QString &key : keys) {
        const auto it = map.find(key.toStdString());
        if (it == map.end())
            continue;
        if (const std::optional<bool> flag = JsonValueReaders::_readFlag(&*it))
            return flag;
    }
    return std::nullopt;
}

// Equal paths aren't enough, since several tracks can share one file. With equal paths, tracks 3
// and 3 match, 3 and 4 don't, no track on either side matches, and a track on one side only
// doesn't. With different or empty paths the titles must agree first; then the track numbers
// decide, or the artists if neither side has a track.
bool ArtistDetailScreen::_currentItemMatchesMusic(const CurrentPlaylistItem &item, const MusicModel &song)
{
    const QString a = normalizePlaybackPath(item.musicPath());
    const QString b = normalizePlaybackPath(song.path());
    // Track numbers start at 1; 0 stands for none. The item's own number comes first, and its path
    // is searched only if that is missing.
    const qint64 itemTrack = item.trackId() >= 1 ? item.trackId() : LocalTrackPathUtils::extractTrackId(item.musicPath()).value_or(0);
    const qint64 songTrack = LocalTrackPathUtils::resolveTrackId(song.path(), song.trackId()).value_or(0);
    if (!a.isEmpty() && !b.isEmpty() && a == b) {
        if (itemTrack < 1 && songTrack < 1)
            return true;
    } else {
        const QString itemTitle = (item.title().isEmpty() ? item.name() : item.title()).trimmed().toLower();
        if (itemTitle.isEmpty() || itemTitle != song.displayTitle().trimmed().toLower())
            return false;
        if (itemTrack < 1 && songTrack < 1) {
            const QString x = orUnknown(item.artist()).trimmed().toLower();
            const QString y = orUnknown(song.artist().value_or(QString())).trimmed().toLower();
            return x == y || x.isEmpty() || y.isEmpty();
        }
    }
    return itemTrack >= 1 && songTrack >= 1 && itemTrack == songTrack;
}

// The arguments are taken by value so that they live in the coroutine frame across the waits. The
// result is false for a timeout, a newer request, a closed page or a missing provider, so callers
// check again whether they are still current before they act on it.
QCoro::Task<bool> ArtistDetailScreen::_confirmContextPlayback(QString id, std::optional<QString> expectedArtistName,
                                                              std::optional<MusicModel> target)
{
    QPointer<ArtistDetailScreen> self(this);
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // The deadline is tested only between rounds. A round begun just before it still sleeps
        // and queries the device, so the whole wait can exceed the limit.
        if (!self || !_isLatestPlayRequest(id) || clock.elapsed() >= kConfirmDeadlineMs)
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(kConfirmPollMs));
        if (!self || !_isLatestPlayRequest(id))
            co_return false;
        MdnsDeviceProvider *provider = mdns();
        if (!provider)
            co_return false;
        const std::optional<CurrentPlaylistItem> item = co_await provider->playbackCommands().getCurrentPlayingMusic(true);
        if (!self || !_isLatestPlayRequest(id))
            co_return false;
        if (!item)
            continue;
        // A given target takes precedence over the artist name. With neither, whatever item is
        // current passes on to the progress check.
        if (target) {
            if (!_currentItemMatchesMusic(*item, *target))
                continue;
        } else if (expectedArtistName && !expectedArtistName->trimmed().isEmpty()) {
            if (item->artist().trimmed().toLower() != expectedArtistName->trimmed().toLower())
                continue;
        }
        const std::optional<nlohmann::ordered_json> progress = co_await provider->playbackCommands().getMusicProgress();
        if (!self || !_isLatestPlayRequest(id))
            co_return false;
        if (!progress)
            continue;
        const std::optional<bool> playing = _readBool(*progress, {QStringLiteral("isPlaying"), QStringLiteral("is_playing"), QStringLiteral("playing")});
        // An explicit playing flag settles the round: false means poll again, even if the same
        // reply reports active playback. The second set of keys counts only when no playing flag
        // can be read.
        if (playing) {
            if (*playing) {
                ++m_confirmations;
                co_return true;
            }
            continue;
        }
        if (_readBool(*progress, {QStringLiteral("hasActivePlayback"), QStringLiteral("has_active_playback")}) == std::optional<bool>(true)) {
            ++m_confirmations;
            co_return true;
        }
    }
}

void ArtistDetailScreen::playAll()
{
    QCoro::connect(_playAll(), this, [] {});
}

QCoro::Task<> ArtistDetailScreen::_playAll()
{
    QPointer<ArtistDetailScreen> self(this);
    if (m_songs->rowCount() == 0) {
        ToastUtils::show(this, QStringLiteral("该艺术家没有歌曲"));
        co_return;
    }
    // The id is taken before the connection check, so a tap outdates the play still in progress
    // even when no connection can be made. An empty list returns earlier and leaves that play
    // alone.
    const QString id = _nextPlayRequestId(QStringLiteral("artist-all"));
    if (!m_actions->ensureConnected())
        co_return;
    try {
        PreferencesUtils::instance().savePlayType(QStringLiteral("artist"));
        if (!_isLatestPlayRequest(id))
            co_return;
        const bool sent = co_await mdns()->playbackCommands().playMusicContextViaHttp(m_params.artistName, QStringLiteral("artist"), id);
        // An outdated request ends without a message, so its late failure isn't shown over the
        // newer play.
        if (!self || !_isLatestPlayRequest(id))
            co_return;
        if (!sent) {
            ToastUtils::show(this, QStringLiteral("发送播放全部指令失败"));
            co_return;
        }
        const bool confirmed = co_await _confirmContextPlayback(id, m_params.artistName, std::nullopt);
        if (!self || !_isLatestPlayRequest(id))
            co_return;
        if (confirmed) {
            if (MusicProvider *provider = music())
                provider->setPlayingState(true);
        } else {
            // The command was already accepted for sending, so a missing confirmation is just
            // logged and the local playing state stays as it was.
            LogUtils::i(QStringLiteral("ArtistDetailScreen: play-all confirmation timed out for ") + m_params.artistName);
        }
    } catch (const std::exception &error) {
        // The exception may arrive after the page is gone, so self has to be tested first; the id
        // check and the toast both use the page.
        if (self && _isLatestPlayRequest(id))
            ToastUtils::show(this, QStringLiteral("HTTP播放全部操作失败: ") + errorText(error));
    }
}

void ArtistDetailScreen::playSong(int row)
{
    // The song is passed by value, so the coroutine keeps its own copy even if a reload replaces
    // the model's rows while it waits.
    if (const MusicModel *song = m_songs->songAt(row))
        QCoro::connect(_playMusic(*song), this, [] {});
}

QCoro::Task<> ArtistDetailScreen::_playMusic(MusicModel song)
{
    QPointer<ArtistDetailScreen> self(this);
    const QString id = _nextPlayRequestId(QStringLiteral("artist"));
    if (!m_actions->ensureConnected())
        co_return;
    try {
        PreferencesUtils::instance().savePlayType(QStringLiteral("single"));
        if (!_isLatestPlayRequest(id))
            co_return;
        MdnsDeviceProvider::ContextPlayOptions target;
        target.targetPath = song.path();
        target.targetTitle = songTitleOrName(song);
        // Falls back on the numeric id as text: without a music id, id 42 is sent as "42". If both
        // are missing the field stays empty.
        target.targetMusicId = song.musicId() ? song.musicId() : (song.id() ? std::optional<QString>(QString::number(*song.id())) : std::nullopt);
        target.trackId = song.trackId();
        // A single song is sent as the same artist context as play-all; the target says which song
        // in it is meant.
        const bool sent = co_await mdns()->playbackCommands().playMusicContextViaHttp(m_params.artistName, QStringLiteral("artist"), id, target);
        if (!self || !_isLatestPlayRequest(id))
            co_return;
        if (!sent) {
            ToastUtils::show(this, QStringLiteral("发送播放指令失败"));
            co_return;
        }
        const bool confirmed = co_await _confirmContextPlayback(id, std::nullopt, song);
        if (!self || !_isLatestPlayRequest(id))
            co_return;
        if (!confirmed) {
            LogUtils::i(QStringLiteral("ArtistDetailScreen: playback confirmation timed out for ") + song.displayTitle());
            co_return;
        }
        if (MusicProvider *provider = music()) {
            // The song is set as the current one only when a device serial number was read at
            // start; otherwise just the playing state changes.
            if (!m_deviceSn.value_or(QString()).isEmpty())
                provider->setCurrentPlayingMusic(song);
            else
                provider->setPlayingState(true);
        }
    } catch (const std::exception &error) {
        if (self && _isLatestPlayRequest(id))
            ToastUtils::show(this, QStringLiteral("HTTP播放操作失败: ") + errorText(error));
    }
}

SongListActions::Config ArtistDetailScreen::_actionsConfig()
{
    QPointer<ArtistDetailScreen> self(this);
    // The condition is worked out at each call and gives false once the page is gone, so the
    // config may outlive the page.
    SongListActions::Config config = libraryActions(MusicDetailBottomSheet::Variant::artist, [self] {
        return self && self->m_params.dataSource == ArtistDataSource::artistApi;
    });
    config.texts = [](SongListActions::Texts &texts, const S &) {
        texts.addedToQueue = QStringLiteral("添加到播放列表成功");
        texts.addToQueueRefused = QStringLiteral("添加到播放列表失败，请检查设备连接");
        texts.favoriteDone = [](const MusicModel &song, bool favorite) {
            return (favorite ? QStringLiteral("已收藏: ") : QStringLiteral("已取消收藏: ")) + song.displayTitle();
        };
        texts.favoriteRefused = QStringLiteral("收藏操作失败，请检查设备连接");
    };
    return config;
}
