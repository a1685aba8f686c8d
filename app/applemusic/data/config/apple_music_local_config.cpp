#include "applemusic/data/config/apple_music_local_config.h"

namespace {

QString unlessPlaceholder(const QString &token, const char *placeholder)
{
    return token == QLatin1String(placeholder) ? QString() : token;
}

} // namespace

AppleMusicLocalConfig::Values &AppleMusicLocalConfig::values()
{
    static Values held;
    return held;
}

QString AppleMusicLocalConfig::developerToken() { return unlessPlaceholder(values().developerToken, kDeveloperTokenPlaceholder); }

QString AppleMusicLocalConfig::musicUserToken() { return unlessPlaceholder(values().musicUserToken, kMusicUserTokenPlaceholder); }

QString AppleMusicLocalConfig::deviceAppleMusicAppVersion() { return values().appVersion; }

void AppleMusicLocalConfig::setRuntimeTokens(const QString &developerToken, const QString &deviceAppVersion, const QString &musicUserToken)
{
    values() = Values{developerToken.trimmed(), musicUserToken.trimmed(), deviceAppVersion.trimmed()};
}

void AppleMusicLocalConfig::setRuntimeDeveloperToken(const QString &developerToken) { values().developerToken = developerToken.trimmed(); }
