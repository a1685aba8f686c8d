/*
 * Simulates a network audio device that is controlled by HTTP requests and answers in XML. The
 * HTTP and HTTPS servers feed one handler, which checks the pin, holds requests during a simulated
 * restart and then dispatches on the first path segment. State lives in a table of nodes stored as
 * ready XML, a table of lists and a few tunnel fields; the setters script it directly, and writes
 * from a client change it through the same tables. Changes reach a client through a notification
 * queue, which either answers a long poll that is already held or waits for the next one. The
 * delays, held polls and tunnel replies are timers on this object, so a running Qt event loop is
 * needed, and start() must succeed before requests arrive.
 */
#include "sim_dac.h"

#include "sim_dac_certificate.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtNetwork/QSslKey>

namespace devicesim {

namespace {

const QString kFsapiPrefix = QStringLiteral("/fsapi");

QString escaped(const QString &text)
{
    QString out = text;
    // The ampersand has to go first. Done last, it would hit the entities just written and turn
    // "<" into "&amp;lt;" instead of "&lt;".
    out.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return out;
}

QString text(const QString &value) { return QStringLiteral("<c8_array>") + escaped(value) + QStringLiteral("</c8_array>"); }

// The type doubles as the element name, so number("u8", 20) gives <u8>20</u8>. nodeNumber() and
// setNode() rely on this shape to find the value and the type again.
QString number(const char *type, qint64 value)
{
    const QString t = QString::fromLatin1(type);
    return u'<' + t + u'>' + QString::number(value) + QStringLiteral("</") + t + u'>';
}

QByteArray status(const char *code)
{
    return QByteArray("<fsapiResponse><status>") + code + "</status></fsapiResponse>";
}

// A query's values of one key as a form reader sees them: "+" is a blank.
QStringList formValues(const RecordedRequest &request, const QString &key)
{
    QStringList out;
    const QByteArray target = request.target;
    const qsizetype mark = target.indexOf('?');
    if (mark < 0)
        return out;
    // The query is split before it is decoded, so an encoded "&" or "=" inside a value cannot end
    // the pair early.
    for (const QByteArray &pair : target.mid(mark + 1).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        // Plus signs become blanks before percent decoding; the other way round an encoded plus
        // would be lost. "a%2Bb+c" reads as "a+b c". A pair without "=" counts as a key with an
        // empty value.
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(name).replace('+', ' '))) != key)
            continue;
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        out.append(QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(value).replace('+', ' '))));
    }
    return out;
}

// Gives the first value, or an empty string when the key is missing, so callers cannot tell a
// missing key from an empty one.
QString formValue(const RecordedRequest &request, const QString &key) { return formValues(request, key).value(0); }

// The bytes of a write: repeated decimal values, or one value of hex digit pairs.
std::optional<QList<int>> bytesOfWrite(const RecordedRequest &request, QString *form)
{
    const QStringList values = formValues(request, QStringLiteral("value"));
    QList<int> bytes;
    // A lone value of even length is tried as hex first: "67" becomes the byte 0x67, which is 103,
    // while "103" has three characters and falls through to the decimal reading, also 103.
    if (values.size() == 1 && values[0].size() % 2 == 0 && !values[0].isEmpty()) {
        bool ok = true;
        for (qsizetype i = 0; i < values[0].size() && ok; i += 2) {
            const int byte = values[0].mid(i, 2).toInt(&ok, 16);
            bytes.append(byte);
        }
        if (ok) {
            *form = QStringLiteral("compact-hex");
            return bytes;
        }
        // A digit pair that fails leaves the bytes before it in the list; they must go before the
        // decimal attempt starts.
        bytes.clear();
    }
    for (const QString &value : values) {
        bool ok = false;
        const int byte = value.toInt(&ok, 10);
        // One bad value refuses the whole write, so a command is never carried out with part of
        // its bytes.
        if (!ok || byte < 0 || byte > 255)
            return std::nullopt;
        bytes.append(byte);
    }
    if (bytes.isEmpty())
        return std::nullopt;
    *form = QStringLiteral("repeated-values");
    return bytes;
}

} // namespace

