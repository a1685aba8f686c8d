/*
 * Runs the receiving end of a WebRTC screen-mirroring session that is negotiated over a WebSocket.
 * startRemoteControl builds a peer connection through initialize, asks the device to start, sleeps
 * on a wait object until _handleSignalingMessage has seen both the success reply and the offer,
 * then answers that offer and trades ICE candidates. Callbacks from the stack and resumed
 * coroutines may belong to an earlier attempt, so they are checked against _peerConnection,
 * _peerConnectionGeneration and, during negotiation, currentSessionId. _cleanup bumps the
 * generation, releases waiting coroutines with false and returns the fields to their idle values,
 * after which a start has to initialise again.
 */
#include "remotertc/services/remote_webrtc_service.h"

#include "remotertc/services/remote_capture_failure.h"
#include "remotertc/services/remote_webrtc_shared_run.h"
#include "remotertc/services/remote_webrtc_state_error.h"
#include "remotertc/services/remote_webrtc_wait.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "data/services/websocket_service.h"
#include "remotertc/services/websocket_adapter.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>

#include <chrono>

namespace {

// Waits for a completion callback of the WebRTC stack; one that comes at once does not suspend.
template <typename T>
struct CallbackAwaiter {
    // Receives the function that delivers the result, and hands it to the stack as its completion
    // callback.
    std::function<void(std::function<void(T)>)> start;
    std::optional<T> value;
    std::coroutine_handle<> waiting = {};
    // Stays false even though the result may come at once: the operation is begun in
    // await_suspend, so that step must not be skipped.
    bool await_ready() const noexcept { return false; }
    // Begins the operation and decides whether to sleep. If the callback ran inside start, value
    // is already filled and returning false lets the coroutine go straight on; otherwise the
    // handle is stored and the later callback resumes it.
    bool await_suspend(std::coroutine_handle<> handle)
    {
        // The callback writes into this awaiter, so the awaiter has to live until it fires; the
        // callers below keep it as a local of the suspended coroutine. value and waiting have no
        // lock, so the callback has to come on the awaiting thread. Resuming is the last step
        // because it may end the coroutine and the awaiter with it.
        start([this](T v) {
            value = std::move(v);
            if (waiting)
                waiting.resume();
        });
        if (value)
            return false;
        // Stored only after start has returned. A callback that fires inside start therefore finds
        // no handle and does not resume a coroutine that has not been suspended yet.
        waiting = handle;
        return true;
    }
    // Moves the result out, so one awaiter serves one co_await.
    T await_resume() { return std::move(*value); }
};

// The stack's slow steps run where the stack puts them; their ends come back on the thread of
// `context`, and never once it is gone (so nothing resumes on a destroyed service).
using RuntimeResult = std::pair<bool, QString>;

// Gives the success flag and the error text as the plug-in reports them; prepareWebRtcRuntime
// turns a false flag into an exception.
QCoro::Task<RuntimeResult> startRuntime(WebRtcPlugin *p, QObject *c)
{
    WebRtcPlugin *const plugin = p;
    QObject *const context = c;
    CallbackAwaiter<RuntimeResult> awaiter{[plugin, context](std::function<void(RuntimeResult)> resume) {
        plugin->initializeRuntimeAsync(context,
            [resume = std::move(resume)](bool ok, const QString &error) { resume({ok, error}); });
    }, {}};
    co_return co_await awaiter;
}

using ConnectionResult = std::pair<std::shared_ptr<RtcPeerConnection>, QString>;

// A failed build shows as a null connection with the reason in the second member, which may itself
// be empty; _performInitialize covers both cases.
QCoro::Task<ConnectionResult> buildConnection(WebRtcPlugin *p, const QVariantMap &c, QObject *o)
{
    WebRtcPlugin *const plugin = p;
    const QVariantMap configuration = c;
    QObject *const context = o;
    CallbackAwaiter<ConnectionResult> awaiter{[plugin, configuration, context](std::function<void(ConnectionResult)> resume) {
        plugin->createPeerConnectionAsync(configuration, context,
            [resume = std::move(resume)](std::shared_ptr<RtcPeerConnection> connection, const QString &error) {
                resume({std::move(connection), error});
            });
    }, {}};
    co_return co_await awaiter;
}

// The stack's steps as tasks. Arguments come by reference to the caller's named locals and the
// awaiters are named locals: GCC 12 destroys closure temporaries of a co_await expression twice.
QCoro::Task<QString> awaitDone(const std::function<void(RtcPeerConnection::Done)> &begin)
{
    // The parameter is a reference to a local of the caller. The copy goes into this coroutine's
    // frame, so it stays valid across the suspension.
    const std::function<void(RtcPeerConnection::Done)> start = begin;
    CallbackAwaiter<QString> awaiter{[start](std::function<void(QString)> resume) {
        start([resume = std::move(resume)](const QString &error) { resume(error); });
    }, {}};
    co_return co_await awaiter;
}

// Applies an SDP as the remote offer or the local answer, the two roles this end plays. The task
// yields the error text, and callers read an empty string as success.
QCoro::Task<QString> setDescription(const std::shared_ptr<RtcPeerConnection> &pc, const QString &sdp, bool remote)
{
    const std::shared_ptr<RtcPeerConnection> connection = pc;
    // The type follows from the direction: remote true gives "offer", false gives "answer". This
    // end never describes itself as the offering side.
    const RtcSessionDescription description{sdp, remote ? QStringLiteral("offer") : QStringLiteral("answer")};
    std::function<void(RtcPeerConnection::Done)> start = [connection, description, remote](RtcPeerConnection::Done done) {
        if (remote)
            connection->setRemoteDescription(description, std::move(done));
        else
            connection->setLocalDescription(description, std::move(done));
    };
    co_return co_await awaitDone(start);
}

// Yields an error text in the same way as setDescription. The candidate is copied into the frame
// because both callers pass one of their own locals.
QCoro::Task<QString> addCandidate(const std::shared_ptr<RtcPeerConnection> &pc, const RtcIceCandidate &c)
{
    const std::shared_ptr<RtcPeerConnection> connection = pc;
    const RtcIceCandidate candidate = c;
    std::function<void(RtcPeerConnection::Done)> start = [connection, candidate](RtcPeerConnection::Done done) {
        connection->addIceCandidate(candidate, std::move(done));
    };
    co_return co_await awaitDone(start);
}

using AnswerResult = std::pair<RtcSessionDescription, QString>;

// Yields the description together with an error text. The caller has to test both, as an answer
// without an error can still carry an empty SDP.
QCoro::Task<AnswerResult> createAnswerAsync(const std::shared_ptr<RtcPeerConnection> &pc, const QVariantMap &c)
{
    const std::shared_ptr<RtcPeerConnection> connection = pc;
    const QVariantMap constraints = c;
    CallbackAwaiter<AnswerResult> awaiter{[connection, constraints](std::function<void(AnswerResult)> resume) {
        connection->createAnswer(constraints, [resume](const RtcSessionDescription &answer, const QString &err) {
            resume({answer, err});
        });
    }, {}};
    co_return co_await awaiter;
}

// Operations tied to one session. When one of these comes without a session_id from a device that
// must send it, _handleSignalingMessage drops it instead of crediting it to the current session.
const QStringList kSessionScopedOperates = {QStringLiteral("start_webrtc_success"), QStringLiteral("start_webrtc_fail"),
    QStringLiteral("answer_success"), QStringLiteral("answer_fail"), QStringLiteral("capture_failed"),
    QStringLiteral("codec_fallback_required"), QStringLiteral("offer"), QStringLiteral("ice_candidate")};

// What the live object reports, or the last state seen while it reports none.
template <typename Object, typename State>
std::optional<State> stateNow(const std::shared_ptr<Object> &object, std::optional<State> (Object::*read)() const, const std::optional<State> &last)
{
    // A null object and an object that reports nothing are treated alike: both fall back to the
    // last recorded state, which may itself be empty.
    const std::optional<State> now = object ? ((*object).*read)() : std::nullopt;
    return now ? now : last;
}

} // namespace

