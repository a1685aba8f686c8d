/*
 * Serves the app's configurable strings from a fixed table of keys, shipped defaults and secret
 * flags. A read finds the key in the table, then tries a stored override, a default replaced at
 * run time and the shipped default, in that order. Overrides live in the secret store or the
 * preferences, and reads and writes pick the side by the same flag, so they meet in one place. The
 * replaced defaults are shared by the whole process. A key outside the table reads as empty and
 * cannot be written.
 */
#include "core/config/app_config.h"

#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <array>
#include <cstring>

namespace {

// The array's length is deduced, so a new setting needs just its row here. A row without the third
// field is not secret, which sends its override to the preferences. The rows stay in place for the
// whole run, so the pointers find hands out remain valid.
const std::array kEntries = {
    ConfigEntry{ConfigKeys::userManualUrlZh, "https://www.velmora.com/support/manual/zh"},
    ConfigEntry{ConfigKeys::userManualUrlOther, "https://www.velmora.com/support/manual/en"},
    ConfigEntry{ConfigKeys::neteaseImageHost, "music.126.net"},
    ConfigEntry{ConfigKeys::neteaseWebRoot, "https://music.163.com/"},
    ConfigEntry{ConfigKeys::privacyPolicyUrl, "https://www.velmora.com/privacy"},
    ConfigEntry{ConfigKeys::dacNetremotePin, "3852", true},
    // Placeholders that name no real host: an unconfigured build sends nothing off the machine.
    ConfigEntry{ConfigKeys::appUpdateServerUrl, "https://updates.velmora.invalid"},
    ConfigEntry{ConfigKeys::mobileSupportHost, "support.velmora.invalid"},
    ConfigEntry{ConfigKeys::mobileSupportPort, "443"},
    ConfigEntry{ConfigKeys::mobileSupportPinnedCertificate, "assets/ota_platform_domain.der.b64"},
    ConfigEntry{ConfigKeys::tlsExtraCaFile, ""},
    // Placeholders until the build is configured with the maker's values.
    ConfigEntry{ConfigKeys::makerWebsite, "www.velmora.com"},
    ConfigEntry{ConfigKeys::websiteFilingNumber, "ICP 00000000-1"},
    ConfigEntry{ConfigKeys::websiteFilingLookupUrl, "https://filing.velmora.invalid/"},
    ConfigEntry{ConfigKeys::cloudDriveWebHost, "pan.baidu.com"},
    ConfigEntry{ConfigKeys::cloudDriveStorageDomain, "baidupcs.com"},
    ConfigEntry{ConfigKeys::spotifyDownloadUrl, "https://www.spotify.com/download/"},
    ConfigEntry{ConfigKeys::spotifyConnectUrl, "https://www.spotify.com/connect/"},
    // A placeholder that names no real host, as the update server's; no value of these ships.
    ConfigEntry{ConfigKeys::kugouOpenApiEndpoint, "https://openapi.kugou.invalid"},
    ConfigEntry{ConfigKeys::kugouPlaceholderPlatform, "desktop"},
    ConfigEntry{ConfigKeys::kugouAnonymousToken, "", true},
    // Apple's public web API, which the Apple Music pages browse with the player's tokens.
    ConfigEntry{"apple_music_api_base_url", "https://api.music.apple.com"},
    // Apple's web pages: only artist pages on this host are read, for their picture.
    ConfigEntry{"apple_music_web_base_url", "https://music.apple.com"},
    ConfigEntry{ConfigKeys::neteaseOpenApiBaseUrl, "https://openapi.music.163.com"},
    ConfigEntry{ConfigKeys::neteaseOpenApiAppId, ""},
    ConfigEntry{ConfigKeys::neteaseOpenApiClientTag, "vlmdesktop"},
    ConfigEntry{ConfigKeys::neteaseOpenApiAppSecret, "", true},
    ConfigEntry{ConfigKeys::neteaseOpenApiSigningKey, "", true},
};

// The prefix keeps overrides in their own group: "mobile_support_port" is stored as
// "config/mobile_support_port". Secrets do not pass through here; the store holds them under the
// bare key.
QString overrideKey(const char *key)
{
    return QStringLiteral("config/") + QString::fromLatin1(key);
}

QHash<QByteArray, QString> &replacedDefaults()
{
    static QHash<QByteArray, QString> values;
    return values;
}

} // namespace

