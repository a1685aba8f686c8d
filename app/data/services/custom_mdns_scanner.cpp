/*
 * Asks the mDNS group for a service type at a steady interval and turns the answers into a list of
 * devices that go offline and drop out when they fall silent. startScanning binds the socket,
 * joins the group, sends the first question and starts the timers. From then on received datagrams
 * run through _handleDatagram, _parseResponse and _addDiscoveredDevice, while _checkDeviceTimeouts
 * ages the list. stopNow takes everything down again and also serves the destructor and the
 * automatic stop. Starts and stops raise m_generation, and work that holds an older number gives
 * up.
 */
#include "data/services/custom_mdns_scanner.h"

#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/network_utils.h"
#include "data/services/dns_message.h"
#include "data/services/dns_packet_reader.h"
#include "data/services/dns_packet_writer.h"
#include "data/services/mdns_client.h"
#include "data/services/scan_timers.h"

#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

namespace {

constexpr quint16 kMdnsPort = 5353;
constexpr int kMaxDatagram = 9000;

// Qt reports socket errors without the OS code; these are the ones that end a scan
// (no such device, network unreachable, timed out), recognised by Qt's error and text.
int osCodeOf(QAbstractSocket::SocketError error, const QString &message)
{
    const QString lower = message.toLower();
    if (lower.contains(QLatin1String("no such device")))
        return 19;
    if (lower.contains(QLatin1String("network is unreachable")) || lower.contains(QLatin1String("network unreachable")))
        return 101;
    if (error == QAbstractSocket::SocketTimeoutError || lower.contains(QLatin1String("timed out")))
        return 110;
    // Zero marks an error the scan survives: _sendQuery logs it and the next timer tick asks
    // again, while 19, 101 and 110 make it stop the scan.
    return 0;
}

} // namespace

CustomMdnsScanner::CustomMdnsScanner(DeviceCallback onDeviceFound, DeviceCallback onDeviceLost, ListCallback onDevicesChanged,
                                     QString serviceType, QObject *parent)
    : QObject(parent)
    , m_onDeviceFound(std::move(onDeviceFound))
    , m_onDeviceLost(std::move(onDeviceLost))
    , m_onDevicesChanged(std::move(onDevicesChanged))
    , m_serviceType(std::move(serviceType))
{
}

CustomMdnsScanner::~CustomMdnsScanner()
{
    stopNow();
}

qint64 CustomMdnsScanner::nowMs() const
{
    return m_clock ? m_clock() : MonotonicClock::elapsedMilliseconds();
}

QByteArray CustomMdnsScanner::buildMdnsPtrQuery(const QString &serviceType)
{
    return DnsPacketWriter::buildQuery(serviceType, DnsType::PTR, false);
}

QHostAddress CustomMdnsScanner::_getWifiIp()
{
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        if (iface.flags() & QNetworkInterface::IsLoopBack)
            continue;
        const QString name = iface.name().toLower();
        if (!name.contains(QLatin1String("en0")) && !name.contains(QLatin1String("wlan")) && !name.contains(QLatin1String("wifi")))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                return entry.ip();
        }
    }
    return QHostAddress(QHostAddress::AnyIPv4);
}

// Returns true once at least one interface has joined; a refusal on one is logged and the rest are
// still tried. The interfaces that joined go into m_joinedInterfaces, which _sendQuery walks when
// sending is restricted, so the list is emptied first to hold this run's joins alone.
bool CustomMdnsScanner::_joinMulticastOnAllInterfaces(QUdpSocket *socket, int generation)
{
    bool joined = false;
    m_joinedInterfaces.clear();
    QList<MulticastInterfaceEntry> entries;
    try {
        entries = NetworkUtils::interfaceProvider()->multicastInterfaces();
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[CustomMdnsScanner] 枚举网络接口失败: ") + QString::fromUtf8(e.what()));
        return false;
    }
    const QHostAddress group = MdnsClient::groupAddress();
    for (const MulticastInterfaceEntry &entry : std::as_const(entries)) {
        if (!m_scanning || generation != m_generation || socket != m_socket)
            return joined;
        // An interface that has gone would make Qt join on the default one: it is skipped.
        const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(entry.index);
        if (!iface.isValid() || entry.ipv4.isEmpty()) {
            LogUtils::w(QStringLiteral("[CustomMdnsScanner] 在接口 ") + entry.name + QStringLiteral(" 上加入组播失败: ")
                        + QStringLiteral("no such interface"));
            continue;
        }
        if (socket->joinMulticastGroup(group, iface)) {
            joined = true;
            m_joinedInterfaces.append(iface);
        } else {
            LogUtils::w(QStringLiteral("[CustomMdnsScanner] 在接口 ") + entry.name + QStringLiteral(" 上加入组播失败: ")
                        + socket->errorString());
        }
    }
    return joined;
}

