/*
 * Pairs replies with the coroutines waiting for them. sendRequest files an entry under the frame's
 * id, writes the frame and suspends until the entry is settled, which a reply, the time limit or a
 * dropped link can do. handleResponse and clearPendingRequests take entries out of the shared
 * table before settling them; on timeout or write failure sendRequest removes its own.
 */
#include "data/services/ble_setup/fsapi_client.h"

#include "core/utils/app_logger.h"
#include "core/utils/error_text.h"
#include "core/utils/timeout_exception.h"
#include "data/services/ble_setup/app_exceptions.h"
#include "data/services/ble_setup/fsapi_pending_request.h"

#include <QCoro/QCoroSignal>

namespace {
const QString kTag = QStringLiteral("FsapiClient");
}

FsapiClient::FsapiClient(QObject *parent)
    : QObject(parent)
{
}

FsapiClient::~FsapiClient() { clearPendingRequests(); }

QCoro::Task<FsapiResponse> FsapiClient::sendRequest(QByteArray frame)
{
    if (!sendCallback)
        throw FsapiException(QStringLiteral("发送回调未设置"));
    if (frame.size() < 2)
        throw FsapiException(QStringLiteral("发送请求失败"));
    // The id is the second byte, read unsigned: 0xC8 gives 200, not -56. Requests need a nonzero
    // id, since handleResponse treats 0 as a notification.
    const int frameId = quint8(frame[1]);
    if (pendingRequests.contains(frameId))
        AppLogger::warning(QStringLiteral("frameId重复，替换旧请求: ") + QString::number(frameId), kTag);
    auto entry = std::make_shared<FsapiPendingRequest>();
    entry->limit.setSingleShot(true);
    // Filed before the write, because the reply may arrive while the write is still being awaited.
    pendingRequests.insert(frameId, entry);
    const std::chrono::milliseconds limit = m_requestTimeout;
    // The client may be destroyed while this coroutine is suspended, so later access to the table
    // goes through this guarded pointer.
    QPointer<FsapiClient> self(this);
    // Sent frames are logged by size only: a SET may carry the encrypted passphrase.
    AppLogger::debug(QStringLiteral("发送请求 frameId=") + QString::number(frameId) + QStringLiteral(" 长度=")
            + QString::number(frame.size()),
        kTag);

    std::exception_ptr failure;
    try {
        // The local copy keeps the callable alive during the write, even if the member is replaced
        // or the client goes away.
        SendCallback send = sendCallback;
        co_await send(frame);
    } catch (...) {
        failure = std::current_exception();
    }
    // The limit starts after the write. An entry settled during the write must skip the wait, as
    // its finished signal has already passed.
    if (!failure && !entry->settled) {
        // The raw pointer avoids a cycle: the entry owns the timer, and a captured shared_ptr
        // would keep the entry alive through its own connection.
        QObject::connect(&entry->limit, &QTimer::timeout, entry.get(), [raw = entry.get()] {
            raw->timedOut = true;
            raw->settle();
        });
        entry->limit.start(limit);
        co_await qCoro(entry.get(), &FsapiPendingRequest::finished);
    }
    const auto dropEntry = [&] {
        // Compares the entry as well as the id, so a request that was replaced cannot remove its
        // successor.
        if (self && self->pendingRequests.value(frameId) == entry)
            self->pendingRequests.remove(frameId);
    };
    if (failure) {
        dropEntry();
        if (entry->error) // the link ended while the write was on its way
            std::rethrow_exception(entry->error);
        AppLogger::error(QStringLiteral("发送请求失败 frameId=") + QString::number(frameId), kTag, errorText(failure));
        throw FsapiException(QStringLiteral("发送请求失败"));
    }
    if (entry->timedOut) {
        dropEntry();
        AppLogger::error(QStringLiteral("请求超时 frameId=") + QString::number(frameId), kTag);
        throw TimeoutException(QStringLiteral("请求超时 frameId=") + QString::number(frameId), limit);
    }
    if (entry->error) {
        dropEntry();
        std::rethrow_exception(entry->error);
    }
    co_return *entry->reply;
}

void FsapiClient::handleResponse(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        AppLogger::warning(QStringLiteral("收到空数据，已忽略"), kTag);
        return;
    }
    FsapiResponse record;
    try {
        record = FsapiProtocol::parseResponse(bytes);
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("解析响应失败: ") + FsapiProtocol::hexDump(bytes), kTag, errorText(error));
        return;
    }
    if (record.frameId == 0) {
        _handleNotification(record);
        return;
    }
    // Taking the entry out means a second reply with the same id finds nothing and is dropped.
    const auto entry = pendingRequests.take(record.frameId);
    if (!entry || entry->settled) {
        AppLogger::warning(QStringLiteral("收到无对应请求的响应，已丢弃 frameId=") + QString::number(record.frameId), kTag);
        return;
    }
    // The reply must be stored before settling, because the woken sendRequest reads it.
    entry->reply = record;
    entry->settle();
}

void FsapiClient::_handleNotification(const FsapiResponse &record)
{
    if (m_disposed)
        return;
    try {
        Q_EMIT notification(record);
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("处理通知失败"), kTag, errorText(error));
    }
}

void FsapiClient::clearPendingRequests()
{
    // The table is emptied first, so a woken caller that sends again cannot change it during the
    // loop.
    const auto open = std::exchange(pendingRequests, {});
    for (const auto &entry : open) {
        if (entry->settled)
            continue;
        entry->error = std::make_exception_ptr(FsapiException(QStringLiteral("连接已断开")));
        entry->settle();
    }
}

void FsapiClient::dispose()
{
    clearPendingRequests();
    m_disposed = true;
}
