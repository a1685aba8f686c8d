/*
 * Turns playback reports from the device WebSocket into marks kept in PlaybackMarks under
 * MarkSource::apple. A message passes a text test, the JSON decode, the type check and
 * _shouldAccept before it changes anything. The object itself holds just the current request id,
 * against which later reports are judged; the song queries read the marks, and their changes are
 * passed on as changed().
 */
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"

#include "core/utils/json_utils.h"
#include "data/services/websocket_service.h"

#include <nlohmann/json.hpp>

#include <optional>

using Json = nlohmann::ordered_json;

namespace {

const QLatin1String kReportType("appleMusicPlaybackState");

// Values that are not strings are written as JSON text, so a numeric id 42 becomes "42" and can be
// compared with ids sent as strings.
QString valueText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed();
    return QString::fromStdString(value.dump()).trimmed();
}

// The camel-case key when present and not null, else the snake-case one.
QString readKey(const Json &object, const char *camel, const char *snake)
{
    // An empty string counts as present here: the snake-case key is consulted only when this one
    // is missing or null.
    const auto it = object.find(camel);
    if (it != object.end() && !it->is_null())
        return valueText(*it);
    const auto other = object.find(snake);
    return other != object.end() ? valueText(*other) : QString();
}

} // namespace

QString visualPlaybackStateText(AppleMusicVisualPlaybackState state)
{
    return QStringLiteral("AppleMusicVisualPlaybackState.") + markName(state);
}

AppleMusicPlaybackStateProvider::AppleMusicPlaybackStateProvider(QObject *parent, PlaybackMarks *marks)
    : QObject(parent)
    , m_marks(marks ? marks : new PlaybackMarks(this))
{
    // Comes before the connect below, so clearing leftover marks is not announced through
    // changed(). Marks passed in may be shared with other sources, which is why the slot filters
    // by source.
    m_marks->forget(MarkSource::apple);
    connect(m_marks, &PlaybackMarks::changed, this, [this](MarkSource source, const QSet<QString> &songIds) {
        if (source == MarkSource::apple)
            Q_EMIT changed(songIds);
    });
    m_subscription = connect(&WebSocketService::instance(), &WebSocketService::messageReceived, this,
                             &AppleMusicPlaybackStateProvider::_handleMessage);
}

// Reports are cut off first. Marks owned elsewhere live on, so this source's entries are removed
// from them; the blocker keeps that from emitting changed() out of an object being destroyed.
// Marks created here are children and go with it.
AppleMusicPlaybackStateProvider::~AppleMusicPlaybackStateProvider()
{
    disconnect(m_subscription);
    if (m_marks && m_marks->parent() != this) {
        const QSignalBlocker quiet(this);
        m_marks->forget(MarkSource::apple);
    }
}

QString AppleMusicPlaybackStateProvider::preparingSongId() const { return m_marks->pendingSongId(MarkSource::apple).value_or(QString()); }

QString AppleMusicPlaybackStateProvider::playingSongId() const { return m_marks->reportedPlaying(MarkSource::apple); }

bool AppleMusicPlaybackStateProvider::isPreparing(const QString &songId) const
{
    const QString id = songId.trimmed();
    // With nothing preparing, preparingSongId is empty, so without the first test a blank id would
    // count as preparing.
    return !id.isEmpty() && id == preparingSongId();
}

bool AppleMusicPlaybackStateProvider::isPlaying(const QString &songId) const
{
    const QString id = songId.trimmed();
    return !id.isEmpty() && id == playingSongId();
}

AppleMusicVisualPlaybackState AppleMusicPlaybackStateProvider::resolveVisualState(const QString &songId, bool knownUnplayable) const
{
    return m_marks->markOf(MarkSource::apple, MarkSong{songId, {}, {}, knownUnplayable});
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

// Stops a late report of an older request from disturbing the current one. With current request
// "r2", a "failed" from "r1" passes only if its song is the one playing or preparing. The listed
// states pass whatever their id, as does any report while no request is current.
bool AppleMusicPlaybackStateProvider::_shouldAccept(const Report &report) const
{
    static const QSet<QString> kAlways{QStringLiteral("preparing"),      QStringLiteral("playing"),       QStringLiteral("unplayable"),
                                       QStringLiteral("skipped"),        QStringLiteral("playback_error"), QStringLiteral("network_error"),
                                       QStringLiteral("stopped")};
    if (kAlways.contains(report.state) || report.requestId.isEmpty() || m_currentRequestId.isEmpty() || report.requestId == m_currentRequestId)
        return true;
    if (report.songId.isEmpty())
        return false;
    return report.songId == playingSongId() || report.songId == preparingSongId();
}

void AppleMusicPlaybackStateProvider::_handleMessage(const QString &text)
{
    // Every device message comes here: the cheap test first, the decode only for reports.
    if (!text.contains(kReportType))
        return;
    const std::optional<Report> report = _decodeMessage(text);
    // The text test also matches messages that mention the name elsewhere, so the type itself is
    // checked here.
    if (!report || report->type != kReportType || !_shouldAccept(*report))
        return;
    const QString &state = report->state;
    const QString &song = report->songId;
    if (state == QLatin1String("preparing")) {
        // Set before the mark, so that slots run by the resulting changed() already read the new
        // request id.
        m_currentRequestId = report->requestId;
        m_marks->reportPreparing(MarkSource::apple, song);
    } else if (state == QLatin1String("playing")) {
        m_currentRequestId = report->requestId;
        m_marks->reportPlaying(MarkSource::apple, song);
    } else if (state == QLatin1String("unplayable") || state == QLatin1String("skipped")) {
        m_marks->reportUnplayable(MarkSource::apple, song, report->nextSongId);
    } else if (state == QLatin1String("failed") || state == QLatin1String("playback_error") || state == QLatin1String("network_error")) {
        m_marks->reportFailed(MarkSource::apple, song);
    } else if (state == QLatin1String("stopped")) {
        // With the id cleared, reports of any request are accepted until the next preparing or
        // playing report sets one.
        m_currentRequestId.clear();
        m_marks->reportStopped(MarkSource::apple);
    }
}
