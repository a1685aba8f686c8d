/*
 * Plays a favourite song on the device and tells the screen which entry is being prepared or is
 * playing. play() turns a tap into a numbered request; one request runs, at most one waits, and a
 * newer tap replaces the waiting one. _drain runs them in turn through _execute, which picks the
 * method for the entry's source and turns exceptions into a message. The highest number marks the
 * newest request, and only that one may report a failure or clear the preparing mark. Whether an
 * entry is playing is read from MusicProvider.
 */
#include "features/unified_favorites/application/favorite_playback_coordinator.h"

#include "applemusic/data/services/apple_music_device_control_service.h"
#include "core/utils/error_text.h"
#include "core/utils/local_track_path_utils.h"
#include "data/models/recent_music_source_resolver.h"
#include "data/models/third_party_music_info.h"
#include "features/unified_favorites/domain/favorite_timed_wait.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>

#include <QCoro/QCoroSignal>

// One tap on its way through the queue. It is held by shared pointer, since the queue, the running
// coroutine and each waiting caller use it, and the notifier has to live until the last of them
// has resumed.
struct FavoritePlaybackCoordinator::Request {
    // Compared with m_counter to tell whether a later request has been made since.
    int id = 0;
    FavoriteItem item;
    QList<FavoriteItem> items;
    FavoriteSectionDefinition definition;
    // Empty until the request ends, which lets _resultOf tell a finished request from one it must
    // wait for.
    std::optional<FavoritePlaybackResult> result;
    FavoriteStepNotifier notifier;

    // The section counts as well: the same song tapped in another section is a separate request,
    // because its queue and its category may differ.
    bool matches(const FavoriteItem &other, const FavoriteSectionDefinition &otherDefinition) const
    {
        return item.stableKey() == other.stableKey() && definition.id == otherDefinition.id;
    }
    // Once only; a second completion changes nothing.
    void complete(FavoritePlaybackResult value)
    {
        if (result)
            return;
        result = std::move(value);
        Q_EMIT notifier.finished();
    }
    // Reported as a success without a message, so the caller of a replaced tap has no error to
    // show.
    void supersede() { complete({true, QString()}); }
};

namespace {

const FavoritePlaybackResult kSucceeded{true, QString()};

FavoritePlaybackResult failed(const QString &message)
{
    return {false, message};
}

// Removes the first marker wherever it stands, not just at the start: "Load: Exception: no route"
// becomes "Load: no route". Text that was nothing but the marker becomes empty, and _execute then
// uses its general message.
QString withoutFirstException(QString text)
{
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, int(qstrlen("Exception: ")));
    return text.trimmed();
}

// Unknown playability counts as playable, so the device gets to decide. Once known, both flags are
// needed: known and playable but without play parameters gives false.
bool applePlayable(bool known, bool playable, bool hasParameters)
{
    return !(known && (!playable || !hasParameters));
}

// The song the playback state shows while an Apple Music play is prepared.
std::optional<MusicModel> applePreview(const FavoriteItem &item)
{
    using T = MusicModel::Text;
    // Either Apple ref kind can give a preview. An empty result, for an unplayable song or another
    // ref, makes _playApple fail before it contacts the device.
    if (const auto *track = std::get_if<AppleTrackFavoriteRef>(&item.ref)) {
        const AppleMusicTrack &t = track->track;
        if (!applePlayable(t.playabilityKnown, t.isPlayable, t.hasPlayParameters))
            return std::nullopt;
        // The subtitle stands in when the artist name is blank or only spaces.
        const QString artist = (t.artistName.trimmed().isEmpty() ? t.subtitle : t.artistName).trimmed();
        return MusicModel::Builder(t.title, t.targetUrl)
            .set(T::title, t.title)
            .set(T::artist, artist)
            .set(T::album, t.albumName)
            .set(T::coverArt, t.artworkUrl)
            .set(MusicModel::Int::duration, t.durationMs)
            .build();
    }
    if (const auto *entry = std::get_if<AppleItemFavoriteRef>(&item.ref)) {
        const AppleMusicItem &i = entry->item;
        if (!applePlayable(i.playabilityKnown, i.isPlayable, i.hasPlayParameters))
            return std::nullopt;
        return MusicModel::Builder(i.title, i.url)
            .set(T::title, i.title)
            .set(T::artist, i.subtitle)
            .set(T::coverArt, i.artworkUrl)
            .build();
    }
    return std::nullopt;
}

