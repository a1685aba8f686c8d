/*
 * Holds the catalogue of stored preference keys and looks up the entry that describes a given key.
 * The table is constant and carries each key's type, owner, default and storage flags, while the
 * values themselves live elsewhere. Callers either walk the whole table or ask for one key, and
 * the lookup also recognises longer keys derived from a prefix entry.
 */
#include "core/constants/preference_keys.h"

#include <array>

namespace {

using PT = PreferenceType;
namespace K = PreferenceKeys;

// The length is written out and must change with the rows: too many rows do not compile, while too
// few would leave trailing entries with a null name. The last two flags are prefix, then secret,
// so a secret that is not a prefix spells out false first. A nullptr default means no value, which
// differs from "", an empty one.
const std::array<PreferenceKeySpec, 31> kTable = {{
    {K::lastConnectedDevice, PT::Text, "shell", nullptr},
    {K::recentDevices, PT::Text, "shell", "[]"},
    {K::deviceSn, PT::Text, "shell", nullptr},
    {K::deviceConnectionHistory, PT::TextList, "shell", ""},
    {K::playType, PT::Text, "shell", "default"},
    {K::homeQuickAppsSelected, PT::TextList, "shell", ""},
    {K::homeShortcutsConfig, PT::TextList, "shell", ""},
    {K::homeSectionsConfig, PT::TextList, "shell", ""},
    {K::neteaseSearchRecentKeywords, PT::TextList, "shell", ""},
    {K::languageCode, PT::Text, "shell: LocaleProvider", nullptr},
    {K::appTheme, PT::Integer, "shell: ThemeProvider", nullptr},
    {K::enableGradualVolumeSliderControl, PT::Bool, "shell: VolumeSliderSettingsProvider", nullptr},
    {K::privacyPolicyAcceptedVersion, PT::Integer, "shell: PrivacyConsentService", nullptr},
    {K::remoteInputClientId, PT::Text, "shell: root state", nullptr},
    {K::scanSyncV2ClientId, PT::Text, "device HTTP client", nullptr},
    {K::screenMirroringLegacyCapabilityCache, PT::Text, "discovery and transports", nullptr},
    {K::hasSeenDeviceAddInitial, PT::Bool, "device screens", "false"},
    {K::scanFoldersCache, PT::Text, "storage and scan folders", nullptr, true},
    {K::mobileSupportCooldownPrefix, PT::Integer, "device and app settings", nullptr, true},
    {K::remoteControlAutoProfileId, PT::Text, "remote screen control", nullptr},
    {K::dacConfiguredDevices, PT::Text, "DAC set-up", nullptr},
    {K::dacLastConfiguredDevice, PT::Text, "DAC set-up", nullptr},
    {K::dacConfiguredDevicesUnreadable, PT::Text, "DAC set-up", nullptr},
    {K::kugouUserToken, PT::Text, "Kugou service", nullptr, false, true},
    {K::kugouUserId, PT::Text, "Kugou service", nullptr},
    {K::kugouSharedDeviceId, PT::Text, "Kugou service", nullptr},
    {K::kugouUserExpireEpochSeconds, PT::Integer, "Kugou service", nullptr},
    {K::kugouAuthUpdatedAt, PT::Integer, "Kugou service", nullptr},
    {K::kugouManualQualityV2Prefix, PT::Text, "Kugou service", nullptr, true},
    {K::kugouSearchHistory, PT::Text, "Kugou pages", nullptr},
    {K::appleMusicRecentSearchKeywords, PT::TextList, "Apple Music pages", ""},
}};

} // namespace

std::span<const PreferenceKeySpec> preferenceKeyTable()
{
    return kTable;
}

// Exact names are tried over the whole table first, so a key with its own row is never claimed by
// a prefix row.
const PreferenceKeySpec *findPreferenceKey(const QString &key)
{
    for (const PreferenceKeySpec &spec : preferenceKeyTable()) {
        const QLatin1String name(spec.name);
        if (key == name)
            return &spec;
    }
    // "kugou_manual_quality_v2_abc" has no row of its own and resolves to the row for
    // "kugou_manual_quality_v2_". The first matching row wins, so a new prefix that begins another
    // prefix must come after it in the table.
    for (const PreferenceKeySpec &spec : preferenceKeyTable()) {
        if (!spec.prefix)
            continue;
        const QLatin1String name(spec.name);
        // "scan_folders_cache_<SN>" and "mobile_support.cooldown.v1.<…>" carry a separator after the name.
        if (key.startsWith(name) && key.size() > name.size())
            return &spec;
    }
    return nullptr;
}
