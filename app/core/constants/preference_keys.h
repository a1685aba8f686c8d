#pragma once

#include <QtCore/QString>

#include <span>

// Every preference key of the app, declared once. Each owner reads and writes its own keys
// through PreferencesUtils; the names are the stored names and never change.
namespace PreferenceKeys {

// The shell's own keys.
inline constexpr char lastConnectedDevice[] = "last_connected_device";
inline constexpr char recentDevices[] = "recent_devices";
inline constexpr char deviceSn[] = "device_sn";
inline constexpr char deviceConnectionHistory[] = "device_connection_history";
inline constexpr char playType[] = "play_type";
inline constexpr char homeQuickAppsSelected[] = "home_quick_apps_selected_v1";
inline constexpr char homeShortcutsConfig[] = "home_shortcuts_config_v1";
inline constexpr char homeSectionsConfig[] = "home_sections_config_v1";
inline constexpr char neteaseSearchRecentKeywords[] = "netease_search_recent_keywords";

inline constexpr char languageCode[] = "language_code";
inline constexpr char appTheme[] = "app_theme";
inline constexpr char enableGradualVolumeSliderControl[] = "enable_gradual_volume_slider_control";
inline constexpr char privacyPolicyAcceptedVersion[] = "privacy_policy_accepted_version";
inline constexpr char remoteInputClientId[] = "remote_input_client_id";

// Keys of the other areas.
inline constexpr char scanSyncV2ClientId[] = "scan_sync_v2_client_id";
inline constexpr char screenMirroringLegacyCapabilityCache[] = "screen_mirroring_legacy_capability_cache_v1";
inline constexpr char hasSeenDeviceAddInitial[] = "has_seen_device_add_initial";
inline constexpr char scanFoldersCache[] = "scan_folders_cache";
inline constexpr char mobileSupportCooldownPrefix[] = "mobile_support.cooldown.v1";
inline constexpr char remoteControlAutoProfileId[] = "remote_control_auto_profile_id";
inline constexpr char dacConfiguredDevices[] = "dac_configured_devices";
inline constexpr char dacLastConfiguredDevice[] = "dac_last_configured_device";
// A saved-DAC list that could not be read, kept aside before a write replaced it.
inline constexpr char dacConfiguredDevicesUnreadable[] = "dac_configured_devices_unreadable";
// A secret: kept in SecretStore under this name, never in the preferences file.
inline constexpr char kugouUserToken[] = "kugou_user_token";
inline constexpr char kugouUserId[] = "kugou_user_id";
inline constexpr char kugouSharedDeviceId[] = "kugou_shared_device_id";
inline constexpr char kugouUserExpireEpochSeconds[] = "kugou_user_expire_epoch_seconds";
inline constexpr char kugouAuthUpdatedAt[] = "kugou_auth_updated_at";
inline constexpr char kugouManualQualityV2Prefix[] = "kugou_manual_quality_v2_";
inline constexpr char kugouSearchHistory[] = "kugou_search_history";
inline constexpr char appleMusicRecentSearchKeywords[] = "apple_music_recent_search_keywords";

} // namespace PreferenceKeys

enum class PreferenceType { Text, TextList, Bool, Integer };

struct PreferenceKeySpec {
    const char *name;
    PreferenceType type;
    // The area that reads and writes the key.
    const char *owner;
    // The value when the key is absent or unreadable; nullptr for "none" (absent).
    const char *defaultValue;
    // The name is a prefix: the full key carries a device, an account or a type after it.
    bool prefix = false;
    // Kept in SecretStore, never in the preferences file.
    bool secret = false;
};

// The whole table, in the documented order.
std::span<const PreferenceKeySpec> preferenceKeyTable();
// The entry for a key (prefix entries match their derived keys), or nullptr.
const PreferenceKeySpec *findPreferenceKey(const QString &key);