QString RemoteWebRTCService::tag(const QString &text)
{
    return QStringLiteral("Remote WebRTC: ") + text;
}

// Settles the wait once and wakes its coroutine through the event loop, not from inside this call.
// The caller can thus finish its own steps first: _performCleanup completes both waits and has
// cleared the session fields before a waiter runs again.
void RemoteWebRtcWait::complete(bool ok)
{
    // The first result stands. A reply that comes after a timeout, or a cleanup after a success,
    // changes nothing.
    if (m_state->result)
        return;
    m_state->result = ok;
    // A coroutine of an object that died meanwhile is left suspended: resuming it would run on
    // freed memory.
    if (auto handle = std::exchange(m_state->waiter, {}); handle && m_state->context)
        QTimer::singleShot(0, m_state->context.data(), [handle] { handle.resume(); });
}

// Ends a run that several coroutines may be awaiting. The result is recorded before the waiters
// are taken out, and each of them is resumed by its own event-loop callback. If the context object
// is gone they stay suspended, for the same reason as in RemoteWebRtcWait::complete.
void RemoteWebRtcSharedRun::finish(std::exception_ptr error)
{
    m_done = true;
    m_error = std::move(error);
    const auto waiters = std::exchange(m_waiters, {});
    if (!m_context)
        return;
    for (auto handle : waiters)
        QTimer::singleShot(0, m_context.data(), [handle] { handle.resume(); });
}

// A null plugin selects the platform's own one, so a caller can pass a different implementation.
// The adapter is a child of this object and is destroyed with it.
RemoteWebRTCService::RemoteWebRTCService(WebSocketService *webSocket, WebRtcPlugin *plugin, QObject *parent)
    : QObject(parent), m_webSocket(webSocket), m_plugin(plugin ? plugin : &PlatformPlugins::webRtc()),
      m_adapter(new WebSocketAdapter(webSocket, this))
{
    // Each timer guards one attempt and is started again by hand, so none of them may repeat.
    for (QTimer *timer : {&_startResponseTimer, &_answerResponseTimer, &_connectionTimeoutTimer, &_dataChannelFallbackTimer})
        timer->setSingleShot(true);
    connect(m_adapter, &WebSocketAdapter::signalingMessage, this, [this](const Json &message) {
        // The service pointer and the message are passed as parameters, not captured. Parameters
        // are copied into the coroutine frame, whereas captures live in the closure, a temporary
        // that is gone once the call returns while the coroutine may still be suspended.
        [](RemoteWebRTCService *self, Json m) -> QCoro::Task<> {
            try {
                co_await self->_handleSignalingMessage(std::move(m));
            } catch (const std::exception &e) {
                // Nobody awaits this task, so a failure is logged here and the next message is
                // handled as usual.
                LogUtils::e(tag(QStringLiteral("处理信令消息失败: ")) + QString::fromUtf8(e.what()));
            }
        }(this, message);
    });
}

// Listeners are removed before the connection is closed, so that closing it does not call back
// into a half-destroyed object. After dispose both pointers are already null and nothing is left
// to do here.
RemoteWebRTCService::~RemoteWebRTCService()
{
    _isDisposed = true;
    if (_dataChannel)
        _dataChannel->setListener({});
    if (_peerConnection) {
        _peerConnection->setListener({});
        _peerConnection->close();
    }
}

void RemoteWebRTCService::dispose()
{
    if (_isDisposed)
        return;
    // Set before the cleanup, so that handlers and coroutines which run from here on see a
    // disposed service and stop. It also makes a second call return at once.
    _isDisposed = true;
    m_adapter->dispose();
    QObject::disconnect(m_adapter, nullptr, this, nullptr);
    // The task can be dropped because QCoro starts a task immediately and _performCleanup contains
    // no co_await. Adding one there would let dispose return with the cleanup half done.
    _cleanup(); // runs to its end without waiting on anything
    // The six outgoing streams end with the service.
    QObject::disconnect(this, &RemoteWebRTCService::remoteStreamAdded, nullptr, nullptr);
    QObject::disconnect(this, &RemoteWebRTCService::touchMessage, nullptr, nullptr);
    QObject::disconnect(this, &RemoteWebRTCService::qualityChanged, nullptr, nullptr);
    QObject::disconnect(this, &RemoteWebRTCService::iceStateChanged, nullptr, nullptr);
    QObject::disconnect(this, &RemoteWebRTCService::captureFailed, nullptr, nullptr);
    QObject::disconnect(this, &RemoteWebRTCService::codecFallbackRequested, nullptr, nullptr);
    LogUtils::d(tag(QStringLiteral("服务已释放")));
}

// Uses the injected clock when there is one, otherwise wall-clock milliseconds since the epoch.
qint64 RemoteWebRTCService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// The test that work begun earlier must pass before it touches the service. The pointer alone is
// not enough, as the generation also changes on cleanup. If a connection was installed at
// generation 5, cleanup makes it 6 and the next install 7, so a callback carrying 5 is refused.
// The session is compared only when checkSession is set, since the listeners are installed before
// a session id exists.
bool RemoteWebRTCService::_isCurrentPeerConnection(const std::shared_ptr<RtcPeerConnection> &connection,
    qint64 generation, const std::optional<QString> &sessionId, bool checkSession) const
{
    if (_isDisposed || !connection || connection != _peerConnection || generation != _peerConnectionGeneration)
        return false;
    return !checkSession || sessionId == currentSessionId;
}

// ---- run time and initialisation ----

QCoro::Task<> RemoteWebRTCService::_waitForCleanup()
{
    // The local copy keeps the run alive while it is awaited, because _cleanup resets the member
    // before it finishes the run.
    if (auto running = _cleanupFuture)
        co_await *running;
}