KugouDeviceTrack deviceTrackOf(const KugouSongFavoriteRef &song)
{
    KugouDeviceTrack track;
    track.id = song.songId;
    track.title = song.title;
    track.artist = song.artist;
    track.album = song.album;
    track.coverUrl = song.coverUrl;
    track.resourceType = QStringLiteral("song");
    track.qualityLabel = song.qualityLabel;
    track.duration = song.durationMs;
    track.isFavorite = true;
    return track;
}

// The fallback when ids or identities cannot be compared; the entry's subtitle is passed in the
// artist's place.
bool titleRule(const FavoriteItem &item, const MusicProvider &music)
{
    return music.isCurrentSongMatch(item.subtitle, item.title);
}

} // namespace

// Puts the tapped entry first and keeps the play order around it: from A, B, C, D with C tapped
// comes C, D, A, B. An entry that is not in the list is put in front of it, and an empty list
// gives just the entry.
QList<FavoriteItem> rotateFavoriteQueueFromSelection(const QList<FavoriteItem> &items, const FavoriteItem &selected)
{
    if (items.isEmpty())
        return {selected};
    qsizetype position = -1;
    // Looks for the very same object first, so that with repeated entries the tapped copy is found
    // and not the first one with its key. This works only when `selected` refers into `items`; for
    // a copy the key search below decides.
    for (qsizetype i = 0; i < items.size() && position < 0; ++i)
        if (&items.at(i) == &selected)
            position = i;
    const QString key = selected.stableKey();
    for (qsizetype i = 0; i < items.size() && position < 0; ++i)
        if (items.at(i).stableKey() == key)
            position = i;
    if (position < 0) {
        QList<FavoriteItem> out{selected};
        for (const FavoriteItem &item : items)
            if (item.stableKey() != key)
                out.append(item);
        return out;
    }
    if (position == 0)
        return items;
    return items.mid(position) + items.mid(0, position);
}

FavoritePlaybackCoordinator::FavoritePlaybackCoordinator(MdnsDeviceProvider *devices, MusicProvider *music, QObject *parent)
    : QObject(parent), m_devices(devices), m_music(music)
{
}

FavoritePlaybackCoordinator::~FavoritePlaybackCoordinator() = default;

void FavoritePlaybackCoordinator::setConfirmationLimits(std::chrono::milliseconds afterPlay, std::chrono::milliseconds recent,
                                                        std::chrono::milliseconds other)
{
    m_afterPlayConfirmation = afterPlay;
    m_recentConfirmation = recent;
    m_otherConfirmation = other;
}

// Silences changed() but cancels nothing: a running request goes on and its callers still get
// their result. The flag is needed as well, so that receivers connected later are not told either.
void FavoritePlaybackCoordinator::dispose()
{
    m_disposed = true;
    disconnect(this, &FavoritePlaybackCoordinator::changed, nullptr, nullptr);
}

// The result is trimmed and may be empty. Callers test for that before comparing, since two
// missing ids must not count as the same song.
QString FavoritePlaybackCoordinator::sourceSongIdOf(const FavoriteItem &item)
{
    if (const auto *kugou = std::get_if<KugouSongFavoriteRef>(&item.ref))
        return kugou->songId.trimmed();
    if (const auto *card = std::get_if<NetEaseCardFavoriteRef>(&item.ref))
        return NetEaseMusicDeviceControlService::resolveSongIdFromCard(card->card).trimmed();
    if (const auto *track = std::get_if<AppleTrackFavoriteRef>(&item.ref))
        return track->track.resolvedSongId().trimmed();
    if (const auto *entry = std::get_if<AppleItemFavoriteRef>(&item.ref))
        return entry->item.resolvedSongId().trimmed();
    return item.sourceId().trimmed();
}