QCoro::Task<> CustomMdnsScanner::startScanning()
{
    if (m_scanning || m_starting)
        co_return;
    // This number identifies the run. Later steps compare it with m_generation, since m_scanning
    // alone would be true again after a stop followed by a new start.
    const int generation = ++m_generation;
    m_scanning = true;
    m_starting = true;
    m_devices.clear();
    m_lastHeard.clear();

    QUdpSocket *socket = nullptr;
    try {
        const QHostAddress wifi = _getWifiIp();
        if (!m_scanning || generation != m_generation)
            co_return;
        // Linux delivers group traffic only to sockets bound to the any address (or the group),
        // so the socket binds there and the Wi-Fi address is only reported.
        MdnsSocketFactory::Options options;
        options.reuseAddress = true;
        options.reusePort = true;
        MdnsSocketError error;
        socket = MdnsSocketFactory::bind(QHostAddress(QHostAddress::AnyIPv4), kMdnsPort, options, &error, this);
        if (!socket)
            throw error;
        if (!m_scanning || generation != m_generation) {
            socket->close();
            socket->deleteLater();
            co_return;
        }
        m_socket = socket;
        LogUtils::i(QStringLiteral("[CustomMdnsScanner] socket已绑定 %1:%2，响应模式=标准组播（Wi-Fi地址 %3）")
                        .arg(socket->localAddress().toString())
                        .arg(socket->localPort())
                        .arg(wifi.toString()));

        const bool joined = _joinMulticastOnAllInterfaces(socket, generation);
        // A stop that overtook the join may already have let go of this socket, so m_socket is
        // cleared only if it still points here; the socket of a newer run stays untouched.
        if (!m_scanning || generation != m_generation || socket != m_socket) {
            if (m_socket == socket)
                m_socket = nullptr;
            socket->close();
            socket->deleteLater();
            co_return;
        }
        // The default interface only where the interface setting allows it (a real run):
        // a loopback-only scan never lets the kernel pick a network for the group.
        m_sendOnJoinedInterfaces = !NetworkUtils::interfaceProvider()->allowsDefaultMulticastInterface();
        if (!joined) {
            if (m_sendOnJoinedInterfaces)
                throw MdnsSocketError{QStringLiteral("无法加入mDNS组播组"), 0};
            if (!socket->joinMulticastGroup(MdnsClient::groupAddress())) {
                // Detail of the failure its caller reports.
                LogUtils::i(QStringLiteral("[CustomMdnsScanner] 默认接口加入组播失败: ") + socket->errorString());
                throw MdnsSocketError{QStringLiteral("无法加入mDNS组播组"), 0};
            }
        }

        connect(socket, &QUdpSocket::readyRead, this, [this, socket, generation] {
            // The loop empties the queue even for a finished run, because QUdpSocket stops
            // emitting readyRead while a datagram is left unread. A callback that stops the scan
            // closes the socket, which ends the loop; deleteLater in stopNow keeps the pointer
            // valid until then.
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram d = socket->receiveDatagram(kMaxDatagram);
                if (!m_scanning || generation != m_generation)
                    continue;
                _handleDatagram(d.data(), d.senderAddress().toString());
            }
        });
        _sendQuery(generation);
        const auto current = [this, generation] { return m_scanning && generation == m_generation; };
        m_queryTimer = ScanTimers::repeating(this, m_timings.query, current, [this, generation] { _sendQuery(generation); });
        m_timeoutTimer = ScanTimers::repeating(this, m_timings.presenceCheck, current, [this] { _checkDeviceTimeouts(); });
        m_stopTimer = ScanTimers::once(this, m_timings.autoStop, current, [this] { stopNow(); });
        if (generation == m_generation)
            m_starting = false;
    } catch (const MdnsSocketError &e) {
        // Detail of the failure its caller reports.
        LogUtils::i(QStringLiteral("启动自定义mDNS扫描失败: ") + e.toString());
        if (socket) {
            if (m_socket == socket)
                m_socket = nullptr;
            socket->close();
            socket->deleteLater();
        }
        // If a stop already ended this run, the error is swallowed and the task completes
        // normally. Otherwise the state goes back to idle, the generation moves on so that nothing
        // tied to this run can act, and the caller gets the error.
        if (generation == m_generation) {
            m_scanning = false;
            m_starting = false;
            ++m_generation;
            m_devices.clear();
            m_lastHeard.clear();
            throw;
        }
    }
}

