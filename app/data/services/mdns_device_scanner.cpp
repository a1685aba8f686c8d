/*
 * Browses for a service type over mDNS in repeated passes and keeps a list of the devices that
 * answered. startScanning creates the client, runs a first pass and sets timers for further
 * passes, presence checks and an automatic stop. A pass queries PTR for instances, then resolves
 * them in turn through SRV, A, AAAA and TXT before a record reaches the list. Passes suspend
 * during lookups, so m_generation, raised when a scan starts or stops, tells a resumed one whether
 * its scan still exists. stopNow empties the list without reporting it.
 */
#include "data/services/mdns_device_scanner.h"

#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "data/services/scan_timers.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

MdnsDeviceScanner::MdnsDeviceScanner(DeviceCallback onDeviceFound, ListCallback onDevicesChanged, QString serviceType,
                                     DeviceCallback onDeviceLost, std::chrono::milliseconds scanInterval, QObject *parent)
    : QObject(parent)
    , m_onDeviceFound(std::move(onDeviceFound))
    , m_onDevicesChanged(std::move(onDevicesChanged))
    , m_serviceType(std::move(serviceType))
    , m_onDeviceLost(std::move(onDeviceLost))
    , m_scanInterval(scanInterval)
{
}

MdnsDeviceScanner::~MdnsDeviceScanner()
{
    // ~QObject has not run yet, so the QPointer guards in the passes still point here; a pass
    // resumed by this stop is turned away by isCurrent instead.
    stopNow();
}

qint64 MdnsDeviceScanner::nowMs() const
{
    return m_clock ? m_clock() : MonotonicClock::elapsedMilliseconds();
}

QUdpSocket *MdnsDeviceScanner::_bindDatagramSocket(const QHostAddress &address, quint16 port, bool reuseAddress, int ttl,
                                                   MdnsSocketError *error)
{
    MdnsSocketFactory::Options options;
    options.reuseAddress = reuseAddress;
    options.reusePort = false;
    options.multicastTtl = ttl > 0 ? ttl : 1;
    return MdnsSocketFactory::bind(address, port, options, error);
}

// Has to be asked again after a co_await, since the scan may have been stopped and restarted
// meanwhile. A restart makes m_scanning true again, so the flag alone would let an old pass
// through; the generation and the client pointer tell the two scans apart.
bool MdnsDeviceScanner::isCurrent(int generation, const MdnsClient *client) const
{
    return m_scanning && generation == m_generation && client && client == m_client;
}

QCoro::Task<> MdnsDeviceScanner::startScanning()
{
    if (m_scanning || m_starting)
        co_return;
    const int generation = ++m_generation;
    m_starting = true;
    m_passCount = 0;
    m_devices.clear();
    m_lastSeen.clear();

    // Only a hint in the log: discovery still runs on wired links.
    bool wifiLike = false;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const QString name = iface.name().toLower();
        if (name.contains(QLatin1String("wlan")) || name.contains(QLatin1String("wifi")) || name.contains(QLatin1String("en0")))
            wifiLike = true;
        for (const QNetworkAddressEntry &e : iface.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback()
                && e.ip().toString().startsWith(QLatin1String("192.168.")))
                wifiLike = true;
        }
    }
    if (!wifiLike)
        LogUtils::w(QStringLiteral("未检测到WiFi网络接口，mDNS可能无法正常工作"));

    if (!m_starting || generation != m_generation)
        co_return;

    auto *client = new MdnsClient(&MdnsDeviceScanner::_bindDatagramSocket, this);
    m_client = client;
    try {
        client->start();
    } catch (const MdnsSocketError &e) {
        // Detail of the failure its caller reports.
        LogUtils::i(QStringLiteral("启动mDNS扫描失败: ") + e.toString());
        if (m_client == client)
            m_client = nullptr;
        client->stop();
        client->deleteLater();
        // The error goes on to the awaiting caller only while this start still owns the state. The
        // reset comes first, so that m_starting does not refuse the next startScanning.
        if (generation == m_generation) {
            m_scanning = false;
            m_starting = false;
            ++m_generation;
            m_passCount = 0;
            m_devices.clear();
            m_lastSeen.clear();
            throw;
        }
        co_return;
    }

    if (!m_starting || generation != m_generation || m_client != client) {
        client->stop();
        client->deleteLater();
        co_return;
    }
    m_starting = false;
    m_scanning = true;
    // QCoro tasks run at once up to their first suspension, so the first pass begins here and not
    // one m_scanInterval later. It is not awaited, so startScanning can finish while lookups are
    // still open.
    _performScan(generation);

    const auto current = [this, generation] { return m_scanning && generation == m_generation; };
    m_scanTimer = ScanTimers::repeating(this, m_scanInterval, current, [this, generation] { _performScan(generation); });
    m_stopTimer = ScanTimers::once(this, m_timings.autoStop, current, [this] { stopNow(); });
    m_timeoutTimer = ScanTimers::repeating(this, m_timings.presenceCheck, current, [this] { _checkDeviceTimeouts(); });
}

