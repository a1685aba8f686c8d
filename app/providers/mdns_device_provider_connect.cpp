/*
 * Makes, replaces, restores and drops the HTTP main connection to a device. A connect attempt is
 * an ActiveOperation with its own generation: _startOperation registers it, _runConnect or
 * _runConnectByIp does the work, and _settleConnect turns its exceptions into a result and cleans
 * up. Since the state can change at an await, the code checks afterwards that the provider still
 * exists and the operation is still current. Until an attempt is marked committed it can be
 * cancelled and the previous device put back. Reconnecting to the last device, manual selection
 * and the registration check build on this.
 */
#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/api_library_support.h"
#include "providers/device_provider.h"

using namespace mdnsprovider;

namespace {

QString portText(qint64 port)
{
    return QString::number(port);
}

// An empty actual serial number is printed as "none", so the log tells a device that gave no
// number from one that gave a different number.
QString identityFailureLine(const QString &address, qint64 port, const QString &expected, const QString &actual)
{
    return cat(QStringLiteral("[连接优化] 设备身份校验失败，拒绝连接: "), address, QStringLiteral(":"), portText(port),
               QStringLiteral(" (期望SN="), expected, QStringLiteral(", 实际SN="), nonEmptyOr(actual, QStringLiteral("none")),
               QStringLiteral(")"));
}

QString operationLine(const QString &label, int generation, HttpMainConnectionOrigin origin, const QString &address)
{
    return cat(QStringLiteral("[HTTP主连接] "), label, QStringLiteral(": generation="), QString::number(generation),
               QStringLiteral(", origin="), httpMainConnectionOriginName(origin), QStringLiteral(", target="), address);
}

QString endpointText(const QString &address, qint64 port)
{
    return cat(address, QStringLiteral(":"), portText(port));
}

QString deviceText(const ServiceInfo &device)
{
    return cat(device.name, QStringLiteral(" ("), endpointText(device.address, device.port), QStringLiteral(")"));
}

// Codes 1 and 200 both count as success; other codes are a refusal even though the request itself
// went through.
bool isRegistered(const ConnectionResponse &reply)
{
    return reply.code == 1 || reply.code == 200;
}

QString trimmedOrEmpty(const std::optional<QString> &text)
{
    if (!text)
        return QString();
    return text->trimmed();
}

// The reply wins over the known record where it has something to say. A blank deviceName keeps the
// old name, and an empty actualSn keeps the serial number the caller brought.
ServiceInfo publishedRecord(const ServiceInfo &device, const ConnectionResponse &reply, const QString &actualSn)
{
    ServiceInfo record = device;
    const QString name = trimmedOrEmpty(reply.deviceName);
    if (!name.isEmpty())
        record.name = name;
    if (!actualSn.isEmpty())
        record.sn = actualSn;
    record.isOnline = true;
    return record;
}

// With just an address known, the address doubles as host name and a fixed text stands in for the
// name. publishedTypedAddressRecord replaces the name once the device has given its own.
ServiceInfo typedAddressRecord(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("CORVI-R4Pro"), .hostName = address, .address = address, .port = ServiceInfo::kDefaultPort,
                       .isOnline = false};
}

ServiceInfo publishedTypedAddressRecord(const QString &address, const ConnectionResponse &reply)
{
    // Built from scratch, as there is no discovered record to start from. The serial number stays
    // unset, not empty, if the reply has none.
    ServiceInfo record{.hostName = address, .address = address, .port = ServiceInfo::kDefaultPort};
    record.name = nonEmptyOr(trimmedOrEmpty(reply.deviceName), QStringLiteral("CORVI-R4Pro"));
    const QString sn = trimmedOrEmpty(reply.sn);
    if (!sn.isEmpty())
        record.sn = sn;
    record.isOnline = true;
    record.lastSeen = QDateTime::currentDateTime();
    return record;
}

QString diagnosticMessage(bool reachable)
{
    return reachable ? QStringLiteral("连接失败，请重新连接") : QStringLiteral("设备网络不可达，请检查设备");
}

QString restoreLine(const ServiceInfo &target, bool fromDiscovery)
{
    QString line = cat(QStringLiteral("[MdnsDeviceProvider] 使用HTTP主连接恢复历史设备: "), deviceText(target));
    if (fromDiscovery)
        line += QStringLiteral(" [mDNS最新地址]");
    return line;
}

QString registrationLine(const QString &reason, const QString &registered, const QString &local)
{
    return cat(QStringLiteral("[HTTP主连接] 恢复逻辑连接("), reason, QStringLiteral("): registered="),
               nonEmptyOr(registered, QStringLiteral("none")), QStringLiteral(", local="), local);
}

} // namespace

// ---------------------------------------------------------------- subnet and operations

QCoro::Task<bool> MdnsDeviceProvider::_isDeviceOnCurrentSubnet(ServiceInfo device, QString reason)
{
    // Three cases give false: the lookup throws, it finds no local address, or isSameSubnet24
    // rejects the pair. Callers therefore treat an unknown network like a foreign one and do not
    // connect.
    std::optional<QString> local;
    std::exception_ptr failure;
    try {
        local = co_await _localAddressFor(device.address);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logWarn(cat(QStringLiteral("[HTTP主连接] 获取网段信息失败("), reason, QStringLiteral("): "), errorText(failure)));
        co_return false;
    }
    if (!local || local->isEmpty() || !NetworkUtils::isSameSubnet24(*local, device.address)) {
        logWarn(cat(QStringLiteral("[HTTP主连接] 网段不匹配("), reason, QStringLiteral("): 本机="), orText(local, QStringLiteral("none")),
                    QStringLiteral(", 设备="), device.address));
        co_return false;
    }
    co_return true;
}

// An operation is current while it sits in the active slot, its generation is the latest and its
// token is not cancelled. Cancelling, disconnecting or starting another attempt breaks at least
// one of these, which is how a coroutine resuming late learns that it must not write state.
bool MdnsDeviceProvider::_isOperationCurrent(const std::shared_ptr<ActiveOperation> &operation) const
{
    return !m_isDisposed && m_activeHttpMainConnection == operation && operation->generation == m_httpConnectionGeneration
        && !operation->cancellationToken.isCancelled();
}

