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
    bool networkEnabled = true;
    bool aiEnabled = true;
    bool aiDisableAutoScroll = false;
    int cacheClears = 0;                      // clearAllLyricCache calls
    QStringList clearedPaths;                 // clearCurrentLyricCache, by music_path
    QHash<QString, QString> appliedCandidates;  // music_path -> candidate_id

    struct Karaoke {
        QString mode = QStringLiteral("original");
        double guideVocalVolume = 0.2;
    };
    QHash<QString, Karaoke> karaoke;  // "package|songId"
    // Songs of the streaming apps that offer karaoke; others answer as unsupported.
    QStringList karaokePackages{QStringLiteral("com.kugou.android")};

    bool aiAutoParseEnabled = true;
    // The stream endpoint: absent answers as an unknown path in a plain JSON body.
    bool encyclopediaStreamSupported = true;
    // The device hangs up inside the last line of the streamed answer.
    bool cutEncyclopediaStream = false;
    int streamChunkDelayMs = 15;
    // A scripted answer of the stream endpoint in place of the generated one.
    std::optional<HttpAnswer> streamScript;

    static QString lrcFor(const SimSong &song);
    static QString encyclopediaText(const QString &title, const QString &artist);
    // The streamed answer as NDJSON lines, one event per sentence, the last one terminal.
    static QByteArray encyclopediaNdjson(const QString &title, const QString &artist);
    // Uneven pieces of a byte string: they cut lines and multi-byte characters anywhere.
    static QList<QByteArray> unevenChunks(const QByteArray &bytes);
};

std::shared_ptr<SimLyrics> installLyricsRoutes(DeviceSimulator &sim);

} // namespace devicesim