// Picks the latency profile from what the device says about itself. The balanced profile needs
// both the rk3576 sender and an advertised "balanced_30fps", compared without regard to case; a
// missing socket, a missing value or any other value gives legacyExtreme.
QCoro::Task<RemoteWebRTCService::ReceiverLatencyProfile> RemoteWebRTCService::_resolveReceiverLatencyProfile()
{
    const qint64 transport = m_webSocket ? m_webSocket->transportGeneration() : 0;
    auto info = m_webSocket ? m_webSocket->deviceProductInfo() : std::nullopt;
    // Reuses the earlier answer only while the transport generation is unchanged, since a new
    // connection may lead to a different device. If the product info is present, the profile is
    // worked out again from the current values.
    if (!info && _latencyProfile && _latencyProfileTransport == transport)
        co_return copyOf(*_latencyProfile);
    if (!info && m_webSocket && m_webSocket->status() == WebSocketConnectionStatus::connected)
        info = co_await m_webSocket->resolveDeviceProductInfo();
    const std::optional<QString> sender = m_webSocket ? m_webSocket->screenMirroringSenderPlatform() : std::nullopt;
    const std::optional<QString> advertised = m_webSocket ? m_webSocket->screenMirroringReceiverLatencyProfile() : std::nullopt;
    const bool balanced = sender && sender->toLower() == QLatin1String("rk3576") && advertised
        && advertised->toLower() == QLatin1String("balanced_30fps");
    const auto profile = balanced ? ReceiverLatencyProfile::balanced30Fps : ReceiverLatencyProfile::legacyExtreme;
    _latencyProfile = profile;
    // This is the generation read before the await. Should the transport change during the lookup,
    // the stored number no longer matches, and the cached profile is not reused for the new
    // connection.
    _latencyProfileTransport = transport;
    LogUtils::d(tag(QStringLiteral("接收端低延迟策略=")) + (balanced ? QStringLiteral("balanced30Fps") : QStringLiteral("legacyExtreme"))
        + QStringLiteral(" sender=") + sender.value_or(QStringLiteral("legacy_or_unknown"))
        + QStringLiteral(" advertised=") + advertised.value_or(QStringLiteral("none")));
    co_return profile;
}

// Waits for a running cleanup, resolves the latency profile and then starts the stack. A disposed
// or destroyed service and a failed start are reported by exceptions, so a normal return means the
// plug-in reported success.
QCoro::Task<> RemoteWebRTCService::prepareWebRtcRuntime()
{
    if (_isDisposed)
        throw RemoteWebRtcStateError("RemoteWebRTCService已被释放");
    // The service can be destroyed while the run time is starting. The guard is tested after that
    // await, before anything else is done.
    QPointer<RemoteWebRTCService> self(this);
    co_await _waitForCleanup();
    co_await _resolveReceiverLatencyProfile();
    // Both latency profiles start the run time the same way; the profile is only recorded.
    // The start runs off this thread: a first one reads the stack's plug-ins for seconds.
    const RuntimeResult started = co_await startRuntime(m_plugin, this);
    if (!self)
        throw RemoteWebRtcStateError("RemoteWebRTCService已被释放");
    if (!started.first)
        throw std::runtime_error(started.second.toStdString());
}

// Lets overlapping calls share one initialisation. The first caller does the work and publishes a
// run; later callers await that run instead of building a second connection.
QCoro::Task<> RemoteWebRTCService::initialize()
{
    if (auto running = _initializeFuture) {
        co_await *running;
        co_return;
    }
    auto run = std::make_shared<RemoteWebRtcSharedRun>(this);
    _initializeFuture = run;
    std::exception_ptr failure;
    try {
        co_await _performInitialize();
    } catch (...) {
        // The exception is kept rather than allowed to escape, because the run must be unpublished
        // and finished on failure too; otherwise those waiting on it would never wake.
        failure = std::current_exception();
    }
    // The member is cleared before the waiters are released, so a call made after this point
    // starts a new attempt instead of joining the finished one.
    if (_initializeFuture == run)
        _initializeFuture.reset();
    run->finish(failure);
    if (failure)
        std::rethrow_exception(failure);
}

// Builds and installs one peer connection. The generation and the disposed flag are tested again
// after each slow step, because a cleanup may have run in the meantime; the attempt then fails
// instead of installing a connection nobody asked for any more.
QCoro::Task<> RemoteWebRTCService::_performInitialize()
{
    if (_isDisposed)
        throw RemoteWebRtcStateError("RemoteWebRTCService已被释放");
    if (_isInitialized) {
        LogUtils::d(tag(QStringLiteral("Already initialized")));
        co_return;
    }
    QPointer<RemoteWebRTCService> self(this);
    std::exception_ptr failure;
    try {
        co_await _waitForCleanup();
        if (_isDisposed)
            throw RemoteWebRtcStateError("RemoteWebRTCService已被释放");
        // Read after the wait for cleanup, because cleanup raises the number. Read earlier, a
        // cleanup that was already under way could make this attempt look outdated.
        const qint64 generation = _peerConnectionGeneration;
        _dataChannel.reset();
        _dataChannelIsRemote = false;
        _lastDataChannelState.reset();

        co_await prepareWebRtcRuntime();
        if (_isDisposed || generation != _peerConnectionGeneration)
            throw RemoteWebRtcStateError("WebRTC初始化期间服务已释放或会话已切换");
        co_await _loadReceiverVideoCapabilities();
        if (_isDisposed || generation != _peerConnectionGeneration)
            throw RemoteWebRtcStateError("WebRTC初始化期间服务已释放或会话已切换");

        // No STUN or TURN server is given, so ICE works with the addresses of the local
        // interfaces, which suits two devices on one network. TCP candidates are turned off,
        // leaving UDP, and bundling with RTCP multiplexing puts the traffic on a single transport.
        QVariantMap configuration{
            {QStringLiteral("iceServers"), QVariantList()},
            {QStringLiteral("bundlePolicy"), QStringLiteral("max-bundle")},
            {QStringLiteral("rtcpMuxPolicy"), QStringLiteral("require")},
            {QStringLiteral("enableDscp"), true},
            {QStringLiteral("tcpCandidatePolicy"), QStringLiteral("disabled")},
            {QStringLiteral("continualGatheringPolicy"), QStringLiteral("gather_once")},
            {QStringLiteral("sdpSemantics"), QStringLiteral("unified-plan")},
        };
        // A device at a loopback address (the bundled simulator) is reached from 127.0.0.1 only,
        // so ICE gathers there and stays on loopback.
        if (m_webSocket) {
            // A literal IP address is needed for a match. QHostAddress does not resolve names, so
            // a host given as "localhost" yields a null address and leaves the configuration as it
            // is.
            if (const auto host = m_webSocket->serverHost(); host && QHostAddress(*host).isLoopback())
                configuration.insert(QStringLiteral("localAddresses"), QStringList{QStringLiteral("127.0.0.1")});
        }
        ConnectionResult built = co_await buildConnection(m_plugin, configuration, this);
        auto connection = std::move(built.first);
        if (!self) {
            if (connection)
                connection->close();
            co_return;
        }
        if (!connection)
            throw std::runtime_error(built.second.isEmpty() ? "PeerConnection创建失败" : built.second.toStdString());
        // The connection exists only in this local so far. The _cleanup call further down works on
        // _peerConnection and would not find it, so it has to be closed here.
        if (_isDisposed || generation != _peerConnectionGeneration) {
            connection->close();
            connection.reset();
            throw RemoteWebRtcStateError("PeerConnection创建完成时服务已释放或会话已切换");
        }
        _peerConnection = connection;
        // Installing raises the generation as well, which outdates whatever still holds the
        // earlier number. If 4 was read above, the listeners of this connection carry 5.
        const qint64 own = ++_peerConnectionGeneration;
        _installCallbacks(connection, own);
        _isInitialized = true;
    } catch (...) {
        // Stored for use after the block, because C++ does not allow co_await inside a catch
        // handler and the cleanup has to be awaited.
        failure = std::current_exception();
    }
    if (failure && !self)
        std::rethrow_exception(failure);
    if (failure) {
        LogUtils::e(tag(QStringLiteral("初始化失败: ")) + errorText(failure));
        // Brings the fields back to idle before the error is passed on, so a later initialize does
        // not start from a half-built state.
        co_await _cleanup();
        std::rethrow_exception(failure);
    }
}

