#pragma once

#include "data/models/dac_audio_format_info.h"
#include "data/models/dac_playback_state.h"
#include "data/models/music_model.h"
#include "data/models/service_info.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

#include <memory>

class MusicProvider;
class ThirdPartyMusicInfo;

// What the app knows is playing, as far as the DAC player uses it.
struct DacPlayerMusicState {
    std::optional<QString> packageName;
    std::shared_ptr<const ThirdPartyMusicInfo> streaming;
    std::optional<MusicModel> library;

    static DacPlayerMusicState of(const MusicProvider *music);
};

// What the DAC player shows, decided from the DAC's own report and, when the DAC plays from a
// streaming input, from the app's now-playing state. Pure rules, open to tests.
struct DacPlayerDisplay {
    QStringList sourceLabels;
    bool fallbackAllowed = false;
    std::optional<QString> logoAsset;
    std::optional<QString> headerText;
    bool preferRealtime = false;
    QString title;
    QString artist;
    std::optional<QString> artworkUrl;
    // The decode format when it is current (a stale one counts as none).
    std::optional<DacAudioFormatInfo> decodeFormat;
    // The streaming track the quality row may use (only with the fallback).
    std::optional<QString> streamingTitle;
    std::optional<QString> streamingFormat;
    QString streamingAudioInfo;
    bool hasStreamingTrack = false;
    QString badge;
    QString detail;
    bool hasAudioQualityInfo = false;

    // The one line of the display decision the page logs when it changed.
    QString decisionLine(const DacPlaybackState &playback) const;
};

class DacPlayerRules {
public:
    static inline const QString kSpotifyLogo = QStringLiteral("assets/images/svg/dac_spotify.svg");
    static inline const QString kTidalLogo = QStringLiteral("assets/images/svg/dac_tidal.svg");
    static inline const QString kUnknownArtist = QStringLiteral("未知艺术家");
    static inline const QString kDecisionPrefix = QStringLiteral("DAC详情页数据显示决策 ");

    static DacPlayerDisplay decide(const DacPlaybackState &playback, const std::optional<ServiceInfo> &device,
                                   const DacPlayerMusicState &music, const QString &coverBaseUrl);

    static bool _allowsMusicProviderFallback(const QStringList &labels);
    static std::optional<QString> _providerLogoAsset(const QStringList &labels);
    static std::optional<QString> _providerHeaderText(const QStringList &labels, const std::optional<QString> &providerName);
    static bool _shouldPreferRealtimeInfo(const QStringList &labels, const ThirdPartyMusicInfo *streaming);
    static std::optional<QString> _realtimeArtworkUrl(const ThirdPartyMusicInfo *streaming);
    static std::optional<QString> _firstRemoteArtwork(const QList<std::optional<QString>> &values);
    static std::optional<QString> _firstNonEmptyText(const QList<std::optional<QString>> &values);
    static std::optional<QString> _formatAudioFormat(const std::optional<QString> &format);
    // Times of an hour or more read h:mm:ss, shorter ones mm:ss; none or 0 reads "00:00".
    static QString _formatTime(std::optional<qint64> ms);
    // Seeking needs the session, a duration and the DAC's seek capability.
    static bool _canSeek(bool hasNetRemoteSession, const DacPlaybackState &playback);
};