// Can be called twice for one operation, as happens after a successful connect: once in the run
// method and again in _settleConnect. The timer pointer is null by then, and the slot is cleared
// only if it still holds this operation, so a newer attempt is not disturbed.
void MdnsDeviceProvider::_finishOperation(const std::shared_ptr<ActiveOperation> &operation)
{
    delete operation->timeoutTimer;
    operation->timeoutTimer = nullptr;
    QObject::disconnect(operation->handleConnection);
    if (m_activeHttpMainConnection == operation)
        m_activeHttpMainConnection.reset();
    // After a cancel or a newer start the generation differs, and the connecting flag then belongs
    // to someone else.
    if (operation->generation == m_httpConnectionGeneration && m_isConnecting) {
        m_isConnecting = false;
        _notify();
    }
}

bool MdnsDeviceProvider::_cancelActiveHttpMainConnection(bool onlyAutomatic, const QString &reason)
{
    const std::shared_ptr<ActiveOperation> operation = m_activeHttpMainConnection;
    // A committed operation can no longer be cancelled here, because its device is about to be
    // published or already is. With onlyAutomatic set, an attempt begun by the user also stays,
    // and the caller gets false.
    if (!operation || (onlyAutomatic && !isAutomaticOrigin(operation->origin)) || operation->committed)
        return false;
    // The generation moves before halt, so code woken by the cancellation already finds the
    // operation out of date.
    ++m_httpConnectionGeneration;
    operation->halt(reason);
    m_activeHttpMainConnection.reset();
    m_isConnecting = false;
    // The snapshot was taken in _startOperation, so this goes back to the device and flags from
    // before the attempt.
    _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected, operation->previousReachable);
    logInfo(cat(operationLine(QStringLiteral("已取消连接操作"), operation->generation, operation->origin, operation->target.address),
                QStringLiteral(", reason="), reason));
    _notify();
    return true;
}

bool MdnsDeviceProvider::cancelActiveAutomaticHttpConnection(const QString &reason)
{
    return _cancelActiveHttpMainConnection(true, reason);
}

void MdnsDeviceProvider::_bindCancellationHandle(const std::shared_ptr<ActiveOperation> &operation,
                                                 HttpMainConnectionCancellationHandle *handle)
{
    if (!handle)
        return;
    // The handler holds the operation weakly; a handle kept for long would otherwise keep a
    // finished attempt alive.
    std::weak_ptr<ActiveOperation> weak = operation;
    auto cancelIfActive = [this, weak](const QString &reason) {
        const std::shared_ptr<ActiveOperation> op = weak.lock();
        // A late signal from the handle must not cancel a different attempt that has since taken
        // the slot.
        if (op && m_activeHttpMainConnection == op)
            _cancelActiveHttpMainConnection(false, nonEmptyOr(reason, QStringLiteral("cancelled_by_user")));
    };
    // A handle cancelled before this point has already sent its signal, so connecting to it would
    // miss the cancellation. It is applied at once, and _startOperation notices when it checks the
    // operation again.
    if (handle->isCancelled()) {
        cancelIfActive(handle->reason().value_or(QString()));
        return;
    }
    // The connection is stored so that _finishOperation can cut it when the attempt ends.
    operation->handleConnection = connect(handle, &HttpMainConnectionCancellationHandle::cancelled, this, cancelIfActive);
}

// Without a previous device both flags go false and the API client loses its target. With one, the
// device, its flags and the client's target return together. A previous connection with
// previousHttp true and previousReachable false comes back with isOnline false.
void MdnsDeviceProvider::_restoreAfterFailedHttpConnect(const std::optional<ServiceInfo> &previous, bool previousHttp,
                                                        bool previousReachable)
{
    if (!previous) {
        m_isHttpMainConnected = false;
        m_isDeviceReachable = false;
        api().http().clearBonsoirDevice();
        api().http().clearMdnsDevice();
        return;
    }
    m_currentDevice = previous;
    m_isHttpMainConnected = previousHttp;
    m_isDeviceReachable = previousReachable;
    m_currentDevice->isOnline = previousHttp && previousReachable;
    api().http().setMdnsDevice(*m_currentDevice);
    // The run methods stop the heartbeat when they begin, so restoring the old device has to start
    // it again.
    _startHttpHeartbeat();
}

std::shared_ptr<MdnsDeviceProvider::ActiveOperation> MdnsDeviceProvider::_startOperation(HttpMainConnectionOrigin origin,
                                                                                          const ServiceInfo &target,
                                                                                          HttpMainConnectionCancellationHandle *handle)
{
    auto operation = std::make_shared<ActiveOperation>();
    // The new number alone makes diagnostics and replies of earlier attempts out of date.
    operation->generation = ++m_httpConnectionGeneration;
    operation->origin = origin;
    operation->target = target;
    // The snapshot has to be taken before anything about the new target is written, as a failed
    // attempt is rolled back to it.
    operation->previousDevice = m_currentDevice;
    operation->previousHttpMainConnected = m_isHttpMainConnected;
    operation->previousReachable = m_isDeviceReachable;
    // The slot is filled before the handle is bound, because a handle that is already cancelled
    // acts just on the active operation.
    m_activeHttpMainConnection = operation;
    _bindCancellationHandle(operation, handle);
    // Reached with a cancelled handle: no timer is made, and the caller must check the returned
    // operation and finish it.
    if (!_isOperationCurrent(operation))
        return operation;
    operation->timeoutTimer = new QTimer(this);
    operation->timeoutTimer->setSingleShot(true);
    std::weak_ptr<ActiveOperation> weak = operation;
    connect(operation->timeoutTimer, &QTimer::timeout, this, [this, weak] {
        const std::shared_ptr<ActiveOperation> op = weak.lock();
        // The timeout cancels the operation if it is still current. A timeout that falls after the
        // commit changes nothing, because _cancelActiveHttpMainConnection refuses committed
        // operations.
        if (op && _isOperationCurrent(op))
            _cancelActiveHttpMainConnection(false, QStringLiteral("http_connection_timeout"));
    });
    operation->timeoutTimer->start(m_timings.connectTimeout);
    return operation;
}

