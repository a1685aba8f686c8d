#pragma once

#include <QString>
#include <QStringList>

// Display names and icons of the apps the device reports, and which of them are video apps.
class StreamingAppMapper
{
public:
    static QString getStreamAppDisplayName(const QString &appName, const QString &languageCode);
    static QString getNetfileAppDisplayName(const QString &appName, const QString &languageCode);
    static QString getStreamAppIcon(const QString &appName);
    static QString getNetfileAppIcon(const QString &appName);
    static bool isKnownVideoApp(const QString &appName);
    // The icon of every app named here, streaming apps first, each once, in a fixed order.
    static const QStringList &knownAppIcons();

    static inline const QString kDefaultIcon = QStringLiteral("assets/images/icon_music_no.png");
};
