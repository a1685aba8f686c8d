#pragma once

#include <QtCore/QString>

// The player's Apple Music sign-in as the app holds it: the developer token, the music user
// token and the version of the player's Apple Music app. They live in memory for the process
// only, handed over afresh by the player at every sign-in; nothing here is written to disk,
// the keychain or the log.
class AppleMusicLocalConfig {
public:
    // The setting that names the web API's base address.
    static constexpr char kApiBaseUrlKey[] = "apple_music_api_base_url";
    // The setting that names the host of the service's web pages (the artist pages).
    static constexpr char kWebBaseUrlKey[] = "apple_music_web_base_url";
    // What an unconfigured build would carry in place of a token; it counts as no token.
    static constexpr char kDeveloperTokenPlaceholder[] = "YOUR_APPLE_MUSIC_DEVELOPER_TOKEN";
    static constexpr char kMusicUserTokenPlaceholder[] = "YOUR_APPLE_MUSIC_USER_TOKEN";

    // The held token, or the empty text; a placeholder is never returned.
    static QString developerToken();
    static QString musicUserToken();
    static QString deviceAppleMusicAppVersion();
    static bool hasDeveloperToken() { return !developerToken().isEmpty(); }
    static bool hasMusicUserToken() { return !musicUserToken().isEmpty(); }

    // All three at once, each trimmed, in exactly this argument order.
    static void setRuntimeTokens(const QString &developerToken, const QString &deviceAppVersion, const QString &musicUserToken);
    // Only the developer token; the other two stay.
    static void setRuntimeDeveloperToken(const QString &developerToken);

private:
    struct Values {
        QString developerToken;
        QString musicUserToken;
        QString appVersion;
    };
    static Values &values();
};