// Connects the stack's events to the service. The connection owns the listener, so the lambdas
// hold it weakly; a shared pointer would form a cycle and keep the connection alive for good.
void RemoteWebRTCService::_installCallbacks(const std::shared_ptr<RtcPeerConnection> &connection, qint64 generation)
{
    std::weak_ptr<RtcPeerConnection> weak = connection;
    QPointer<RemoteWebRTCService> self(this);
    // Gate for events: passes when the service exists, is not disposed, and the event comes from
    // the installed connection in its own generation. Late events of a replaced connection are
    // logged and dropped.
    auto current = [self, weak, generation](const char *what) -> bool {
        auto pc = weak.lock();
        if (!self || !self->_isCurrentPeerConnection(pc, generation)) {
            if (self)
                LogUtils::d(tag(QStringLiteral("忽略旧PeerConnection事件: ")) + QLatin1String(what));
            return false;
        }
        return true;
    };
    RtcPeerConnection::Listener listener;
    listener.signalingStateChanged = [self, current](RtcSignalingState state) {
        if (current("signaling"))
            LogUtils::d(tag(QStringLiteral("信令状态: ")) + QLatin1String(rtcStateName(state)));
    };
    listener.iceConnectionStateChanged = [self, current](RtcIceConnectionState state) {
        if (!current("ice"))
            return;
        // Recorded before the signal goes out, so a slot that asks for the state finds the new
        // value even if the stack reports none at that moment.
        self->_lastIceConnectionState = state;
        LogUtils::d(tag(QStringLiteral("ICE连接状态: ")) + QLatin1String(rtcStateName(state)));
        if (!self->_isDisposed)
            Q_EMIT self->iceStateChanged(state);
    };
    listener.connectionStateChanged = [self, current](RtcPeerConnectionState state) {
        if (!current("connection"))
            return;
        self->_lastPeerConnectionState = state;
        LogUtils::d(tag(QStringLiteral("连接状态: ")) + QLatin1String(rtcStateName(state)));
        // Normally the device opens the data channel. If the peers are connected and none has come
        // yet, the fallback is scheduled; an existing channel makes it needless.
        if (state == RtcPeerConnectionState::Connected && !self->_dataChannel)
            self->_scheduleDataChannelFallback(QStringLiteral("peer_connected"));
    };
    listener.iceCandidate = [self, current](const RtcIceCandidate &candidate) {
        if (current("candidate"))
            self->_handleLocalCandidate(candidate);
    };
    // Does not use the gate, because a channel must not just be ignored: if the service is gone it
    // is closed here, otherwise it is handed on with the generation it belongs to.
    listener.dataChannel = [self, weak, generation](std::shared_ptr<RtcDataChannel> channel) {
        if (self)
            self->_onIncomingDataChannel(weak.lock(), generation, std::move(channel));
        else if (channel)
            channel->close();
    };
    listener.track = [self, current](std::shared_ptr<RtcMediaStreamTrack> track, QList<std::shared_ptr<RtcMediaStream>> streams) {
        if (!current("track") || !track)
            return;
        // Only a video track that belongs to a stream is taken up, since the stream is what gets
        // emitted. Audio and streamless tracks are logged and left alone.
        if (track->kind() != QLatin1String("video") || streams.isEmpty()) {
            LogUtils::d(tag(QStringLiteral("收到非视频轨道: ")) + track->kind());
            return;
        }
        self->_remoteStream = streams.constFirst();
        // The frame time and the telemetry of an earlier stream are dropped before the new one is
        // announced, so old figures are not counted towards it.
        self->_lastVideoFrameAt.reset();
        self->_resetRuntimeVideoFrameTelemetry();
        Q_EMIT self->remoteStreamAdded(self->_remoteStream);
        LogUtils::d(tag(QStringLiteral("视频流已添加")));
        self->_startStatsLogging();
    };
    connection->setListener(std::move(listener));
}

// ---- start ----

QCoro::Task<> RemoteWebRTCService::startRemoteControl(std::optional<Json> config, QString restartReason)
{
    // One whole start: initialise if needed, open a session, send the request, wait for the
    // success reply and the offer, answer, and arm the connection timeout. Failures are logged and
    // thrown again; this method does not clean up by itself, so that is left to the caller.
    try {
        if (!_isInitialized)
            co_await initialize();
        const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
        // The id joins the time in microseconds with a running counter, for example
        // "1700000000000000-3". The counter keeps two starts of this service apart even when the
        // clock gives the same value or is set back.
        const QString sessionId = QStringLiteral("%1-%2").arg(micros).arg(++_sessionCounter);
        // Must be set before the request is sent: _handleSignalingMessage drops messages with
        // another session_id, and the start timer remembers this value to recognise its own
        // session.
        currentSessionId = sessionId;
        _forcedVideoCodec.reset();
        if (config && config->is_object() && config->contains("force_video_codec"))
            _forcedVideoCodec = _normalizeVideoCodec(WebSocketAdapter::_asText((*config)["force_video_codec"]));
        // A provisional value; the codec found in the offer, and after that in the answer,
        // replaces it.
        activeVideoCodec = _forcedVideoCodec.value_or(QStringLiteral("H264"));

        // The wait is armed before the request goes out, so that a quick reply finds something to
        // complete.
        _prepareWebRTCStartResponse();
        // A copy that shares its state with the member. _performCleanup resets the member while
        // this coroutine may still be waiting, and the copy remains valid.
        auto wait = *_startResponseCompleter;
        Json capabilities;
        capabilities["schema_version"] = 1;
        capabilities["video_codecs"] = Json::array();
        for (const QString &codec : std::as_const(_receiverVideoCodecs))
            capabilities["video_codecs"].push_back(codec.toStdString());
        if (!m_adapter->requestStartWebRTC(_forcedVideoCodec, config, capabilities, restartReason, sessionId)) {
            // Nobody awaits this wait any more. Settling it turns the timer handler into a no-op,
            // because that handler acts only on a pending wait.
            wait.complete(false);
            throw std::runtime_error("WebRTC启动失败：启动请求发送失败");
        }
        const bool ok = co_await wait;
        // False can mean a start_webrtc_fail reply, a timeout, a cleanup or a newer start that
        // took over; the message does not tell these apart.
        if (!ok)
            throw std::runtime_error("WebRTC启动失败：服务端响应失败或超时");
        // Success needs an offer, but the coroutine resumes later through the event loop. A
        // cleanup in between has already removed the stored SDP, so its presence is tested again.
        if (!_deviceOfferSdp)
            throw std::runtime_error("WebRTC启动失败：未收到设备offer");
        co_await _handleDeviceOfferAndSendAnswer(*_deviceOfferSdp);
        _startConnectionTimeout();
    } catch (...) {
        LogUtils::e(QStringLiteral("❌ ") + tag(QStringLiteral("启动远程控制失败: ")) + errorText(std::current_exception()));
        throw;
    }
}

