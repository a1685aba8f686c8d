/*
 * Shared support for the MusicProvider tests: access to the provider's internals, clocks moved by
 * hand, and short builders for songs and JSON fixtures. The access struct forwards to internal
 * methods or reads and writes fields directly, so a test can run a progress tick or a pushed
 * message at once, without waiting for a timer or a socket. The builders turn compact literals
 * into the model types that the provider takes.
 */
#pragma once

#include "data/models/third_party_music_info.h"
#include "data/models/music_model.h"
#include "providers/music_provider.h"

#include <QtCore/QDateTime>

#include <nlohmann/json.hpp>

#include <memory>

// Reaches the provider's internals that only timers and the WebSocket drive.
struct MusicProviderTestAccess {
    static void tick(MusicProvider &p) { p._onProgressTick(); }
    // Defined in the source file, which includes QTimer; using the timer needs its full type.
    static bool timerRunning(const MusicProvider &p);
    static int timerInterval(const MusicProvider &p);
    static void message(MusicProvider &p, const QString &text) { p._handleWebSocketMessage(text); }
    static const PlaybackTimeline &timeline(const MusicProvider &p) { return p._timeline; }
    static std::optional<qint64> pendingSeek(const MusicProvider &p) { return p._pendingSeekTargetMs; }
    static void setThirdParty(MusicProvider &p, const ThirdPartyMusicInfo &info)
    {
        // Stores a copy in the field directly, so none of the provider's message handling runs and
        // related fields keep their values. The other setters here work in the same way.
        p._thirdPartyMusicInfo = std::make_shared<const ThirdPartyMusicInfo>(info);
    }
    static void clearCurrentMusic(MusicProvider &p) { p._currentMusic.reset(); }
    static void setV2Package(MusicProvider &p, const QString &package) { p._v2PackageName = package; }
    static void setActivePackage(MusicProvider &p, const QString &package) { p._activePlaybackPackageName = package; }
    static void setLastThirdPartyMetadataAt(MusicProvider &p, const QDateTime &at) { p._lastThirdPartyMetadataAt = at; }
    static QString identifier(const ThirdPartyMusicInfo *info, const MusicModel *model)
    {
        return MusicProvider::_getMusicIdentifier(info, model);
    }
    static QString artistList(const QString &text) { return MusicProvider::_normalizeArtistList(text); }
    static QString comparablePath(const QString &text) { return MusicProvider::_normalizeComparablePlaybackPath(text); }
    static bool weak(const MusicModel &a, const MusicModel &b) { return MusicProvider::_matchesWeakLocalMetadata(a, b); }
    static bool byTrack(const MusicModel &a, const MusicModel &b) { return MusicProvider::_matchesTrackMetadata(a, b); }
    static bool internalPackage(const QString &t) { return MusicProvider::_isInternalPlaybackPackage(t); }
    static bool appPackage(const QString &t) { return MusicProvider::_isThirdPartyAppMetadataSource(t); }
    static bool localAlias(const std::optional<QString> &t) { return MusicProvider::_isVlmLocalSourceAlias(t); }
    static bool sameAsCurrentLocal(const MusicProvider &p, const ThirdPartyMusicInfo &info)
    {
        return p._isSameAsCurrentLocalSong(info);
    }
    static bool progressForOtherSong(const MusicProvider &p, const std::optional<QString> &artist,
                                     const std::optional<QString> &mediaId, const std::optional<QString> &package,
                                     const std::optional<QString> &title)
    {
        return p._shouldIgnoreProgressForDifferentSong(artist, mediaId, package, title);
    }
};

namespace mptest {

// A wall clock and a monotonic clock that tests move by hand.
struct FakeClocks {
    // A fixed start makes results independent of the real time. The monotonic value is unrelated
    // to it, so a mix-up of the two clocks gives a clearly wrong number.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0));
    qint64 elapsed = 100000;

    // Moves both clocks by the same amount, as real time would; set one field alone to imitate a
    // changed wall clock.
    void advance(qint64 ms)
    {
        now = now.addMSecs(ms);
        elapsed += ms;
    }
    MusicProvider::Clocks clocks()
    {
        // Both functions capture this, so the FakeClocks object has to stay in place and outlive
        // the provider that uses them.
        return {[this] { return now; }, [this] { return elapsed; }};
    }
};

using Json = nlohmann::ordered_json;

// Fixtures are written with single quotes to keep them readable.
inline Json quoted(const char *json)
{
    // Every single quote is replaced, so a fixture value cannot contain an apostrophe. Text that
    // is not valid JSON afterwards makes parse throw.
    QString text = QString::fromUtf8(json);
    return Json::parse(text.replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}

// The title goes in twice, to the constructor and as the title field. Omitted arguments are passed
// on as empty optionals.
inline MusicModel song(const QString &title, const QString &path, std::optional<QString> artist = std::nullopt,
                       std::optional<qint64> durationMs = std::nullopt, std::optional<qint64> trackId = std::nullopt)
{
    MusicModel::Builder b(title, path);
    b.set(MusicModel::Text::title, title);
    b.set(MusicModel::Text::artist, artist);
    b.set(MusicModel::Int::duration, durationMs);
    b.set(MusicModel::Int::trackId, trackId);
    return b.build();
}

inline ThirdPartyMusicInfo info(const char *json) { return ThirdPartyMusicInfo::fromJson(quoted(json)); }

} // namespace mptest
