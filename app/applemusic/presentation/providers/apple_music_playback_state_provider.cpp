/*
 * Turns playback reports arriving as WebSocket text into the state a song row can show. A message
 * passes a text filter, is decoded into a Report, is checked against the current request, and then
 * updates the preparing id, the playing id and the set of songs found unplayable. Each applied
 * report ends in one changed signal carrying the affected song ids. The query methods read the
 * same ids and trim their argument first, since the stored ids were trimmed on decoding.
 */
#include "applemusic/presentation/providers/apple_music_playback_state_provider.h"

#include "core/utils/json_utils.h"
#include "data/services/websocket_service.h"

#include <nlohmann/json.hpp>

#include <optional>

using Json = nlohmann::ordered_json;

namespace {

const QLatin1String kReportType("appleMusicPlaybackState");

QString valueText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed();
    // Numbers and other non-string values become their JSON text, so a songId of 123 and one of
    // "123" both compare as 123.
    return QString::fromStdString(value.dump()).trimmed();
}

// The camel-case key when present and not null, else the snake-case one.
QString readKey(const Json &object, const char *camel, const char *snake)
{
    const auto it = object.find(camel);
    // Only a missing or null camel-case key falls through; an empty string there counts as present
    // and wins.
    if (it != object.end() && !it->is_null())
        return valueText(*it);
    const auto other = object.find(snake);
    return other != object.end() ? valueText(*other) : QString();
}

} // namespace

QString visualPlaybackStateText(AppleMusicVisualPlaybackState state)
{
    // Indexed by the enum's integer value, so names and enumerators must stay in the same order
    // and number.
    static const char *const kNames[] = {"idle", "preparing", "playing", "unplayable"};
    return QStringLiteral("AppleMusicVisualPlaybackState.") + QLatin1String(kNames[int(state)]);
}

AppleMusicPlaybackStateProvider::AppleMusicPlaybackStateProvider(QObject *parent)
    : QObject(parent)
{
    m_subscription = connect(&WebSocketService::instance(), &WebSocketService::messageReceived, this,
                             &AppleMusicPlaybackStateProvider::_handleMessage);
}

AppleMusicPlaybackStateProvider::~AppleMusicPlaybackStateProvider() { disconnect(m_subscription); }

bool AppleMusicPlaybackStateProvider::isPreparing(const QString &songId) const
{
    const QString id = songId.trimmed();
    // An empty stored id means no song is preparing, so without the emptiness test a blank songId
    // would match it.
    return !id.isEmpty() && id == m_preparingSongId;
}

bool AppleMusicPlaybackStateProvider::isPlaying(const QString &songId) const
{
    const QString id = songId.trimmed();
    return !id.isEmpty() && id == m_playingSongId;
}

bool AppleMusicPlaybackStateProvider::isRuntimeUnplayable(const QString &songId) const { return m_runtimeUnplayable.contains(songId.trimmed()); }

AppleMusicVisualPlaybackState AppleMusicPlaybackStateProvider::resolveVisualState(const QString &songId, bool knownUnplayable) const
{
    const QString id = songId.trimmed();
    if (id.isEmpty())
        return AppleMusicVisualPlaybackState::idle;
    // The order of the tests is the precedence: unplayable hides playing, and playing hides
    // preparing.
    if (knownUnplayable || m_runtimeUnplayable.contains(id))
        return AppleMusicVisualPlaybackState::unplayable;
    if (id == m_playingSongId)
        return AppleMusicVisualPlaybackState::playing;
    if (id == m_preparingSongId)
        return AppleMusicVisualPlaybackState::preparing;
    return AppleMusicVisualPlaybackState::idle;
}