// Opens a new start wait. A wait left over from an earlier start is completed with false, so that
// coroutine ends with an error instead of sleeping on.
void RemoteWebRTCService::_prepareWebRTCStartResponse()
{
    _startResponseTimer.stop();
    if (_startResponseCompleter)
        _startResponseCompleter->complete(false);
    RemoteWebRtcWait wait(this);
    _startResponseCompleter = wait;
    // Both conditions start from false again. Otherwise a success reply of the last session
    // together with a new offer would be enough to go ahead.
    _startSucceeded = false;
    _deviceOfferReceived = false;
    _deviceOfferSdp.reset();
    const std::optional<QString> sessionId = currentSessionId;
    // Removes the handler of the previous start. Without this, each start would add another
    // connection to the same timer.
    _startResponseTimer.disconnect();
    connect(&_startResponseTimer, &QTimer::timeout, this, [this, wait, sessionId]() mutable {
        // The handler acts for its own attempt only: the wait must still be the installed one,
        // still be pending, and belong to the same session.
        if (_startResponseCompleter == wait && wait.isPending() && currentSessionId == sessionId) {
            LogUtils::w(QStringLiteral("⏰ Remote WebRTC: 等待服务端响应超时（20秒） startSucceeded=%1 offerReceived=%2")
                            .arg(_startSucceeded ? "true" : "false", _deviceOfferReceived ? "true" : "false"));
            _completeStartWait(false);
        }
    });
    _startResponseTimer.start(m_timings.startWaitMs);
}

void RemoteWebRTCService::_completeStartWait(bool ok)
{
    _startResponseTimer.stop();
    if (_startResponseCompleter && _startResponseCompleter->isPending())
        _startResponseCompleter->complete(ok);
}

// The success reply and the offer come as separate messages in either order. Each handler sets its
// flag and calls this; the first call just logs what is missing, the second releases
// startRemoteControl.
void RemoteWebRTCService::_checkBothConditionsReceived()
{
    if (_startSucceeded && _deviceOfferReceived) {
        _completeStartWait(true);
        return;
    }
    LogUtils::d(tag(QStringLiteral("等待启动条件: startSucceeded=%1 offerReceived=%2")
                        .arg(_startSucceeded ? "true" : "false", _deviceOfferReceived ? "true" : "false")));
}

// ---- offer and answer ----

QCoro::Task<> RemoteWebRTCService::_handleDeviceOfferAndSendAnswer(QString offerSdp)
{
    // Connection, session and generation are noted at the start, and the check below compares the
    // service with them after each suspension. A session switch during negotiation thus ends this
    // run by an exception instead of mixing two sessions.
    const auto connection = _peerConnection;
    const std::optional<QString> sessionId = currentSessionId;
    const qint64 generation = _peerConnectionGeneration;
    auto ensureSessionIsCurrent = [&] {
        if (!_isCurrentPeerConnection(connection, generation, sessionId, true))
            throw RemoteWebRtcStateError("WebRTC会话已切换，停止处理旧offer");
    };
    try {
        if (!connection || !sessionId)
            throw RemoteWebRtcStateError("PeerConnection未初始化或当前会话缺少session_id");
        activeVideoCodec = _preferredCodecFromOffer(offerSdp);

        // The completed offer is tried first and the device's original text is the second choice.
        // Only when the stack refuses both does the negotiation fail.
        const QString patched = _ensureSpropParameterSets(offerSdp);
        QString error = co_await setDescription(connection, patched, true);
        // Checked before the error text is looked at: if a cleanup closed the connection, the
        // switched session is the real cause, and retrying with the original SDP would be
        // pointless.
        ensureSessionIsCurrent();
        if (!error.isEmpty()) {
            LogUtils::w(QStringLiteral("⚠️ ") + tag(QStringLiteral("设置补全后的offer失败，回退原始SDP: ")) + error);
            error = co_await setDescription(connection, offerSdp, true);
            ensureSessionIsCurrent();
            if (!error.isEmpty())
                throw std::runtime_error(error.toStdString());
        }
        // Has to be set before the flush, which returns at once without it. From here on newly
        // arriving candidates also go directly to the connection instead of into the queue.
        _remoteDescriptionSet = true;
        co_await _flushPendingRemoteIceCandidates();
        ensureSessionIsCurrent();

        // This end only watches, so it asks for video and declines audio.
        const QVariantMap constraints{
            {QStringLiteral("mandatory"),
                QVariantMap{{QStringLiteral("OfferToReceiveAudio"), false}, {QStringLiteral("OfferToReceiveVideo"), true}}},
            {QStringLiteral("optional"), QVariantList()}};
        const AnswerResult created = co_await createAnswerAsync(connection, constraints);
        ensureSessionIsCurrent();
        if (!created.second.isEmpty())
            throw std::runtime_error(created.second.toStdString());
        const QString answerSdp = created.first.sdp;
        if (answerSdp.isEmpty())
            throw RemoteWebRtcStateError("WebRTC createAnswer返回空SDP");
        // The answer decides what is really sent: a codec listed first in the offer may not have
        // been accepted, so the earlier value is replaced.
        activeVideoCodec = _preferredCodecFromOffer(answerSdp);
        LogUtils::d(tag(QStringLiteral("answer协商编码=")) + activeVideoCodec);

        // Setting the local description starts ICE gathering. Candidates found from now on are
        // queued by _handleLocalCandidate, because the device has not confirmed the answer yet.
        error = co_await setDescription(connection, answerSdp, false);
        ensureSessionIsCurrent();
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());

        _prepareAnswerResponse();
        auto wait = *_answerResponseCompleter;
        if (!m_adapter->sendAnswer(answerSdp, *sessionId)) {
            wait.complete(false);
            throw std::runtime_error("发送Answer失败");
        }
        const bool acknowledged = co_await wait;
        ensureSessionIsCurrent();
        if (!acknowledged) {
            // Reached only while the session is still current, as the check above throws first. A
            // negotiation that has been overtaken therefore cannot empty the queue of its
            // successor.
            _pendingLocalCandidates.clear();
            throw std::runtime_error("设备端Answer响应失败");
        }
        // The flag is set and the queue taken out with no suspension in between, so a candidate is
        // either in this batch or sent directly by _handleLocalCandidate.
        _answerAcknowledged = true;
        const auto queued = std::exchange(_pendingLocalCandidates, {});
        for (const PendingCandidate &c : queued) {
            ensureSessionIsCurrent();
            // The adapter takes plain values, so a missing sdpMid is sent as an empty string and a
            // missing line index as 0.
            m_adapter->sendIceCandidate(c.candidate, c.sdpMid.value_or(QString()), c.sdpMLineIndex.value_or(0), sessionId);
        }
        _scheduleDataChannelFallback(QStringLiteral("answer_success"));
    } catch (...) {
        LogUtils::e(QStringLiteral("❌ ") + tag(QStringLiteral("处理设备offer并发送answer失败: ")) + errorText(std::current_exception()));
        throw;
    }
}

// Counterpart of _prepareWebRTCStartResponse for the device's reply to the answer: the older wait
// is ended with false, the old timer handler removed and a new time limit started.
void RemoteWebRTCService::_prepareAnswerResponse()
{
    _answerResponseTimer.stop();
    if (_answerResponseCompleter)
        _answerResponseCompleter->complete(false);
    RemoteWebRtcWait wait(this);
    _answerResponseCompleter = wait;
    const std::optional<QString> sessionId = currentSessionId;
    _answerResponseTimer.disconnect();
    connect(&_answerResponseTimer, &QTimer::timeout, this, [this, wait, sessionId]() mutable {
        if (_answerResponseCompleter == wait && wait.isPending() && currentSessionId == sessionId) {
            LogUtils::w(QStringLiteral("⏰ Remote WebRTC: 等待Answer响应超时（10秒）"));
            wait.complete(false);
        }
    });
    _answerResponseTimer.start(m_timings.answerWaitMs);
}

