/*
 * Keeps the capabilities a player reported and the outcome of asking for them. The supports and
 * requires questions go through flag(), which looks a name up in the features map and takes a
 * missing one as false, so an unreported feature counts as absent. The probe result pairs a status
 * with the capabilities, and its factories keep the two in step.
 */
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// What a player says it can do, read from /service/capabilities.
struct ServiceCapabilities {
    int code = -1;
    std::optional<int> protocolVersion;
    std::optional<QString> serviceVersion;
    std::optional<QString> deviceName;
    std::optional<QString> sn;
    std::optional<QString> phoneIp;
    // Holds names that no method below asks about as well; flag() reaches them by key.
    QMap<QString, bool> features;

    // Tolerant: an odd value is left out, never thrown on.
    static ServiceCapabilities fromJson(const nlohmann::ordered_json &json);

    // A feature reported as false and one never reported give the same answer; only the map itself
    // tells them apart.
    bool flag(const QString &key) const { return features.value(key, false); }

    bool requiresGlobalWebSocket() const { return flag(QStringLiteral("globalWebSocketRequired")); }
    // Map lookup is case-sensitive and fromJson stores names unchanged, so each key here must
    // match the reported name letter for letter.
    bool supportsRemoteWebSocketSession() const { return flag(QStringLiteral("remoteWebSocketSession")); }
    bool supportsHttpControl() const { return flag(QStringLiteral("httpControl")); }
    bool supportsHttpProgress() const { return flag(QStringLiteral("httpProgress")); }
    // General progress support covers scan progress too: with only httpProgress set this is true.
    // The reverse does not hold, as httpScanProgress alone leaves supportsHttpProgress() false.
    bool supportsHttpScanProgress() const { return flag(QStringLiteral("httpScanProgress")) || supportsHttpProgress(); }
    bool supportsHttpCurrentPlaying() const { return flag(QStringLiteral("httpCurrentPlaying")); }
    bool supportsHttpNowPlayingV2() const { return flag(QStringLiteral("httpNowPlayingV2")); }
    bool supportsHttpPlayerDisplayTransientArtLyricsV1() const { return flag(QStringLiteral("httpPlayerDisplayTransientArtLyricsV1")); }
    bool supportsHttpAlbumSummaryV1() const { return flag(QStringLiteral("httpAlbumSummaryV1")); }
    bool supportsHttpArtistSummaryV1() const { return flag(QStringLiteral("httpArtistSummaryV1")); }
    bool supportsHttpEditSongInformationV1() const { return flag(QStringLiteral("httpEditSongInformationV1")); }
    bool supportsHttpCurrentPlaylistRemoveV1() const { return flag(QStringLiteral("httpCurrentPlaylistRemoveV1")); }
    bool supportsHttpCurrentPlaylistClearV1() const { return flag(QStringLiteral("httpCurrentPlaylistClearV1")); }
    bool supportsLocalPlaylistReplaceV1() const { return flag(QStringLiteral("localPlaylistReplaceV1")); }
    bool supportsHttpLocalLibraryRemoveV1() const { return flag(QStringLiteral("httpLocalLibraryRemoveV1")); }
    bool supportsHttpLocalLibraryPlayNextV1() const { return flag(QStringLiteral("httpLocalLibraryPlayNextV1")); }
    bool supportsHttpRemoteInput() const { return flag(QStringLiteral("httpRemoteInput")); }
    bool supportsHttpMusicHomeSummaryV1() const { return flag(QStringLiteral("httpMusicHomeSummaryV1")); }
    bool supportsScanSyncV2() const { return flag(QStringLiteral("scanSyncV2")); }
    bool supportsNeteasePlaylistCurrentIndexV1() const { return flag(QStringLiteral("neteasePlaylistCurrentIndexV1")); }
    bool supportsHttpFileFavoritesV1() const { return flag(QStringLiteral("httpFileFavoritesV1")); }
};

// unsupported and failed both come without capabilities, so only the status tells them apart.
enum class ServiceCapabilitiesProbeStatus { available, unsupported, failed };

// Starts as failed with no capabilities, so a result nobody has filled in does not pass for an
// answer.
struct ServiceCapabilitiesProbeResult {
    ServiceCapabilitiesProbeStatus status = ServiceCapabilitiesProbeStatus::failed;
    std::optional<ServiceCapabilities> capabilities;  // only with available

    static ServiceCapabilitiesProbeResult available(ServiceCapabilities capabilities)
    {
        // Taken by value and then moved, so passing a temporary copies none of its texts or its
        // map.
        return {ServiceCapabilitiesProbeStatus::available, std::move(capabilities)};
    }
    static ServiceCapabilitiesProbeResult unsupported() { return {ServiceCapabilitiesProbeStatus::unsupported, std::nullopt}; }
    static ServiceCapabilitiesProbeResult failed() { return {ServiceCapabilitiesProbeStatus::failed, std::nullopt}; }
};