QCoro::Task<bool> MdnsDeviceProvider::_waitForInitialization(QPointer<HttpMainConnectionCancellationHandle> handle, QString label)
{
    QPointer<MdnsDeviceProvider> self(this);
    if (handle && handle->isCancelled())
        co_return false;
    // The wrapper returns a bool so that the timed wait can tell "finished" from "ran out of
    // time". The provider comes in as a parameter, which is copied into the coroutine frame; a
    // capture would live in the lambda object and could be gone after a suspension.
    auto init = [](MdnsDeviceProvider *p) -> QCoro::Task<bool> {
        co_await p->initialize();
        co_return true;
    };
    CancelToken token;
    QMetaObject::Connection link;
    if (handle) {
        // This turns the handle's signal into a cancelled token, so the user need not sit out the
        // rest of the wait.
        link = connect(handle, &HttpMainConnectionCancellationHandle::cancelled, token.state(),
                       [token](const QString &) mutable { token.cancel(QStringLiteral("cancelled")); });
    }
    std::optional<bool> done;
    QString failure;
    try {
        done = co_await withTimeout<bool>(cancellable<bool>(init(this), token), m_timings.initializationWait);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    QObject::disconnect(link);
    // Checked before the failure text: a cancelled wait ends quietly, without the warning meant
    // for real failures.
    if (!self || (handle && handle->isCancelled()))
        co_return false;
    // No value and no exception means that the time ran out.
    if (!done && failure.isEmpty())
        failure = QStringLiteral("timeout");
    // initialize can return without throwing and still leave the provider unready, so the flag is
    // checked too.
    if (failure.isEmpty() && !m_isInitialized)
        failure = orText(m_errorMessage, QStringLiteral("not initialized"));
    if (!failure.isEmpty()) {
        logWarn(cat(QStringLiteral("[HTTP主连接] 等待"), label, QStringLiteral("初始化超时或失败: "), failure));
        co_return false;
    }
    co_return true;
}

// ---------------------------------------------------------------- connectToDevice

QCoro::Task<bool> MdnsDeviceProvider::connectToDevice(ServiceInfo device)
{
    return connectToDevice(std::move(device), ConnectOptions());
}

// The device and options are taken by value since they must survive the suspensions. The checks
// run in a fixed order: readiness, manual selection, a running attempt, the serial number. Up to
// that point a refusal leaves an existing connection alone, except that a running automatic
// attempt may already have been cancelled.
QCoro::Task<bool> MdnsDeviceProvider::connectToDevice(ServiceInfo device, ConnectOptions options)
{
    QPointer<MdnsDeviceProvider> self(this);
    const bool ready = co_await _waitForInitialization(options.cancellationHandle, QStringLiteral("设备连接"));
    if (!self || !ready)
        co_return false;
    HttpMainConnectionOrigin origin = options.origin;
    if (options.fromRestartAutoReconnect)
        origin = HttpMainConnectionOrigin::restartAuto;
    // The check comes after the wait for initialization, as the user may have opened the selection
    // in the meantime.
    if (isAutomaticOrigin(origin) && isManualDeviceSelectionActive()) {
        logInfo(cat(QStringLiteral("[HTTP主连接] 手动选择模式已激活，跳过自动连接: "), httpMainConnectionOriginName(origin),
                    QStringLiteral(" "), device.address));
        co_return false;
    }
    if (m_activeHttpMainConnection) {
        // A running attempt gives way if the caller asked for preemption and the attempt is
        // automatic and not committed. If the user's own connect is running, this call returns
        // false.
        if (!options.preemptAutomaticConnection)
            co_return false;
        if (!_cancelActiveHttpMainConnection(true, cat(QStringLiteral("preempted_by_"), httpMainConnectionOriginName(origin))))
            co_return false;
    }
    const QString expectedSn = trimmedOrEmpty(device.sn);
    // Without an expected serial number nothing could show that the device now at this address is
    // the one meant.
    if (options.requireExpectedIdentity && expectedSn.isEmpty()) {
        logInfo(cat(QStringLiteral("[连接优化] 自动连接目标缺少SN，等待用户手动确认: "), deviceText(device)));
        co_return false;
    }
    const std::shared_ptr<ActiveOperation> operation = _startOperation(origin, device, options.cancellationHandle.data());
    // The handle may have been cancelled while it was being bound. Finishing here happens before
    // the flags and diagnostics below are touched.
    if (!_isOperationCurrent(operation)) {
        _finishOperation(operation);
        co_return false;
    }
    // A connect chosen by the user replaces a pending reconnect after a restart, which could
    // otherwise pull the connection back.
    if (!isAutomaticOrigin(origin))
        m_power._cancelRestartAutoReconnect(QStringLiteral("manual_connect"));
    m_isConnecting = true;
    m_errorMessage.reset();
    _resetConnectionDiagnostics();
    m_power._clearForcedOffline(device);
    _notify();

    // QCoro tasks start at once, so _runConnect runs to its first suspension while the arguments
    // are being built. The state above therefore has to be set before this line.
    co_return co_await _settleConnect(operation, _runConnect(operation, device, options.requireExpectedIdentity, expectedSn), device.address,
                                      int(device.effectivePort()), QStringLiteral("连接已取消"), QStringLiteral("[连接优化] 连接失败: "));
}

// Takes over the running task and turns its outcome into a bool. Cancellation is just logged,
// since the code that cancels puts the state right itself. Other errors roll back to the previous
// device and then look for a cause.
QCoro::Task<bool> MdnsDeviceProvider::_settleConnect(std::shared_ptr<ActiveOperation> operation, QCoro::Task<bool> run, QString address,
                                                     int port, QString cancelledLine, QString failedLine)
{
    QPointer<MdnsDeviceProvider> self(this);
    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await std::move(run);
    } catch (...) {
        // The exception is kept for later because co_await is not allowed inside a catch block,
        // and the diagnostic below has to await.
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        result = false;
        if (apilibrary::isCancellation(failure)) {
            logInfo(operationLine(cancelledLine, operation->generation, operation->origin, address));
        } else {
            // An older attempt that fails late must neither restore its snapshot over a newer
            // connection nor report a diagnostic for it.
            const bool current = operation->generation == m_httpConnectionGeneration && !m_isDisposed;
            if (current)
                _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected,
                                               operation->previousReachable);
            logWarn(cat(failedLine, errorText(failure)));
            if (current)
                co_await _applyConnectionDiagnostic(address, port, operation->generation);
        }
    }
    // The diagnostic may have suspended, so the provider is checked again before it is used.
    if (self)
        _finishOperation(operation);
    co_return result;
}