// A streaming entry can match only while the player reports that same app, and a local one only
// while no app is reported. Ids or identities decide when both sides have them; otherwise title
// and artist do.
bool FavoritePlaybackCoordinator::isPlaybackSelection(const FavoriteItem &item, const MusicProvider &music)
{
    const ThirdPartyMusicInfo *app = music.thirdPartyMusicInfo().get();
    switch (item.source) {
    case FavoriteSource::local: {
        if (app)
            return false;
        // When both models are there, the identity answer is final, even a negative one, so
        // another local song with the same title is not marked.
        const auto *ref = std::get_if<LocalSongFavoriteRef>(&item.ref);
        if (ref && music.currentMusic())
            return music.currentMusic()->hasSamePlaybackIdentity(ref->music);
        return titleRule(item, music);
    }
    case FavoriteSource::recent: {
        const auto *ref = std::get_if<RecentSongFavoriteRef>(&item.ref);
        if (!ref)
            return false;
        const MusicModel *current = music.currentMusic() ? &*music.currentMusic() : nullptr;
        return RecentPlaybackSelectionMatcher::matches(current, app, ref->music, RecentMusicSourceResolver::resolve(ref->music));
    }
    case FavoriteSource::netease: {
        if (!app || !app->isCloudMusic())
            return false;
        const QString playing = ThirdPartyMusicInfo::extractCloudMusicSongId(app->songPath).value_or(QString()).trimmed();
        const QString own = sourceSongIdOf(item);
        // With ids on both sides a mismatch is final: playing 100 against an entry with 200 gives
        // false even if the titles agree.
        if (!playing.isEmpty() && !own.isEmpty())
            return playing == own;
        return titleRule(item, music);
    }
    case FavoriteSource::appleMusic: {
        if (!app || !app->isAppleMusic())
            return false;
        // A play that ended in an error, with nothing playing and no song pending, leaves the
        // entry unselected. While a song is still pending, an error text does not rule the entry
        // out.
        const bool failedHere = !music.errorMessage().value_or(QString()).trimmed().isEmpty() && !music.isPlaying()
                                && music.streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
                                    .pendingSongId().value_or(QString()).trimmed().isEmpty();
        if (failedHere)
            return false;
        const QString playing = ThirdPartyMusicInfo::extractAppleMusicSongId(app->songPath).value_or(QString()).trimmed();
        const QString own = sourceSongIdOf(item);
        if (!playing.isEmpty() && !own.isEmpty())
            return playing == own;
        return titleRule(item, music);
    }
    case FavoriteSource::kugou:
        if (!app || !app->isKugouHifi())
            return false;
        return music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .isCurrentSong(item.subtitle, item.title, sourceSongIdOf(item));
    }
    return false;
}

// The order matters: the coordinator's own mark is tested first, so a tapped entry shows as
// preparing even when it is already the selection. Next comes the song Apple Music has pending,
// then the selection itself.
FavoritePlaybackState FavoritePlaybackCoordinator::stateFor(const FavoriteItem &item, const MusicProvider &music) const
{
    if (item.resourceType != FavoriteResourceType::song)
        return FavoritePlaybackState::idle;
    if (!m_preparingKey.isEmpty() && m_preparingKey == item.stableKey())
        return FavoritePlaybackState::preparing;
    if (item.source == FavoriteSource::appleMusic) {
        const QString pending =
            music.streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).pendingSongId().value_or(QString()).trimmed();
        if (!pending.isEmpty() && pending == sourceSongIdOf(item))
            return FavoritePlaybackState::preparing;
    }
    const bool selected = isPlaybackSelection(item, music);
    // Kugou's preparing flag does not say which song it is for, so it is read only for the entry
    // that is the selection.
    if (selected && item.source == FavoriteSource::kugou
        && music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing())
        return FavoritePlaybackState::preparing;
    return selected ? FavoritePlaybackState::selected : FavoritePlaybackState::idle;
}

// Taking a new number makes every earlier request outdated at once, also the one still running.
// The preparing mark moves to the new entry right away, even if it must wait for its turn.
std::shared_ptr<FavoritePlaybackCoordinator::Request> FavoritePlaybackCoordinator::_newRequest(
    const FavoriteItem &item, const QList<FavoriteItem> &items, const FavoriteSectionDefinition &definition)
{
    auto request = std::make_shared<Request>();
    request->id = ++m_counter;
    request->item = item;
    request->items = items;
    request->definition = definition;
    _markPreparing(item.stableKey());
    return request;
}

// Does nothing when the key stays the same, so a repeated tap on one entry sends no extra
// changed(). An empty key means that nothing is being prepared.
void FavoritePlaybackCoordinator::_markPreparing(const QString &key)
{
    if (m_preparingKey == key)
        return;
    m_preparingKey = key;
    if (!m_disposed)
        Q_EMIT changed();
}

bool FavoritePlaybackCoordinator::_isNewest(const Request &request) const
{
    return request.id == m_counter;
}

