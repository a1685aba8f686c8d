/*
 * Plays a tapped song together with songs of its section as one queue, or alone when such a queue
 * cannot be sent. Both public methods resolve the song id, begin playback feedback and get a
 * token, then reduce the section to a short list of distinct songs. The device's version is asked
 * only when the tapped song is in that list. From there control goes to _sendSnapshot or to
 * _playSingleLegacy, and both hand the same token to _settleFeedback.
 */
#include "neteasemusic/data/services/netease_music_device_control_service.h"

#include "core/utils/log_utils.h"
#include "neteasemusic/data/device/netease_device_commands.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"

using Json = nlohmann::ordered_json;
using Card = NetEaseCard;

namespace {

// The tapped song counts towards this limit, so at most 11 others travel with it.
constexpr int kSnapshotSize = 12;
// Matched exactly against the result of _normalizeSourceCategory, so entries must be spelled as
// that method returns them.
const QStringList kHifiSnapshotCategories{QStringLiteral("hires"), QStringLiteral("surround_sound"), QStringLiteral("master_quality"),
                                          QStringLiteral("high_def_audio")};

void log(const QString &text) { LogUtils::d(QStringLiteral("[NetEaseMusicDeviceControlService] ") + text); }

using Service = NetEaseMusicDeviceControlService;
const auto artistOf = &Service::_artistOf;

// The type is compared trimmed and in lower case, so " Tracks " passes. A card of another type
// still counts as a song when it has a non-blank extSongId.
bool isSongCard(const Card &card)
{
    const QString type = card.resourceType.trimmed().toLower();
    return type == QLatin1String("song") || type == QLatin1String("songs") || type == QLatin1String("track") || type == QLatin1String("tracks")
        || !card.extSongId.value_or(QString()).trimmed().isEmpty();
}

// Up to 12 distinct songs in section order.
QList<Card> snapshotQueue(const QList<Card> &songs, bool songsOnly)
{
    QList<Card> queue;
    // Holds resolved ids, so two cards that resolve to the same song count once and the first
    // one's title and cover are kept.
    QStringList taken;
    for (const Card &card : songs) {
        // Cards past the twelfth distinct song are dropped, even the tapped one; indexOfSong then
        // gives -1 and the callers play it alone.
        if (queue.size() >= kSnapshotSize)
            break;
        if (songsOnly && !isSongCard(card))
            continue;
        const QString id = NetEaseMusicDeviceControlService::resolveSongIdFromCard(card);
        if (id.isEmpty() || taken.contains(id))
            continue;
        taken.append(id);
        queue.append(card);
    }
    return queue;
}

// The place is counted in the reduced queue, not in the section: with songs only, [album, A, A, B]
// becomes [A, B] and B is at 1. -1 means absent.
qsizetype indexOfSong(const QList<Card> &queue, const QString &songId)
{
    for (qsizetype i = 0; i < queue.size(); ++i) {
        if (NetEaseMusicDeviceControlService::resolveSongIdFromCard(queue.at(i)) == songId)
            return i;
    }
    return -1;
}

} // namespace

// What differs between a heart and a HiFi play. The queue must already contain songId, otherwise
// _sendSnapshot marks no track as selected.
struct NetEaseMusicDeviceControlService::SnapshotPlay {
    NetEaseCard card;
    QString songId;
    QList<NetEaseCard> queue;
    QString category;
    // Filled for heart songs; when it is none, the key is left out of the card altogether.
    std::optional<QString> extPlaylistId;
    QString defaultAlbum;
    QString logLine;
    QString logTail;
};