// The work of one attempt: check the network, register with the device, compare serial numbers,
// check the network again, then publish. A failed step restores the previous device; a step that
// finds the operation out of date just returns, because another call has taken charge of the
// state.
QCoro::Task<bool> MdnsDeviceProvider::_runConnect(std::shared_ptr<ActiveOperation> operation, ServiceInfo device,
                                                  bool requireExpectedIdentity, QString expectedSn)
{
    QPointer<MdnsDeviceProvider> self(this);
    const CancelToken token = operation->cancellationToken;
    const int port = int(device.effectivePort());
    // Stopped so that the old device's heartbeat does not run on during the attempt; publishing or
    // restoring starts it again.
    _stopHttpHeartbeat();

    const bool onSubnet = co_await cancellable<bool>(_isDeviceOnCurrentSubnet(device, QStringLiteral("connect_to_device")), token);
    if (!self || !_isOperationCurrent(operation))
        co_return false;
    // The target is marked offline, and the previous device is put back without any request having
    // gone out.
    if (!onSubnet) {
        _markDeviceOffline(device);
        _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected, operation->previousReachable);
        logWarn(cat(QStringLiteral("[连接优化] 拒绝跨网段连接: "), endpointText(device.address, device.port)));
        co_return false;
    }

    // The token goes to the request as well as to the wrapper around it, so that both the call and
    // the wait for it hear of a cancellation.
    const ConnectionResponse reply = co_await cancellable<ConnectionResponse>(api().connection().connectToMdnsDevice(device, token), token);
    if (!self)
        co_return false;
    if (!_isOperationCurrent(operation)) {
        logInfo(cat(QStringLiteral("[连接优化] 丢弃已失效的连接响应: "), device.address));
        co_return false;
    }
    if (!isRegistered(reply)) {
        // Restoring comes before the diagnostic, which awaits a network probe; the old connection
        // should not have to wait for it.
        _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected, operation->previousReachable);
        co_await cancellableVoid(_applyConnectionDiagnostic(device.address, port, operation->generation), token);
        if (self)
            logWarn(cat(QStringLiteral("[连接优化] HTTP主连接失败: "), endpointText(device.address, port)));
        co_return false;
    }

    QString actualSn = trimmedOrEmpty(reply.sn);
    // The reply may lack the serial number. When identity is required it is read from the device
    // in a second request before the attempt is given up.
    if (!expectedSn.isEmpty() && actualSn.isEmpty() && requireExpectedIdentity) {
        const std::optional<QString> read =
            co_await cancellable<std::optional<QString>>(NetworkUtils::getDeviceHttpSerialNumber(device.address, port), token);
        if (!self || !_isOperationCurrent(operation))
            co_return false;
        actualSn = trimmedOrEmpty(read);
    }
    // Case does not matter: expected "ab12" and actual "AB12" match, while "ab12" and "ab13" do
    // not. An empty side is no mismatch; if the device gave nothing, the next line decides.
    const bool mismatch = !expectedSn.isEmpty() && !actualSn.isEmpty() && expectedSn.toUpper() != actualSn.toUpper();
    // Missing counts as failure just for callers that require identity. A manual connect with
    // expected "ab12" and no actual number goes on.
    const bool missing = requireExpectedIdentity && !expectedSn.isEmpty() && actualSn.isEmpty();
    if (mismatch || missing) {
        logWarn(identityFailureLine(device.address, port, expectedSn, actualSn));
        bool cancelled = false;
        try {
            // The device has already accepted the registration, so it is asked to undo it. The
            // wait is limited, as the wrong device may not answer.
            co_await cancellable<std::optional<ConnectionResponse>>(
                withTimeout<ConnectionResponse>(api().connection().disconnectFromMdnsDevice(device), m_timings.unregisterTimeout), token);
        } catch (const ApiClientError &error) {
            // Only a cancellation of this attempt is passed on. Other errors of the unregister
            // request are dropped, since the result is a refusal anyway.
            cancelled = error.kind() == ApiClientError::Kind::cancelled && token.isCancelled();
        } catch (...) {
            // The device is dropped either way.
        }
        // Thrown so that _settleConnect treats it as a cancelled attempt.
        if (cancelled)
            throw token.cancellationError();
        if (self && _isOperationCurrent(operation))
            _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected,
                                           operation->previousReachable);
        co_return false;
    }

    // The network may have changed while the request was under way, which would leave the accepted
    // address out of reach.
    const bool stillOnSubnet =
        co_await cancellable<bool>(_isDeviceOnCurrentSubnet(device, QStringLiteral("connect_response_validation")), token);
    if (!self || !_isOperationCurrent(operation))
        co_return false;
    if (!stillOnSubnet) {
        _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected, operation->previousReachable);
        logWarn(QStringLiteral("[连接优化] 连接响应返回时网络已切换，放弃本次连接"));
        co_return false;
    }

    // From here on nothing awaits until the device is published.
    operation->committed = true;
    const ServiceInfo record = publishedRecord(device, reply, actualSn);
    m_realtime._disconnectRealtimeSessionForHttpMainConnect(record, QStringLiteral("http_main_connect"));
    // Must come before _publishConnected, which starts a new probe. The other way round, the
    // raised generation would make that probe's reply stale and the new device would have no
    // capabilities.
    _resetServiceCapabilities();
    _publishConnected(record);
    // If a disconnect or another connect came in during publishing, the current device may be gone
    // or different, so nothing more is saved or announced.
    if (m_httpConnectionGeneration != operation->generation)
        co_return false;
    // Saved first: whatever hears of the new device reads its serial number, not the last one's.
    _persistConnectedDeviceHistory(*m_currentDevice, cat(QStringLiteral("设备历史保存成功: "), m_currentDevice->name));
    // Cleared before _finishOperation, which would otherwise send a notification of its own.
    // Listeners get the one below, with the slot already free.
    m_isConnecting = false;
    _finishOperation(operation);
    _notify();
    // Runs after the slot is free and listeners know the new device.
    m_realtime._restoreRequestedRealtimeSessionAfterHttpConnect(QStringLiteral("http_main_target_connected"));
    logInfo(QStringLiteral("[连接优化] HTTP主连接已建立，实时会话改为按需建立"));
    if (onHttpMainConnected)
        onHttpMainConnected(QStringLiteral("connect_to_device"));
    co_return true;
}