QCoro::Task<> MdnsDeviceScanner::stopScanning()
{
    stopNow();
    co_return;
}

QCoro::Task<> MdnsDeviceScanner::dispose()
{
    co_await stopScanning();
}

// Flags and generation change before the client is stopped, because stopping it can resume waiting
// passes, and those must already find the scan over. With nothing running it is harmless; during a
// start, the raised generation makes that start give up.
void MdnsDeviceScanner::stopNow()
{
    m_scanning = false;
    m_starting = false;
    ++m_generation;
    ScanTimers::drop({&m_scanTimer, &m_timeoutTimer, &m_stopTimer});
    if (m_client) {
        MdnsClient *client = m_client;
        m_client = nullptr;
        client->stop(); // ends the open lookups, whose passes then see the stop
        client->deleteLater();
    }
    m_passCount = 0;
    m_devices.clear();
    m_lastSeen.clear();
}

QCoro::Task<> MdnsDeviceScanner::_performScan(int generation)
{
    // The scanner or the client may be deleted while a lookup is awaited. Afterwards self has to
    // be tested before a member is touched, since isCurrent itself reads members.
    QPointer<MdnsDeviceScanner> self(this);
    QPointer<MdnsClient> client = m_client;
    if (!client || !isCurrent(generation, client))
        co_return;
    MdnsClient::LookupOptions options;
    options.timeLimit = m_timings.lookupLimit;
    try {
        // Instances are resolved one after another. If lookups use their full default limit, a
        // single instance takes the PTR query plus four more, 5 × 1500 = 7500 ms, which is longer
        // than the default 5000 ms interval, so passes can overlap.
        const auto answers = co_await client->lookup(m_serviceType, DnsType::PTR, options);
        for (const DnsRecord &answer : answers) {
            if (!self || !isCurrent(generation, client))
                break;
            if (answer.hasDataName)
                co_await _resolveService(answer.dataName, generation, client);
        }
    } catch (const MdnsSocketError &e) {
        if (!self)
            co_return;
        LogUtils::w(QStringLiteral("Socket异常 - ") + e.message);
        // Only errors of the PTR lookup arrive here; _resolveService handles its own. These three
        // codes end the scan, while others are logged and the next pass tries again. The stop is
        // posted to the event loop, so this pass first finishes with its state intact, and the
        // generation is compared again there because a new scan may have begun.
        if ((e.osError == 19 || e.osError == 101 || e.osError == 110) && generation == m_generation)
            QTimer::singleShot(0, this, [this, generation] {
                if (generation == m_generation)
                    stopNow();
            });
    }
    if (self && client && isCurrent(generation, client)) {
        ++m_passCount;
        LogUtils::i(QStringLiteral("[MdnsDeviceScanner] 第%1轮扫描完成，累计发现%2台设备").arg(m_passCount).arg(m_devices.size()));
    }
}

