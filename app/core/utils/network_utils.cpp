#include "core/utils/network_utils.h"

#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/reply_bounds.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QMetaEnum>
#include <QtCore/QStringDecoder>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroNetworkReply>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>

using namespace std::chrono;

namespace {

constexpr int kHealthIdleMs = 10000;

// The addresses of the system's interfaces, loopback and link-local left out.
class SystemInterfaceProvider final : public NetworkInterfaceProvider {
public:
    QList<NetworkInterfaceEntry> interfaces() override
    {
        QList<NetworkInterfaceEntry> out;
        const auto all = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &iface : all) {
            NetworkInterfaceEntry entry;
            entry.name = iface.name();
            const auto addressEntries = iface.addressEntries();
            for (const QNetworkAddressEntry &address : addressEntries) {
                const QHostAddress ip = address.ip();
                if (ip.isLoopback() || ip.isLinkLocal())
                    continue;
                entry.addresses.append(ip.toString());
            }
            out.append(entry);
        }
        return out;
    }

    // Every interface that is up, can multicast and holds an IPv4 address; the loopback
    // interface only when there is no other (a computer without a network).
    QList<MulticastInterfaceEntry> multicastInterfaces() override
    {
        QList<MulticastInterfaceEntry> out;
        QList<MulticastInterfaceEntry> loopback;
        const auto all = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &iface : all) {
            const auto flags = iface.flags();
            if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanMulticast))
                continue;
            const bool isLoopback = flags & QNetworkInterface::IsLoopBack;
            for (const QNetworkAddressEntry &address : iface.addressEntries()) {
                const QHostAddress ip = address.ip();
                if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() != isLoopback)
                    continue;
                (isLoopback ? loopback : out).append(MulticastInterfaceEntry{iface.name(), iface.index(), ip.toString(), isLoopback});
                break;
            }
        }
        return out.isEmpty() ? loopback : out;
    }
    bool allowsDefaultMulticastInterface() override { return true; }
};

// The system's interfaces for the address choice; the loopback interface alone for discovery.
class LoopbackDiscoveryInterfaceProvider final : public NetworkInterfaceProvider {
public:
    QList<NetworkInterfaceEntry> interfaces() override { return m_system.interfaces(); }

private:
    SystemInterfaceProvider m_system;
};

// The one place that reads the loopback-only setting; read once per process.
std::shared_ptr<NetworkInterfaceProvider> defaultInterfaceProvider()
{
    static const bool loopbackOnly = qEnvironmentVariable("VELMORA_MDNS_LOOPBACK_ONLY") == QLatin1String("1");
    if (loopbackOnly)
        return std::make_shared<LoopbackDiscoveryInterfaceProvider>();
    return std::make_shared<SystemInterfaceProvider>();
}

std::shared_ptr<NetworkInterfaceProvider> &currentInterfaceProvider()
{
    static std::shared_ptr<NetworkInterfaceProvider> provider = defaultInterfaceProvider();
    return provider;
}

// One client per probed endpoint, reused by every probe of it.
struct HealthClient {
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<QTimer> idle;
    int inFlight = 0;
};

QHash<QString, std::shared_ptr<HealthClient>> &deviceHealthClients()
{
    static QHash<QString, std::shared_ptr<HealthClient>> clients;
    return clients;
}

QHash<QString, QString> &preferredDeviceHealthPath()
{
    static QHash<QString, QString> paths;
    return paths;
}

QString endpointKey(const QString &host, int port) { return host + u':' + QString::number(port); }

std::shared_ptr<HealthClient> _deviceHealthClient(const QString &host, int port)
{
    auto &clients = deviceHealthClients();
    const QString key = endpointKey(host, port);
    if (auto it = clients.find(key); it != clients.end())
        return it.value();
    auto client = std::make_shared<HealthClient>();
    client->manager = std::make_unique<QNetworkAccessManager>();
    client->idle = std::make_unique<QTimer>();
    client->idle->setSingleShot(true);
    client->idle->setInterval(kHealthIdleMs);
    // Kept-alive connections of a quiet endpoint are dropped after the idle time.
    QObject::connect(client->idle.get(), &QTimer::timeout, client->manager.get(),
                     [raw = client.get()] { raw->manager->clearConnectionCache(); });
    clients.insert(key, client);
    return client;
}

bool isLoopbackText(const QString &address)
{
    const QHostAddress ip(address);
    return !ip.isNull() && ip.isLoopback();
}

QString jsonText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

