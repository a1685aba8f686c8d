#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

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