// Passes the device's verdict to the waiting negotiation. Without a pending wait, as after a
// timeout, the reply has no effect beyond stopping the timer.
void RemoteWebRTCService::_handleAnswerResponse(bool ok)
{
    _answerResponseTimer.stop();
    if (_answerResponseCompleter && _answerResponseCompleter->isPending()) {
        LogUtils::d(tag(ok ? QStringLiteral("设备端Answer响应成功") : QStringLiteral("设备端Answer响应失败")));
        _answerResponseCompleter->complete(ok);
    }
}

// ---- candidates ----

void RemoteWebRTCService::_handleLocalCandidate(const RtcIceCandidate &candidate)
{
    // An absent or empty candidate marks the end of gathering in WebRTC and is not forwarded.
    // Others are sent at once when the answer is confirmed, and are kept in order until then.
    if (!candidate.candidate || candidate.candidate->isEmpty())
        return;
    if (_answerAcknowledged) {
        m_adapter->sendIceCandidate(*candidate.candidate, candidate.sdpMid.value_or(QString()),
            candidate.sdpMLineIndex.value_or(0), currentSessionId);
        return;
    }
    _pendingLocalCandidates.append({*candidate.candidate, candidate.sdpMid, candidate.sdpMLineIndex});
}

void RemoteWebRTCService::_handleIceCandidate(const Json &message)
{
    // Reads a candidate of the device in either of two shapes: an object under "candidate" that
    // holds the text, sdpMid and sdpMLineIndex, or the same three keys directly in the message. A
    // mid or index that is missing or unreadable stays unset, and an empty text is ignored.
    const auto connection = _peerConnection;
    if (!connection)
        return;
    const qint64 generation = _peerConnectionGeneration;
    PendingCandidate c;
    if (message.contains("candidate") && message["candidate"].is_object()) {
        const Json &inner = message["candidate"];
        c.candidate = inner.contains("candidate") ? WebSocketAdapter::_asText(inner["candidate"]).value_or(QString()).trimmed() : QString();
        if (inner.contains("sdpMid"))
            c.sdpMid = WebSocketAdapter::_asText(inner["sdpMid"]);
        if (inner.contains("sdpMLineIndex"))
            if (const auto v = WebSocketAdapter::_asInt(inner["sdpMLineIndex"]))
                c.sdpMLineIndex = int(*v);
    } else {
        c.candidate = message.contains("candidate") ? WebSocketAdapter::_asText(message["candidate"]).value_or(QString()).trimmed() : QString();
        if (message.contains("sdpMid"))
            c.sdpMid = WebSocketAdapter::_asText(message["sdpMid"]);
        if (message.contains("sdpMLineIndex"))
            if (const auto v = WebSocketAdapter::_asInt(message["sdpMLineIndex"]))
                c.sdpMLineIndex = int(*v);
    }
    if (c.candidate.isEmpty())
        return;
    // A connection accepts remote candidates only after its remote description is set. Those that
    // come earlier are kept for _flushPendingRemoteIceCandidates, which runs right after the offer
    // is applied.
    if (!_remoteDescriptionSet) {
        if (_isCurrentPeerConnection(connection, generation)) {
            _pendingRemoteCandidates.append(c);
            LogUtils::d(tag(QStringLiteral("远端ICE候选已缓存，等待设置offer")));
        }
        return;
    }
    // Runs detached, with its values passed as parameters so that they live in the coroutine
    // frame. A rejected candidate ends in a warning only, because another one may still connect
    // the peers.
    [](RemoteWebRTCService *self, std::shared_ptr<RtcPeerConnection> pc, qint64 gen, PendingCandidate cand) -> QCoro::Task<> {
        QPointer<RemoteWebRTCService> guard(self);
        try {
            if (!self->_isCurrentPeerConnection(pc, gen)) {
                LogUtils::d(tag(QStringLiteral("忽略已切换会话的远端ICE候选")));
                co_return;
            }
            const RtcIceCandidate candidate{cand.candidate, cand.sdpMid, cand.sdpMLineIndex};
            const QString error = co_await addCandidate(pc, candidate);
            // The service may have been destroyed during the await, so the guard is read before
            // self is used again.
            if (!guard)
                co_return;
            if (!error.isEmpty())
                throw std::runtime_error(error.toStdString());
            if (self->_isCurrentPeerConnection(pc, gen))
                LogUtils::d(tag(QStringLiteral("远端ICE候选已添加")));
        } catch (const std::exception &e) {
            LogUtils::w(tag(QStringLiteral("处理ICE候选失败: ")) + QString::fromUtf8(e.what()));
        }
    }(this, connection, generation, c);
}

// Hands the cached candidates to the connection one after another, in order of arrival. It does
// nothing before the remote description is set, and stops once the session or connection has
// changed.
QCoro::Task<> RemoteWebRTCService::_flushPendingRemoteIceCandidates()
{
    const auto connection = _peerConnection;
    const qint64 generation = _peerConnectionGeneration;
    const std::optional<QString> sessionId = currentSessionId;
    if (!_remoteDescriptionSet || !_isCurrentPeerConnection(connection, generation, sessionId, true))
        co_return;
    // The queue is emptied before the first await, so the loop runs over a private list that a
    // cleanup cannot clear under it.
    const auto queued = std::exchange(_pendingRemoteCandidates, {});
    for (const PendingCandidate &c : queued) {
        if (!_isCurrentPeerConnection(connection, generation, sessionId, true)) {
            LogUtils::d(tag(QStringLiteral("会话已切换，停止添加缓存的远端ICE候选")));
            co_return;
        }
        const RtcIceCandidate candidate{c.candidate, c.sdpMid, c.sdpMLineIndex};
        const QString error = co_await addCandidate(connection, candidate);
        if (!error.isEmpty()) {
            LogUtils::w(tag(QStringLiteral("添加缓存的远端ICE候选失败: ")) + error);
            // One refused candidate does not stop the others; the check at the top of the loop
            // still covers a session switch.
            continue;
        }
        if (!_isCurrentPeerConnection(connection, generation, sessionId, true))
            co_return;
    }
    // The number is the size of the batch, refused ones included: three queued with one rejected
    // is logged as 3.
    LogUtils::d(tag(QStringLiteral("已处理%1个缓存的远端ICE候选").arg(queued.size())));
}