// Shared end of both connect paths. The current device and the API client's target have to be set
// before the capabilities are refreshed, because that call gives up without a device and notes the
// endpoint generation as it starts. The refresh is detached, so connecting does not wait for it.
void MdnsDeviceProvider::_publishConnected(const ServiceInfo &record)
{
    m_currentDevice = record;
    m_isDeviceReachable = true;
    m_isHttpMainConnected = true;
    _markDeviceOnline(*m_currentDevice);
    api().http().setMdnsDevice(*m_currentDevice);
    runDetached(_refreshServiceCapabilities(), QStringLiteral("capabilities after connect"));
    _startHttpHeartbeat();
}

// ---------------------------------------------------------------- typed address

QCoro::Task<bool> MdnsDeviceProvider::connectToDeviceByIp(QString address, QPointer<HttpMainConnectionCancellationHandle> cancellationHandle)
{
    // Differs from connectToDevice in that it makes no identity check, as a typed address brings
    // no serial number, and always tries to push aside a running automatic attempt. A running
    // manual attempt still makes it return false.
    QPointer<MdnsDeviceProvider> self(this);
    const bool ready = co_await _waitForInitialization(cancellationHandle, QStringLiteral("手动IP连接"));
    if (!self || !ready)
        co_return false;
    if (m_activeHttpMainConnection && !_cancelActiveHttpMainConnection(true, QStringLiteral("preempted_by_manualIp")))
        co_return false;
    const ServiceInfo target = typedAddressRecord(address);
    const std::shared_ptr<ActiveOperation> operation =
        _startOperation(HttpMainConnectionOrigin::manualIp, target, cancellationHandle.data());
    // Same early exit as in connectToDevice for a handle that was cancelled before or during
    // binding.
    if (!_isOperationCurrent(operation)) {
        _finishOperation(operation);
        co_return false;
    }
    m_power._cancelRestartAutoReconnect(QStringLiteral("manual_ip_connect"));
    m_isConnecting = true;
    m_errorMessage.reset();
    _resetConnectionDiagnostics();
    // No device record exists yet, so the forced offline mark is looked up by address.
    m_power._clearForcedOfflineByKey(address);
    _notify();

    co_return co_await _settleConnect(operation, _runConnectByIp(operation, address), address, int(ServiceInfo::kDefaultPort),
                                      QStringLiteral("手动IP连接已取消"), QStringLiteral("[连接优化] 通过IP连接设备失败: "));
}

QCoro::Task<bool> MdnsDeviceProvider::_runConnectByIp(std::shared_ptr<ActiveOperation> operation, QString address)
{
    QPointer<MdnsDeviceProvider> self(this);
    const CancelToken token = operation->cancellationToken;
    // A copy, so that setting isOnline below does not change the target kept in the operation.
    ServiceInfo target = operation->target;
    _stopHttpHeartbeat();
    // Same order as in _runConnect: network check, registration, second network check, commit. The
    // serial number from the reply is recorded but compared with nothing.
    const bool onSubnet = co_await cancellable<bool>(_isDeviceOnCurrentSubnet(target, QStringLiteral("connect_to_device_by_ip")), token);
    if (!self || !_isOperationCurrent(operation))
        co_return false;
    if (!onSubnet) {
        logWarn(cat(QStringLiteral("[连接优化] 拒绝跨网段IP连接: "), address, QStringLiteral(":5000")));
        _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected, operation->previousReachable);
        co_return false;
    }
    target.isOnline = true;
    const ConnectionResponse reply = co_await cancellable<ConnectionResponse>(api().connection().connectToMdnsDevice(target, token), token);
    if (!self)
        co_return false;
    if (!_isOperationCurrent(operation)) {
        logInfo(cat(QStringLiteral("[连接优化] 丢弃已失效的手动连接响应: "), address));
        co_return false;
    }
    // A refusal first puts the old device back and then probes the address, so the user learns
    // whether it can be reached at all.
    if (!isRegistered(reply)) {
        _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected, operation->previousReachable);
        co_await cancellableVoid(_applyConnectionDiagnostic(address, int(ServiceInfo::kDefaultPort), operation->generation), token);
        if (self)
            logWarn(cat(QStringLiteral("[连接优化] HTTP主连接失败: "), address, QStringLiteral(":5000")));
        co_return false;
    }
    const bool stillOnSubnet =
        co_await cancellable<bool>(_isDeviceOnCurrentSubnet(target, QStringLiteral("manual_connect_response_validation")), token);
    if (!self || !_isOperationCurrent(operation))
        co_return false;
    if (!stillOnSubnet) {
        _restoreAfterFailedHttpConnect(operation->previousDevice, operation->previousHttpMainConnected, operation->previousReachable);
        logWarn(QStringLiteral("[连接优化] 手动连接响应返回时网络已切换，放弃本次连接"));
        co_return false;
    }
    // From this line on the timeout and the cancellation handle have no effect. The steps down to
    // saving the history contain no await, so the device is published in one go.
    operation->committed = true;
    const ServiceInfo record = publishedTypedAddressRecord(address, reply);
    m_realtime._disconnectRealtimeSessionForHttpMainConnect(record, QStringLiteral("manual_ip_connect"));
    // As in _runConnect, the reset has to precede publishing, or the new probe's reply would be
    // thrown away.
    _resetServiceCapabilities();
    _publishConnected(record);
    if (m_httpConnectionGeneration != operation->generation)
        co_return false;
    _persistConnectedDeviceHistory(*m_currentDevice, QStringLiteral("[连接优化] 设备历史保存成功"));
    m_isConnecting = false;
    _finishOperation(operation);
    _notify();
    m_realtime._restoreRequestedRealtimeSessionAfterHttpConnect(QStringLiteral("manual_ip_target_connected"));
    logInfo(QStringLiteral("[连接优化] HTTP主连接已建立，实时会话改为按需建立"));
    if (onHttpMainConnected)
        onHttpMainConnected(QStringLiteral("connect_to_device_by_ip"));
    co_return true;
}

// ---------------------------------------------------------------- manual selection

int MdnsDeviceProvider::acquireManualDeviceSelectionLease()
{
    // Leases are counted so that several holders can overlap. With leases 1 and 2 held, releasing
    // 1 keeps the mode active; releasing 2 ends it and schedules the automatic resume.
    const int lease = ++m_lastManualDeviceSelectionLease;
    const bool first = m_manualDeviceSelectionLeases.isEmpty();
    m_manualDeviceSelectionLeases.insert(lease);
    // A resume left over from an earlier selection must not fire while this one is open.
    delete m_automaticResumeTimer;
    m_automaticResumeTimer = nullptr;
    if (!first)
        return lease;
    m_power._cancelRestartAutoReconnect(QStringLiteral("manual_device_selection_entered"));
    // Only automatic attempts are stopped; a connect the user has started keeps running.
    _cancelActiveHttpMainConnection(true, QStringLiteral("manual_device_selection_entered"));
    logInfo(cat(QStringLiteral("[HTTP主连接] 进入手动设备选择模式: lease="), QString::number(lease)));
    _notify();
    return lease;
}

