#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <utility>

struct StreamingApp {
    QString appName;
    QString install; // the device sends "true" for an installed app

    static StreamingApp fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    bool isInstalled() const { return install == QLatin1String("true"); }
};

struct StreamingAppsResponse {
    QList<StreamingApp> vlmMusicApp;
    QList<StreamingApp> streamApp;
    QList<StreamingApp> netfileApp;
    QList<StreamingApp> videoApp;

    // Throws RecordReadError on a list key of another type or an app without its texts.
    static StreamingAppsResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};

// The device's built-in file-manager entries count as installed.
class StreamingAppAvailability
{
public:
    static StreamingApp normalizeNetfileApp(const StreamingApp &app);
    static bool _isBuiltInFileManagerEntry(const QString &name);
};

// Recognises the Kugou HiFi entry and puts it first.
class KugouEntryAppPolicy
{
public:
    static bool isKugouHifi(const QString &name);
    static QList<StreamingApp> moveKugouHifiFirst(const QList<StreamingApp> &apps);
};

// Whether the Greater-China services are offered, from the device's time zone.
class StreamingAppRegionPolicy
{
public:
    // (time-zone name, time-zone identifier)
    static std::pair<std::optional<QString>, std::optional<QString>>
    readDeviceTimeZoneFromSettingsResponse(const nlohmann::ordered_json &reply);
    static bool isGreaterChinaTimeZone(const std::optional<QString> &name, const std::optional<QString> &identifier);
    static bool hasResolvedDeviceTimeZone(const std::optional<QString> &name, const std::optional<QString> &identifier);
};
