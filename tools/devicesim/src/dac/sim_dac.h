#pragma once

#include "sim_http_server.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslConfiguration>

#include <functional>
#include <optional>

namespace devicesim {

struct SimDacConfig {
    QHostAddress address = QHostAddress(QStringLiteral("127.0.0.1"));
    // 0: not served.
    quint16 httpPort = 80;
    quint16 httpsPort = 443;
    QString pin = QStringLiteral("3852");
    QString friendlyName = QStringLiteral("DAC-R4PRO V1.2.3");
    // How long GET_NOTIFIES holds a request when nothing is queued.
    int notifyHoldMs = 30000;
    // Where the HTTPS certificate is kept across starts; empty: a fresh one each start.
    QString tlsFolder;
};

// A simulated DAC: its netRemote control protocol under /fsapi over HTTP and HTTPS, a node tree
// with every typed element, the tunnel node's byte messages, lists and notifications.
// Written from the DAC's side: it shares nothing with the app's reader.
class SimDac : public QObject {
    Q_OBJECT
public:
    // How the DAC writes the bytes of a tunnel reply in a notification value.
    enum class TunnelEncoding {
        u8Elements,       // <u8>101</u8><u8>1</u8>
        hexString,        // 6501
        hexTokens,        // 0x65,0x01
        decimalList,      // 101,1
        characterPacket,  // the bytes as characters
        identityText,     // "102: DAC-R4 V1.0" (identity replies; others as a decimal list)
    };

    static inline const QString kTunnelNode = QStringLiteral("netRemote.platform.tunnel.app");
    static inline const QString kValidModesNode = QStringLiteral("netRemote.sys.caps.validModes");

    explicit SimDac(SimDacConfig config, QObject *parent = nullptr);
    ~SimDac() override;

    bool start(QString *error = nullptr);
    void stop();
    const SimDacConfig &config() const { return m_config; }

    SimHttpServer &http() { return m_http; }
    SimHttpServer &https() { return m_https; }
    // Every request of both listeners, in arrival order.
    QList<RecordedRequest> requests() const;
    void clearRequests();
    void clearFaults();

    // A new self-signed certificate, as after a firmware update; later connections see it.
    bool replaceCertificate(QString *error = nullptr);
    // The SHA-256 of the certificate's public key, lower-case hex.
    QByteArray certificateFingerprint() const { return m_fingerprint; }

    // The node tree: the inner XML of each node's value element, keyed by the node's name.
    void setNodeXml(const QString &node, const QString &valueXml);
    void removeNode(const QString &node);
    std::optional<QString> nodeXml(const QString &node) const;
    // A list node of `count` items keyed 0.., each with a "label" and an "id" field.
    void setListNode(const QString &node, int count);
    // A list node with the given items, in this order; each field is a name and the inner XML
    // of its value ("<c8_array>USB</c8_array>", "<u8>1</u8>").
    struct ListItem {
        qint64 key = 0;
        QList<std::pair<QString, QString>> fields;
    };
    void setListItems(const QString &node, QList<ListItem> items);
    // One valid mode: id, label, selectable, streamable and modetype; an empty text leaves the
    // field out.
    static ListItem modeItem(qint64 key, const QString &id, const QString &label, int selectable = 1, int streamable = 0,
                             std::optional<int> modeType = std::nullopt);
    // The firmware check: a write of 2 to isu.control makes isu.state read 1 (checking) for
    // `checkingReads` reads of it, then the outcome's state; staysChecking never ends. The offer
    // (version, summary, progress, mandatory) is set with setFirmwareOffer.
    enum class FirmwareCheck { updateAvailable, upToDate, failed, staysChecking };
    void setFirmwareCheck(FirmwareCheck outcome, int checkingReads = 2);
    void setFirmwareOffer(const QString &version, const QString &summary, int progress, int mandatory);
    // A write of 1 to isu.control starts the upgrade: the DAC reboots, drops every session and
    // answers nothing for this long (requests then are answered once it is back).
    void setRebootMs(int ms) { m_rebootMs = ms; }
    bool isRebooting() const;
    int firmwareUpgrades() const { return m_firmwareUpgrades; }
    // Every read that names the node answers this much later (0: at once).
    void setNodeDelayMs(const QString &node, int ms);