SimDac::SimDac(SimDacConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
{
    // Both servers share this handler and so the same nodes, session and queue; a client may write
    // over one port and read the result over the other.
    const auto handler = [this](const RecordedRequest &request) { return handle(request); };
    m_http.setFallback(handler);
    m_https.setFallback(handler);

    // A node tree with every typed element the DAC uses, and the white space, capitals and
    // entities a real one writes.
    setNodeXml(QStringLiteral("netRemote.sys.info.friendlyName"), text(m_config.friendlyName));
    setNodeXml(QStringLiteral("netRemote.sys.info.version"), text(QStringLiteral("V1.2.3")));
    setNodeXml(QStringLiteral("netRemote.sys.audio.volume"), number("u8", 20));
    setNodeXml(QStringLiteral("netRemote.sys.audio.mute"), number("u8", 0));
    setNodeXml(QStringLiteral("netRemote.sys.mode"), number("u32", 0));
    setNodeXml(QStringLiteral("netRemote.sys.power"), number("e8", 1));
    // 2 is the status that advancePosition() takes as playing, so the position starts to move with
    // the first clock tick. From 61000 of 245000 the first track gives way on the 184th tick.
    setNodeXml(QStringLiteral("netRemote.play.status"), number("u8", 2));
    // 256 is 0x100, the bit that setSeekable() sets and clears.
    setNodeXml(QStringLiteral("netRemote.play.caps"), number("u32", 256));
    setNodeXml(QStringLiteral("netRemote.play.position"), number("u32", 61000));
    setNodeXml(QStringLiteral("netRemote.play.info.duration"), number("u32", 245000));
    setNodeXml(QStringLiteral("netRemote.play.info.name"), text(QStringLiteral("Rock & Roll <Live>")));
    setNodeXml(QStringLiteral("netRemote.play.info.text"), text(QString()));
    setNodeXml(QStringLiteral("netRemote.play.info.artist"), text(QStringLiteral("The Band")));
    setNodeXml(QStringLiteral("netRemote.play.info.album"), text(QStringLiteral("Night Songs")));
    setNodeXml(QStringLiteral("netRemote.play.info.graphicUri"), text(QStringLiteral("http://127.0.0.1/art.jpg?a=1&b=2")));
    setNodeXml(QStringLiteral("netRemote.play.serviceIds.ecc"), QStringLiteral("<U16 >4321</ U16>"));
    setNodeXml(QStringLiteral("netRemote.test.s8"), QStringLiteral("<s8>-3</s8>"));
    setNodeXml(QStringLiteral("netRemote.test.s16"), QStringLiteral("< s16 >\n  -1200\n</s16 >"));
    setNodeXml(QStringLiteral("netRemote.test.s32"), QStringLiteral("<S32>-70000</S32>"));
    setNodeXml(QStringLiteral("netRemote.test.badu16"), QStringLiteral("<u16>12a</u16>"));
    setNodeXml(QStringLiteral("netRemote.test.pair"), QStringLiteral("<u8>1</u8><u8>2</u8>"));
    // Escaped twice on purpose of the data: one decoding must give "&lt;tag&gt;" with the entities
    // still in it, and a reader that decodes twice ends up with a real tag.
    setNodeXml(QStringLiteral("netRemote.test.escaped"), QStringLiteral("<c8_array>&amp;lt;tag&amp;gt; &quot;q&quot; &apos;a&apos;</c8_array>"));
    setValidModes(QStringLiteral("inputs"));
    setBluetoothStatus(0);
    setBluetoothDevices({});
    // The node has to be present even though its value is of little interest, because setNode()
    // refuses a write to a node that is not in the table.
    setNodeXml(QStringLiteral("netRemote.play.control"), number("u8", 0));
    // The settings page's nodes: the network, the model and the firmware update.
    setNodeXml(QStringLiteral("netRemote.sys.info.modelName"), text(QStringLiteral("DAC-R4PRO")));
    setNodeXml(QStringLiteral("netRemote.sys.net.wlan.connectedSSID"), text(QStringLiteral("HomeNet")));
    // The address is packed into one number with the first octet in the top byte. The 64-bit
    // constant is needed because 192 shifted by 24 is 3221225472, more than a signed 32-bit int
    // can hold.
    setNodeXml(QStringLiteral("netRemote.sys.net.wlan.ip"), number("u32", (192LL << 24) | (168 << 16) | (1 << 8) | 100));
    setNodeXml(QStringLiteral("netRemote.sys.net.wlan.rssi"), number("u8", 72));
    setNodeXml(QStringLiteral("netRemote.sys.net.wlan.connectionStatus"), number("u8", 2));
    setNodeXml(QStringLiteral("netRemote.sys.net.wlan.macAddress"), text(QStringLiteral("00:22:61:AB:CD:EF")));
    setNodeXml(QStringLiteral("netRemote.bluetooth.discoverableState"), number("u8", 0));
    setNodeXml(QStringLiteral("netRemote.bluetooth.bms.state"), number("u8", 1));
    setNodeXml(QStringLiteral("netRemote.sys.isu.control"), number("u8", 0));
    setNodeXml(QStringLiteral("netRemote.sys.isu.state"), number("u8", 0));
    setFirmwareOffer(QString(), QString(), 0, 0);

    // The play position moves while the DAC plays; a track that ends gives way to the next.
    auto *clock = new QTimer(this);
    // The interval must match the 1000 ms that advancePosition() adds per tick, or the simulated
    // position drifts from real time.
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, [this] { advancePosition(); });
    clock->start();
}

void SimDac::setNodeNumber(const QString &node, const char *type, qint64 value) { setNodeXml(node, number(type, value)); }

// The outcome counts at once, even for a check that is under way. The number of reads is copied
// when a check starts, so a change to it applies from the next check.
void SimDac::setFirmwareCheck(FirmwareCheck outcome, int checkingReads)
{
    m_firmwareCheck = outcome;
    m_firmwareCheckReads = checkingReads;
}

// Empty texts leave the nodes in place with an empty value, so a client reads FS_OK with nothing
// in it and not a missing node. No notification is queued.
void SimDac::setFirmwareOffer(const QString &version, const QString &summary, int progress, int mandatory)
{
    setNodeXml(QStringLiteral("netRemote.sys.isu.version"), text(version));
    setNodeXml(QStringLiteral("netRemote.sys.isu.summary"), text(summary));
    setNodeXml(QStringLiteral("netRemote.sys.isu.softwareUpdateProgress"), QStringLiteral("<s32>%1</s32>").arg(progress));
    setNodeNumber(QStringLiteral("netRemote.sys.isu.mandatory"), "u8", mandatory);
}

// The restart is only a deadline on the wall clock. Nothing has to run to end it; the DAC is back
// as soon as the time has passed.
bool SimDac::isRebooting() const { return QDateTime::currentMSecsSinceEpoch() < m_rebootUntilMs; }

// Zero or less removes the delay. The key is lower-cased as in the node table, because
// getMultiple() looks it up that way.
void SimDac::setNodeDelayMs(const QString &node, int ms)
{
    if (ms <= 0)
        m_nodeDelays.remove(node.toLower());
    else
        m_nodeDelays.insert(node.toLower(), ms);
}

// Takes what stands between the first ">" and the next "<", trimmed: in <u8>20</u8> these are at 3
// and 6, which leaves "20". A missing node, a value without tags or text that is no number gives
// 0, so 0 does not prove that the node exists.
qint64 SimDac::nodeNumber(const QString &node) const
{
    const QString x = nodeXml(node).value_or(QString());
    const qsizetype open = x.indexOf(u'>');
    const qsizetype close = x.indexOf(u'<', open);
    return open < 0 || close < 0 ? 0LL : x.mid(open + 1, close - open - 1).trimmed().toLongLong();
}

int SimDac::mode() const { return int(nodeNumber(QStringLiteral("netRemote.sys.mode"))); }

int SimDac::positionMs() const { return int(nodeNumber(QStringLiteral("netRemote.play.position"))); }

void SimDac::setListItems(const QString &node, QList<ListItem> items)
{
    ListNode list;
    // The count has to be taken before the items are moved away, since the moved-from list can no
    // longer be relied on for its size.
    list.count = int(items.size());
    list.items = std::move(items);
    m_lists.insert(node.toLower(), list);
}

// An empty id or label leaves its field out of the item entirely. A field that is present but
// blank has to be appended by the caller, as the "odd" list does.
SimDac::ListItem SimDac::modeItem(qint64 key, const QString &id, const QString &label, int selectable, int streamable,
                                  std::optional<int> modeType)
{
    ListItem item;
    item.key = key;
    if (!id.isEmpty())
        item.fields.append({QStringLiteral("id"), text(id)});
    if (!label.isEmpty())
        item.fields.append({QStringLiteral("label"), text(label)});
    item.fields.append({QStringLiteral("selectable"), number("u8", selectable)});
    item.fields.append({QStringLiteral("streamable"), number("u8", streamable)});
    if (modeType)
        item.fields.append({QStringLiteral("modetype"), number("u32", *modeType)});
    return item;
}