std::span<const ConfigEntry> AppConfig::entries()
{
    return kEntries;
}

// Compares text, not pointers, so a key read from a file at run time matches as well. The key must
// be a non-null, terminated string.
const ConfigEntry *AppConfig::find(const char *key)
{
    for (const ConfigEntry &entry : kEntries) {
        if (std::strcmp(entry.key, key) == 0)
            return &entry;
    }
    return nullptr;
}

QString AppConfig::value(const char *key)
{
    return value(key, PreferencesUtils::instance(), SecretStore::instance());
}

// With "443" as the shipped mobile_support_port, an override of "8443" gives "8443"; without one,
// a replaced default of "9000" gives "9000", and with neither the answer is "443".
QString AppConfig::value(const char *key, PreferencesUtils &prefs, SecretStore &secrets)
{
    const ConfigEntry *entry = find(key);
    if (!entry)
        return QString();
    const std::optional<QString> custom = entry->secret ? secrets.value(QString::fromLatin1(entry->key))
                                                        : prefs.getString(overrideKey(entry->key));
    // A stored but empty override counts as unset, so it cannot be used to blank a setting.
    if (custom && !custom->isEmpty())
        return *custom;
    const auto replaced = replacedDefaults().constFind(QByteArray(entry->key));
    // Tested by presence, not content: an empty replacement hides the shipped default.
    if (replaced != replacedDefaults().cend())
        return *replaced;
    return QString::fromUtf8(entry->defaultValue);
}

void AppConfig::replaceDefault(const char *key, const QString &value)
{
    if (find(key))
        replacedDefaults().insert(QByteArray(key), value);
}

// Returns false for an unknown key. For a secret, true means that the key is known and the store
// was asked to change; for other entries it is the preferences' own answer.
bool AppConfig::setOverride(const char *key, const QString &value, PreferencesUtils &prefs, SecretStore &secrets)
{
    const ConfigEntry *entry = find(key);
    if (!entry)
        return false;
    if (entry->secret) {
        if (value.isEmpty())
            secrets.remove(QString::fromLatin1(entry->key));
        else
            secrets.setValue(QString::fromLatin1(entry->key), value);
        return true;
    }
    if (value.isEmpty())
        return prefs.remove(overrideKey(entry->key));
    return prefs.setString(overrideKey(entry->key), value);
}

// Joins both tables: four secret rows here and one in the preference table give five names. Prefix
// rows are left out because their full names are not known in advance.
QStringList AppConfig::secretKeys()
{
    QStringList keys;
    for (const ConfigEntry &entry : kEntries) {
        if (entry.secret)
            keys << QString::fromLatin1(entry.key);
    }
    for (const PreferenceKeySpec &spec : preferenceKeyTable()) {
        if (spec.secret && !spec.prefix)
            keys << QString::fromLatin1(spec.name);
    }
    // A name marked secret in both tables would otherwise be loaded twice.
    keys.removeDuplicates();
    return keys;
}

// The coroutine keeps a reference, so the store must outlive the returned task.
QCoro::Task<> AppConfig::loadSecrets(SecretStore &secrets)
{
    co_await secrets.load(secretKeys());
}

int AppConfig::loadDemoSecrets(SecretStore &secrets)
{
    return loadDemoSecrets(secrets, qEnvironmentVariable("VELMORA_SECRET_STORE"), qEnvironmentVariable("VELMORA_DEMO_SECRETS"));
}

// Takes the flag and path as arguments, so it can run without touching the environment. A file
// that cannot be opened gives 0, like a refused seed.
int AppConfig::loadDemoSecrets(SecretStore &secrets, const QString &memoryFlag, const QString &path)
{
    // A seed of fake values must never reach a real keychain.
    if (path.isEmpty() || memoryFlag != QLatin1String("memory") || secrets.keychainAvailable())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    int set = 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Splits at the first "=", so "key=a=b" yields "key" and "a=b". A line without "=" gives
        // -1 and one with no name gives 0, and both are skipped below.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        const QByteArray name = line.left(eq).trimmed().toUtf8();
        const ConfigEntry *entry = find(name.constData());
        const QString value = line.mid(eq + 1).trimmed();
        if (!entry || !entry->secret || value.isEmpty())
            continue;
        secrets.setValue(QString::fromLatin1(entry->key), value);
        // Counts stored lines, so a name given twice counts twice.
        ++set;
    }
    return set;
}