    // The scripted mode lists: "inputs" (USB 0, Bluetooth 1, Coaxial 2, Optical 3, HDMI ARC 4,
    // Spotify 5, Wi-Fi 11; the default), "streaming" (Spotify 5, Wi-Fi 11, USB 6, Bluetooth 7),
    // "spotify-only" (Spotify 5, USB 6), "odd" (Phono, an entry without label and id, AUX-IN,
    // a blank label with an id). Unknown names give an empty list.
    static QList<ListItem> modeList(const QString &name);
    void setValidModes(const QString &name) { setListItems(kValidModesNode, modeList(name)); }

    // How the mode node reads back after a SET of it.
    enum class ModeReadBack {
        confirm,        // the new key, and a mode notification
        otherKey,       // the DAC stays on its previous key
        invalid,        // 4294967295, and the DAC stays on its previous key
        silent,         // the read answers only after 3 s
        notifyInstead,  // 4294967295, but a mode notification with the new key
    };
    void setModeReadBack(ModeReadBack script) { m_modeReadBack = script; }
    int mode() const;

    // The Bluetooth receiver: its connect status (2 connected) and its list of known devices.
    struct BluetoothDevice {
        QString name;
        int state = 0; // 1: connected
    };
    void setBluetoothStatus(std::optional<int> status);
    void setBluetoothDevices(QList<BluetoothDevice> devices);
    // The device list node is missing (FS_NODE_DOES_NOT_EXIST), as on older firmware.
    void setBluetoothDeviceListMissing(bool missing);
    // A phone links (or leaves); the DAC reports it as notifications.
    void connectPhone(const QString &name);
    void disconnectPhone();
    // The seek bit 0x100 of play.caps.
    void setSeekable(bool seekable);
    int positionMs() const;

    // The DAC pages at most this many items whatever maxItems asks for.
    void setListPageSize(int size) { m_listPageSize = size; }
    // Every page ends with the first page's last key.
    void setListRepeatsLastKey(bool repeat) { m_listRepeats = repeat; }

    // A notification for the next (or the waiting) GET_NOTIFIES; no value element without one.
    void queueNotification(const QString &node, std::optional<QString> valueXml);
    void setNotifyHoldMs(int ms) { m_config.notifyHoldMs = ms; }
    int waitingNotifies() const { return int(m_waiting.size()); }

    void setTunnelEncoding(TunnelEncoding encoding) { m_encoding = encoding; }
    // A write form the DAC refuses with a status: "compact-hex" or "repeated-values".
    void setRefusedByteForm(const QString &form, bool refused);
    // CREATE_SESSION answers FS_OK without a session id.
    void setOmitSessionId(bool omit) { m_omitSessionId = omit; }

    int outputPortCode() const { return m_outputPort; }
    int volumeRaw() const { return m_volumeRaw; }
    void setVolumeRaw(int raw) { m_volumeRaw = raw; }
    void setDecodeFormat(const QString &format, quint32 rate);
    QString sessionId() const { return m_sessionId; }
    // The byte messages written to the tunnel node, in order.
    QList<QList<int>> tunnelWrites() const { return m_tunnelWrites; }