// An unknown name gives an empty list. Keys are not positions: "inputs" goes from 5 straight to
// 11.
QList<SimDac::ListItem> SimDac::modeList(const QString &name)
{
    if (name == QLatin1String("inputs"))
        return {modeItem(0, QStringLiteral("USB"), QStringLiteral("USB Audio")),
                modeItem(1, QStringLiteral("BT"), QStringLiteral("Bluetooth")),
                modeItem(2, QStringLiteral("COAX"), QStringLiteral("Coaxial")),
                modeItem(3, QStringLiteral("OPT"), QStringLiteral("Optical")),
                modeItem(4, QStringLiteral("HDMI"), QStringLiteral("HDMI ARC")),
                modeItem(5, QStringLiteral("Spotify"), QStringLiteral("Spotify"), 1, 1, 1),
                modeItem(11, QStringLiteral("WIFI"), QStringLiteral("Wi-Fi"), 1, 1, 1)};
    // The keys run 5, 11, 6, 7, so they neither start at zero nor rise. listNext() therefore
    // continues by the position of a key and not by its size.
    if (name == QLatin1String("streaming"))
        return {modeItem(5, QStringLiteral("Spotify"), QStringLiteral("Spotify"), 1, 1, 1),
                modeItem(11, QStringLiteral("WIFI"), QStringLiteral("Wi-Fi"), 1, 1, 1),
                modeItem(6, QStringLiteral("USB"), QStringLiteral("USB")), modeItem(7, QStringLiteral("BT"), QStringLiteral("Bluetooth"))};
    if (name == QLatin1String("spotify-only"))
        return {modeItem(5, QStringLiteral("Spotify"), QStringLiteral("Spotify"), 1, 1, 1), modeItem(6, QStringLiteral("USB"), QStringLiteral("USB"))};
    // Covers the awkward entries: one item with neither id nor label, an id with blanks around it,
    // and a label that is present but consists of blanks only.
    if (name == QLatin1String("odd")) {
        ListItem blank = modeItem(3, QStringLiteral("  OPT-2 "), QString());
        blank.fields.append({QStringLiteral("label"), text(QStringLiteral("   "))});
        return {modeItem(0, QStringLiteral("PHONO"), QStringLiteral("Phono")), modeItem(1, QString(), QString()),
                modeItem(2, QStringLiteral("AUX"), QStringLiteral("AUX-IN")), blank};
    }
    return {};
}

// Without a status the node itself goes, and a read then reports FS_NODE_DOES_NOT_EXIST, which
// differs from a status of 0. Nothing is queued here; connectPhone() and disconnectPhone() add the
// notification.
void SimDac::setBluetoothStatus(std::optional<int> status)
{
    if (status)
        setNodeNumber(QStringLiteral("netRemote.bluetooth.bmr.connectStatus"), "u8", *status);
    else
        removeNode(QStringLiteral("netRemote.bluetooth.bmr.connectStatus"));
}

void SimDac::setBluetoothDevices(QList<BluetoothDevice> devices)
{
    m_bluetoothDevices = std::move(devices);
    storeBluetoothDevices();
}

void SimDac::storeBluetoothDevices()
{
    QList<ListItem> items;
    for (qsizetype i = 0; i < m_bluetoothDevices.size(); ++i) {
        ListItem item;
        // The key is the position in the list, so it does not identify a device for long:
        // connecting a known phone again moves it to the end and shifts the keys of those behind
        // it.
        item.key = i;
        item.fields.append({QStringLiteral("devicename"), text(m_bluetoothDevices[i].name)});
        item.fields.append({QStringLiteral("devicestate"), number("u8", m_bluetoothDevices[i].state)});
        items.append(item);
    }
    setListItems(QStringLiteral("netRemote.bluetooth.connectedDevices"), items);
}

void SimDac::setBluetoothDeviceListMissing(bool missing)
{
    // The key is written in lower case because it goes to the table directly, past the
    // lower-casing in setListItems(). The devices themselves are kept, so the list comes back
    // unchanged when it is no longer missing.
    if (missing)
        m_lists.remove(QStringLiteral("netremote.bluetooth.connecteddevices"));
    else
        storeBluetoothDevices();
}

void SimDac::connectPhone(const QString &name)
{
    // An entry of the same name is dropped first, so a phone that reconnects appears once, as the
    // last item and with state 1.
    m_bluetoothDevices.removeIf([&](const BluetoothDevice &d) { return d.name == name; });
    m_bluetoothDevices.append(BluetoothDevice{name, 1});
    storeBluetoothDevices();
    setBluetoothStatus(2);
    queueNotification(QStringLiteral("netRemote.bluetooth.bmr.connectStatus"), number("u8", 2));
    queueNotification(QStringLiteral("netRemote.bluetooth.connectedDevicesListVersion"), number("u32", ++m_trackNumber));
}

void SimDac::disconnectPhone()
{
    // The phones stay in the list with state 0, as known but not connected devices; only the
    // states and the overall status change.
    for (BluetoothDevice &d : m_bluetoothDevices)
        d.state = 0;
    storeBluetoothDevices();
    setBluetoothStatus(0);
    queueNotification(QStringLiteral("netRemote.bluetooth.bmr.connectStatus"), number("u8", 0));
}

// Changes the one bit 0x100 and keeps the other capability bits. A client learns of it with its
// next read, since no notification is queued.
void SimDac::setSeekable(bool seekable)
{
    const qint64 caps = nodeNumber(QStringLiteral("netRemote.play.caps"));
    setNodeNumber(QStringLiteral("netRemote.play.caps"), "u32", seekable ? (caps | 0x100) : (caps & ~qint64(0x100)));
}

// Works like nodeNumber(), with 0 for a missing node. A control write of 1 stores 2 here and a
// control write of 2 stores 3; the clock advances the position only at 2.
int SimDac::playStatus() const
{
    const QString xmlText = nodeXml(QStringLiteral("netRemote.play.status")).value_or(QString());
    const qsizetype open = xmlText.indexOf(u'>');
    const qsizetype close = xmlText.indexOf(u'<', open);
    return open < 0 || close < 0 ? 0 : xmlText.mid(open + 1, close - open - 1).trimmed().toInt();
}

