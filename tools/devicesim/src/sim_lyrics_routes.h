#pragma once

#include "sim_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace devicesim {

class DeviceSimulator;
struct SimSong;

// The player's lyric service (LRC lyrics for the songs of its library, the AI search, the
// manual search and its caches), the karaoke modes of its streaming apps, and the music
// encyclopedia with its streamed AI answer.
struct SimLyrics {
    bool localEnabled = true;
    bool networkEnabled = false;
    bool aiEnabled = true;
    bool aiDisableAutoScroll = false;
    int cacheClears = 0;                      // clearAllLyricCache calls
    QStringList clearedPaths;                 // clearCurrentLyricCache, by music_path
    QHash<QString, QString> appliedCandidates;  // music_path -> candidate_id

    struct Karaoke {
        QString mode = QStringLiteral("original");
        double guideVocalVolume = 0.2;
        QStringList supportedModes{QStringLiteral("original"), QStringLiteral("guide_vocal"), QStringLiteral("instrumental")};
        bool switching = false;
    };
    QHash<QString, Karaoke> karaoke;  // "package|songId"
    // The managed streaming apps whose songs offer karaoke; others answer as unsupported.
    QStringList karaokePackages{QStringLiteral("com.velmora.kugouhifi"), QStringLiteral("com.velmora.vlmcloudmusic"),
                                QStringLiteral("com.velmora.vlmapplemusic")};
    // Scripted karaoke misbehaviour: every answer's code, an answer about another song, a slow answer.
    int karaokeCode = 0;
    std::optional<QString> karaokeAnswerSongId;
    int karaokeDelayMs = 0;
    int karaokeStateReads = 0;  // getKaraokeState calls

    // Lyrics found under other paths than the library's (streaming-app tracks, fixtures),
    // by music path without its track mark.
    struct Lyric {
        QString lrc;
        QString fetchSource = QStringLiteral("network");
    };
    QHash<QString, Lyric> extraLyrics;
    // Scripted answers of the lyric lookup, by music path ("" for any path): each request takes
    // the next whole body; a null entry answers with an empty body (the client reads no reply).
    QHash<QString, QList<nlohmann::ordered_json>> lyricScripts;
    int lyricDelayMs = 0;

    // Scripted whole replies by route path: each request takes the next one in place of the
    // generated answer; a null entry answers with an empty body (the client reads no reply).
    QHash<QString, QList<nlohmann::ordered_json>> replyScripts;
    // Titles the encyclopedia has no cached entry for (it answers code 404).
    QStringList encyclopediaMissing;
    // Streamed answers whose client hung up before the end.
    int abandonedStreams = 0;

    bool aiAutoParseEnabled = true;
    // The stream endpoint: absent answers as an unknown path in a plain JSON body.
    bool encyclopediaStreamSupported = true;
    // The device hangs up inside the last line of the streamed answer.
    bool cutEncyclopediaStream = false;
    int streamChunkDelayMs = 15;
    // A scripted answer of the stream endpoint in place of the generated one.
    std::optional<HttpAnswer> streamScript;

    static QString lrcFor(const SimSong &song);
    // LRC fixtures: "credits" (lyricist and composer tags), "ai" (the AI author marker),
    // "multiTag" (compressed and out-of-order lines), "long" (2,000 lines, one every 1.5 s).
    static QString lrcFixture(const QString &name);
    static QString encyclopediaText(const QString &title, const QString &artist);
    // The streamed answer as NDJSON lines, one event per sentence, the last one terminal.
    static QByteArray encyclopediaNdjson(const QString &title, const QString &artist);
    // Uneven pieces of a byte string: they cut lines and multi-byte characters anywhere.
    static QList<QByteArray> unevenChunks(const QByteArray &bytes);
};

std::shared_ptr<SimLyrics> installLyricsRoutes(DeviceSimulator &sim);

} // namespace devicesim
