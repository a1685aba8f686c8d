/*
 * Stands in for the Bluetooth side of the set-up link: small builders make the reply frames, two
 * readers take request frames apart, and FakeCentral carries both over a fake connection. A frame
 * passed to write() is recorded and handed to the answer function, and what that returns reaches
 * the listener later through zero timers. Numbers are sent with the highest byte first. The
 * central has to outlive its connections, because they keep a plain pointer to it.
 */
#pragma once

#include "core/platform/ble_connection.h"
#include "core/platform/ble_plugin.h"
#include "core/platform/ble_service_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

// DAC-side frames written by hand, for fakes of the set-up link.
namespace fsapitest {

// For example, 258 becomes the bytes 01 02.
inline QByteArray u16(int v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); }
inline QByteArray u32(quint32 v)
{
    return QByteArray(1, char(v >> 24)) + QByteArray(1, char(v >> 16)) + QByteArray(1, char(v >> 8)) + QByteArray(1, char(v));
}
// The layout is 00, id, 80 01 00, a two-byte length and the value, so "OK" for id 100 gives 00 64
// 80 01 00 00 02 4F 4B. The zero bytes come from fromHex because a plain string literal would end
// at the first of them.
inline QByteArray getReply(int id, const QByteArray &value)
{
    return QByteArray::fromHex("00") + char(id) + QByteArray::fromHex("800100") + u16(int(value.size())) + value;
}
inline QByteArray setReply(int id, int status = 0) { return QByteArray::fromHex("00") + char(id) + QByteArray::fromHex("8401") + char(status); }
// After the status 00 come the key, a one-byte field count and the fields, each behind its own
// two-byte length.
inline QByteArray listItem(int id, quint32 key, const QList<QByteArray> &fields)
{
    QByteArray out = QByteArray::fromHex("00") + char(id) + QByteArray::fromHex("8100") + u32(key) + char(fields.size());
    for (const QByteArray &f : fields)
        out += u16(int(f.size())) + f;
    return out;
}
// Differs from an item in the status byte, 01 instead of 00, and nothing follows it.
inline QByteArray listEnd(int id) { return QByteArray::fromHex("00") + char(id) + QByteArray::fromHex("8101"); }
// A notification has 0 where replies have their id, and its value runs to the end of the frame
// without a length.
inline QByteArray notification(quint32 addr, const QByteArray &value) { return QByteArray::fromHex("0000c6") + u32(addr) + value; }
// In a list request (operation 0x02) the address starts one byte earlier than in the others. The
// casts to quint8 keep a byte of 0x80 or more from being sign-extended over the higher bits.
inline quint32 frameAddress(const QByteArray &frame)
{
    const int at = quint8(frame[2]) == 0x02 ? 3 : 4;
    return (quint32(quint8(frame[at])) << 24) | (quint32(quint8(frame[at + 1])) << 16) | (quint32(quint8(frame[at + 2])) << 8)
        | quint32(quint8(frame[at + 3]));
}
// The key follows directly on the address in bytes 3 to 6, so this is meaningful only for list
// requests of at least 11 bytes.
inline quint32 listKey(const QByteArray &frame)
{
    return (quint32(quint8(frame[7])) << 24) | (quint32(quint8(frame[8])) << 16) | (quint32(quint8(frame[9])) << 8)
        | quint32(quint8(frame[10]));
}

// A central whose one device answers every written frame through `answer`: the returned values
// are notified one after another on the event loop, as a DAC would.
class FakeCentral final : public BleCentralPlugin {
public:
    class Connection final : public BleConnection {
    public:
        explicit Connection(FakeCentral *central) : m_central(central) {}
        QString remoteId() const override { return QStringLiteral("AA:BB:CC:DD:EE:01"); }
        bool isConnected() const override { return m_connected; }
        void setListener(Listener listener) override { m_listener = std::move(listener); }
        // Finishes at once. The state is set before the callback so that code running inside it
        // already sees the right value.
        void connect(std::chrono::milliseconds, Done done) override
        {
            m_connected = m_central->connectError.isEmpty();
            done(m_central->connectError);
        }
        void discoverServices(std::function<void(const QList<BleServiceInfo> &, const QString &)> done) override
        {
            done(m_central->services, QString());
        }
        void setNotifyValue(const QString &, const QString &, bool, Done done) override
        {
            ++m_central->notifyEnables;
            done(QString());
        }
        // The frame is recorded even when writeError makes the write fail. Replies are queued only
        // after done has run, so a request is complete before its answer can arrive.
        void write(const QString &, const QString &, const QByteArray &value, bool, std::chrono::milliseconds, Done done) override
        {
            m_central->written.append(value);
            if (!m_central->writeError.isEmpty()) {
                done(m_central->writeError);
                return;
            }
            const QList<QByteArray> replies = m_central->answer ? m_central->answer(value) : QList<QByteArray>();
            done(QString());
            notifyLater(replies);
        }
        void disconnect() override
        {
            m_connected = false;
            ++m_central->disconnects;
        }
        // The timers hold a plain this, so each checks the weak pointer first and does nothing
        // once the connection is gone. Their context belongs to the central, whose end cancels
        // those still pending.
        void notifyLater(const QList<QByteArray> &values)
        {
            for (const QByteArray &v : values) {
                QTimer::singleShot(0, &m_central->context, [this, alive = std::weak_ptr<int>(m_alive), v] {
                    if (!alive.expired() && m_listener.characteristicChanged)
                        m_listener.characteristicChanged(QStringLiteral("ba905149-2cff-4de6-90e3-13c211528fc0"),
                            QStringLiteral("ba905149-2cff-4de6-90e3-13c211528fc0"), v);
                });
            }
        }
        // Unlike disconnect(), this reports the loss to the listener and leaves the disconnects
        // counter alone.
        void loseLink()
        {
            m_connected = false;
            if (m_listener.disconnected)
                m_listener.disconnected();
        }

    private:
        FakeCentral *m_central;
        Listener m_listener;
        bool m_connected = false;
        std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    };

    FakeCentral()
    {
        // The notifying characteristic has the same id as the service, and the writable one
        // differs only in its last digit.
        BleServiceInfo service{QStringLiteral("ba905149-2cff-4de6-90e3-13c211528fc0"), {}};
        BleCharacteristicInfo notify{QStringLiteral("ba905149-2cff-4de6-90e3-13c211528fc0"), {}, QByteArray()};
        notify.properties.notify = true;
        BleCharacteristicInfo write{QStringLiteral("ba905149-2cff-4de6-90e3-13c211528fc1"), {}, QByteArray()};
        write.properties.write = true;
        service.characteristics = {notify, write};
        services = {service};
    }

    bool isAvailable() const override { return true; }
    std::shared_ptr<BleConnection> createConnection(const BleScanResult &, QString *) override
    {
        auto c = std::make_shared<Connection>(this);
        connection = c;
        return c;
    }
    // Pushes values from the DAC without a request.
    void push(const QList<QByteArray> &values)
    {
        // The central holds its connection weakly, so a push after the connection has been
        // released does nothing.
        if (auto c = connection.lock())
            c->notifyLater(values);
    }

    QObject context;
    QList<BleServiceInfo> services;
    std::function<QList<QByteArray>(const QByteArray &frame)> answer;
    QString connectError;
    QString writeError;
    QList<QByteArray> written;
    int notifyEnables = 0;
    int disconnects = 0;
    std::weak_ptr<Connection> connection;
};

} // namespace fsapitest