bool codePasses(const nlohmann::ordered_json &code)
{
    if (code.is_number())
        return code.get<double>() == 1.0 || code.get<double>() == 200.0;
    if (code.is_string()) {
        const std::string text = code.get<std::string>();
        return text == "1" || text == "200";
    }
    return false;
}

struct FetchOutcome {
    bool timedOut = false;
    QString error;  // empty when a reply arrived
    int status = 0;
    QByteArray body;
};

// GET under one overall deadline: the timer aborts the request, as does a body past the cap.
QCoro::Task<FetchOutcome> fetch(QNetworkAccessManager *manager, QUrl url, milliseconds deadline, bool keepAlive)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!keepAlive)
        request.setRawHeader("Connection", "close");
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    const ReplyBounds bounds(reply.get(), qMax(deadline, milliseconds(1)), ReplyBounds::kJsonBytes);
    const bool finished = co_await qCoro(reply.get()).waitForFinished(qMax(deadline, milliseconds(1)));
    FetchOutcome out;
    if (bounds.breach() == ReplyBounds::Breach::tooLarge) {
        out.error = bounds.failureText();
        co_return out;
    }
    if (!finished || bounds.breached()) {
        reply->abort();
        out.timedOut = true;
        out.error = QStringLiteral("设备健康检查超时");
        co_return out;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // errorString() names the whole URL; the error's name is enough here.
        out.error = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()));
        co_return out;
    }
    out.status = status.toInt();
    out.body = reply->readAll();
    co_return out;
}

QUrl endpointUrl(const QString &host, int port, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(path);
    return url;
}