void MdnsDeviceProvider::releaseManualDeviceSelectionLease(int lease)
{
    // An unknown lease, or one released twice, is ignored. Otherwise a second release would
    // schedule another resume.
    if (!m_manualDeviceSelectionLeases.remove(lease) || !m_manualDeviceSelectionLeases.isEmpty())
        return;
    logInfo(cat(QStringLiteral("[HTTP主连接] 退出手动设备选择模式: lease="), QString::number(lease)));
    _notify();
    _scheduleAutomaticHttpResumeAfterManualSelection(m_timings.automaticResumeDelay);
}

void MdnsDeviceProvider::_scheduleAutomaticHttpResumeAfterManualSelection(std::chrono::milliseconds delay)
{
    // A new schedule replaces the pending one, so at most one resume timer exists.
    delete m_automaticResumeTimer;
    m_automaticResumeTimer = new QTimer(this);
    m_automaticResumeTimer->setSingleShot(true);
    connect(m_automaticResumeTimer, &QTimer::timeout, this, [this] {
        // The timer is inside its own signal here, so it is deleted later. The pointer is cleared
        // first because rescheduling below deletes whatever it holds.
        m_automaticResumeTimer->deleteLater();
        m_automaticResumeTimer = nullptr;
        if (m_isDisposed || !m_isAppForeground)
            return;
        // A new selection or a working connection makes the resume needless, and it is dropped,
        // not postponed.
        if (isManualDeviceSelectionActive() || isHttpMainPathUsable())
            return;
        // The running attempt may still fail, so the decision is put off instead of starting a
        // competing connect.
        if (m_activeHttpMainConnection) {
            _scheduleAutomaticHttpResumeAfterManualSelection(m_timings.automaticResumeRetry);
            return;
        }
        logInfo(QStringLiteral("[HTTP主连接] 手动选择退出且无可用连接，静默恢复自动连接"));
        runDetached(connectToLastDevice(HttpMainConnectionOrigin::resumeAuto), QStringLiteral("automatic resume"));
    });
    m_automaticResumeTimer->start(delay);
}

// ---------------------------------------------------------------- registration check

QCoro::Task<bool> MdnsDeviceProvider::ensureHttpMainConnectionRegistration(QString reason, bool force, bool refreshCapabilities)
{
    // One check runs at a time. A caller that joins gets the running check's result; its own
    // reason, force and refreshCapabilities have no effect.
    if (std::shared_ptr<SharedBool> running = m_registrationInFlight) {
        co_await awaitCompletion(std::shared_ptr<AsyncOnce>(running, &running->done));
        co_return copyOf(running->result);
    }
    auto check = std::make_shared<SharedBool>();
    m_registrationInFlight = check;
    QPointer<MdnsDeviceProvider> self(this);
    bool result = false;
    try {
        // Callers see a plain false on error, so they need no exception handling for this check.
        result = co_await _ensureRegistration(reason, force, refreshCapabilities);
    } catch (...) {
        result = false;
    }
    // Result first, then the slot, then the signal: whoever wakes up reads a finished result, and
    // a call made from there can start a new check.
    check->result = result;
    if (self && m_registrationInFlight == check)
        m_registrationInFlight.reset();
    check->done.finish();
    co_return result;
}

QCoro::Task<bool> MdnsDeviceProvider::_ensureRegistration(QString reason, bool force, bool refreshCapabilities)
{
    QPointer<MdnsDeviceProvider> self(this);
    if (m_isDisposed || !isHttpMainPathUsable())
        co_return false;
    const ServiceInfo device = *m_currentDevice;
    if (refreshCapabilities) {
        // Done first so that the phone address compared below is a fresh one. The device may have
        // been switched during the request, hence the identity check after it.
        co_await _refreshServiceCapabilities();
        if (!self || m_isDisposed || !m_currentDevice || !_isSameIdentity(*m_currentDevice, device))
            co_return false;
    }
    const std::optional<QString> local = co_await _localAddressFor(device.address);
    if (!self)
        co_return false;
    if (!local || local->isEmpty()) {
        logWarn(cat(QStringLiteral("[HTTP主连接] 无法恢复逻辑连接("), reason, QStringLiteral("): 本机IP为空")));
        co_return false;
    }
    QString registered;
    // Without known capabilities this stays empty, which differs from the local address and so
    // leads to a new registration.
    if (m_serviceCapabilities)
        registered = trimmedOrEmpty(m_serviceCapabilities->phoneIp);
    // If the device already knows this phone's address, nothing is sent and the check succeeds.
    // force sends the registration regardless.
    if (force || registered != *local) {
        logInfo(registrationLine(reason, registered, *local));
        const ConnectionResponse reply = co_await api().connection().connectToMdnsDevice(device);
        if (!self)
            co_return false;
        // Besides a refusal, a disconnect or a switch to another device during the request makes
        // the registration worthless.
        if (!isRegistered(reply) || m_isDisposed || !m_currentDevice || !_isSameIdentity(*m_currentDevice, device)) {
            logWarn(cat(QStringLiteral("[HTTP主连接] 逻辑连接恢复失败("), reason, QStringLiteral(")")));
            co_return false;
        }
        // The stored capabilities still hold the old phone address; without this the next check
        // would register again.
        co_await _refreshServiceCapabilities();
        if (!self)
            co_return false;
        logInfo(cat(QStringLiteral("[HTTP主连接] 逻辑连接已恢复("), reason, QStringLiteral("): "), *local));
    }
    co_return true;
}

// ---------------------------------------------------------------- history

void MdnsDeviceProvider::_persistConnectedDeviceHistory(const ServiceInfo &device, const QString &successText)
{
    // The store writes synchronously, so the writes land in the order of the connects.
    if (!m_preferences)
        return;
    const QString sn = trimmedOrEmpty(device.sn);
    // The device is already connected at this point, so a failure to save is logged and does not
    // undo the connection.
    try {
        m_preferences->saveLastConnectedDevice(device.name, device.address, int(device.port), device.model.value_or(QString()), sn);
        // An empty serial number is not written over one saved separately before.
        if (!sn.isEmpty())
            m_preferences->saveDeviceSn(sn);
        logInfo(successText);
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("[HTTP主连接] 保存设备历史失败: "), errorText(error)));
    }
}

