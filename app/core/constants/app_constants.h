#pragma once

#include <QtCore/QString>

class AppConstants {
public:
    // The user manual's address: the Chinese one for any "zh…" language code, else the other one.
    // Both addresses are settings (AppConfig).
    static QString manualUrlForLanguageCode(const QString &languageCode);
};