bool judgeHealth(const QString &path, const FetchOutcome &outcome, qint64 elapsedMs)
{
    const QString ms = QStringLiteral(" (") + QString::number(elapsedMs) + QStringLiteral("ms)");
    const QString tag = QStringLiteral("NetworkUtils: device health ") + path;
    if (!outcome.error.isEmpty()) {
        LogUtils::w(tag + QStringLiteral(" failed: ") + outcome.error + ms);
        return false;
    }
    if (outcome.status < 200 || outcome.status > 299) {
        LogUtils::w(tag + QStringLiteral(" HTTP ") + QString::number(outcome.status) + ms);
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(outcome.body);
    if (decoder.hasError()) {
        LogUtils::w(tag + QStringLiteral(" failed: invalid UTF-8") + ms);
        return false;
    }
    const auto body = parseJsonOrDiscarded(text.toStdString());
    if (body.is_discarded()) {
        LogUtils::w(tag + QStringLiteral(" failed: invalid JSON") + ms);
        return false;
    }
    if (!body.is_object()) {
        LogUtils::w(tag + QStringLiteral(" invalid payload") + ms);
        return false;
    }
    bool healthy = false;
    if (body.contains("code"))
        healthy = codePasses(body["code"]);
    else if (path == u"/service/capabilities")
        healthy = body.contains("protocolVersion") || body.contains("features");
    else if (path == u"/music/current_playlist/current_playing")
        healthy = body.contains("data") || body.contains("currentIndex") || body.contains("isPlaying");
    if (healthy)
        LogUtils::i(tag + QStringLiteral(" success") + ms);
    else
        LogUtils::w(tag + QStringLiteral(" business failure") + ms);
    return healthy;
}

std::optional<QString> serialNumberFrom(const FetchOutcome &outcome)
{
    if (!outcome.error.isEmpty() || outcome.status < 200 || outcome.status > 299)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(outcome.body);
    if (decoder.hasError())
        return std::nullopt;
    auto body = parseJsonOrDiscarded(text.toStdString());
    if (body.is_discarded() || !body.is_object())
        return std::nullopt;
    if (body.contains("code") && !codePasses(body["code"]))
        return std::nullopt;
    nlohmann::ordered_json merged = body;
    if (const auto it = body.find("data"); it != body.end() && it->is_object()) {
        for (const auto &[key, value] : it->items())
            merged[key] = value;
    }
    for (const QString &key : NetworkUtils::kSerialNumberKeys) {
        const auto it = merged.find(key.toStdString());
        if (it == merged.end())
            continue;
        const QString value = jsonText(*it).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

void logTcp(const QString &host, int port, bool reachable, const QString &detail)
{
    const QString endpoint = host + u':' + QString::number(port);
    if (reachable)
        LogUtils::i(QStringLiteral("NetworkUtils: TCP reachable ") + endpoint + u' ' + detail + QStringLiteral("ms"));
    else
        LogUtils::w(QStringLiteral("NetworkUtils: TCP unreachable ") + endpoint + u' ' + detail);
}

} // namespace

QList<MulticastInterfaceEntry> NetworkInterfaceProvider::multicastInterfaces()
{
    return loopbackInterfaces();
}

QList<MulticastInterfaceEntry> NetworkInterfaceProvider::loopbackInterfaces()
{
    // The loopback interface carries group traffic between local sockets even without its
    // multicast flag, given the interface explicitly.
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        if (!(iface.flags() & QNetworkInterface::IsLoopBack) || !(iface.flags() & QNetworkInterface::IsUp))
            continue;
        QString ipv4 = QStringLiteral("127.0.0.1");
        for (const QNetworkAddressEntry &address : iface.addressEntries()) {
            if (address.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                ipv4 = address.ip().toString();
                break;
            }
        }
        return {MulticastInterfaceEntry{iface.name(), iface.index(), ipv4, true}};
    }
    return {};
}

void NetworkUtils::setInterfaceProvider(std::shared_ptr<NetworkInterfaceProvider> provider)
{
    currentInterfaceProvider() = provider ? std::move(provider) : defaultInterfaceProvider();
}

std::shared_ptr<NetworkInterfaceProvider> NetworkUtils::interfaceProvider()
{
    return currentInterfaceProvider();
}

std::shared_ptr<NetworkInterfaceProvider> NetworkUtils::systemInterfaceProvider()
{
    return std::make_shared<SystemInterfaceProvider>();
}

std::optional<QString> NetworkUtils::chooseLocalIPAddress(const std::optional<QString> &targetIp)
{
    // The simulator on a loopback address is reached from the loopback address.
    if (targetIp && isLoopbackText(*targetIp))
        return QStringLiteral("127.0.0.1");
    try {
        const QList<NetworkInterfaceEntry> interfaces = currentInterfaceProvider()->interfaces();
        std::optional<QString> preferred;
        std::optional<QString> plain;
        for (const NetworkInterfaceEntry &iface : interfaces) {
            const QString name = iface.name.toLower();
            const bool mobileLike = name.startsWith(u"rmnet") || name.contains(u"mobile") || name.contains(u"data");
            const bool preferredName = name.startsWith(u"wlan") || name.startsWith(u"eth") || name.startsWith(u"en")
                || name.startsWith(u"ap");
            for (const QString &address : iface.addresses) {
                if (!_isLocalNetwork(address))
                    continue;
                if (targetIp && _isSameSubnet(address, *targetIp)) {
                    LogUtils::i(QStringLiteral("NetworkUtils: 命中同网段IP: ") + address + QStringLiteral(" (接口: ")
                            + iface.name + QStringLiteral(", Target: ") + *targetIp + u')');
                    return address;
                }
                if (preferredName && !preferred)
                    preferred = address;
                else if (!preferredName && !mobileLike && !plain)
                    plain = address;
            }
        }
        if (preferred) {
            LogUtils::i(QStringLiteral("NetworkUtils: 使用Wi-Fi/以太网IP: ") + *preferred);
            return preferred;
        }
        if (plain) {
            LogUtils::i(QStringLiteral("NetworkUtils: 使用普通局域网IP: ") + *plain);
            return plain;
        }
        LogUtils::i(QStringLiteral("NetworkUtils: 未找到合适的局域网IP"));
        return std::nullopt;
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("NetworkUtils: 获取IP失败: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> NetworkUtils::getLocalIPAddress(std::optional<QString> targetIp)
{
    // The choice itself is synchronous; string building stays out of coroutine bodies,
    // where GCC 12 mishandles the lifetime of some temporaries.
    co_return chooseLocalIPAddress(targetIp);
}

bool NetworkUtils::_isLocalNetwork(const QString &address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return false;
    bool ok1 = false;
    bool ok2 = false;
    const int first = parts[0].toInt(&ok1);
    const int second = parts[1].toInt(&ok2);
    if (!ok1 || !ok2)
        return false;
    return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

bool NetworkUtils::_isSameSubnet(const QString &address, const QString &target)
{
    auto fold = [](const QString &text, qint64 *value) {
        const QStringList parts = text.split(u'.');
        if (parts.size() != 4)
            return false;
        qint64 v = 0;
        for (const QString &part : parts) {
            bool ok = false;
            const qint64 p = part.toLongLong(&ok);
            if (!ok)
                return false;
            v = v * 256 + p;
        }
        *value = v;
        return true;
    };
    qint64 a = 0;
    qint64 b = 0;
    if (!fold(address, &a) || !fold(target, &b))
        return false;
    constexpr qint64 kMask = 0xFFFFFFFF00LL;
    return (a & kMask) == (b & kMask);
}

bool NetworkUtils::isSameSubnet24(const QString &a, const QString &b)
{
    auto split = [](const QString &text, QStringList *parts) {
        *parts = text.split(u'.');
        if (parts->size() != 4)
            return false;
        for (const QString &part : *parts) {
            bool ok = false;
            const int v = part.toInt(&ok);
            if (!ok || v < 0 || v > 255)
                return false;
        }
        return true;
    };
    QStringList pa;
    QStringList pb;
    if (!split(a, &pa) || !split(b, &pb))
        return false;
    // The loopback simulator counts as on the local subnet.
    if (isLoopbackText(a) && isLoopbackText(b))
        return true;
    return pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2];
}

std::optional<QString> NetworkUtils::preferredHealthPath(const QString &host, int port)
{
    const auto &paths = preferredDeviceHealthPath();
    const auto it = paths.constFind(endpointKey(host, port));
    if (it == paths.cend())
        return std::nullopt;
    return it.value();
}

QCoro::Task<bool> NetworkUtils::isDeviceHttpServiceHealthy(QString host, int port, milliseconds timeout)
{
    const QString key = endpointKey(host, port);
    QString tried;
    if (const auto remembered = preferredHealthPath(host, port)) {
        tried = *remembered;
        if (co_await _probeDeviceHealthEndpoint(host, port, tried, duration_cast<microseconds>(timeout)))
            co_return true;
        preferredDeviceHealthPath().remove(key);
    }
    QElapsedTimer budgetClock;
    budgetClock.start();
    const microseconds budget = duration_cast<microseconds>(timeout) * 2;
    for (const QString &path : kHealthPaths) {
        if (path == tried)
            continue;
        const microseconds left = budget - microseconds(budgetClock.nsecsElapsed() / 1000);
        if (left < microseconds(1))
            break;
        if (co_await _probeDeviceHealthEndpoint(host, port, path, qMin(duration_cast<microseconds>(timeout), left))) {
            preferredDeviceHealthPath().insert(key, path);
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<bool> NetworkUtils::_probeDeviceHealthEndpoint(QString host, int port, QString path, microseconds timeout)
{
    const std::shared_ptr<HealthClient> client = _deviceHealthClient(host, port);
    QElapsedTimer clock;
    clock.start();
    const QUrl url = endpointUrl(host, port, path);
    ++client->inFlight;
    client->idle->stop();
    const FetchOutcome outcome = co_await fetch(client->manager.get(), url,
                                                qMax(duration_cast<milliseconds>(timeout), milliseconds(1)), true);
    if (--client->inFlight == 0 && deviceHealthClients().value(endpointKey(host, port)) == client)
        client->idle->start();
    co_return judgeHealth(path, outcome, clock.elapsed());
}

QCoro::Task<std::optional<QString>> NetworkUtils::getDeviceHttpSerialNumber(QString host, int port)
{
    for (const QString &path : kSerialNumberPaths) {
        if (auto sn = co_await _readDeviceSerialNumberEndpoint(host, port, path))
            co_return sn;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NetworkUtils::_readDeviceSerialNumberEndpoint(QString host, int port, QString path)
{
    // A client of its own, closed at once afterwards; open, send and read get 800 ms each.
    QNetworkAccessManager manager;
    const FetchOutcome outcome = co_await fetch(&manager, endpointUrl(host, port, path), milliseconds(3 * 800), false);
    co_return serialNumberFrom(outcome);
}

QCoro::Task<bool> NetworkUtils::isTcpReachable(QString host, int port, milliseconds timeout)
{
    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(host, quint16(port));
    const bool connected = co_await qCoro(socket).waitForConnected(timeout);
    QString detail;
    if (connected)
        detail = QString::number(clock.elapsed());
    else if (socket.error() == QAbstractSocket::UnknownSocketError)
        detail = QStringLiteral("connect timeout");
    else
        detail = socket.errorString();
    socket.abort();
    logTcp(host, port, connected, detail);
    co_return connected;
}

void NetworkUtils::resetDeviceHttpHealthClients()
{
    auto &clients = deviceHealthClients();
    for (const auto &client : std::as_const(clients)) {
        client->idle->stop();
        client->manager->clearConnectionCache();
    }
    clients.clear();
    preferredDeviceHealthPath().clear();
}
