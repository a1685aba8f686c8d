#include "core/services/privacy_consent_service.h"

#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"

namespace {
QString consentKey() { return QString::fromLatin1(PreferenceKeys::privacyPolicyAcceptedVersion); }
} // namespace

PrivacyConsentService::PrivacyConsentService(PreferencesUtils &prefs)
    : m_prefs(prefs)
{
}

PrivacyConsentService::PrivacyConsentService()
    : m_prefs(PreferencesUtils::instance())
{
}

bool PrivacyConsentService::acceptCurrentPolicy()
{
    return m_prefs.setInt(consentKey(), kCurrentPolicyVersion);
}

bool PrivacyConsentService::hasAcceptedCurrentPolicy()
{
    return m_prefs.getInt(consentKey()) == std::optional<qint64>(kCurrentPolicyVersion);
}

bool PrivacyConsentService::shouldShowForInitialDeviceSetup(bool isInitialDeviceSetup)
{
    return isInitialDeviceSetup && !hasAcceptedCurrentPolicy();
}

bool PrivacyConsentService::withdrawConsent()
{
    return m_prefs.remove(consentKey());
}