// An older request must not wipe the mark of a newer one. If request 1 is still being confirmed
// when request 2 is made, the counter is 2 and the clearing for request 1 does nothing.
void FavoritePlaybackCoordinator::_clearPreparing(const Request &request)
{
    if (_isNewest(request) && m_preparingKey == request.item.stableKey())
        _markPreparing(QString());
}

QCoro::Task<FavoritePlaybackResult> FavoritePlaybackCoordinator::_resultOf(std::shared_ptr<Request> request)
{
    // The result is tested first because a request can end before its caller gets here: _drain
    // runs straight away up to its first real wait. The signal would then already have gone, and
    // awaiting it would not return.
    if (!request->result)
        co_await qCoro(&request->notifier, &FavoriteStepNotifier::finished);
    // A copy: a task's co_return moves from what it is given, and every waiter reads this result.
    co_return FavoritePlaybackResult(*request->result);
}

QCoro::Task<FavoritePlaybackResult> FavoritePlaybackCoordinator::play(FavoriteItem item, QList<FavoriteItem> items,
                                                                     FavoriteSectionDefinition definition)
{
    if (!item.isPlayable)
        co_return failed(QStringLiteral("当前内容暂不可播放"));
    // A second tap on the running entry joins it if nothing waits: both callers get the one
    // result, and the second list of items is not used. With A running and B waiting, a tap on A
    // ends B quietly and queues A again, since the last tap wins.
    if (m_running && m_running->matches(item, definition)) {
        if (!m_waiting)
            co_return co_await _resultOf(m_running);
        // The entry plays again once the running one has ended.
        m_waiting->supersede();
        m_waiting = _newRequest(item, items, definition);
        co_return co_await _resultOf(m_waiting);
    }
    // A repeated tap on the waiting entry joins that request and keeps the list it was made with.
    if (m_waiting && m_waiting->matches(item, definition))
        co_return co_await _resultOf(m_waiting);
    std::shared_ptr<Request> request = _newRequest(item, items, definition);
    if (!m_running) {
        m_running = request;
        // Started without being awaited. m_running is set beforehand because the loop takes its
        // first request from there, and _drain clears it again when the queue is empty.
        _drain();
    } else {
        if (m_waiting)
            m_waiting->supersede();
        m_waiting = request;
    }
    co_return co_await _resultOf(request);
}

// Runs requests one after another until none is left. After the await the coordinator may be gone,
// so members are touched only once `self` has been tested.
QCoro::Task<> FavoritePlaybackCoordinator::_drain()
{
    QPointer<FavoritePlaybackCoordinator> self(this);
    while (self && m_running) {
        std::shared_ptr<Request> request = m_running;
        const FavoritePlaybackResult result = co_await _execute(request);
        if (!self) {
            // The callers still wait on the shared request, so it is completed even though the
            // coordinator no longer exists.
            request->complete(result);
            co_return;
        }
        request->complete(result);
        const FavoriteSource source = request->item.source;
        // For these two sources a successful command does not yet mean that the player shows the
        // song. If it does not, the preparing mark stays until the player confirms or the limit
        // passes. The confirmation is not awaited, so the next request can start meanwhile.
        if (result.success && (source == FavoriteSource::netease || source == FavoriteSource::recent) && m_music
            && !isPlaybackSelection(request->item, *m_music))
            _confirmThenClear(request);
        else
            _clearPreparing(*request);
        // Moves the waiting request up and empties its place in one step; with nothing waiting
        // m_running becomes null and the loop ends.
        m_running = std::exchange(m_waiting, nullptr);
    }
}

QCoro::Task<> FavoritePlaybackCoordinator::_confirmThenClear(std::shared_ptr<Request> request)
{
    QPointer<FavoritePlaybackCoordinator> self(this);
    // The outcome is not used: confirmed or timed out, the mark goes, unless a newer request has
    // taken it over.
    co_await _waitForPlaybackSelection(request->item, m_afterPlayConfirmation);
    if (self)
        _clearPreparing(*request);
}

