/*
 * Keeps preferences in one INI file in the app's data folder; a read or write opens its own
 * QSettings, so no settings object lives between calls.
 */
#include "providers/app_preferences.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace AppPreferences {

QString storePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("preferences.ini"));
}

namespace {
QSettings open()
{
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    return QSettings(storePath(), QSettings::IniFormat);
}
} // namespace

std::optional<QVariant> read(const QString &key)
{
    QSettings settings = open();
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

bool write(const QString &key, const QVariant &value)
{
    QSettings settings = open();
    settings.setValue(key, value);
    // Writes to the file now, so that status already reflects a failed write when it is read
    // below.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace AppPreferences
