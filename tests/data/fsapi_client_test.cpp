#include "core/utils/timeout_exception.h"
#include "data/services/ble_setup/app_exceptions.h"
#include "data/services/ble_setup/ble_service.h"
#include "data/services/ble_setup/fsapi_client.h"

#include "api_log_capture.h"
#include "fsapi_test_support.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using namespace fsapitest;

namespace {

// What a request ended with: the reply's status, or the error's type and text.
struct Outcome {
    std::optional<int> status;
    QString error;
};

QCoro::Task<Outcome> outcomeOf(FsapiClient *client, QByteArray frame)
{
    Outcome out;
    try {
        const FsapiResponse reply = co_await client->sendRequest(std::move(frame));
        out.status = reply.status;
    } catch (const TimeoutException &e) {
        out.error = e.toString();
    } catch (const FsapiException &e) {
        out.error = e.toString();
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
    }
    co_return out;
}

QByteArray getFrame(int id) { return QByteArray::fromHex("00") + char(id) + QByteArray::fromHex("000110106222"); }

} // namespace

class FsapiClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repliesMatchTheirRequests() { VH_RUN_CORO(matching()); }
    QCoro::Task<> matching()
    {
        ApiLogCapture log;
        FsapiClient client;
        client.setRequestTimeout(200ms);
        QList<QByteArray> sent;
        client.setSendCallback([&sent](QByteArray frame) -> QCoro::Task<> {
            sent.append(frame);
            co_return;
        });
        // Two with one id: the second replaces the first, which runs into its limit.
        QCoro::Task<Outcome> first = outcomeOf(&client, getFrame(7));
        QCoro::Task<Outcome> second = outcomeOf(&client, getFrame(7));
        VH_CO_VERIFY(log.contains(QStringLiteral("frameId重复")));
        client.handleResponse(getReply(7, QByteArray(1, 5)));
        const Outcome secondDone = co_await std::move(second);
        VH_CO_COMPARE(secondDone.status, std::optional<int>(0));
        const Outcome firstDone = co_await std::move(first);
        VH_CO_COMPARE(firstDone.error, QStringLiteral("TimeoutException: 请求超时 frameId=7 (timeout: 0s)"));
        VH_CO_COMPARE(client.pendingCount(), 0);

        // A reply after its limit is dropped with a warning.
        client.handleResponse(getReply(7, QByteArray(1, 5)));
        VH_CO_VERIFY(log.contains(QStringLiteral("收到无对应请求的响应")));
        // An empty value and a malformed one are dropped; the bytes of a received frame are logged.
        client.handleResponse(QByteArray());
        client.handleResponse(QByteArray::fromHex("0109"));
        VH_CO_VERIFY(log.contains(QStringLiteral("收到空数据")));
        VH_CO_VERIFY(log.contains(QStringLiteral("01 09")));
        // A frame id of 0 is a notification whatever its kind.
        QList<FsapiResponse> notes;
        QObject::connect(&client, &FsapiClient::notification, &client, [&notes](const FsapiResponse &r) { notes.append(r); });
        client.handleResponse(notification(0x10106221, QByteArray(1, 2)));
        client.handleResponse(setReply(0, 0));
        VH_CO_COMPARE(notes.size(), 2);
        VH_CO_COMPARE(notes[0].addr, std::optional<quint32>(0x10106221));
        // Sent frames never appear as hex in the log.
        VH_CO_VERIFY(!log.contains(QStringLiteral("00 07 00 01")));
    }

    void theLimitRunsFromAfterTheWrite() { VH_RUN_CORO(limitAfterWrite()); }
    QCoro::Task<> limitAfterWrite()
    {
        FsapiClient client;
        client.setRequestTimeout(150ms);
        client.setSendCallback([](QByteArray) -> QCoro::Task<> { co_await QCoro::sleepFor(300ms); });
        QElapsedTimer clock;
        clock.start();
        const Outcome out = co_await outcomeOf(&client, getFrame(9));
        VH_CO_VERIFY(out.error.startsWith(QStringLiteral("TimeoutException: 请求超时 frameId=9")));
        // Coarse timers may fire a little early; a limit counted from before the write would end near 300 ms.
        VH_CO_VERIFY(clock.elapsed() >= 400);
    }

    void failuresHaveTheirTexts() { VH_RUN_CORO(failures()); }
    QCoro::Task<> failures()
    {
        FsapiClient client;
        const Outcome noCallback = co_await outcomeOf(&client, getFrame(3));
        VH_CO_COMPARE(noCallback.error, QStringLiteral("FsapiException: 发送回调未设置"));

        client.setSendCallback([](QByteArray) -> QCoro::Task<> {
            throw BleCentralError(QStringLiteral("Characteristic write failed"));
            co_return;
        });
        const Outcome failedWrite = co_await outcomeOf(&client, getFrame(4));
        VH_CO_COMPARE(failedWrite.error, QStringLiteral("FsapiException: 发送请求失败"));
        VH_CO_COMPARE(client.pendingCount(), 0);

        client.setSendCallback([](QByteArray) -> QCoro::Task<> { co_return; });
        QCoro::Task<Outcome> open1 = outcomeOf(&client, getFrame(5));
        QCoro::Task<Outcome> open2 = outcomeOf(&client, getFrame(6));
        VH_CO_COMPARE(client.pendingCount(), 2);
        client.dispose();
        const Outcome closed1 = co_await std::move(open1);
        const Outcome closed2 = co_await std::move(open2);
        VH_CO_COMPARE(closed1.error, QStringLiteral("FsapiException: 连接已断开"));
        VH_CO_COMPARE(closed2.error, QStringLiteral("FsapiException: 连接已断开"));
    }

    void linkCharacteristicsAreChecked() { VH_RUN_CORO(linkChecks()); }
    QCoro::Task<> linkChecks()
    {
        FakeCentral central;
        central.services[0].characteristics[0].lastValue = QByteArray("last");
        BleService link(BleScanResult{QStringLiteral("AA:BB:CC:DD:EE:01"), QStringLiteral("Velmora DAC-R4"), -40}, &central);
        // Before connect nothing is found.
        QString error;
        try {
            co_await link.write(QByteArray("x"));
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        VH_CO_COMPARE(error, QStringLiteral("Characteristic not found: ba905149-2cff-4de6-90e3-13c211528fc0/ba905149-2cff-4de6-90e3-13c211528fc1"));
        co_await link.connect();
        VH_CO_COMPARE(link.characteristics().size(), 2);
        co_await link.enableNotification();
        VH_CO_COMPARE(central.notifyEnables, 1);

        // The last known value first, then each notified value.
        QList<QByteArray> values;
        const int id = link.onCharacteristicChanged([&values](const QByteArray &v) { values.append(v); });
        central.push({QByteArray("one"), QByteArray("two")});
        co_await QCoro::sleepFor(20ms);
        VH_CO_COMPARE(values, (QList<QByteArray>{QByteArray("last"), QByteArray("one"), QByteArray("two")}));
        link.cancelSubscription(id);
        co_await link.disconnect();
        VH_CO_VERIFY(link.characteristics().isEmpty());

        // A DAC without notify and without write rights.
        FakeCentral bare;
        bare.services[0].characteristics[0].properties = {};
        bare.services[0].characteristics[1].properties = {};
        BleService plain(BleScanResult{QStringLiteral("AA:BB:CC:DD:EE:01"), QString(), 0}, &bare);
        co_await plain.connect();
        QString notifyError;
        try {
            co_await plain.enableNotification();
        } catch (const std::exception &e) {
            notifyError = QString::fromUtf8(e.what());
        }
        VH_CO_COMPARE(notifyError, QStringLiteral("Characteristic does not support notifications"));
        QString writeError;
        try {
            co_await plain.write(QByteArray("x"));
        } catch (const std::exception &e) {
            writeError = QString::fromUtf8(e.what());
        }
        VH_CO_COMPARE(writeError, QStringLiteral("Characteristic is not writable"));
        bare.services[0].characteristics.removeFirst();
        co_await plain.connect();
        QString missing;
        try {
            co_await plain.enableNotification();
        } catch (const std::exception &e) {
            missing = QString::fromUtf8(e.what());
        }
        VH_CO_COMPARE(missing, QStringLiteral("Characteristic not found: ba905149-2cff-4de6-90e3-13c211528fc0/ba905149-2cff-4de6-90e3-13c211528fc0"));
    }
};

VH_TEST_CLASS(FsapiClientTest)
#include "fsapi_client_test.moc"