void SimDac::advancePosition()
{
    if (playStatus() != 2)
        return;
    const QString pos = nodeXml(QStringLiteral("netRemote.play.position")).value_or(QString());
    const QString dur = nodeXml(QStringLiteral("netRemote.play.info.duration")).value_or(QString());
    auto numberOf = [](const QString &x) {
        const qsizetype open = x.indexOf(u'>');
        const qsizetype close = x.indexOf(u'<', open);
        return open < 0 || close < 0 ? 0LL : x.mid(open + 1, close - open - 1).trimmed().toLongLong();
    };
    const qint64 next = numberOf(pos) + 1000;
    // Some firmware reports the duration in seconds: a value under 20000 is read that way.
    qint64 durationMs = numberOf(dur);
    // A duration of 245 becomes 245000, while 20000 and above is taken as milliseconds already.
    // The position is in milliseconds in both cases, so the two can be compared.
    if (durationMs > 0 && durationMs < 20000)
        durationMs *= 1000;
    // A duration of 0, or a missing one, never ends the track; the position then simply goes on
    // counting.
    if (durationMs > 0 && next >= durationMs) {
        ++m_trackNumber;
        changeTrack(QStringLiteral("Track %1").arg(m_trackNumber), QStringLiteral("The Band"), QStringLiteral("Night Songs"), 245000);
        return;
    }
    // An ordinary tick changes the node without a notification. A client has to read the position
    // or count along by itself, and hears of it only when it is reset to 0.
    setNodeNumber(QStringLiteral("netRemote.play.position"), "u32", next);
}

// Writes the nodes and queues the same values. The queue is flushed from the event loop, after
// this method has returned, so a waiting poll gets all five values in one answer. The play status
// and the cover address stay as they were.
void SimDac::changeTrack(const QString &title, const QString &artist, const QString &album, int durationMs)
{
    setNodeXml(QStringLiteral("netRemote.play.info.name"), text(title));
    setNodeXml(QStringLiteral("netRemote.play.info.artist"), text(artist));
    setNodeXml(QStringLiteral("netRemote.play.info.album"), text(album));
    setNodeNumber(QStringLiteral("netRemote.play.info.duration"), "u32", durationMs);
    setNodeNumber(QStringLiteral("netRemote.play.position"), "u32", 0);
    queueNotification(QStringLiteral("netRemote.play.info.name"), text(title));
    queueNotification(QStringLiteral("netRemote.play.info.artist"), text(artist));
    queueNotification(QStringLiteral("netRemote.play.info.album"), text(album));
    queueNotification(QStringLiteral("netRemote.play.info.duration"), number("u32", durationMs));
    queueNotification(QStringLiteral("netRemote.play.position"), number("u32", 0));
}

// Goes past setNode() and so past the read-back script: a change made at the device is stored and
// notified whatever m_modeReadBack says.
void SimDac::switchSourceFromPanel(int mode)
{
    setNodeNumber(QStringLiteral("netRemote.sys.mode"), "u32", mode);
    queueNotification(QStringLiteral("netRemote.sys.mode"), number("u32", mode));
}

// The range is the one that a volume write through the tunnel accepts. The report has the form of
// the answer to query 103, only without a query before it: 300 is sent as 103, 1, 44.
void SimDac::turnVolumeKnob(int raw)
{
    m_volumeRaw = std::clamp(raw, 0, 600);
    reportTunnel(tunnelReply(103));
}

void SimDac::reportTunnel(const QList<int> &bytes) { queueNotification(kTunnelNode, encodeTunnelValue(bytes, m_encoding)); }

// Answering is what happens without an entry, so that script removes the entry. The time is used
// by the late script alone.
void SimDac::setTunnelScript(int command, TunnelScript script, int lateMs)
{
    if (script == TunnelScript::answer)
        m_tunnelScripts.remove(command);
    else
        m_tunnelScripts.insert(command, {script, lateMs});
}

SimDac::~SimDac()
{
    // Held polls are dropped without an answer before the servers close, so that their responders
    // are not kept beyond this point. Timers that name this object as their context do not fire
    // once it is gone.
    m_waiting.clear();
    stop();
}

// A port of 0 means that this server stays off, not that a free port is picked. When the HTTPS
// part fails, HTTP may already be listening until stop() is called.
bool SimDac::start(QString *error)
{
    if (m_config.httpPort != 0 && !m_http.listen(m_config.address, m_config.httpPort, error))
        return false;
    if (m_config.httpsPort != 0) {
        const bool made = m_config.tlsFolder.isEmpty() ? makeSelfSignedTls(m_config.friendlyName, &m_tls, error)
                                                       : keptSelfSignedTls(m_config.tlsFolder, m_config.friendlyName, &m_tls, error);
        if (!made)
            return false;
        // The hash covers the public key in DER form and not the whole certificate, so a new
        // certificate over the same key has the same fingerprint. The result is lower-case hex.
        m_fingerprint = QCryptographicHash::hash(m_tls.localCertificate().publicKey().toDer(), QCryptographicHash::Sha256).toHex();
        if (!m_https.listenTls(m_config.address, m_config.httpsPort, m_tls, error))
            return false;
    }
    return true;
}

void SimDac::stop()
{
    m_http.close();
    m_https.close();
}

QList<RecordedRequest> SimDac::requests() const
{
    QList<RecordedRequest> all = m_http.requests() + m_https.requests();
    // The two lists are joined and then ordered by time. The stable sort keeps requests with equal
    // times in the order their server recorded them, HTTP before HTTPS.
    std::stable_sort(all.begin(), all.end(), [](const RecordedRequest &a, const RecordedRequest &b) { return a.time < b.time; });
    return all;
}

// The recorded tunnel writes go as well, since they belong to the same history. Faults are left
// alone; clearFaults() removes those.
void SimDac::clearRequests()
{
    m_http.clearRequests();
    m_https.clearRequests();
    m_tunnelWrites.clear();
}

void SimDac::clearFaults()
{
    m_http.clearFaults();
    m_https.clearFaults();
}

bool SimDac::replaceCertificate(QString *error)
{
    // The new configuration is built on the side, so a failure leaves the current certificate and
    // its fingerprint in force and still matching each other.
    QSslConfiguration next;
    if (!makeSelfSignedTls(m_config.friendlyName, &next, error))
        return false;
    m_tls = next;
    m_fingerprint = QCryptographicHash::hash(m_tls.localCertificate().publicKey().toDer(), QCryptographicHash::Sha256).toHex();
    m_https.setTlsConfiguration(m_tls);
    return true;
}

// Lower-case keys make node names independent of case, while the pair keeps the spelling it was
// given. The value is sent as it stands, so plain text has to go through text() first or it would
// break the XML of the answer.
void SimDac::setNodeXml(const QString &node, const QString &valueXml) { m_nodes.insert(node.toLower(), {node, valueXml}); }