// True once the player shows the entry, at once if it already does; false when the limit passes or
// there is no music provider. If the provider is destroyed during the wait, the timer still ends
// it.
QCoro::Task<bool> FavoritePlaybackCoordinator::_waitForPlaybackSelection(FavoriteItem item, std::optional<std::chrono::milliseconds> limit)
{
    QPointer<MusicProvider> music = m_music;
    if (!music)
        co_return false;
    if (isPlaybackSelection(item, *music))
        co_return true;
    const std::chrono::milliseconds wait =
        limit.value_or(item.source == FavoriteSource::recent ? m_recentConfirmation : m_otherConfirmation);
    // Watches the playback state until the entry is the selection or the limit passes.
    auto outcome = std::make_shared<std::optional<bool>>();
    // Shared by both callbacks. Whichever comes first sets the outcome, and the other then finds
    // it set and does nothing, so finished() is sent once.
    auto notifier = std::make_shared<FavoriteStepNotifier>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, notifier.get(), [outcome, notifier] {
        if (!*outcome) {
            *outcome = false;
            Q_EMIT notifier->finished();
        }
    });
    const QMetaObject::Connection watch = QObject::connect(music.data(), &MusicProvider::changed, notifier.get(), [outcome, notifier, music, item] {
        if (!*outcome && music && isPlaybackSelection(item, *music)) {
            *outcome = true;
            Q_EMIT notifier->finished();
        }
    });
    // No event can be handled between the connections above and the await below, so neither the
    // timer nor a queued change can end the wait before someone listens.
    timer.start(wait);
    co_await qCoro(notifier.get(), &FavoriteStepNotifier::finished);
    // The callback holds a pointer to the notifier it is connected to; cutting the connection
    // releases it, so the two do not keep each other alive.
    QObject::disconnect(watch);
    co_return outcome->value_or(false);
}

