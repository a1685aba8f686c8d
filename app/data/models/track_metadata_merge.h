#pragma once

#include "data/models/third_party_music_info.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

// Merges a repeated description of the track shown (next) into the one shown (previous) field by
// field: a placeholder never overwrites a real value, the richer audio description wins, and a
// cover the app cannot load never replaces one it can. Pure rules; nothing here has side effects.
class TrackMetadataMerge
{
public:
    using Info = ThirdPartyMusicInfo;
    using Json = nlohmann::ordered_json;

    // The favourite and trial-clip rules depend on the provider's memory; it hands them in.
    struct Hooks {
        // The merged favourite flag, given next, previous and the fallback (next's flag, else previous's).
        std::function<std::optional<bool>(const Info &, const Info *, std::optional<bool>)> resolveCollect;
        // The merged trial-clip flag; without a hook next's flag, else previous's.
        std::function<std::optional<bool>(const Info &, const Info *)> preferAuditionState;
        // Whether previous's trial window survives next's missing one.
        std::function<bool(const Info &, const Info *)> keepPreviousTrialWindow;
    };

    static Info merge(const Info &next, const Info *previous, const std::optional<QString> &keySource,
                      bool preserveArtwork = true, const Hooks &hooks = {});

    static std::optional<QString> preferAudioFormat(const Info &next, const Info *previous);
    static std::optional<QString> preferQualityLabel(const Info &next, const Info *previous);
    static std::optional<double> preferSampleRateKhz(const Info &next, const Info *previous);
    static bool hasUsableAudioFormat(const Info &info);
    static bool hasUsableQualityLabel(const Info &info);
    static bool hasProviderSongPath(const Info &info);
    static bool hasReliableAudioMetadata(const Info &info);
    static bool isPlaceholderAudioFormat(const std::optional<QString> &format);
    static int audioMetadataScore(const Info &info);
    static bool isAudioMetadataRicher(const Info &next, const Info &previous);
    static bool isAudioMetadataDifferent(const Info &next, const Info &previous);

    static std::optional<QString> mergeArtworkField(const std::optional<QString> &next,
                                                    const std::optional<QString> &previous, bool preserve);
    static bool shouldApplyArtworkUpdate(const std::optional<QString> &next, const std::optional<QString> &current);
    static bool hasUsableArtwork(const std::optional<QString> &url);
    // The device's stand-in for covers that live outside it: the app cannot load these.
    static bool isUnreachableExternalCoverArtwork(const std::optional<QString> &url);

    static bool isBlank(const std::optional<QString> &text);
    // A positive value wins; a 0 or negative one gives way to a positive previous value.
    static std::optional<qint64> preferPositive(const std::optional<qint64> &next, const std::optional<qint64> &previous);
    static bool equalsIgnoreCase(const std::optional<QString> &a, const std::optional<QString> &b);
    static bool artistsMatchLoosely(const std::optional<QString> &a, const std::optional<QString> &b);
    // Artist names split at the usual separators, trimmed, sorted and joined with "|".
    static QString normalizeArtistList(const std::optional<QString> &text);
    static std::optional<QString> jsonString(const Json &object, const char *key);
    static bool isTruthyJsonFlag(const Json &object, const char *key);
};