// Arms a diagnostic timer. When it fires for a session that is still current but not connected, it
// writes the states and some hints to the log; it neither closes the connection nor fails the
// start.
void RemoteWebRTCService::_startConnectionTimeout()
{
    _connectionTimeoutTimer.stop();
    _connectionTimeoutTimer.disconnect();
    const auto connection = _peerConnection;
    if (!connection)
        return;
    const qint64 generation = _peerConnectionGeneration;
    const std::optional<QString> sessionId = currentSessionId;
    // Held weakly so that a waiting timer does not prolong the life of a connection that has been
    // cleaned up.
    std::weak_ptr<RtcPeerConnection> weak = connection;
    connect(&_connectionTimeoutTimer, &QTimer::timeout, this, [this, weak, generation, sessionId] {
        const auto pc = weak.lock();
        if (!_isCurrentPeerConnection(pc, generation, sessionId, true))
            return;
        // Connecting does not stop the timer, so on a working session it still fires and ends
        // here.
        if (_connectionStateNow() == RtcPeerConnectionState::Connected)
            return;
        auto name = [](auto s) { return s ? QString::fromLatin1(rtcStateName(*s)) : QStringLiteral("none"); };
        LogUtils::w(QStringLiteral("⚠️ ") + tag(QStringLiteral("连接超时 - 30秒内未收到设备响应")));
        LogUtils::w(tag(QStringLiteral("signaling=%1 ice=%2 connection=%3")
                            .arg(name(pc->signalingState()), name(pc->iceConnectionState()), name(pc->connectionState()))));
        LogUtils::w(tag(QStringLiteral("请检查: 1. 设备端是否已启动投屏服务")));
        LogUtils::w(tag(QStringLiteral("请检查: 2. 设备端是否收到answer与ICE候选")));
        LogUtils::w(tag(QStringLiteral("请检查: 3. 设备与手机是否在同一网络")));
        LogUtils::w(tag(QStringLiteral("请检查: 4. 设备端日志中的WebRTC错误")));
    });
    _connectionTimeoutTimer.start(m_timings.connectionTimeoutMs);
}

// ---- signalling dispatch ----

bool RemoteWebRTCService::_deviceRequiresSessionScopedSignaling() const
{
    // Tells whether a message without session_id has to be refused. A missing protocol version
    // counts as 0, so an rk3576 device is held to the rule from version 2 on, while version 1, an
    // unknown version or another platform is not.
    if (!m_webSocket)
        return false;
    const auto platform = m_webSocket->screenMirroringSenderPlatform();
    const int version = m_webSocket->screenMirroringProtocolVersion().value_or(0);
    return platform && platform->trimmed().toLower() == QLatin1String("rk3576") && version >= 2;
}

// Stores the offer without applying it; startRemoteControl does that once the start has succeeded
// too. Both message forms end up here, and operateForm affects only the wording of the log.
void RemoteWebRTCService::_cacheDeviceOffer(const Json &message, bool operateForm)
{
    const QString label = operateForm ? QStringLiteral("phoneControllerDeviceScreen类型的") : QStringLiteral("标准WebRTC");
    const bool isText = message.contains("sdp") && message["sdp"].is_string();
    const QString sdp = isText ? QString::fromStdString(message["sdp"].get<std::string>()) : QString();
    // Trimming serves the emptiness test alone. The text is stored unchanged, because SDP lines,
    // including the last, end with a line break.
    if (sdp.trimmed().isEmpty()) {
        LogUtils::w(tag(QStringLiteral("忽略缺少有效SDP的设备offer: source=")) + label);
        return;
    }
    LogUtils::d(QStringLiteral("📥 Remote WebRTC: 收到") + label + QStringLiteral("设备offer"));
    _deviceOfferReceived = true;
    _deviceOfferSdp = sdp;
    _updateActiveCodecFromSignaling(message);
    _checkBothConditionsReceived();
}

// Entry point for signalling. Messages are first filtered by session and then sent on by operate
// or type. With session A current, a message marked B is dropped, one marked A passes, and one
// without an id passes unless it is session-scoped and the device is bound to send ids.
QCoro::Task<> RemoteWebRTCService::_handleSignalingMessage(Json message)
{
    if (_isDisposed)
        co_return;
    const QString type = message.contains("type") ? WebSocketAdapter::_asText(message["type"]).value_or(QString()) : QString();
    const QString operate = message.contains("operate") ? WebSocketAdapter::_asText(message["operate"]).value_or(QString()) : QString();
    const auto sessionId = WebSocketAdapter::_normalizedSessionId(message);

    // An id is also refused when no session is open, which discards late replies to a session that
    // has already been cleaned up.
    if (sessionId && (!currentSessionId || *currentSessionId != *sessionId)) {
        LogUtils::d(tag(QStringLiteral("忽略过期信令 operate=%1 session=%2 current=%3")
                            .arg(operate.isEmpty() ? type : operate, *sessionId, currentSessionId.value_or(QStringLiteral("none")))));
        co_return;
    }
    const bool isScreen = type == QLatin1String("phoneControllerDeviceScreen");
    const bool scoped = isScreen ? kSessionScopedOperates.contains(operate)
                                 : (type == QLatin1String("offer") || type == QLatin1String("ice_candidate"));
    if (!sessionId && currentSessionId && scoped && _deviceRequiresSessionScopedSignaling()) {
        LogUtils::d(tag(QStringLiteral("忽略RK3576协议v2中缺少session_id的信令 type=%1 operate=%2 current=%3")
                            .arg(type, operate, *currentSessionId)));
        co_return;
    }

    if (isScreen) {
        if (operate == QLatin1String("start_webrtc_success")) {
            _updateActiveCodecFromSignaling(message);
            _startSucceeded = true;
            _checkBothConditionsReceived();
        } else if (operate == QLatin1String("start_webrtc_fail")) {
            if (message.contains("message"))
                LogUtils::e(QStringLiteral("❌ Remote WebRTC: 服务端启动失败原因: ")
                    + WebSocketAdapter::_asText(message["message"]).value_or(QString()));
            _completeStartWait(false);
        } else if (operate == QLatin1String("answer_success")) {
            _handleAnswerResponse(true);
        } else if (operate == QLatin1String("answer_fail")) {
            if (message.contains("message"))
                LogUtils::e(QStringLiteral("❌ Remote WebRTC: 设备端Answer失败原因: ")
                    + WebSocketAdapter::_asText(message["message"]).value_or(QString()));
            _handleAnswerResponse(false);
        } else if (operate == QLatin1String("capture_failed")) {
            RemoteCaptureFailure failure;
            const auto retry = message.contains("retry_after_ms") ? WebSocketAdapter::_asInt(message["retry_after_ms"]) : std::nullopt;
            // The device's delay is limited to 0 to 10000 ms and defaults to 1000: a missing value
            // gives 1000, -5 gives 0 and 60000 gives 10000.
            failure.retryAfterMs = std::clamp<qint64>(retry.value_or(1000), 0, 10000);
            failure.reason = message.contains("message") ? WebSocketAdapter::_asText(message["message"]).value_or(QStringLiteral("capture_first_frame_timeout"))
                                                         : QStringLiteral("capture_first_frame_timeout");
            failure.sessionId = sessionId;
            if (!_isDisposed)
                Q_EMIT captureFailed(failure);
        } else if (operate == QLatin1String("codec_fallback_required")) {
            RemoteCodecFallbackRequest request;
            const auto retry = message.contains("retry_after_ms") ? WebSocketAdapter::_asInt(message["retry_after_ms"]) : std::nullopt;
            // Same limits as for a capture failure, but a missing delay means 0, an immediate
            // retry.
            request.retryAfterMs = std::clamp<qint64>(retry.value_or(0), 0, 10000);
            request.reason = message.contains("message") ? WebSocketAdapter::_asText(message["message"]).value_or(QStringLiteral("device_encoder_failure"))
                                                         : QStringLiteral("device_encoder_failure");
            request.sessionId = sessionId;
            const auto failed = message.contains("failed_video_codec")
                ? WebSocketAdapter::_asText(message["failed_video_codec"]).value_or(QString()).trimmed().toUpper() : QString();
            // If the device names H265 as the failed codec, that overrides what this end believed
            // to be active, and the test below then lets the request through. With H264 active and
            // no H265 named, the request is dropped, as falling back is meaningful only from H265.
            if (failed == QLatin1String("H265"))
                activeVideoCodec = QStringLiteral("H265");
            if (activeVideoCodec == QLatin1String("H265") && !_isDisposed)
                Q_EMIT codecFallbackRequested(request);
        } else if (operate == QLatin1String("offer")) {
            _cacheDeviceOffer(message, true);
        } else if (operate == QLatin1String("ice_candidate")) {
            _handleIceCandidate(message);
        } else {
            LogUtils::d(tag(QStringLiteral("未知的operate类型: ")) + operate);
        }
        co_return;
    }
    if (type == QLatin1String("offer")) {
        _cacheDeviceOffer(message, false);
    } else if (type == QLatin1String("ice_candidate")) {
        _handleIceCandidate(message);
    } else {
        LogUtils::d(tag(QStringLiteral("未知的消息类型: ")) + type);
    }
}