QCoro::Task<> CustomMdnsScanner::stopScanning()
{
    stopNow();
    co_return;
}

// Can also be called when nothing runs. The flags and the generation change first, so whatever
// fires while the timers and the socket are taken down already sees a finished run. The device
// list is cleared without a callback.
void CustomMdnsScanner::stopNow()
{
    m_scanning = false;
    m_starting = false;
    ++m_generation;
    ScanTimers::drop({&m_queryTimer, &m_timeoutTimer, &m_stopTimer});
    if (m_socket) {
        // Disconnecting comes before close so that no late signal of the socket reaches this
        // object. Deletion is deferred because a stop may come from within the socket's own
        // readyRead handler.
        m_socket->disconnect(this);
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_joinedInterfaces.clear();
    m_devices.clear();
    m_lastHeard.clear();
}

void CustomMdnsScanner::_sendQuery(int generation)
{
    if (!m_socket || !m_scanning || generation != m_generation)
        return;
    const QByteArray query = buildMdnsPtrQuery(m_serviceType);
    bool sent = true;
    if (m_sendOnJoinedInterfaces) {
        // Restricted to the listed interfaces: the question goes out on each of them, never by the route.
        for (const QNetworkInterface &iface : std::as_const(m_joinedInterfaces)) {
            m_socket->setMulticastInterface(iface);
            sent = m_socket->writeDatagram(query, MdnsClient::groupAddress(), kMdnsPort) >= 0 && sent;
        }
    } else {
        sent = m_socket->writeDatagram(query, MdnsClient::groupAddress(), kMdnsPort) >= 0;
    }
    if (sent)
        return;
    const QString message = m_socket->errorString();
    LogUtils::w(QStringLiteral("[CustomMdnsScanner] Socket异常 - ") + message);
    const int code = osCodeOf(m_socket->error(), message);
    if (code == 19 || code == 101 || code == 110) {
        // The stop waits for the next turn of the event loop because this method also runs inside
        // startScanning, which creates its timers afterwards; stopping right here would let them
        // be created after the stop. The generation check spares a scan started in the meantime.
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                stopNow();
        });
    }
}

std::optional<RawMdnsAnswer> CustomMdnsScanner::_parseResponse(const QByteArray &datagram, const QString &serviceType)
{
    const DnsPacketReader reader(datagram);
    // The header must be complete before its fields are read: the flags in byte 2, the question
    // count at 4 and the answer count at 6. The two u16 results dereferenced below rely on this
    // check.
    if (reader.size() < DnsPacketReader::kHeaderSize)
        return std::nullopt;
    if (!(quint8(datagram.at(2)) & 0x80))
        return std::nullopt; // a question, our own included
    const int answers = *reader.u16(6);
    if (answers == 0)
        return std::nullopt;
    const auto afterQuestions = reader.skipQuestions(*reader.u16(4), DnsPacketReader::kHeaderSize);
    if (!afterQuestions)
        return std::nullopt;

    // The suffix is cut so that names match with or without it: _demo._tcp.local becomes
    // _demo._tcp, which is then looked for anywhere in the PTR's name, with case respected.
    QString typeName = serviceType;
    if (typeName.endsWith(QLatin1String(".local")))
        typeName.chop(6);
    std::optional<QString> instance;
    int port = 5000;
    int offset = *afterQuestions;
    for (int i = 0; i < answers && offset < reader.size(); ++i) {
        const auto record = reader.readRecord(offset);
        // An unreadable record ends the walk because the position of the next one is unknown; what
        // was found before it still counts. Among several matching records the last one wins.
        if (!record)
            break;
        if (record->type == DnsType::PTR && record->hasDataName && record->name.contains(typeName))
            instance = record->dataName;
        else if (record->type == DnsType::SRV && record->hasSrv)
            port = record->port;
        offset = record->next;
    }
    if (!instance)
        return std::nullopt;
    return RawMdnsAnswer{*instance, port};
}