std::optional<AppleMusicPlaybackStateProvider::Report> AppleMusicPlaybackStateProvider::_decodeMessage(const QString &text)
{
    const QByteArray raw = text.toUtf8();
    const Json decoded = parseJsonOrDiscarded(raw);
    if (decoded.is_discarded() || !decoded.is_object())
        return std::nullopt;
    Report report;
    report.type = readKey(decoded, "type", "type");
    report.state = readKey(decoded, "state", "state");
    report.requestId = readKey(decoded, "requestId", "request_id");
    report.songId = readKey(decoded, "songId", "song_id");
    report.nextSongId = readKey(decoded, "nextSongId", "next_song_id");
    return report;
}

bool AppleMusicPlaybackStateProvider::_shouldAccept(const Report &report) const
{
    static const QSet<QString> kAlways{QStringLiteral("preparing"),      QStringLiteral("playing"),       QStringLiteral("unplayable"),
                                       QStringLiteral("skipped"),        QStringLiteral("playback_error"), QStringLiteral("network_error"),
                                       QStringLiteral("stopped")};
    // "failed" is not in the set, so it has to belong to the current request. With current request
    // r2, a "failed" from r1 for song 5 still passes if 5 is playing or preparing, and is dropped
    // otherwise.
    if (kAlways.contains(report.state) || report.requestId.isEmpty() || m_currentRequestId.isEmpty() || report.requestId == m_currentRequestId)
        return true;
    // An empty song id would equal an empty stored id below and let an unrelated report through.
    if (report.songId.isEmpty())
        return false;
    return report.songId == m_playingSongId || report.songId == m_preparingSongId;
}

void AppleMusicPlaybackStateProvider::_handleMessage(const QString &text)
{
    // Every device message comes here: the cheap test first, the decode only for reports.
    if (!text.contains(kReportType))
        return;
    const std::optional<Report> report = _decodeMessage(text);
    // The text filter also matches the name elsewhere in a message, so the decoded type is
    // compared too.
    if (!report || report->type != kReportType || !_shouldAccept(*report))
        return;
    const QString &state = report->state;
    const QString &song = report->songId;
    // Collected before the ids change, so songs that lose their state are announced as well as
    // those that gain one.
    QSet<QString> touched{m_preparingSongId, m_playingSongId, song, report->nextSongId};
    if (state == QLatin1String("preparing")) {
        m_currentRequestId = report->requestId;
        m_preparingSongId = song;
        if (m_playingSongId == song)
            m_playingSongId.clear();
    } else if (state == QLatin1String("playing")) {
        m_currentRequestId = report->requestId;
        m_preparingSongId.clear();
        m_playingSongId = song;
        // A song that does play loses its earlier unplayable mark.
        if (!song.isEmpty())
            m_runtimeUnplayable.remove(song);
    } else if (state == QLatin1String("unplayable") || state == QLatin1String("skipped")) {
        if (!song.isEmpty())
            m_runtimeUnplayable.insert(song);
        if (m_preparingSongId == song)
            m_preparingSongId.clear();
        if (m_playingSongId == song)
            m_playingSongId.clear();
        // If song 5 is skipped with next song 6, 5 is marked unplayable and 6 shows as preparing
        // before any report of its own.
        if (!report->nextSongId.isEmpty())
            m_preparingSongId = report->nextSongId;
    } else if (state == QLatin1String("failed") || state == QLatin1String("playback_error") || state == QLatin1String("network_error")) {
        // A failure that names no song clears the preparing id but leaves a playing song alone.
        if (m_preparingSongId == song || song.isEmpty())
            m_preparingSongId.clear();
        if (m_playingSongId == song)
            m_playingSongId.clear();
    } else if (state == QLatin1String("stopped")) {
        // With no current request, _shouldAccept lets the next report through whatever its request
        // id. The unplayable marks survive a stop.
        m_currentRequestId.clear();
        m_preparingSongId.clear();
        m_playingSongId.clear();
    } else {
        // An unknown state changes nothing and emits nothing.
        return;
    }
    // Unset ids went in as empty strings. The set may end up empty, and the signal is still sent.
    touched.remove(QString());
    Q_EMIT changed(touched);
}