QCoro::Task<std::optional<QVariantMap>> MdnsDeviceProvider::getLastConnectedDevice()
{
    QPointer<MdnsDeviceProvider> self(this);
    // The preferences are read after initialization, since m_preferences may not be set before
    // that.
    co_await initialize();
    if (!self || !m_preferences)
        co_return std::nullopt;
    co_return m_preferences->getLastConnectedDevice();
}

// Only the address is required; without it there is no record. The port and name fall back to
// defaults, while model and sn stay unset if they are missing or null.
std::optional<ServiceInfo> MdnsDeviceProvider::_serviceInfoFromHistory(const QVariantMap &history)
{
    const QString address = history.value(QStringLiteral("address")).toString().trimmed();
    if (address.isEmpty())
        return std::nullopt;
    qint64 port = ServiceInfo::kDefaultPort;
    const QVariant rawPort = history.value(QStringLiteral("port"));
    bool ok = false;
    // Going through text accepts both a number and a string: 8080 and " 8080 " give 8080, "abc"
    // keeps the default port.
    const qint64 parsed = rawPort.toString().trimmed().toLongLong(&ok);
    if (rawPort.isValid() && ok)
        port = parsed;
    const QString name = nonEmptyOr(history.value(QStringLiteral("name")).toString().trimmed(), QStringLiteral("CORVI"));
    ServiceInfo record{.name = name, .hostName = address, .address = address, .port = port};
    if (history.contains(QStringLiteral("model")) && !history.value(QStringLiteral("model")).isNull())
        record.model = history.value(QStringLiteral("model")).toString();
    if (history.contains(QStringLiteral("sn")) && !history.value(QStringLiteral("sn")).isNull())
        record.sn = history.value(QStringLiteral("sn")).toString();
    record.isOnline = true;
    record.lastSeen = QDateTime::currentDateTime();
    return record;
}

// ---------------------------------------------------------------- reconnect to the last device

std::optional<ServiceInfo> MdnsDeviceProvider::_findDeviceForReconnect(const ServiceInfo &reference) const
{
    return DeviceProvider::_findDeviceForReconnect(m_discovery.m_discoveredDevices, reference);
}

// Polls the discovered devices until one matches the reference and was seen at or after since. The
// result goes into out, which stays empty when the time runs out or the provider is disposed.
QCoro::Task<> MdnsDeviceProvider::_waitForMatchingDevice(ServiceInfo reference, QDateTime since,
                                                         std::shared_ptr<std::optional<ServiceInfo>> out)
{
    QPointer<MdnsDeviceProvider> self(this);
    // A monotonic clock keeps the limit right even if the system time is changed.
    const qint64 deadline = monotonicNow() + m_timings.matchingDeviceWait.count();
    std::optional<ServiceInfo> found = _findDeviceForReconnect(reference);
    // The match may come from an older scan with an address no longer in use, so its last sighting
    // has to be recent enough.
    if (found && found->lastSeen >= since) {
        *out = found;
        co_return;
    }
    while (self && monotonicNow() < deadline) {
        co_await sleepFor(m_timings.matchingDevicePoll);
        if (!self || m_isDisposed)
            co_return;
        found = _findDeviceForReconnect(reference);
        if (found && found->lastSeen >= since) {
            *out = found;
            co_return;
        }
    }
}

// Tries three things in turn: keep the current connection if it still answers, connect to the
// saved device, then scan and connect to a match. Manual selection is checked again after the long
// waits, since it may begin during any of them.
QCoro::Task<bool> MdnsDeviceProvider::connectToLastDevice(HttpMainConnectionOrigin origin)
{
    QPointer<MdnsDeviceProvider> self(this);
    co_await initialize();
    if (!self || isManualDeviceSelectionActive())
        co_return false;
    if (m_currentDevice) {
        const bool alive = co_await checkHttpMainConnectionNow(QStringLiteral("connect_to_last_device"));
        if (!self)
            co_return false;
        if (alive) {
            logInfo(QStringLiteral("[MdnsDeviceProvider] HTTP主连接验证通过，跳过历史设备重连"));
            co_return true;
        }
        if (isManualDeviceSelectionActive())
            co_return false;
        logInfo(QStringLiteral("[MdnsDeviceProvider] 当前HTTP目标不可达，尝试按历史设备恢复"));
    }
    std::optional<QVariantMap> history;
    try {
        history = co_await getLastConnectedDevice();
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("[MdnsDeviceProvider] 获取最后连接设备失败: "), errorText(error)));
    }
    if (!self)
        co_return false;
    if (!history) {
        logInfo(QStringLiteral("[MdnsDeviceProvider] 没有历史设备记录，跳过HTTP自动连接"));
        co_return false;
    }
    const std::optional<ServiceInfo> record = _serviceInfoFromHistory(*history);
    if (!record) {
        logInfo(QStringLiteral("[MdnsDeviceProvider] 历史设备地址为空，跳过HTTP自动连接"));
        co_return false;
    }
    ServiceInfo target = *record;
    bool fromDiscovery = false;
    // Without a serial number the saved address is used as it is; a discovered device is taken
    // over just for a record that can be identified.
    if (!trimmedOrEmpty(record->sn).isEmpty()) {
        const std::optional<ServiceInfo> found = _findDeviceForReconnect(*record);
        if (found) {
            // The device may have a new address since it was saved, which the discovery entry can
            // supply.
            target = DeviceProvider::_mergeDeviceForReconnect(*record, *found);
            fromDiscovery = true;
        }
    }
    logInfo(restoreLine(target, fromDiscovery));
    ConnectOptions options;
    options.origin = origin;
    // A record without a serial number is therefore refused by connectToDevice, and the code goes
    // on to the scan.
    options.requireExpectedIdentity = true;
    const bool connected = co_await connectToDevice(target, options);
    if (!self)
        co_return false;
    if (connected)
        co_return true;
    if (isManualDeviceSelectionActive())
        co_return false;
    // Taken before the scan starts, so that just sightings from now on count. An entry from a
    // minute ago has already had its chance above.
    const QDateTime since = QDateTime::currentDateTime();
    // A scan that is already running is used instead of starting a second one.
    if (!m_discovery._isScanning())
        co_await m_discovery.startScanning(QStringLiteral("last_device_reconnect_fallback"));
    if (!self)
        co_return false;
    auto found = std::make_shared<std::optional<ServiceInfo>>();
    // The shared holder outlives either side of the wait, and an empty one means that nothing was
    // found.
    co_await _waitForMatchingDevice(*record, since, found);
    if (!self)
        co_return false;
    if (*found && !isManualDeviceSelectionActive()) {
        const ServiceInfo device = **found;
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] HTTP自动连接使用扫描匹配设备: "), deviceText(device)));
        // The same options apply, so the found device must carry a serial number and confirm it in
        // this attempt too.
        const bool result = co_await connectToDevice(device, options);
        co_return result;
    }
    logInfo(QStringLiteral("[MdnsDeviceProvider] HTTP自动连接扫描未找到历史设备"));
    co_return false;
}

