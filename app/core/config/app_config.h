#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <span>

class PreferencesUtils;
class SecretStore;

// The one place for the keys, secrets and server addresses the app ships with. Each is a
// setting whose default is the shipped value: an override in the preferences file (group
// "config") or, for a secret, in SecretStore under the entry's key, wins over the default.
// Areas add their own entries to the table in app_config.cpp; no such value is written elsewhere.
namespace ConfigKeys {
inline constexpr char userManualUrlZh[] = "user_manual_url_zh";
inline constexpr char userManualUrlOther[] = "user_manual_url_other";
// The cloud-music service's image host and the web root its images want as referer.
inline constexpr char neteaseImageHost[] = "netease_image_host";
inline constexpr char neteaseWebRoot[] = "netease_web_root";
// The maker's privacy policy page, opened in the system browser.
inline constexpr char privacyPolicyUrl[] = "privacy_policy_url";
// The access PIN every netRemote request to a DAC carries: a secret.
inline constexpr char dacNetremotePin[] = "dac_netremote_pin";
// The maker's app-update server (scheme and host) that serves the update document.
inline constexpr char appUpdateServerUrl[] = "app_update_server_url";
// The maker's mobile-support server: its host, its HTTPS port and the pinned server certificate
// (an asset name or a file holding the certificate, DER in standard Base64).
inline constexpr char mobileSupportHost[] = "mobile_support_host";
inline constexpr char mobileSupportPort[] = "mobile_support_port";
inline constexpr char mobileSupportPinnedCertificate[] = "mobile_support_pinned_certificate";
// A PEM file of authorities that the update and support clients trust beside the system's.
// Empty in a shipped build; the demo points it at the authority of its loopback fakes.
inline constexpr char tlsExtraCaFile[] = "tls_extra_ca_file";
// The maker's web address closing the player's information page (shown, not opened), and the
// web-site filing record number with the public lookup page of the player's About page.
inline constexpr char makerWebsite[] = "maker_website";
inline constexpr char websiteFilingNumber[] = "website_filing_number";
inline constexpr char websiteFilingLookupUrl[] = "website_filing_lookup_url";
// The cloud drive's web host and its file-storage domain: a song path naming either is a cloud
// file, whose genre the device cannot write.
inline constexpr char cloudDriveWebHost[] = "cloud_drive_web_host";
inline constexpr char cloudDriveStorageDomain[] = "cloud_drive_storage_domain";
// Spotify's download page, opened when the app is missing, and its Spotify Connect page.
inline constexpr char spotifyDownloadUrl[] = "spotify_download_url";
inline constexpr char spotifyConnectUrl[] = "spotify_connect_url";
// The Kugou open API's endpoint (https; http only on a loopback address, for local fakes).
inline constexpr char kugouOpenApiEndpoint[] = "kugou_open_api_endpoint";
// The platform word that ends the Kugou placeholder device id.
inline constexpr char kugouPlaceholderPlatform[] = "kugou_placeholder_platform";
// The token Kugou accepts for calls made without a signed-in user: a secret, empty until set.
inline constexpr char kugouAnonymousToken[] = "kugou_anonymous_token";
// The cloud-music OpenAPI: its address (https, or http on loopback only), the open-platform app
// id and the client tag of request ids and the signed device payload. The app secret and the
// local signing key (PEM text) are secrets with no shipped value: local signing stays off
// until both are set.
inline constexpr char neteaseOpenApiBaseUrl[] = "netease_openapi_base_url";
inline constexpr char neteaseOpenApiAppId[] = "netease_openapi_app_id";
inline constexpr char neteaseOpenApiClientTag[] = "netease_openapi_client_tag";
inline constexpr char neteaseOpenApiAppSecret[] = "netease_openapi_app_secret";
inline constexpr char neteaseOpenApiSigningKey[] = "netease_openapi_signing_key";
} // namespace ConfigKeys

struct ConfigEntry {
    const char *key;
    const char *defaultValue;
    // Kept in SecretStore when overridden; never logged.
    bool secret = false;
};

class AppConfig {
public:
    // The entry's current value: the override, else the shipped default. Empty for an unknown key.
    static QString value(const char *key);
    static QString value(const char *key, PreferencesUtils &prefs, SecretStore &secrets);
    // Stores an override; an empty value removes it, so the default applies again.
    static bool setOverride(const char *key, const QString &value, PreferencesUtils &prefs, SecretStore &secrets);

    // Every entry the keychain holds for the app, under its documented name: the secret entries
    // of this table and the secret keys of the preference table (prefix keys excepted: those
    // are read when their owner asks for one).
    static QStringList secretKeys();
    // Fills the session from the keychain with every key of secretKeys(). The start awaits it
    // before anything reads a secret, so a value set by the user survives a restart and the
    // shipped default applies only while the keychain holds none.
    static QCoro::Task<> loadSecrets(SecretStore &secrets);

    // The demo's fake secrets: with the in-memory secret store only (VELMORA_SECRET_STORE=memory),
    // the file named by VELMORA_DEMO_SECRETS ("key=value" lines) sets the in-memory values of the
    // secret entries it names; other keys are ignored. Nothing is logged or written elsewhere.
    // Answers how many values were set.
    static int loadDemoSecrets(SecretStore &secrets);
    static int loadDemoSecrets(SecretStore &secrets, const QString &memoryFlag, const QString &path);

    // A run that must never leave the machine (the tests) replaces the shipped defaults of the
    // outside services' addresses with a loopback one; overrides still win over it.
    static void replaceDefault(const char *key, const QString &value);

    static std::span<const ConfigEntry> entries();
    static const ConfigEntry *find(const char *key);
};