    // How the DAC answers a tunnel query of one command.
    enum class TunnelScript {
        answer,        // at once, as a notification of the tunnel node
        silent,        // never
        late,          // after lateMs
        otherCommand,  // with a report of another command (the output port)
    };
    void setTunnelScript(int command, TunnelScript script, int lateMs = 1500);
    // Reports the DAC makes on its own, each as notifications in the DAC's node names.
    // A new track: its nodes change and are reported.
    void changeTrack(const QString &title, const QString &artist, const QString &album, int durationMs);
    // The input switched on the front panel.
    void switchSourceFromPanel(int mode);
    // The volume knob turned: the tunnel reports the new raw value.
    void turnVolumeKnob(int raw);
    // A tunnel report nobody asked for.
    void reportTunnel(const QList<int> &bytes);
    // play.control: 1 play, 2 pause, 3 next, 4 previous (past 5 s only back to the start of the
    // track); the position advances while playing.
    int playStatus() const;
    // A newer CREATE_SESSION makes earlier session ids fail (as the DAC does).
    int sessionCount() const { return m_sessionCounter; }

    // The bytes of a tunnel reply in the given encoding, as the inner XML of a value.
    static QString encodeTunnelValue(const QList<int> &bytes, TunnelEncoding encoding);

private:
    HttpAnswer handle(const RecordedRequest &request);
    HttpAnswer createSession(const RecordedRequest &request);
    HttpAnswer getNotifies(const RecordedRequest &request);
    HttpAnswer getMultiple(const RecordedRequest &request, bool delayed = false);
    void answerAfterNotifications(const RecordedRequest &request, HttpAnswer::Responder responder, int tries);
    HttpAnswer setNode(const RecordedRequest &request, const QString &node);
    HttpAnswer listNext(const RecordedRequest &request, const QString &node, const QString &startKey);
    HttpAnswer tunnelWrite(const RecordedRequest &request);
    void answerTunnelQuery(int command);
    QList<int> tunnelReply(int command) const;
    void advancePosition();
    void setNodeNumber(const QString &node, const char *type, qint64 value);
    qint64 nodeNumber(const QString &node) const;
    void storeBluetoothDevices();
    QByteArray notifyBody();
    void flushWaiting();
    static HttpAnswer xml(const QByteArray &body);

    struct Notification {
        QString node;
        std::optional<QString> valueXml;
    };
    struct ListNode {
        int count = 0;
        // Given items win over the generated ones.
        std::optional<QList<ListItem>> items;
    };

    SimDacConfig m_config;
    SimHttpServer m_http;
    SimHttpServer m_https;
    QSslConfiguration m_tls;
    QByteArray m_fingerprint;
    QMap<QString, std::pair<QString, QString>> m_nodes;  // lower-cased name -> (name, value XML)
    QMap<QString, ListNode> m_lists;
    QList<Notification> m_queue;
    QList<std::pair<int, HttpAnswer::Responder>> m_waiting;
    int m_waitCounter = 0;
    QMap<int, QString> m_waitSessions;
    QSet<QString> m_refusedForms;
    TunnelEncoding m_encoding = TunnelEncoding::u8Elements;
    int m_listPageSize = 1000;
    bool m_listRepeats = false;
    bool m_omitSessionId = false;
    int m_outputPort = 0;
    int m_volumeRaw = 300;
    QString m_format = QStringLiteral("PCM");
    quint32 m_rate = 44100;
    QString m_sessionId;
    int m_sessionCounter = 0;
    QList<QList<int>> m_tunnelWrites;
    QMap<int, std::pair<TunnelScript, int>> m_tunnelScripts;
    int m_trackNumber = 1;
    ModeReadBack m_modeReadBack = ModeReadBack::confirm;
    std::optional<QString> m_modeReadOverride;
    bool m_modeReadSilent = false;
    bool m_modeReadAfterNotify = false;
    QList<BluetoothDevice> m_bluetoothDevices;
    FirmwareCheck m_firmwareCheck = FirmwareCheck::upToDate;
    int m_firmwareCheckReads = 2;
    int m_firmwareReadsLeft = 0;
    int m_rebootMs = 3000;
    qint64 m_rebootUntilMs = 0;
    int m_firmwareUpgrades = 0;
    QMap<QString, int> m_nodeDelays; // lower-cased node -> ms
};

} // namespace devicesim