void SimDac::removeNode(const QString &node) { m_nodes.remove(node.toLower()); }

std::optional<QString> SimDac::nodeXml(const QString &node) const
{
    const auto it = m_nodes.constFind(node.toLower());
    if (it == m_nodes.constEnd())
        return std::nullopt;
    return it->second;
}

// A list with a count but no items: listNext() makes up its entries from the key numbers.
void SimDac::setListNode(const QString &node, int count) { m_lists.insert(node.toLower(), ListNode{count}); }

// Does not touch the node table, so a caller that wants later reads to agree has to store the
// value too. Without a value the notification names the node and carries no value element.
void SimDac::queueNotification(const QString &node, std::optional<QString> valueXml)
{
    m_queue.append(Notification{node, std::move(valueXml)});
    // Notifications queued together leave together.
    QTimer::singleShot(0, this, [this] { flushWaiting(); });
}

// The names that have an effect are "compact-hex" and "repeated-values", as bytesOfWrite() reports
// them.
void SimDac::setRefusedByteForm(const QString &form, bool refused)
{
    if (refused)
        m_refusedForms.insert(form);
    else
        m_refusedForms.remove(form);
}

void SimDac::setDecodeFormat(const QString &format, quint32 rate)
{
    m_format = format;
    m_rate = rate;
}

