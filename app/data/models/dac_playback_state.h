#pragma once

#include "data/models/dac_audio_format_info.h"
#include "data/models/dac_device_identity.h"
#include "data/models/dac_output_port.h"

#include <QtCore/QString>

#include <optional>

// What the DAC plays and reports: the track, volume, mute, source, output port, decode format
// and identity. The DAC state replaces it whole on every change.
struct DacPlaybackState {
    std::optional<QString> title;
    std::optional<QString> text;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> description;
    std::optional<QString> artworkUrl;
    std::optional<QString> providerName;
    // 2 and 4 mean playing, 3 paused.
    std::optional<int> playStatus;
    // Bit 0x100: the position can be set.
    std::optional<int> playCaps;
    std::optional<int> positionMs;
    std::optional<int> durationMs;
    // 0 is the loudest, 600 the quietest; a step is a tenth of a decibel.
    std::optional<int> volumeRaw;
    bool muted = false;
    std::optional<int> sourceId;
    std::optional<QString> sourceLabel;
    std::optional<DacDeviceIdentity> identity;
    std::optional<DacAudioFormatInfo> audioInfo;
    std::optional<DacOutputPort> outputPort;

    // What a copyWith changes: a given value replaces the field, a set flag empties it and wins.
    struct Changes {
        std::optional<DacAudioFormatInfo> audioInfo;
        std::optional<bool> muted;
        std::optional<DacOutputPort> outputPort;
        std::optional<int> playStatus;
        std::optional<int> positionMs;
        std::optional<int> sourceId;
        std::optional<QString> sourceLabel;
        std::optional<int> volumeRaw;
        bool clearTitle = false;
        bool clearText = false;
        bool clearArtist = false;
        bool clearAlbum = false;
        bool clearDescription = false;
        bool clearArtworkUrl = false;
        bool clearProviderName = false;
        bool clearPositionMs = false;
        bool clearDurationMs = false;
        bool clearVolumeRaw = false;
        bool clearSourceLabel = false;
        bool clearOutputPort = false;
    };
    // playCaps and identity are always kept.
    DacPlaybackState copyWith(const Changes &changes) const;

    bool isPlaying() const { return playStatus == 2 || playStatus == 4; }
    // The first of title, text, description that is not blank, trimmed; else empty.
    QString displayTitle() const { return _firstText(title, text, description).value_or(QString()); }
    // The first of artist, album, provider name by the same rule.
    QString displayArtist() const { return _firstText(artist, album, providerName).value_or(QString()); }
    bool hasMedia() const;
    // Position over duration, 0..1; 0 without both or with a duration of 0 or less.
    double progress() const;
    // 1 - raw/600 with the raw value clamped; 0.5 without a raw value.
    double volumePercent() const;
    // "-30 dB" for raw 300 (also without a raw value), "-30.5 dB" for 305.
    QString volumeDbLabel() const { return dbLabelOfRaw(volumeRaw.value_or(300)); }
    // The label of the raw value that a volume fraction is sent as.
    static QString volumeDbLabelForPercent(double fraction);
    static QString dbLabelOfRaw(int raw);

    // The first of three texts that is not blank after trimming, trimmed.
    static std::optional<QString> _firstText(const std::optional<QString> &a, const std::optional<QString> &b,
                                             const std::optional<QString> &c)
    {
        for (const std::optional<QString> *t : {&a, &b, &c})
            if (*t && !(*t)->trimmed().isEmpty())
                return (*t)->trimmed();
        return std::nullopt;
    }

    QString toString() const;
    friend bool operator==(const DacPlaybackState &, const DacPlaybackState &) = default;
};