// ---- acknowledgement, state ----

bool RemoteWebRTCService::acknowledgeFirstFrameRendered()
{
    // Returns false without sending when the service is disposed or no session is open, since the
    // message must carry a session id. Otherwise the result is that of the send.
    if (_isDisposed || !currentSessionId)
        return false;
    const bool ok = m_adapter->sendFirstFrameRendered(*currentSessionId);
    LogUtils::d(tag(QStringLiteral("first_frame_rendered session=%1 result=%2").arg(*currentSessionId, ok ? "true" : "false")));
    return ok;
}

// With no connection left this returns the recorded state, which _performCleanup sets to Closed.
std::optional<RtcPeerConnectionState> RemoteWebRTCService::_connectionStateNow() const
{
    return stateNow(_peerConnection, &RtcPeerConnection::connectionState, _lastPeerConnectionState);
}

std::optional<RtcIceConnectionState> RemoteWebRTCService::_iceStateNow() const
{
    return stateNow(_peerConnection, &RtcPeerConnection::iceConnectionState, _lastIceConnectionState);
}

std::optional<RtcDataChannelState> RemoteWebRTCService::_dataChannelStateNow() const
{
    return stateNow(_dataChannel, &RtcDataChannel::state, _lastDataChannelState);
}

bool RemoteWebRTCService::isConnected() const
{
    // Connected means that both transports and the data channel are usable. The peer state may
    // still be Connecting, provided ICE is up and the channel is open. A state that is unknown
    // compares unequal to each value and so counts as not connected.
    if (!_peerConnection || !_dataChannel)
        return false;
    const auto pc = _connectionStateNow();
    const auto ice = _iceStateNow();
    return (pc == RtcPeerConnectionState::Connected || pc == RtcPeerConnectionState::Connecting)
        && (ice == RtcIceConnectionState::Connected || ice == RtcIceConnectionState::Completed)
        && _dataChannelStateNow() == RtcDataChannelState::Open;
}

// ---- cleanup ----

QCoro::Task<> RemoteWebRTCService::stopRemoteControlAndWait()
{
    co_await _cleanup();
    LogUtils::d(tag(QStringLiteral("远程控制已停止")));
}

// Lets overlapping calls share one cleanup, as initialize does for its own work. The run is
// finished without an error because _performCleanup logs standard exceptions instead of passing
// them on.
QCoro::Task<> RemoteWebRTCService::_cleanup()
{
    if (auto running = _cleanupFuture) {
        co_await *running;
        co_return;
    }
    auto run = std::make_shared<RemoteWebRtcSharedRun>(this);
    _cleanupFuture = run;
    co_await _performCleanup();
    if (_cleanupFuture == run)
        _cleanupFuture.reset();
    run->finish({});
}

// Takes the session down in a fixed order: outdate callbacks, stop timers, release waiters, close
// channel and connection, reset the fields. It is safe to repeat, as absent objects are skipped.
QCoro::Task<> RemoteWebRTCService::_performCleanup()
{
    try {
        // Comes first, so that anything the following steps set off already fails the check in
        // _isCurrentPeerConnection.
        ++_peerConnectionGeneration;
        _stopStatsLogging();
        _dataChannelFallbackTimer.stop();
        _connectionTimeoutTimer.stop();
        _startResponseTimer.stop();
        _answerResponseTimer.stop();
        // Completed before being reset, otherwise the coroutines sleeping on these waits would
        // never wake. They resume later with false and fail their start or negotiation.
        if (_startResponseCompleter)
            _startResponseCompleter->complete(false);
        if (_answerResponseCompleter)
            _answerResponseCompleter->complete(false);
        _startResponseCompleter.reset();
        _answerResponseCompleter.reset();
        _startSucceeded = false;
        _deviceOfferReceived = false;
        _deviceOfferSdp.reset();
        _answerAcknowledged = false;
        _pendingLocalCandidates.clear();
        _remoteDescriptionSet = false;
        _pendingRemoteCandidates.clear();

        // The member is emptied before the channel is closed, so code called during the close
        // finds no channel to use.
        if (auto channel = std::exchange(_dataChannel, {})) {
            _dataChannelIsRemote = false;
            _lastDataChannelState = RtcDataChannelState::Closed;
            try {
                // Detached first so that closing does not report events back. That is why the
                // closed states are written by hand here and below.
                channel->setListener({});
                channel->close();
            } catch (const std::exception &e) {
                LogUtils::w(tag(QStringLiteral("关闭DataChannel时出错: ")) + QString::fromUtf8(e.what()));
            }
        } else {
            _dataChannelIsRemote = false;
            _lastDataChannelState = RtcDataChannelState::Closed;
        }
        if (auto connection = std::exchange(_peerConnection, {})) {
            try {
                connection->setListener({});
                connection->close();
            } catch (const std::exception &e) {
                LogUtils::w(tag(QStringLiteral("关闭PeerConnection时出错: ")) + QString::fromUtf8(e.what()));
            }
            try {
                // Gives up this reference only. A negotiation that is still suspended holds its
                // own pointer, and the object lives until that coroutine lets go.
                connection.reset();
            } catch (const std::exception &e) {
                LogUtils::w(tag(QStringLiteral("释放PeerConnection时出错: ")) + QString::fromUtf8(e.what()));
            }
        }
        _lastPeerConnectionState = RtcPeerConnectionState::Closed;
        _lastIceConnectionState = RtcIceConnectionState::Closed;
        _remoteStream.reset();
        _lastVideoFrameAt.reset();
        _resetRuntimeVideoFrameTelemetry();
        // Without a current session, messages that carry a session_id are refused until the next
        // start sets a new one.
        currentSessionId.reset();
        activeVideoCodec = QStringLiteral("H264");
        _forcedVideoCodec.reset();
        // Makes the next startRemoteControl build a new connection. The cached latency profile is
        // kept, as it depends on the transport and not on the session.
        _isInitialized = false;
        LogUtils::d(tag(QStringLiteral("连接清理完成")));
    } catch (const std::exception &e) {
        LogUtils::e(tag(QStringLiteral("清理连接时出错: ")) + QString::fromUtf8(e.what()));
    }
    // Makes this function a coroutine although it awaits nothing, so that it can return a task;
    // the work above still runs straight through when it is called.
    co_return;
}