// The arguments are taken by value because they are used across suspensions, when the caller's own
// objects may be gone. Without an SRV record there is no host to look up and the instance is
// dropped; a failed TXT lookup only leaves the attributes empty.
QCoro::Task<> MdnsDeviceScanner::_resolveService(QString instanceName, int generation, QPointer<MdnsClient> client)
{
    QPointer<MdnsDeviceScanner> self(this);
    if (!isCurrent(generation, client))
        co_return;
    MdnsClient::LookupOptions all;
    all.timeLimit = m_timings.lookupLimit;
    MdnsClient::LookupOptions first = all;
    first.firstOnly = true;

    QString target;
    int port = 0;
    try {
        const auto srv = co_await client->lookup(instanceName, DnsType::SRV, first);
        if (srv.isEmpty() || !srv.first().hasSrv)
            co_return;
        target = srv.first().dataName;
        port = srv.first().port;
    } catch (const MdnsSocketError &e) {
        LogUtils::w(QStringLiteral("查询SRV记录失败 ") + instanceName + QStringLiteral(": ") + e.toString());
        co_return;
    }
    if (!self || !isCurrent(generation, client))
        co_return;

    QList<QHostAddress> addresses;
    // A failure for one address type is logged and the other is still tried, so one working answer
    // is enough.
    for (const quint16 type : {DnsType::A, DnsType::AAAA}) {
        try {
            const auto found = co_await client->lookup(target, type, all);
            for (const DnsRecord &r : found) {
                if (!r.address.isNull())
                    addresses.append(r.address);
            }
        } catch (const MdnsSocketError &e) {
            LogUtils::w((type == DnsType::A ? QStringLiteral("查询A记录失败 ") : QStringLiteral("查询AAAA记录失败 ")) + target
                        + QStringLiteral(": ") + e.toString());
        }
        if (!self || !isCurrent(generation, client))
            co_return;
    }

    QMap<QString, QString> attributes;
    try {
        const auto txt = co_await client->lookup(instanceName, DnsType::TXT, all);
        for (const DnsRecord &r : txt) {
            QStringList lines;
            for (const QByteArray &t : r.texts)
                lines.append(QString::fromUtf8(t));
            const auto parsed = _parseTxt(lines.join(QLatin1Char('\n')));
            for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
                attributes.insert(it.key(), it.value());
        }
    } catch (const MdnsSocketError &e) {
        LogUtils::w(QStringLiteral("查询TXT记录失败 ") + instanceName + QStringLiteral(": ") + e.toString());
    }
    if (!self || addresses.isEmpty() || !isCurrent(generation, client))
        co_return;

    QHostAddress chosen = addresses.first();
    for (const QHostAddress &a : std::as_const(addresses)) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = a;
            break;
        }
    }
    auto optionalAttr = [&attributes](const QString &key) -> std::optional<QString> {
        const auto it = attributes.constFind(key);
        return it == attributes.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    std::optional<QString> sn = optionalAttr(QStringLiteral("sn"));
    // Presence decides, not content: an sn entry with an empty value still keeps device_sn from
    // being used.
    if (!sn)
        sn = optionalAttr(QStringLiteral("device_sn"));
    const ServiceInfo record{
        .attributes = attributes,
        .name = _extractServiceName(instanceName),
        .type = m_serviceType,
        .hostName = target,
        .address = _resolveDeviceAddress(chosen.toString(), attributes),
        .port = port,
        .model = optionalAttr(QStringLiteral("device_model")),
        .sn = sn,
    };
    _addOrUpdateDevice(record);
}

// Splits at the first '=', so "key = a=b" gives "key" and "a=b". Lines without '=' are skipped,
// and a repeated key keeps its last value.
QMap<QString, QString> MdnsDeviceScanner::_parseTxt(const QString &text)
{
    QMap<QString, QString> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || eq < 0)
            continue;
        out.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return out;
}

bool MdnsDeviceScanner::_isValidIpv4(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(?:\\d{1,3}\\.){3}\\d{1,3}$"));
    return !text.isEmpty() && re.match(text).hasMatch();
}

QString MdnsDeviceScanner::_resolveDeviceAddress(const QString &address, const QMap<QString, QString> &attributes)
{
    const auto it = attributes.constFind(QStringLiteral("commonIp"));
    const QString candidate = it != attributes.constEnd() ? *it : attributes.value(QStringLiteral("common_ip"));
    return _isValidIpv4(candidate) ? candidate : address;
}