// Turns whatever the source's method does into a result, so _drain does not have to catch a failed
// play.
QCoro::Task<FavoritePlaybackResult> FavoritePlaybackCoordinator::_execute(std::shared_ptr<Request> request)
{
    QPointer<FavoritePlaybackCoordinator> self(this);
    std::optional<FavoritePlaybackResult> result;
    QString error;
    try {
        switch (request->item.source) {
        case FavoriteSource::local: result = co_await _playLocal(request); break;
        case FavoriteSource::recent: result = co_await _playRecent(request); break;
        case FavoriteSource::netease: result = co_await _playNetEase(request); break;
        case FavoriteSource::appleMusic: result = co_await _playApple(request); break;
        case FavoriteSource::kugou: result = co_await _playKugou(request); break;
        }
    } catch (const std::exception &e) {
        error = errorText(e);
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    // A request that is no longer the newest ends quietly, whatever happened.
    if (!self || !_isNewest(*request))
        co_return kSucceeded;
    // Empty here means that the method threw. The exception's text is shown if anything is left of
    // it after clean-up, else the general message.
    if (!result) {
        const QString text = withoutFirstException(error);
        co_return failed(text.isEmpty() ? QStringLiteral("播放失败，请稍后重试") : text);
    }
    co_return *result;
}

QCoro::Task<FavoritePlaybackResult> FavoritePlaybackCoordinator::_playLocal(std::shared_ptr<Request> request)
{
    QPointer<MdnsDeviceProvider> devices = m_devices;
    if (!devices || !devices->isHttpMainPathUsable())
        co_return failed(QStringLiteral("请先连接设备"));
    const auto *ref = std::get_if<LocalSongFavoriteRef>(&request->item.ref);
    if (!ref)
        co_return failed(QStringLiteral("歌曲信息无效"));
    // Copied out of the entry, as the song is used again after the device has answered.
    const MusicModel song = ref->music;
    const QString path = LocalTrackPathUtils::buildPlayMusicAllPath(song.path(), song.trackId());
    if (path.isEmpty())
        co_return failed(QStringLiteral("歌曲路径无效"));
    QPointer<FavoritePlaybackCoordinator> self(this);
    const bool sent = co_await devices->playbackCommands().sendPlayMusicAllViaWebSocket(QStringLiteral("1"), QStringLiteral("FavoriteSongs"),
                                                                     DevicePlayAllOptions{path, song.trackId()});
    if (!sent)
        co_return failed(QStringLiteral("播放失败，请检查设备连接"));
    // The device took the command, but the shown song is changed only if no newer request was made
    // during the await; otherwise this would overwrite the display with a song the user has
    // already left.
    if (self && _isNewest(*request) && m_music) {
        m_music->setCurrentPlayingMusic(song);
        m_music->setPlayingState(true);
    }
    co_return kSucceeded;
}

QCoro::Task<FavoritePlaybackResult> FavoritePlaybackCoordinator::_playRecent(std::shared_ptr<Request> request)
{
    QPointer<MdnsDeviceProvider> devices = m_devices;
    if (!devices || !devices->isHttpMainPathUsable())
        co_return failed(QStringLiteral("请先连接设备"));
    const auto *ref = std::get_if<RecentSongFavoriteRef>(&request->item.ref);
    if (!ref)
        co_return failed(QStringLiteral("歌曲信息无效"));
    const MusicModel song = ref->music;
    const qint64 recordId = ref->recordId;
    const RecentMusicOrigin origin = RecentMusicSourceResolver::resolve(song).origin();
    // Rejected before anything is sent, so a song of unknown origin does not reach the device.
    if (origin == RecentMusicOrigin::unsupported)
        co_return failed(QStringLiteral("暂不支持此歌曲来源"));
    QPointer<FavoritePlaybackCoordinator> self(this);
    const MdnsDeviceProvider::RecentPlayedPlaybackResult played = co_await devices->playbackCommands().playRecentPlayedMusic(song.path(), recordId, song.trackId());
    if (!played.success)
        co_return failed(played.message);
    // Songs of the streaming apps are left to the player's report.
    if (self && _isNewest(*request) && origin == RecentMusicOrigin::local && m_music) {
        m_music->setCurrentPlayingMusic(song);
        m_music->setPlayingState(true);
    }
    co_return kSucceeded;
}

QCoro::Task<FavoritePlaybackResult> FavoritePlaybackCoordinator::_playNetEase(std::shared_ptr<Request> request)
{
    const auto *ref = std::get_if<NetEaseCardFavoriteRef>(&request->item.ref);
    // The tapped song must have an id, because it is put into the queue even when the list does
    // not contain it.
    if (!ref || NetEaseMusicDeviceControlService::resolveSongIdFromCard(ref->card).isEmpty())
        co_return failed(QStringLiteral("歌曲信息无效"));
    QList<FavoriteItem> playable;
    for (const FavoriteItem &entry : std::as_const(request->items))
        if (const auto *card = std::get_if<NetEaseCardFavoriteRef>(&entry.ref))
            if (!NetEaseMusicDeviceControlService::resolveSongIdFromCard(card->card).isEmpty())
                playable.append(entry);
    // Entries without an id were dropped first, so the rotation works on the songs that are really
    // sent. With X, Y, Z where X has no id, a tap on Z gives Z, Y.
    const QList<FavoriteItem> queue = rotateFavoriteQueueFromSelection(playable, request->item);
    const QString category = request->definition.role == FavoriteMembershipRole::liked ? QStringLiteral("favorite_music")
                                                                                         : QStringLiteral("recently_played");
    QList<NetEaseCard> cards;
    for (const FavoriteItem &entry : queue) {
        // std::get cannot throw here: the list was filtered to NetEase cards and the tapped entry
        // was checked above.
        const NetEaseCard &from = std::get<NetEaseCardFavoriteRef>(entry.ref).card;
        const QString songId = NetEaseMusicDeviceControlService::resolveSongIdFromCard(from);
        NetEaseCard card;
        card.id = songId;
        card.extSongId = songId;
        card.title = from.title;
        card.subtitle = from.subtitle;
        card.coverUrl = from.coverUrl;
        card.resourceType = QStringLiteral("song");
        card.category = category;
        // A missing or empty artist is replaced by the subtitle.
        card.artist = from.artist && !from.artist->isEmpty() ? from.artist : from.subtitle;
        card.vipPlayFlag = from.vipPlayFlag;
        cards.append(card);
    }
    QPointer<FavoritePlaybackCoordinator> self(this);
    const FavoriteItem tapped = request->item;
    NetEaseMusicDeviceControlService::CollectionOptions options;
    // Answers true once the player shows the tapped song, and false when the limit for other
    // sources passes or the coordinator is gone. The entry is captured by value, so the callback
    // does not depend on the request.
    options.shouldAppendOnPlayFailure = [self, tapped](NetEaseCard) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->_waitForPlaybackSelection(tapped);
    };
    options.sourceCategory = category;
    options.sourceId = category;
    options.sourceCoverUrl = request->item.artworkUrl;
    options.sourceTitle = request->definition.title;
    const std::optional<nlohmann::ordered_json> answer =
        co_await NetEaseMusicDeviceControlService::instance().playCollectionFromSourceWithVersionMode(cards, options);
    if (NetEaseMusicDeviceControlService::isSuccess(answer))
        co_return kSucceeded;
    co_return failed(NetEaseMusicDeviceControlService::messageOf(answer, QStringLiteral("网易云音乐播放失败")));
}

