#pragma once

#include "core/utils/optional_text.h"

#include <QtCore/QString>

#include <optional>

class MusicModel;
class ThirdPartyMusicInfo;

// Where the current track comes from.
enum class MusicSourceType { local, cd, dlna, airplay, baiduNetdisk, webdav, qdock, thirdParty };

// The rules of the now-playing page that depend on nothing but their inputs: sources and their
// icons, quality labels and badges, transport enablement and play-mode order, the layout measures
// and the encyclopedia's texts. The page and the mini player read them; tests pin them as tables.
namespace MusicScreenRules {

inline constexpr const char *kCloudMusicPackage = "com.velmora.vlmcloudmusic";
inline constexpr const char *kKugouHifiPackage = "com.velmora.kugouhifi";
inline constexpr const char *kAppleMusicPackage = "com.velmora.vlmapplemusic";

// The text trimmed; none for no text or a blank one (the app's shared rule, under the name the
// player's rules have always used).
inline constexpr auto _trimToNull = &trimmedNonBlank;

// ---- Sources.
MusicSourceType _resolveMusicSourceFromString(const std::optional<QString> &text);
MusicSourceType _resolveCurrentMusicSource(const std::optional<QString> &currentAudioInput);
QString _resolvePlaylistSourceFromValue(const std::optional<QString> &value);
QString _resolveMusicModelSource(const MusicModel &song);
bool _looksLikeRemoteAudioUrl(const QString &text);
bool _looksLikeLocalAudioFilePath(const QString &text);
std::optional<QString> _resolveActiveSourceForDisplay(const std::optional<QString> &active,
                                                      const std::optional<QString> &actual);
// The app icon of a package of the 19-row table (matched exactly), or none.
std::optional<QString> appIconFor(const QString &package);
int appIconTableSize();
QString sourceIconPath(MusicSourceType type);
QString _resolveThirdPartySourceIconPath(const QString &name);
// The asset of the icon the app bar shows for a source and package.
QString sourceIconAsset(MusicSourceType type, const std::optional<QString> &package);

// ---- Audio figures and quality.
// What the badge rules read of a track, a library song or app-track info alike.
struct TrackAudio {
    bool appTrack = false;
    QString format;
    // App track: kHz (real); library song: Hz, or kHz when below 10000.
    std::optional<double> sampleRate;
    qint64 bitDepth = 0;
    qint64 channels = 0;
    QString qualityLabel;
    bool kugouHifi = false;
    bool audition = false;
    bool appleMusic = false;

    static TrackAudio of(const MusicModel &song);
    static TrackAudio of(const ThirdPartyMusicInfo &info);
};
enum class QualityIcon { master, lossless, standard };
QString qualityIconAsset(QualityIcon icon);

std::optional<double> _getSampleRateKhz(const TrackAudio &track);
std::optional<QString> _getDsdFormatString(std::optional<double> khz, const QString &format);
bool isDsd(const TrackAudio &track);
std::optional<QString> _sampleRateQualityBadgeLabelForKhz(std::optional<double> khz);
std::optional<QString> _genericPcmOutputQualityBadgeLabelForKhz(std::optional<double> khz);
QString formatKey(const QString &text);
bool _isNonDisplayableThirdPartyFormat(const QString &value);
std::optional<QString> _thirdPartyFormatDisplayName(const QString &value);
std::optional<QString> _thirdPartyContainerFormatDisplayName(const QString &value);
std::optional<QString> _thirdPartyFormatValueDisplayName(const QString &value);
QualityIcon _getQualityIcon(const TrackAudio &track);
// The gold text of high quality (true) or the plain 70 % white.
bool _isHighlightQuality(const TrackAudio &track);
QString _buildAudioInfoText(const TrackAudio &track);
QString _formatOutputSampleRate(int hz);
QString _buildHardwareOutputAudioInfoText(int sampleRate, int channels, int bitDepth, const QString &format);

// The device's output route and DSD settings the DSD conversion rule reads.
struct DsdOutputSettings {
    std::optional<QString> currentAudioOutput;
    std::optional<bool> digitalVolumeControl;
    std::optional<bool> digitalFixedVolumeEnabled;
    std::optional<QString> dsdOutputMode;
};
bool _isLimitedDigitalDsdOutput(const std::optional<QString> &port);
std::optional<int> _effectiveDsdOutputMode(const DsdOutputSettings &settings);
std::optional<double> _getDsdDigitalOutputSampleRateKhz(const TrackAudio &track, const DsdOutputSettings &settings);
std::optional<QString> _buildDsdDigitalOutputText(const TrackAudio &track, const DsdOutputSettings &settings);
QString _buildOutputAwareAudioInfoText(const TrackAudio &track, const DsdOutputSettings &settings, int outputSampleRate,
                                       int outputChannels, int outputBitDepth, const QString &outputFormat);
// shouldUseRateLabel: `_shouldUseSampleRateQualityBadge` as the page decides it.
std::optional<QString> _currentMusicFormatLabel(const TrackAudio &song, const DsdOutputSettings &settings,
                                                bool shouldUseRateLabel);
bool _shouldUseSampleRateQualityBadge(const MusicModel &song, bool currentIsCloudOrAppleMusic);
std::optional<QString> _thirdPartyProviderQualityLabel(const TrackAudio &info);
std::optional<QString> _thirdPartySampleRateQualityLabel(const TrackAudio &info);
std::optional<QString> _buildThirdPartyFormatLabel(const TrackAudio &info);
std::optional<QString> _hardwareOutputQualityBadgeLabel(int outputSampleRate, const QString &outputFormat);
std::optional<qint64> _musicBitRateKbps(const MusicModel &song);
QStringList badgesOf(const QString &text);

// ---- Encyclopedia.
std::optional<QString> _normalizeAiEncyclopediaText(const std::optional<QString> &text);
struct EncyclopediaInputs {
    QString title;
    QString artist;
};
EncyclopediaInputs resolveAiEncyclopediaInputs(const MusicModel *song, const ThirdPartyMusicInfo *info);
bool _isManagedExternalMusicInfo(const ThirdPartyMusicInfo *info);

// ---- Artwork.
bool _isUnreachableExternalCoverArtwork(const QString &text);

} // namespace MusicScreenRules
