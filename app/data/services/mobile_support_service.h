#pragma once

#include "data/services/https_exchange.h"
#include "data/services/mobile_device_identity.h"
#include "data/services/mobile_support_exception.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>
#include <functional>
#include <memory>
#include <optional>

class DiagnosticLogService;
class PreferencesUtils;
class QNetworkAccessManager;

// Facts about the connected device sent with a request; unknown values are left out.
struct MobileSupportDeviceInfo {
    std::optional<QString> model;
    std::optional<QString> androidVersion;
    std::optional<QString> softwareVersion;
    std::optional<QString> firmwareVersion;

    // target_device_model, target_device_android_version, target_device_software_version and
    // target_device_firmware_version, each only when known.
    QMap<QString, QString> toMetadata() const;
    static void _addKnownValue(QMap<QString, QString> &target, const QString &key, const std::optional<QString> &value);
};

// The server's acknowledgement.
struct MobileSupportResult {
    QString feedbackId;
    QString ticketNo;
};

// The client of the maker's mobile-support API (feedback tickets and diagnostic log uploads).
// The server's certificate is pinned: a certificate the system's authorities reject is still
// accepted for the configured host and port when its bytes equal the pinned certificate.
class MobileSupportService : public QObject {
    Q_OBJECT
public:
    static constexpr char kBasePath[] = "/api/mobile-app";
    static constexpr char kArchiveFileName[] = "velmora-home-diagnostic.zip";

    struct Options {
        // The server; the AppConfig settings when not given.
        std::optional<QString> host;
        std::optional<int> port;
        // The pinned certificate: an asset name or a file with the Base64 DER text.
        std::optional<QString> pinnedCertificate;
        HttpsLimits limits{std::chrono::seconds(10), std::chrono::seconds(30), std::chrono::seconds(30)};
        QList<QSslCertificate> extraAuthorities;
        // Sources of the request facts; the build's and the system's when not given.
        std::function<QMap<QString, QString>()> appVersion;
        std::function<QDateTime()> clock;
        PreferencesUtils *preferences = nullptr;
        DiagnosticLogService *logs = nullptr;
    };

    explicit MobileSupportService(QObject *parent = nullptr);
    MobileSupportService(Options options, QObject *parent = nullptr);
    ~MobileSupportService() override;

    QCoro::Task<MobileSupportResult> submitFeedback(QString category, QString contact, QString content,
                                                     std::optional<MobileSupportDeviceInfo> deviceInfo,
                                                     MobileDeviceIdentity identity);
    QCoro::Task<MobileSupportResult> uploadDiagnosticLogs(std::optional<MobileSupportDeviceInfo> deviceInfo,
                                                           MobileDeviceIdentity identity,
                                                           std::optional<QString> feedbackId = std::nullopt);
    QCoro::Task<MobileDeviceIdentity> loadDeviceIdentity(std::optional<QString> currentDeviceSn, bool hasCurrentDevice);

    static bool matchesPinnedOtaCertificate(const QByteArray &presentedDer, const QString &host, int port,
                                            const QByteArray &pinnedDer, const QString &supportHost, int supportPort);

    // The request facts sent with every request.
    QMap<QString, QString> _collectMetadata(const std::optional<MobileSupportDeviceInfo> &deviceInfo) const;
    // The platform value sent: "linux" on this build, "windows" on a Windows build.
    static QString platformName();
    static MobileSupportResult _parseResult(const QByteArray &body);
    static MobileSupportException _mapRequestError(const HttpsExchange &exchange);

    QString supportHost() const;
    int supportPort() const;

private:
    QCoro::Task<> _ensureTlsTrust();
    QByteArray _loadPinnedCertificate() const;
    void _logRequestError(const QString &operation, const HttpsExchange &exchange, const QUrl &url) const;
    QUrl endpoint(const QString &path) const;
    HttpsTrust trust() const;
    PreferencesUtils &prefs() const;
    DiagnosticLogService &logs() const;

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_client;
    // The trust set-up: done once; a failure makes every request fail with it.
    bool m_trustReady = false;
    std::optional<QString> m_trustError;
    QByteArray m_pinned;
};
