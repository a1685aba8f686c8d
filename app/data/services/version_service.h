#pragma once

#include "data/models/app_version_response.h"
#include "data/services/https_exchange.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// A failed update check: "网络请求失败: …" or "解析数据失败: …".
class VersionCheckError : public std::runtime_error {
public:
    explicit VersionCheckError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The app's update check against the maker's update document, with its own HTTPS client.
// It holds nothing between calls but that client: every check fetches the document anew.
class VersionService : public QObject {
    Q_OBJECT
public:
    static constexpr char kDocumentPath[] = "/velmora/device_update_app.json";

    struct Options {
        // The update server; the AppConfig setting when not given.
        std::optional<QUrl> baseUrl;
        HttpsLimits limits;
        // Authorities trusted beside the system's (tests).
        QList<QSslCertificate> extraAuthorities;
        // The installed version's facts; the build's constants when not given.
        std::function<QMap<QString, QString>()> currentVersion;
    };

    static VersionService &instance();
    VersionService();
    ~VersionService() override;

    void setOptions(Options options);
    const Options &options() const { return m_options; }

    // Fetches and reads the update document; throws VersionCheckError.
    QCoro::Task<AppVersionResponse> checkForUpdate();
    // Whether the document names a newer version than the installed one; false on any failure.
    QCoro::Task<bool> needsUpdate(AppVersionData data);
    QCoro::Task<bool> needsForceUpdate(AppVersionData data);
    // 1 when a is newer, -1 when older, 0 when equal or not comparable; only the first three parts count.
    static int compareVersion(const QString &a, const QString &b);
    // version, buildNumber, packageName and appName of the running app.
    QCoro::Task<QMap<QString, QString>> getCurrentVersion();
    QMap<QString, QString> currentVersionNow() const;

    // The build's own version facts.
    static QMap<QString, QString> buildVersion();
    // A code of 200 or 1 with data.
    static bool isUsable(const AppVersionResponse &response);
    // This build's platform section: linux here (windows on a Windows build); null when absent.
    static const PlatformPackageInfo *platformSection(const AppVersionData &data);
    static QString platformVersion(const AppVersionData &data);
    static qint64 platformBuildNumber(const AppVersionData &data);
    // The download page of this platform; empty when the section or its address is missing.
    static QString platformDownloadUrl(const AppVersionData &data);
    // Why the update document cannot be asked for (an address that is not https, or the shipped
    // placeholder that names no real host); empty when it can.
    QString unusableServerReason() const;

private:
    QUrl documentUrl() const;

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_client;
};
