#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class DeviceHttpClient;
class QNetworkAccessManager;

// The short promotional text Kugou supplies for the KUGOU HiFi entry on the Discover tab. It is
// read with a signed request of its own that carries the shared device identity and the app's
// LAN address; a failure is raised and the tile then hides its badge.
class KugouEntryContentService {
public:
    using CredentialLoader = std::function<QCoro::Task<>()>;
    using TextSource = std::function<QCoro::Task<QString>()>;

    // Collaborators left empty take their defaults: the runtime credential loader, the shared
    // device identity of a Kugou auth service and the LAN address toward the selected player.
    explicit KugouEntryContentService(CredentialLoader credentials = {}, TextSource deviceIdentity = {}, TextSource clientIp = {});
    virtual ~KugouEntryContentService();
    // The device's transport the default LAN address is found through; builds nothing.
    static void handOver(DeviceHttpClient &http);

    // The entry text, trimmed; may be empty. Raises a request error (HttpException) otherwise.
    virtual QCoro::Task<QString> fetchEntryContent();

    // The connect, send and receive limit (10 s each).
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    static QString _maskDeviceId(const QString &deviceId);
    static QCoro::Task<QString> _resolveCurrentClientIp();

private:
    QCoro::Task<QString> fetch();

    CredentialLoader m_credentials;
    TextSource m_deviceIdentity;
    TextSource m_clientIp;
    std::shared_ptr<QNetworkAccessManager> m_client;
    std::chrono::milliseconds m_timeLimit{std::chrono::seconds(10)};
};