QCoro::Task<FavoritePlaybackResult> FavoritePlaybackCoordinator::_playApple(std::shared_ptr<Request> request)
{
    const std::optional<MusicModel> preview = applePreview(request->item);
    const QString songId = sourceSongIdOf(request->item);
    // Both are checked before the login call, so an entry that cannot play costs no round trip to
    // the device.
    if (!preview || songId.isEmpty())
        co_return failed(QStringLiteral("歌曲信息无效"));
    AppleMusicDeviceControlService &control = AppleMusicDeviceControlService::instance();
    const AppleMusicDeviceControlService::Answer login = co_await control.login(std::nullopt, std::chrono::milliseconds(10000));
    // Only a confirmed login goes on; the other three states end here with their own message,
    // before the playback state has been touched.
    switch (AppleMusicDeviceControlService::resolveDeviceLoginStatus(login)) {
    case AppleMusicDeviceLoginStatus::loggedIn: break;
    case AppleMusicDeviceLoginStatus::loggedOut: co_return failed(QStringLiteral("请先在设备端登录 Apple Music"));
    case AppleMusicDeviceLoginStatus::timeout: co_return failed(QStringLiteral("Apple Music 登录状态检查超时"));
    case AppleMusicDeviceLoginStatus::unknown: co_return failed(QStringLiteral("Apple Music 登录状态检查失败"));
    }
    QPointer<MusicProvider> music = m_music;
    // The preview is staged before the play command goes out, so the playback state knows the song
    // and its id by the time the player answers.
    if (music)
        music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).stagePlayback(*preview, songId);
    AppleMusicDeviceControlService::Answer answer;
    if (const auto *track = std::get_if<AppleTrackFavoriteRef>(&request->item.ref))
        answer = co_await control.playSingleFromTrack(track->track, QStringLiteral("收藏"));
    else
        answer = co_await control.playSingleFromItem(std::get<AppleItemFavoriteRef>(request->item.ref).item, QStringLiteral("收藏"));
    // A refusal is the playback state's to report when the player does not confirm.
    if (!AppleMusicDeviceControlService::isSuccess(answer) && music)
        music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .deferPlaybackFailure(songId,
                                  AppleMusicDeviceControlService::messageOf(answer, QStringLiteral("Apple Music 播放失败")));
    co_return kSucceeded;
}

QCoro::Task<FavoritePlaybackResult> FavoritePlaybackCoordinator::_playKugou(std::shared_ptr<Request> request)
{
    const auto *ref = std::get_if<KugouSongFavoriteRef>(&request->item.ref);
    if (!ref)
        co_return failed(QStringLiteral("歌曲信息无效"));
    const KugouSongFavoriteRef song = *ref;
    // Shown before the device is asked, so the song appears without waiting for the answer.
    if (m_music)
        m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({song.album, song.artist, song.coverUrl, song.qualityLabel, song.songId, song.title,
                          song.durationMs, true});
    QList<KugouDeviceTrack> tracks;
    int start = 0;
    // `start` is a position in `tracks`, not in the entry list, so skipped entries do not shift
    // it. If the first entry has no id and the third is tapped, the tracks are the second and
    // third and `start` is 1.
    for (const FavoriteItem &entry : std::as_const(request->items)) {
        const auto *other = std::get_if<KugouSongFavoriteRef>(&entry.ref);
        if (!other || other->songId.trimmed().isEmpty())
            continue;
        if (other->songId == song.songId && start == 0 && !tracks.isEmpty())
            start = int(tracks.size());
        tracks.append(deviceTrackOf(*other));
    }
    // With no usable entry in the list, the tapped song is sent alone, so the device does not get
    // an empty list.
    if (tracks.isEmpty()) {
        tracks = {deviceTrackOf(song)};
        start = 0;
    }
    const KugouDeviceSource source{QStringLiteral("favorite_song"), QStringLiteral("favorite_song"), QStringLiteral("收藏歌曲"), QString()};
    const std::optional<nlohmann::ordered_json> answer = co_await KugouMusicDeviceControlService::instance().playTrackList(tracks, start, source);
    if (KugouMusicDeviceControlService::isSuccess(answer))
        co_return kSucceeded;
    co_return failed(KugouMusicDeviceControlService::messageOf(answer, QStringLiteral("KUGOU HiFi播放失败")));
}
