#pragma once

#include <QString>
#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class MusicModel;
class RecentMusicSourceIdentity;

// A track that an app or input on the device plays: a streaming app (Kugou HiFi, the cloud-music app,
// Apple Music, others), the device's own player, its CD app, or a DLNA, AirPlay or Bluetooth renderer.
// A plain value: every field may be absent; MusicProvider replaces its current record whole.
class ThirdPartyMusicInfo
{
public:
    using Json = nlohmann::ordered_json;

    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> albumArtist;
    std::optional<QString> composer;
    std::optional<QString> genre;
    std::optional<qint64> durationMs;
    std::optional<QString> artworkUrl;
    std::optional<QString> artworkThumbnailUrl;
    // The reported "source": an app id, or a renderer or input such as dlna, airplay, cd, bluetooth.
    std::optional<QString> source;
    // The app id of the app that produced the metadata.
    std::optional<QString> metadataKeySource;
    std::optional<QString> format;
    std::optional<double> sampleRateKhz;
    std::optional<qint64> channels;
    std::optional<qint64> bitDepth;
    std::optional<qint64> bitRateKbps;
    std::optional<QString> qualityLabel;
    std::optional<bool> collect;
    // For the three managed services normalised to "external_<app id>:<song id>".
    std::optional<QString> songPath;
    std::optional<qint64> trackId;
    std::optional<qint64> startOffset;
    std::optional<qint64> endOffset;
    std::optional<bool> isAudition;
    std::optional<bool> auditionFinal;
    std::optional<qint64> trialBeginMs;
    std::optional<qint64> trialEndMs;

    static constexpr const char *kKugouHifiAppId = "com.velmora.kugouhifi";
    static constexpr const char *kCloudMusicAppId = "com.velmora.vlmcloudmusic";
    static constexpr const char *kAppleMusicAppId = "com.velmora.vlmapplemusic";
    static constexpr const char *kDevicePlayerAppId = "com.velmora.vlmplayer";
    static constexpr const char *kCdAppId = "com.velmora.vlmcd";
    static constexpr const char *kKugouHifiPathPrefix = "external_com.velmora.kugouhifi:";
    static constexpr const char *kCloudMusicPathPrefix = "external_com.velmora.vlmcloudmusic:";
    static constexpr const char *kAppleMusicPathPrefix = "external_com.velmora.vlmapplemusic:";

    // Tolerant reader of a pushed frame, an HTTP reply or a state message; never fails.
    static ThirdPartyMusicInfo fromJson(const Json &map);

    // Overrides of copyWith; an override left empty keeps the old value, so a field cannot be cleared here.
    struct Overrides {
        std::optional<QString> title, artist, album;
        std::optional<qint64> durationMs;
        std::optional<QString> source, metadataKeySource;
        std::optional<bool> collect;
        std::optional<qint64> trackId;
    };
    ThirdPartyMusicInfo copyWith(const Overrides &o) const;

    // Equality ignores genre, the offsets and the query of both cover URLs (covers are often re-signed).
    bool operator==(const ThirdPartyMusicInfo &other) const;
    bool operator!=(const ThirdPartyMusicInfo &other) const { return !(*this == other); }

    std::optional<QString> actualSource() const;
    bool isKugouHifi() const;
    bool isCloudMusic() const;
    bool isAppleMusic() const;
    bool isKugouAudition() const;
    std::optional<QString> kugouHifiSongId() const;
    std::optional<QString> cloudMusicSongId() const;
    std::optional<QString> appleMusicSongId() const;
    std::optional<QString> kugouHifiRemoteSourceId() const;
    std::optional<QString> cloudMusicRemoteSourceId() const;
    std::optional<QString> appleMusicRemoteSourceId() const;
    std::optional<QString> kugouHifiSourcePlatform() const;
    std::optional<QString> cloudMusicSourcePlatform() const;
    std::optional<QString> appleMusicSourcePlatform() const;
    bool hasDisplayableInfo() const;
    std::optional<QString> formattedDuration() const;
    QString formattedAudioInfo() const;

    static std::optional<QString> buildCloudMusicRemoteSourceId(const std::optional<QString> &id);

    // The song-id grammars of the three services: a path, provider path, URL or bare id gives the id or none.
    static std::optional<QString> extractKugouHifiSongId(const std::optional<QString> &text);
    static std::optional<QString> extractCloudMusicSongId(const std::optional<QString> &text);
    static std::optional<QString> extractAppleMusicSongId(const std::optional<QString> &text);

    static bool isKugouHifiAppId(const std::optional<QString> &id);
    static bool isCloudMusicAppId(const std::optional<QString> &id);
    static bool isAppleMusicAppId(const std::optional<QString> &id);
};

size_t qHash(const ThirdPartyMusicInfo &info, size_t seed = 0) noexcept;

// Whether an item of the recently played list is the track that plays now.
class RecentPlaybackSelectionMatcher
{
public:
    static bool matches(const MusicModel *currentMusic, const ThirdPartyMusicInfo *currentInfo,
                        const MusicModel &item, const RecentMusicSourceIdentity &identity);
};
