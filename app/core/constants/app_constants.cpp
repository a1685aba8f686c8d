/*
 * Picks the manual's address by language: "zh-CN" and "ZH_TW" both read the userManualUrlZh
 * setting.
 */
#include "core/constants/app_constants.h"

#include "core/config/app_config.h"

QString AppConstants::manualUrlForLanguageCode(const QString &languageCode)
{
    if (languageCode.toLower().startsWith(QLatin1String("zh")))
        return AppConfig::value(ConfigKeys::userManualUrlZh);
    return AppConfig::value(ConfigKeys::userManualUrlOther);
}