// Builds the card of the chosen song and one track for each queue entry, then sends both in one
// play command. currentIndex is the caller's choice and is independent of the selected mark.
QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::_sendSnapshot(SnapshotPlay play, int currentIndex, int feedbackToken)
{
    const QString requestId = _buildRequestId(play.songId);
    Json card = songCard(play.songId, play.card.title, play.card.subtitle.value_or(QString()), play.card.coverUrl, artistOf(play.card));
    card["resourceType"] = "song";
    card["category"] = play.category.toStdString();
    if (play.extPlaylistId)
        card["extPlaylistId"] = play.extPlaylistId->toStdString();
    card["queueMode"] = "snapshot";
    Json tracks = Json::array();
    for (const Card &song : std::as_const(play.queue)) {
        const QString id = resolveSongIdFromCard(song);
        Json track = songTrack(id, song.title, artistOf(song), song.coverUrl);
        // Each track's album comes from its own card's subtitle; defaultAlbum goes to the play
        // command separately.
        track["album"] = song.subtitle.value_or(QString()).toStdString();
        // The queue holds distinct ids and the callers have checked that the song is in it, so
        // exactly one track gets the mark.
        if (id == play.songId)
            track["selected"] = true;
        tracks.push_back(std::move(track));
    }
    log(play.logLine + QStringLiteral("，requestId=") + requestId + QStringLiteral(", selectedSongId=") + play.songId + QStringLiteral(", trackCount=")
        + QString::number(play.queue.size()) + play.logTail);
    // The play task is handed over without being awaited here, together with the token from the
    // caller's begin, so the feedback is settled by the outcome of this very play.
    co_return co_await _settleFeedback(
        NetEaseDeviceCommands::instance().play(card, play.card.coverUrl.trimmed(), requestId, tracks, currentIndex, play.defaultAlbum.trimmed()),
        feedbackToken);
}

// firstToken is the one the caller already got from begin; settling with it closes the feedback
// that was started before the snapshot was ruled out.
QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::_playSingleLegacy(Card card, int firstToken)
{
    SingleOptions options;
    options.forceLegacy = true;
    co_return co_await _settleFeedback(playSingleFromCard(card, options), firstToken);
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::playHeartSongFromSnapshot(Card card, QList<Card> songs, QString sourceId,
                                                                                      QString defaultAlbum)
{
    const QString songId = resolveSongIdFromCard(card);
    // Checked before begin, so a card without an id leaves no feedback started that nobody would
    // settle.
    if (songId.isEmpty())
        co_return std::nullopt;
    NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
    const int token = feedback.begin(artistOf(card), songId, card.title.trimmed());
    // Heart sections are not filtered by card type; any card with a resolvable id may enter the
    // queue.
    const QList<Card> queue = snapshotQueue(songs, false);
    bool snapshot = false;
    // Without the tapped song in the queue a snapshot is ruled out, so the device need not be
    // asked for its version.
    if (indexOfSong(queue, songId) >= 0)
        snapshot = co_await supportsSnapshotQueueMode();
    if (snapshot) {
        const QString playlist = sourceId.trimmed().isEmpty() ? QStringLiteral("love_song") : sourceId.trimmed();
        SnapshotPlay play{card, songId, queue, QStringLiteral("love_song"), playlist, defaultAlbum,
                          QStringLiteral("发送红心歌曲快照队列"), QStringLiteral(", sourceId=") + playlist};
        // The heart queue starts at its first track; the tapped one is marked selected.
        co_return co_await _sendSnapshot(play, 0, token);
    }
    log(QStringLiteral("快照队列不可用，使用兼容单曲播放，selectedSongId=") + songId + QStringLiteral(", sign=")
        + _deviceServiceVersion.value_or(QStringLiteral("null")));
    co_return co_await _playSingleLegacy(card, token);
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::playHifiSongFromSnapshot(Card card, QList<Card> songs, QString sourceCategory,
                                                                                     QString sourceTitle)
{
    const QString songId = resolveSongIdFromCard(card);
    if (songId.isEmpty())
        co_return std::nullopt;
    NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
    const int token = feedback.begin(artistOf(card), songId, card.title.trimmed());
    const std::optional<QString> category = _normalizeSourceCategory(sourceCategory);
    // Any other category skips the version question and the log line and goes straight to single
    // play.
    if (category && kHifiSnapshotCategories.contains(*category)) {
        const QList<Card> queue = snapshotQueue(songs, true);
        const qsizetype index = indexOfSong(queue, songId);
        bool snapshot = false;
        if (index >= 0)
            snapshot = co_await supportsHifiSnapshotQueueMode();
        if (snapshot) {
            SnapshotPlay play{card, songId, queue, *category, std::nullopt, sourceTitle,
                              QStringLiteral("发送 HiFi 歌曲快照队列"), QStringLiteral(", sourceCategory=") + *category};
            // Unlike the heart queue, this one starts at the tapped song's own place.
            co_return co_await _sendSnapshot(play, int(index), token);
        }
        log(QStringLiteral("HiFi 快照队列不可用，使用兼容单曲播放，selectedSongId=") + songId + QStringLiteral(", sourceCategory=") + *category
            + QStringLiteral(", sign=") + _deviceServiceVersion.value_or(QStringLiteral("null")));
    }
    co_return co_await _playSingleLegacy(card, token);
}