// ---------------------------------------------------------------- switch and disconnect

QCoro::Task<bool> MdnsDeviceProvider::switchToDevice(ServiceInfo device)
{
    QPointer<MdnsDeviceProvider> self(this);
    co_await initialize();
    // A switch during another switch or connect is refused, not queued.
    if (!self || m_isSwitchingDevice || m_isConnecting)
        co_return false;
    if (m_currentDevice && !_isSameIdentity(*m_currentDevice, device)) {
        // Set before the disconnect, so that listeners can tell the gap between the two devices
        // from a real disconnection.
        m_isSwitchingDevice = true;
        _notify();
        bool result = false;
        std::exception_ptr failure;
        try {
            co_await disconnectDevice();
            if (self)
                result = co_await connectToDevice(device);
        } catch (...) {
            // Kept so that the switching flag is cleared before the error goes on to the caller;
            // otherwise later switches would be refused.
            failure = std::current_exception();
        }
        if (self) {
            m_isSwitchingDevice = false;
            _notify();
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return result;
    }
    // With no current device, or the same one, there is nothing to disconnect first.
    const bool result = co_await connectToDevice(device);
    co_return result;
}

// Clears the local state first and tells listeners, then asks the device to unregister. The user
// thus sees the result at once, even if the device does not answer.
QCoro::Task<> MdnsDeviceProvider::disconnectDevice()
{
    QPointer<MdnsDeviceProvider> self(this);
    m_power._cancelRestartAutoReconnect(QStringLiteral("manual_disconnect"));
    // Unlike _cancelActiveHttpMainConnection this does not restore the previous device, as the aim
    // is to end with none. It also stops committed and manual attempts.
    if (auto operation = m_activeHttpMainConnection)
        operation->halt(QStringLiteral("manual_disconnect"));
    m_activeHttpMainConnection.reset();
    // Replies and diagnostics still under way carry the old number and are dropped when they
    // arrive.
    ++m_httpConnectionGeneration;
    m_isConnecting = false;
    // The copy is needed for the unregister request, because m_currentDevice is cleared below.
    const std::optional<ServiceInfo> device = m_currentDevice;
    _stopHttpHeartbeat();
    api().http().resetHttpClient();
    m_isHttpMainConnected = false;
    m_isDeviceReachable = false;
    m_currentDevice.reset();
    m_remoteCommands.m_lastShownPlayerDisplayMode.reset();
    _resetServiceCapabilities();
    m_playbackCommands._resetNowPlayingV2State();
    // The request flag, recovery and automatic reconnect are switched off before the socket is
    // closed, so that the close does not bring the session back.
    m_realtime.m_isRealtimeSessionRequested = false;
    ws().clearSessionTargetHost();
    m_realtime._cancelRealtimeSessionRecovery(QStringLiteral("manual_disconnect"), true);
    ws().setAutoReconnectEnabled(false);
    ws().resetReconnectState();
    ws().disconnect();
    if (onDeviceDisconnected)
        onDeviceDisconnected();
    _notify();
    if (!device) {
        api().http().clearBonsoirDevice();
        api().http().clearMdnsDevice();
        co_return;
    }
    logInfo(QStringLiteral("WebSocket连接已断开"));
    QString failure;
    std::optional<ConnectionResponse> reply;
    try {
        // The wait is limited: an empty reply without an error means that the time ran out.
        reply = co_await withTimeout<ConnectionResponse>(api().connection().disconnectFromMdnsDevice(*device), m_timings.unregisterTimeout);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (!reply && failure.isEmpty())
        failure = QStringLiteral("TimeoutException: 断开连接超时 (timeout: 1s)");
    if (failure.isEmpty())
        logInfo(cat(QStringLiteral("mDNS设备已断开连接: "), device->name));
    else
        logWarn(cat(QStringLiteral("断开mDNS设备连接失败: "), failure));
    // A new connect may have set a device during the wait. Clearing the targets then would take
    // the new connection's address away.
    if (!m_currentDevice) {
        api().http().clearBonsoirDevice();
        api().http().clearMdnsDevice();
    }
}

// ---------------------------------------------------------------- diagnostics

void MdnsDeviceProvider::_resetConnectionDiagnostics()
{
    m_connectionDiagnosticReachable.reset();
    m_connectionDiagnosticMessage.reset();
}

// Finds out whether the address accepts TCP connections at all, and chooses the message by that: a
// reachable device suggests trying again, an unreachable one points to the device or its network.
QCoro::Task<> MdnsDeviceProvider::_applyConnectionDiagnostic(QString address, int port, int generation)
{
    QPointer<MdnsDeviceProvider> self(this);
    const bool reachable = co_await NetworkUtils::isTcpReachable(address, port, m_timings.diagnosticProbeTimeout);
    if (!self)
        co_return;
    // A newer attempt or a disconnect may have come during the probe, and its state must not get
    // the error text of an old target.
    if (m_httpConnectionGeneration != generation) {
        logInfo(cat(QStringLiteral("[HTTP主连接] 丢弃已失效的连接诊断结果: generation="), QString::number(generation),
                    QStringLiteral(", target="), endpointText(address, port)));
        co_return;
    }
    m_connectionDiagnosticReachable = reachable;
    m_connectionDiagnosticMessage = diagnosticMessage(reachable);
    m_errorMessage = m_connectionDiagnosticMessage;
    _notify();
}