void CustomMdnsScanner::_handleDatagram(const QByteArray &datagram, const QString &senderAddress)
{
    const auto answer = _parseResponse(datagram, m_serviceType);
    if (!answer)
        return;
    QString address = senderAddress;
    // An IPv4 sender on a dual-stack socket comes as ::ffff:a.b.c.d.
    if (address.startsWith(QLatin1String("::ffff:")))
        address = address.mid(7);
    _addDiscoveredDevice(address, answer->instanceName.section(QLatin1Char('.'), 0, 0), answer->port);
}

void CustomMdnsScanner::_addDiscoveredDevice(const QString &address, const QString &name, int port)
{
    // Refreshed ahead of the early return for an online device; otherwise a device that keeps
    // answering would still time out. Address and port together are the identity, so two ports on
    // one address are two devices.
    m_lastHeard.insert(endpoint(address, port), nowMs());
    for (ServiceInfo &d : m_devices) {
        if (d.address != address || d.port != port)
            continue;
        if (d.isOnline)
            return;
        d.isOnline = true;
        d.lastSeen = QDateTime::currentDateTime();
        LogUtils::i(QStringLiteral("设备重新上线: ") + d.name);
        if (m_onDevicesChanged)
            m_onDevicesChanged(m_devices);
        return;
    }
    ServiceInfo device{
        .attributes = {},
        .name = name,
        .type = ServiceInfo::kServiceType,
        .hostName = address + QStringLiteral(".local"),
        .address = address,
        .port = port,
    };
    m_devices.append(device);
    LogUtils::i(QStringLiteral("发现新设备: %1 at %2:%3").arg(name, address).arg(port));
    // The callback gets the local copy, not the list element, so its argument stays valid even if
    // the callback changes the list.
    if (m_onDeviceFound)
        m_onDeviceFound(device);
    if (m_onDevicesChanged)
        m_onDevicesChanged(m_devices);
}

void CustomMdnsScanner::_checkDeviceTimeouts()
{
    const qint64 now = nowMs();
    QStringList removals;
    for (ServiceInfo &d : m_devices) {
        const QString key = endpoint(d.address, int(d.port));
        const auto heard = m_lastHeard.constFind(key);
        if (heard == m_lastHeard.constEnd())
            continue;
        // With the default offlineAfter of 30000 ms, a device last heard at 4 s is left alone by a
        // check at 30 s (26000) and reported lost by one at 40 s (36000). The isOnline test keeps
        // later checks from reporting it again.
        const qint64 silent = now - *heard;
        if (silent > m_timings.offlineAfter.count() && d.isOnline) {
            d.isOnline = false;
            LogUtils::i(QStringLiteral("设备超时离线: ") + d.name);
            if (m_onDeviceLost)
                m_onDeviceLost(d);
        }
        if (silent > m_timings.removeAfter.count())
            removals.append(key);
    }
    if (removals.isEmpty())
        return;
    // Walking backwards keeps the remaining indexes right, since removeAt only shifts entries that
    // were already visited. The m_lastHeard entry goes first because d refers into the list and
    // must not be used after removeAt.
    for (qsizetype i = m_devices.size() - 1; i >= 0; --i) {
        const ServiceInfo &d = m_devices.at(i);
        if (removals.contains(endpoint(d.address, int(d.port)))) {
            LogUtils::i(QStringLiteral("移除长时间离线的设备: ") + d.name);
            m_lastHeard.remove(endpoint(d.address, int(d.port)));
            m_devices.removeAt(i);
        }
    }
    if (m_onDevicesChanged)
        m_onDevicesChanged(m_devices);
}