QString MdnsDeviceScanner::_extractServiceName(const QString &instanceName)
{
    // "Box._http._tcp.local" gives "Box"; a name starting with a dot has an empty first section
    // and is kept whole.
    const QString first = instanceName.section(QLatin1Char('.'), 0, 0);
    return first.isEmpty() ? instanceName : first;
}

QString MdnsDeviceScanner::_formatDiscoveryDetails(const ServiceInfo &record)
{
    auto value = [](const std::optional<QString> &v) {
        const QString t = v.value_or(QString()).trimmed();
        return t.isEmpty() ? QStringLiteral("null") : t;
    };
    auto attr = [&record](const QString &key) -> std::optional<QString> {
        const auto it = record.attributes.constFind(key);
        return it == record.attributes.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    auto common = attr(QStringLiteral("commonIp"));
    if (!common)
        common = attr(QStringLiteral("common_ip"));
    return QStringLiteral("model=") + value(record.model) + QStringLiteral(", txt_device_model=") + value(attr(QStringLiteral("device_model")))
        + QStringLiteral(", sn=") + value(record.sn) + QStringLiteral(", commonIp=") + value(common);
}

void MdnsDeviceScanner::_addOrUpdateDevice(const ServiceInfo &record)
{
    m_lastSeen.insert(record.address, nowMs());
    qsizetype exact = -1;
    qsizetype sameAddress = -1;
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].address != record.address)
            continue;
        if (sameAddress < 0)
            sameAddress = i;
        if (m_devices[i].port == record.port) {
            exact = i;
            break;
        }
    }
    if (exact < 0) {
        if (sameAddress < 0) {
            m_devices.append(record);
            LogUtils::i(QStringLiteral("发现新设备: %1 (%2:%3), ").arg(record.name, record.address).arg(record.port)
                        + _formatDiscoveryDetails(record));
            if (m_onDeviceFound)
                m_onDeviceFound(record);
        } else {
            m_devices[sameAddress] = record; // a new port at a known address
        }
    } else if (m_devices[exact].isOnline) {
        m_devices[exact] = record;
    } else {
        // The stored entry returns with only isOnline and lastSeen changed. lastSeen is wall-clock
        // time; timeouts go by m_lastSeen.
        ServiceInfo &back = m_devices[exact];
        back.isOnline = true;
        back.lastSeen = QDateTime::currentDateTime();
        LogUtils::i(QStringLiteral("设备重新上线: %1 (%2:%3), ").arg(record.name, record.address).arg(record.port)
                    + _formatDiscoveryDetails(record));
        if (m_onDeviceFound)
            m_onDeviceFound(back);
    }
    // Runs for every resolved record, changed or not, so a steady device reports the list again
    // each time.
    if (m_onDevicesChanged)
        m_onDevicesChanged(m_devices);
}

void MdnsDeviceScanner::_checkDeviceTimeouts()
{
    const qint64 now = nowMs();
    bool changed = false;
    for (ServiceInfo &d : m_devices) {
        const auto it = m_lastSeen.constFind(d.address);
        // The limit must be exceeded: with the default 30000 ms, a device seen at 1000 is still
        // online in a check at 31000 and goes offline in one at 41000. The isOnline test keeps a
        // loss from being reported twice.
        if (it == m_lastSeen.constEnd() || !d.isOnline || now - *it <= m_timings.offlineAfter.count())
            continue;
        // The entry is flagged, not removed, so that _addOrUpdateDevice can bring it back.
        d.isOnline = false;
        changed = true;
        LogUtils::i(QStringLiteral("设备超时离线: %1 (%2:%3)").arg(d.name, d.address).arg(d.port));
        // Called while the loop holds a reference into m_devices, so the callback must not cause
        // that list to change, for instance through stopScanning.
        if (m_onDeviceLost)
            m_onDeviceLost(d);
    }
    if (changed && m_onDevicesChanged)
        m_onDevicesChanged(m_devices);
}
