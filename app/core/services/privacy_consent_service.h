#pragma once

class PreferencesUtils;

// The user's consent to the privacy policy, kept as the accepted policy version.
class PrivacyConsentService {
public:
    static constexpr int kCurrentPolicyVersion = 1;

    explicit PrivacyConsentService(PreferencesUtils &prefs);
    PrivacyConsentService();

    bool acceptCurrentPolicy();
    // Only the current version counts: an older or newer stored version is not consent.
    bool hasAcceptedCurrentPolicy();
    bool shouldShowForInitialDeviceSetup(bool isInitialDeviceSetup);
    bool withdrawConsent();

private:
    PreferencesUtils &m_prefs;
};
