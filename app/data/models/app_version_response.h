#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The per-platform download of the maker's app-update document.
struct PlatformPackageInfo {
    std::optional<QString> version;
    std::optional<qint64> buildNumber;
    QString url;
    static PlatformPackageInfo fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};
using IosInfo = PlatformPackageInfo;
using WindowsInfo = PlatformPackageInfo;
using MacosInfo = PlatformPackageInfo;
using LinuxInfo = PlatformPackageInfo;

struct AndroidInfo : PlatformPackageInfo {
    qint64 size = 0;
    static AndroidInfo fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};

struct AppVersionData {
    QString version;
    qint64 buildNumber = 0;
    bool forceUpdate = false;
    std::optional<AndroidInfo> android;
    std::optional<IosInfo> ios;
    std::optional<WindowsInfo> windows;
    std::optional<MacosInfo> macos;
    // The Linux build's section, of the same shape as windows.
    std::optional<LinuxInfo> linux_;
    QStringList notes;
    std::optional<QStringList> notesEn;

    // Strict: throws RecordReadError on a missing required key or a value of another type.
    static AppVersionData fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};

struct AppVersionResponse {
    qint64 code = 0;
    std::optional<AppVersionData> data;
    static AppVersionResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};