// Writes the same bytes in different shapes. For 103, 1, 44 the elements are
// <u8>103</u8><u8>1</u8><u8>44</u8>, the hex string is 67012c, the hex tokens are 0x67,0x01,0x2c
// and the decimal list is 103,1,44.
QString SimDac::encodeTunnelValue(const QList<int> &bytes, TunnelEncoding encoding)
{
    QStringList parts;
    switch (encoding) {
    case TunnelEncoding::u8Elements: {
        QString out;
        for (int byte : bytes)
            out += QStringLiteral("<u8>") + QString::number(byte) + QStringLiteral("</u8>");
        return out;
    }
    case TunnelEncoding::hexString: {
        QString out;
        for (int byte : bytes)
            out += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        return text(out);
    }
    case TunnelEncoding::hexTokens:
        for (int byte : bytes)
            parts.append(QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0')));
        return text(parts.join(u','));
    // Each byte becomes the character with that code. text() then escapes the markup characters,
    // so a byte of 38 travels as "&amp;" and is one character again after decoding.
    case TunnelEncoding::characterPacket: {
        QString out;
        for (int byte : bytes)
            out.append(QChar(char16_t(byte)));
        return text(out);
    }
    // Only a reply to query 102 has a textual form, which ends at the first zero byte: 102, 68, 0,
    // 0 gives "102: D". Other replies fall through to the decimal list.
    case TunnelEncoding::identityText:
        if (!bytes.isEmpty() && bytes.front() == 102) {
            QString name;
            for (qsizetype i = 1; i < bytes.size() && bytes[i] != 0; ++i)
                name.append(QChar(char16_t(bytes[i])));
            return text(QStringLiteral("102: ") + name);
        }
        [[fallthrough]];
    case TunnelEncoding::decimalList:
        for (int byte : bytes)
            parts.append(QString::number(byte));
        return text(parts.join(u','));
    }
    return QString();
}

HttpAnswer SimDac::xml(const QByteArray &body)
{
    HttpAnswer answer;
    answer.body = body;
    answer.contentType = "text/xml; charset=utf-8";
    return answer;
}

HttpAnswer SimDac::handle(const RecordedRequest &request)
{
    QString path = request.path;
    // The prefix is optional. "/fsapi/SET/x" and "/SET/x" both end up as the parts "SET" and "x";
    // the slash in the test keeps a longer first segment that merely starts alike from being cut.
    if (path.startsWith(kFsapiPrefix + u'/'))
        path = path.mid(kFsapiPrefix.size());
    const QStringList parts = path.mid(1).split(u'/');
    // Comes before the restart check, so a wrong pin is refused at once even while the DAC is
    // restarting.
    if (formValue(request, QStringLiteral("pin")) != m_config.pin) {
        HttpAnswer refused = xml(status("FS_AUTH_FAIL"));
        refused.status = 403;
        return refused;
    }
    if (isRebooting()) {
        // Silent while it restarts; what arrived meanwhile is answered once it is back.
        HttpAnswer held;
        const qint64 wait = m_rebootUntilMs - QDateTime::currentMSecsSinceEpoch();
        // The request is captured by value because the reference does not outlive this call. It
        // goes through handle() again later and sees the state of that moment; a poll from before
        // an upgrade then meets a cleared session. The extra 10 ms put the second run past the
        // deadline.
        held.deferred = [this, request, wait](HttpAnswer::Responder responder) {
            QTimer::singleShot(int(wait) + 10, this, [this, request, responder] { responder(handle(request)); });
        };
        return held;
    }
    const QString operation = parts.value(0);
    if (operation == QLatin1String("CREATE_SESSION"))
        return createSession(request);
    if (operation == QLatin1String("GET_NOTIFIES"))
        return getNotifies(request);
    if (operation == QLatin1String("GET_MULTIPLE"))
        return getMultiple(request);
    // The number of parts is tested too, so a path with a segment missing or left over ends in the
    // 404 below. An unknown node in a well-formed path is reported in the XML status instead.
    if (operation == QLatin1String("SET") && parts.size() == 2)
        return setNode(request, parts[1]);
    if (operation == QLatin1String("LIST_GET_NEXT") && parts.size() == 3)
        return listNext(request, parts[1], parts[2]);
    HttpAnswer missing = xml(status("FS_NODE_DOES_NOT_EXIST"));
    missing.status = 404;
    return missing;
}

HttpAnswer SimDac::createSession(const RecordedRequest &)
{
    // The counter only grows, so an id is not given out twice. Storing the new id ends the
    // previous session: its next poll is refused, and one already held is told when it is flushed.
    // This also happens when the id is left out of the answer.
    m_sessionId = QString::number(1000 + ++m_sessionCounter);
    if (m_omitSessionId)
        return xml(status("FS_OK"));
    return xml("<fsapiResponse>\n  <status>FS_OK</status>\n  <sessionId>" + m_sessionId.toUtf8() + "</sessionId>\n</fsapiResponse>");
}

// Empties the queue as it builds the answer, so each notification is delivered once and to a
// single poll. Call it only when the result is really sent, or the notifications are lost.
QByteArray SimDac::notifyBody()
{
    QByteArray body = "<fsapiResponse><status>FS_OK</status>";
    for (const Notification &notification : std::as_const(m_queue)) {
        body += "<notify node=\"" + escaped(notification.node).toUtf8() + "\">";
        // The value is XML already and goes in unescaped; only the node name needs escaping.
        if (notification.valueXml)
            body += "<value>" + notification.valueXml->toUtf8() + "</value>";
        body += "</notify>";
    }
    body += "</fsapiResponse>";
    m_queue.clear();
    return body;
}

void SimDac::flushWaiting()
{
    // A poll of an older session ends with FS_INVALID_SESSION: only the newest session is told.
    while (!m_queue.isEmpty() && !m_waiting.isEmpty()) {
        // The poll leaves the list before its responder runs, so its hold timer finds nothing to
        // remove and the poll is not answered twice.
        const auto entry = m_waiting.takeFirst();
        // A poll of an older session is turned away without using up the queue, and the loop goes
        // on to the next one. The first current poll takes everything, which ends the loop.
        if (m_waitSessions.take(entry.first) != m_sessionId) {
            entry.second(xml(status("FS_INVALID_SESSION")));
            continue;
        }
        entry.second(xml(notifyBody()));
    }
}

HttpAnswer SimDac::getNotifies(const RecordedRequest &request)
{
    // The test for an empty id matters after an upgrade, when no session exists: a request without
    // "sid" would otherwise match.
    if (formValue(request, QStringLiteral("sid")) != m_sessionId || m_sessionId.isEmpty())
        return xml(status("FS_INVALID_SESSION"));
    // Whatever was queued while no poll was open is handed over at once instead of waiting for the
    // next change.
    if (!m_queue.isEmpty())
        return xml(notifyBody());
    HttpAnswer held;
    const QString session = m_sessionId;
    held.deferred = [this, session](HttpAnswer::Responder responder) {
        // The id ties together the responder, its session and its timer, since the position in the
        // list changes as other polls leave.
        const int id = ++m_waitCounter;
        m_waiting.append({id, responder});
        m_waitSessions.insert(id, session);
        // Nothing queued within the hold time: FS_TIMEOUT.
        QTimer::singleShot(m_config.notifyHoldMs, this, [this, id, responder] {
            // The timer is not cancelled when a poll is answered early. The number of removed
            // entries tells whether this poll was still waiting, and only then is it answered
            // here.
            const qsizetype removed = m_waiting.removeIf([id](const auto &entry) { return entry.first == id; });
            m_waitSessions.remove(id);
            if (removed > 0)
                responder(xml(status("FS_TIMEOUT")));
        });
    };
    return held;
}

void SimDac::answerAfterNotifications(const RecordedRequest &request, HttpAnswer::Responder responder, int tries)
{
    // Checked every 20 ms for at most 3 s; a little time after the last notification left lets the
    // app read it before this answer.
    if (!m_queue.isEmpty() && tries < 150) {
        QTimer::singleShot(20, this, [this, request, responder, tries] { answerAfterNotifications(request, responder, tries + 1); });
        return;
    }
    // The flag that led here is already off, so getMultiple() now runs through and uses the
    // one-time override that setNode() left. After the last try the answer goes out even with
    // notifications still queued.
    QTimer::singleShot(100, this, [this, request, responder] { responder(getMultiple(request)); });
}

HttpAnswer SimDac::getMultiple(const RecordedRequest &request, bool delayed)
{
    const QStringList nodes = formValues(request, QStringLiteral("node"));
    // The scripted read-back answers apply to the app's read of the mode alone, not to a playback
    // refresh that reads the mode among other nodes.
    const bool readsMode = nodes.size() == 1 && nodes.front().compare(QLatin1String("netRemote.sys.mode"), Qt::CaseInsensitive) == 0;
    // The flag has to be off before the delayed call, or the second run would be held again and
    // the read would never be answered.
    if (readsMode && m_modeReadSilent) {
        // The one read-back after the change answers too late.
        m_modeReadSilent = false;
        HttpAnswer late;
        late.deferred = [this, request](HttpAnswer::Responder responder) {
            QTimer::singleShot(3000, this, [this, request, responder] { responder(getMultiple(request)); });
        };
        return late;
    }
    if (readsMode && m_modeReadAfterNotify) {
        // The read-back that gives nothing answers once the mode notification has gone out, as the
        // device does: the app has the notification in hand when the empty read-back arrives.
        m_modeReadAfterNotify = false;
        HttpAnswer after;
        after.deferred = [this, request](HttpAnswer::Responder responder) { answerAfterNotifications(request, responder, 0); };
        return after;
    }
    // A read waits as long as its slowest node, not for the sum: delays of 200 and 500 ms hold the
    // answer for 500 ms.
    int delay = 0;
    for (const QString &node : nodes)
        delay = std::max(delay, m_nodeDelays.value(node.toLower(), 0));
    if (delay > 0 && !delayed) {
        HttpAnswer late;
        late.deferred = [this, request, delay](HttpAnswer::Responder responder) {
            // The second call passes true for delayed. The delay is still set for the node, so
            // without it the read would be put off again and again.
            QTimer::singleShot(delay, this, [this, request, responder] { responder(getMultiple(request, true)); });
        };
        return late;
    }
    // A read of the firmware state while a check runs counts down to the check's outcome.
    for (const QString &node : nodes) {
        if (node.compare(QLatin1String("netRemote.sys.isu.state"), Qt::CaseInsensitive) != 0)
            continue;
        // The order of the conditions matters, as the count may drop only while a check runs that
        // is meant to end. With two checking reads the count goes 2, 1, 0 and both reads still see
        // state 1; the third takes it to -1 and gets the outcome in the same answer.
        if (nodeNumber(QStringLiteral("netRemote.sys.isu.state")) == 1 && m_firmwareCheck != FirmwareCheck::staysChecking
            && --m_firmwareReadsLeft < 0) {
            const int outcome = m_firmwareCheck == FirmwareCheck::updateAvailable ? 2 : m_firmwareCheck == FirmwareCheck::upToDate ? 3 : 4;
            setNodeNumber(QStringLiteral("netRemote.sys.isu.state"), "u8", outcome);
        }
    }
    QByteArray body = "<fsapiResponse>\n<status>FS_OK</status>\n";
    // Nodes are answered in the order asked, each with its own status. The outer status stays
    // FS_OK even when some of them do not exist.
    for (const QString &node : nodes) {
        std::optional<QString> value = nodeXml(node);
        // The override serves one read and is then gone. readsMode implies a single node, so it
        // cannot reach another node's value.
        if (readsMode && m_modeReadOverride) {
            value = m_modeReadOverride;
            m_modeReadOverride.reset();
        }
        body += "  <fsapiResponse>\n    <node>" + escaped(node).toUtf8() + "</node>\n";
        if (value)
            body += "    <status>FS_OK</status>\n    <value>" + value->toUtf8() + "</value>\n";
        else
            body += "    <status>FS_NODE_DOES_NOT_EXIST</status>\n";
        body += "  </fsapiResponse>\n";
    }
    body += "</fsapiResponse>\n";
    return xml(body);
}

HttpAnswer SimDac::setNode(const RecordedRequest &request, const QString &node)
{
    // The tunnel takes bytes and not a typed number, so it branches off before the lookup in the
    // node table.
    if (node.compare(kTunnelNode, Qt::CaseInsensitive) == 0)
        return tunnelWrite(request);
    const auto it = m_nodes.find(node.toLower());
    if (it == m_nodes.end())
        return xml(status("FS_NODE_DOES_NOT_EXIST"));
    bool ok = false;
    // A write has to be a whole decimal number; text is refused as FS_PACKET_BAD, and so is a
    // missing value, since an empty string does not convert.
    const qint64 value = formValue(request, QStringLiteral("value")).toLongLong(&ok);
    if (!ok)
        return xml(status("FS_PACKET_BAD"));
    // The value keeps the node's element type.
    QString type = QStringLiteral("u8");
    const QString current = it->second.trimmed();
    if (current.startsWith(u'<')) {
        // Reads the name of the first element: in <u32>0</u32> the scan stops at index 4, which
        // leaves "u32". The new value is then written in the same type.
        qsizetype end = 1;
        while (end < current.size() && (current[end].isLetterOrNumber() || current[end] == u'_'))
            ++end;
        type = current.mid(1, end - 1);
    }
    // Kept for the scripts below that accept the write in their answer but leave the mode as it
    // was.
    const QString previous = it->second;
    it->second = u'<' + type + u'>' + QString::number(value) + QStringLiteral("</") + type + u'>';
    if (node.compare(QLatin1String("netRemote.sys.mode"), Qt::CaseInsensitive) == 0) {
        // The write is answered with FS_OK in each of these cases. They differ in whether the new
        // mode stays stored, whether a notification follows and what the next read of the mode
        // alone gets.
        switch (m_modeReadBack) {
        case ModeReadBack::confirm:
            queueNotification(QStringLiteral("netRemote.sys.mode"), it->second);
            break;
        case ModeReadBack::otherKey:
            // The old mode is put back and nothing is queued, so the client finds out only by
            // reading.
            it->second = previous;
            break;
        case ModeReadBack::invalid:
            // The old mode stays stored, but the next read of the mode alone gets 4294967295, the
            // largest u32, instead of a usable key.
            it->second = previous;
            m_modeReadOverride = number("u32", 4294967295LL);
            break;
        case ModeReadBack::silent:
            // The new mode stays stored and is not notified. The next read of the mode alone gets
            // it, but three seconds late.
            m_modeReadSilent = true;
            break;
        case ModeReadBack::notifyInstead:
            // The new mode is stored and notified, while the read-back gives no usable key. The
            // notification is then the client's only prompt word of the change.
            m_modeReadOverride = number("u32", 4294967295LL);
            m_modeReadAfterNotify = true;
            queueNotification(QStringLiteral("netRemote.sys.mode"), it->second);
            break;
        }
    } else if (node.compare(QLatin1String("netRemote.play.control"), Qt::CaseInsensitive) == 0) {
        // Starts from the current status, so that skipping a track while paused leaves the DAC
        // paused; only the values 1 and 2 change it.
        int next = playStatus();
        if (value == 1)
            next = 2;
        else if (value == 2)
            next = 3;
        else if (value == 4 && positionMs() > 5000) {
            // Past the first seconds previous only goes back to the start of the track.
            setNodeNumber(QStringLiteral("netRemote.play.position"), "u32", 0);
            queueNotification(QStringLiteral("netRemote.play.position"), number("u32", 0));
        } else if (value == 3 || value == 4) {
            // A step back gets here only within the first five seconds of a track. The number
            // moves by one either way and becomes the new title.
            m_trackNumber += value == 3 ? 1 : -1;
            changeTrack(QStringLiteral("Track %1").arg(m_trackNumber), QStringLiteral("The Band"), QStringLiteral("Night Songs"), 245000);
        }
        setNodeNumber(QStringLiteral("netRemote.play.status"), "u8", next);
        queueNotification(QStringLiteral("netRemote.play.status"), number("u8", next));
    } else if (node.compare(QLatin1String("netRemote.sys.isu.control"), Qt::CaseInsensitive) == 0) {
        if (value == 2) {
            // Each check starts with a full count, and the state of 1 is what getMultiple() looks
            // for when it counts down.
            m_firmwareReadsLeft = m_firmwareCheckReads;
            setNodeNumber(QStringLiteral("netRemote.sys.isu.state"), "u8", 1);
        } else if (value == 1) {
            // The upgrade: the DAC restarts, every session ends.
            ++m_firmwareUpgrades;
            // With the id empty, getNotifies() refuses polls until a client creates a new session.
            m_sessionId.clear();
            // The held polls are answered before the lists are cleared; their hold timers then
            // find no entry and stay quiet.
            for (const auto &entry : std::as_const(m_waiting))
                entry.second(xml(status("FS_INVALID_SESSION")));
            m_waiting.clear();
            m_waitSessions.clear();
            setNodeNumber(QStringLiteral("netRemote.sys.isu.state"), "u8", 0);
            // From here on handle() holds new requests. This write is past that check, so its own
            // FS_OK still goes out.
            m_rebootUntilMs = QDateTime::currentMSecsSinceEpoch() + m_rebootMs;
        }
    } else if (node.compare(QLatin1String("netRemote.sys.audio.mute"), Qt::CaseInsensitive) == 0) {
        // Mute changes are echoed as a notification. A volume write has no branch here and changes
        // its node silently.
        queueNotification(QStringLiteral("netRemote.sys.audio.mute"), number("u8", value));
    }
    return xml(status("FS_OK"));
}

HttpAnswer SimDac::tunnelWrite(const RecordedRequest &request)
{
    QString form;
    const std::optional<QList<int>> bytes = bytesOfWrite(request, &form);
    if (!bytes)
        return xml(status("FS_PACKET_BAD"));
    // A refused form returns before it is recorded, so it does not show up among the tunnel
    // writes. A write in an accepted form is recorded even when its command turns out to be
    // unknown.
    if (m_refusedForms.contains(form))
        return xml(status("FS_NODE_BLOCKED"));
    m_tunnelWrites.append(*bytes);
    const QList<int> &b = *bytes;
    if (b.size() == 1 && b[0] >= 100 && b[0] <= 103) {
        const int command = b[0];
        // The reply comes as a notification of the tunnel node, a moment after the write.
        QTimer::singleShot(0, this, [this, command] { answerTunnelQuery(command); });
    } else if (b.size() == 2 && b[0] == 2 && b[1] <= 2) {
        m_outputPort = b[1];
    } else if (b.size() == 3 && b[0] == 4) {
        // The high byte comes first: 4, 1, 44 sets 300, and 4, 2, 88 sets 600, the largest value
        // accepted.
        const int raw = b[1] * 256 + b[2];
        if (raw > 600)
            return xml(status("FS_PACKET_BAD"));
        m_volumeRaw = raw;
    } else {
        return xml(status("FS_PACKET_BAD"));
    }
    return xml(status("FS_OK"));
}

void SimDac::answerTunnelQuery(int command)
{
    // The script is looked up when the reply is due, shortly after the write was answered, and a
    // command without an entry is answered normally.
    const auto script = m_tunnelScripts.value(command, {TunnelScript::answer, 0});
    switch (script.first) {
    case TunnelScript::silent:
        return;
    case TunnelScript::late:
        QTimer::singleShot(script.second, this, [this, command] {
            // The reply is built when the time is up, so it shows the port or volume of that
            // moment and not of the query.
            const QList<int> reply = tunnelReply(command);
            if (!reply.isEmpty())
                reportTunnel(reply);
        });
        return;
    case TunnelScript::otherCommand:
        // Sends a well-formed reply to a different question: 103 in place of 101, and 101 in place
        // of the rest.
        reportTunnel(tunnelReply(command == 101 ? 103 : 101));
        return;
    case TunnelScript::answer:
        break;
    }
    const QList<int> reply = tunnelReply(command);
    if (!reply.isEmpty())
        reportTunnel(reply);
}

// The first byte repeats the command, which is how a client matches a notification to its query.
// An unknown command gives an empty list.
QList<int> SimDac::tunnelReply(int command) const
{
    QList<int> reply{command};
    switch (command) {
    case 100: {
        const QByteArray format = m_format.toLatin1().left(3);
        for (char c : format)
            reply.append(int(uchar(c)));
        // The rate follows the format as four bytes, highest first: 44100 is sent as 0, 0, 172,
        // 68.
        for (int shift : {24, 16, 8, 0})
            reply.append(int((m_rate >> shift) & 0xff));
        break;
    }
    case 101:
        reply.append(m_outputPort);
        break;
    case 102: {
        for (char c : m_config.friendlyName.toLatin1())
            reply.append(int(uchar(c)));
        // Two zero bytes close the name; the text form of this reply stops at the first of them.
        reply.append(0);
        reply.append(0);
        break;
    }
    case 103:
        // The same two bytes that tunnelWrite() reads, high byte first, so a volume that was
        // written reads back unchanged.
        reply.append((m_volumeRaw >> 8) & 0xff);
        reply.append(m_volumeRaw & 0xff);
        break;
    default:
        return {};
    }
    return reply;
}

HttpAnswer SimDac::listNext(const RecordedRequest &request, const QString &node, const QString &startKey)
{
    const auto it = m_lists.constFind(node.toLower());
    if (it == m_lists.constEnd())
        return xml(status("FS_NODE_DOES_NOT_EXIST"));
    bool ok = false;
    const qint64 start = startKey.toLongLong(&ok);
    const int maxItems = formValue(request, QStringLiteral("maxItems")).toInt();
    // A missing maxItems converts to 0 and is refused here, just like a start key that is not a
    // number.
    if (!ok || maxItems <= 0)
        return xml(status("FS_PACKET_BAD"));
    if (it->items) {
        // Given items page from the one after the start key, in their order.
        const QList<ListItem> &items = *it->items;
        qsizetype from = 0;
        // 4294967295 as the start key asks for the beginning. Otherwise the page begins after the
        // item with that key: with the keys 5, 11, 6, 7 and a start of 11 it begins at 6. An
        // unknown key leaves the position at the end and gives FS_LIST_END. A repeating list
        // ignores the start key and serves its first page again.
        if (start != 4294967295LL && !m_listRepeats) {
            from = items.size();
            for (qsizetype i = 0; i < items.size(); ++i)
                if (items[i].key == start)
                    from = i + 1;
        }
        if (from >= items.size())
            return xml(status("FS_LIST_END"));
        // The page is as long as the smaller of the client's limit and the device's own page size,
        // so a client may get fewer items than it asked for and has to go on from the last key.
        const qsizetype to = qMin<qsizetype>(items.size(), from + qMin(maxItems, m_listPageSize));
        QByteArray body = "<fsapiResponse><status>FS_OK</status>\n";
        for (qsizetype i = from; i < to; ++i) {
            body += "<item key=\"" + QByteArray::number(items[i].key) + "\">";
            for (const auto &[name, valueXml] : items[i].fields)
                body += "<field name=\"" + escaped(name).toUtf8() + "\">" + valueXml.toUtf8() + "</field>";
            body += "</item>\n";
        }
        // The end mark comes with the last items, which spares the client a further request that
        // would bring FS_LIST_END.
        if (to >= items.size())
            body += "<listend/>\n";
        body += "</fsapiResponse>";
        return xml(body);
    }
    // In a counted list the keys are the positions from 0. With five entries and pages of two, a
    // start of 1 gives the keys 2 and 3; a start of 3 gives key 4 together with the end mark.
    qint64 first = start == 4294967295LL ? 0 : start + 1;
    if (m_listRepeats)
        first = 0;
    if (first >= it->count)
        return xml(status("FS_LIST_END"));
    const qint64 last = qMin<qint64>(it->count, first + qMin(maxItems, m_listPageSize));
    QByteArray body = "<fsapiResponse><status>FS_OK</status>\n";
    for (qint64 key = first; key < last; ++key) {
        // The id is ten times the key, so key 3 carries id 30 and a client that mixes the two up
        // gets a visibly different number.
        body += "<item key=\"" + QByteArray::number(key) + "\">"
                "<field name=\"Label\"><c8_array>Mode " + QByteArray::number(key) + "</c8_array></field>"
                "<field name=\"id\"><u32>" + QByteArray::number(key * 10) + "</u32></field></item>\n";
    }
    if (last >= it->count)
        body += "<listend/>\n";
    body += "</fsapiResponse>";
    return xml(body);
}

} // namespace devicesim
