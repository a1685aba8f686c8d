/*
 * Follows one bound player's multi-room state and changes its group members and volumes. Binding
 * reads the state and then starts a poll; refreshes, discoveries and confirmation reads all pass
 * through _acceptFetchedState or the same request check, so an older reply cannot replace a newer
 * state. Changes are sent through the repository and count as done only when a later read shows
 * them. Volume changes appear at once as pending values, wait for a debounce timer, and fall back
 * if the player does not confirm them. A binding generation and per-change tokens let a coroutine
 * that resumes late notice that it has been overtaken and stop.
 */
#include "providers/multi_room_provider.h"

#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/task_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cmath>

using namespace std::chrono;

// A refresh or a discovery that runs, shared by whoever asks for the same binding meanwhile.
struct MultiRoomProvider::InFlight {
    QString address;
    // Address and generation together identify the binding. After a switch from A to B and back to
    // A the address matches again but the generation does not, so a call from the first visit is
    // not joined.
    qint64 generation = 0;
    // Meaningful only after completion has finished; until then it holds the initial false.
    bool result = false;
    std::unique_ptr<AsyncOnce> completion = std::make_unique<AsyncOnce>();
};

namespace {

// The completion and the result are raw pointers into the InFlight object. The coroutine frame
// owns keep for as long as it is suspended, so both stay valid even after the provider has dropped
// its own reference.
QCoro::Task<bool> awaitInFlight(std::shared_ptr<void> keep, AsyncOnce *completion, const bool *result)
{
    // A finished completion emits no further signal, so waiting on one that is already done would
    // hang.
    if (!completion->isDone())
        co_await qCoro(completion, &AsyncOnce::finished);
    co_return *result;
}

// Prefers the service's own message and uses what() for other exceptions. The result may be empty,
// which _sendPeerVolume replaces with a general text.
QString failureText(const std::exception &error)
{
    if (const auto *room = dynamic_cast<const MultiRoomServiceException *>(&error))
        return room->message();
    return QString::fromUtf8(error.what());
}

QString peerFailureText(const QString &name, const char *suffix)
{
    return name + QString::fromUtf8(suffix);
}

// The confirmation tests, built outside the coroutine bodies (GCC 12 mishandles lambdas there).
std::function<bool(const MultiRoomState &)> membersConfirmed(const QStringList &ids, bool requireActiveSession)
{
    // Captures the ids by value because the test runs long after the caller's list may be gone.
    // With requireActiveSession set, a matching selection is not enough: the player must also lead
    // an active session.
    return [ids, requireActiveSession](const MultiRoomState &state) {
        return MultiRoomState::sameIdSet(state.selectedPeerIds(), ids) && (!requireActiveSession || state.isActiveLeader());
    };
}

std::function<bool(const MultiRoomState &)> unlinkConfirmed()
{
    // All three conditions must hold, so a state that already lists no selected peers but still
    // has an active session keeps the wait going.
    return [](const MultiRoomState &state) { return state.selectedPeers().isEmpty() && !state.hasActiveSession() && state.role == 0; };
}

std::function<bool(const MultiRoomState &)> groupVolumeConfirmed(qint64 percent)
{
    // Compares whole percents exactly, so the value must be the one that was sent. A target of -20
    // dB goes out as 69, and a state reporting 68 does not confirm it.
    return [percent](const MultiRoomState &state) { return state.groupVolumePercent == percent; };
}

std::function<bool(const MultiRoomState &)> peerVolumeConfirmed(const QString &deviceId, qint64 percent)
{
    // The member must also still be selected and ready; a matching volume on a peer that has left
    // the group confirms nothing.
    return [deviceId, percent](const MultiRoomState &state) {
        const std::optional<MultiRoomPeer> p = state.peerById(deviceId);
        return p && p->selected && p->ready && p->volumePercent == percent;
    };
}

} // namespace

// The returned test captures a plain this pointer. Coroutines that use it check their QPointer
// after each suspension before calling it; calling it on a destroyed provider would read freed
// memory.
std::function<bool()> MultiRoomProvider::_membershipCurrent(const QString &address, qint64 generation, qint64 token)
{
    return [this, address, generation, token] { return _isBindingCurrent(address, generation) && m_membershipToken == token; };
}

std::function<bool()> MultiRoomProvider::_groupVolumeCurrent(const QString &address, qint64 generation, qint64 token)
{
    return [this, address, generation, token] { return _isBindingCurrent(address, generation) && m_groupVolumeToken == token; };
}

std::function<bool()> MultiRoomProvider::_peerVolumeCurrent(const QString &deviceId, qint64 token, qint64 generation,
                                                           const QString &address, const QString &host)
{
    return [this, deviceId, token, generation, address, host] {
        return _isPeerVolumeOperationCurrent(deviceId, token, generation, address, host);
    };
}

// Builds the clean-up for one member's volume change. It acts only while the token is still the
// member's current one, so an overtaken change cannot remove the token, fallback or timer of its
// successor.
std::function<void()> MultiRoomProvider::_peerVolumeRelease(const QString &deviceId, qint64 token)
{
    return [this, deviceId, token] {
        // A missing entry reads as -1, which matches no issued token because numbering starts at
        // 1. Running the clean-up a second time therefore does nothing.
        if (m_peerVolumeTokens.value(deviceId, -1) != token)
            return;
        m_peerVolumeTokens.remove(deviceId);
        m_peerVolumeFallbacks.remove(deviceId);
        if (QTimer *timer = m_peerVolumeTimers.take(deviceId))
            timer->deleteLater();
    };
}

MultiRoomProvider::MultiRoomProvider(QObject *parent)
    : QObject(parent)
{
}

MultiRoomProvider::~MultiRoomProvider()
{
    dispose();
}

qint64 MultiRoomProvider::_now() const
{
    // An injected clock takes precedence over the monotonic one. Confirmation deadlines are
    // differences between two of these readings, so the clock must count milliseconds and not
    // jump.
    return m_clock ? m_clock() : MonotonicClock::elapsedMilliseconds();
}

void MultiRoomProvider::_notify()
{
    // After dispose() listeners hear nothing more, even if a suspended coroutine still reaches
    // this call.
    if (!m_isDisposed)
        Q_EMIT changed();
}

bool MultiRoomProvider::isPolling() const
{
    return m_pollTimer && m_pollTimer->isActive();
}

std::chrono::milliseconds MultiRoomProvider::pollInterval() const
{
    // Without a known state, or while the feature is unavailable or off, polling slows down.
    // Taking the larger of the two intervals means idle polling is never faster than normal
    // polling, whatever the timings are set to.
    const bool linkable = m_state && m_state->available && m_state->featureEnabled;
    return linkable ? m_timings.poll : std::max(m_timings.poll, m_timings.idlePoll);
}

void MultiRoomProvider::setForeground(bool foreground)
{
    if (m_foreground == foreground)
        return;
    // The flag is stored even when there is no timer yet, because _startPoll reads it to decide
    // whether to start. On return to the foreground the timer begins a full interval; no immediate
    // read is made here.
    m_foreground = foreground;
    if (!m_pollTimer)
        return;
    if (foreground)
        m_pollTimer->start();
    else
        m_pollTimer->stop();
}

void MultiRoomProvider::_updatePollInterval()
{
    // Setting the interval of an active QTimer restarts its countdown, so an unchanged value is
    // skipped. A timer stopped in the background stays stopped and just takes the new interval.
    if (m_pollTimer && m_pollTimer->interval() != int(pollInterval().count()))
        m_pollTimer->setInterval(int(pollInterval().count()));
}

// ---- Volume scale.

int MultiRoomProvider::volumePercentToDb(qint64 percent)
{
    // Maps 0..100 percent linearly onto -64..0 dB and rounds to whole decibels: 50 gives -32, and
    // 33 gives -42.88, so -43. Input outside the range is clamped first.
    const double p = double(std::clamp<qint64>(percent, 0, 100));
    return std::clamp(int(std::round(p * 64.0 / 100.0 - 64.0)), -64, 0);
}

qint64 MultiRoomProvider::volumeDbToPercent(qint64 db)
{
    // The inverse mapping, rounded to whole percents: -20 gives 68.75, so 69, which converts back
    // to -20. Percents do not all survive the round trip, since one decibel spans about 1.56
    // percent: 1 becomes -63 dB and returns as 2.
    const double d = double(std::clamp<qint64>(db, -64, 0));
    return std::clamp<qint64>(qint64(std::round((d + 64.0) / 64.0 * 100.0)), 0, 100);
}

// ---- Derived values.

QList<MultiRoomPeer> MultiRoomProvider::selectedPeers() const
{
    return m_state ? m_state->selectedPeers() : QList<MultiRoomPeer>();
}

QStringList MultiRoomProvider::selectedPeerIds() const
{
    return m_state ? m_state->selectedPeerIds() : QStringList();
}

QList<MultiRoomPeer> MultiRoomProvider::availablePeers() const
{
    QList<MultiRoomPeer> out;
    if (m_state)
        for (const MultiRoomPeer &peer : m_state->peers)
            if (peer.isSelectable())
                out.append(peer);
    return out;
}

bool MultiRoomProvider::canEditMembers() const
{
    // An active follower may not edit, since the group is then led by another player. setMembers
    // relies on this check before it looks at the individual peers.
    return m_state && m_state->available && m_state->featureEnabled && !m_state->isActiveFollower();
}

bool MultiRoomProvider::canUnlink() const
{
    if (!m_state || !m_state->available || !m_state->featureEnabled || m_state->selectedPeers().isEmpty()
        || m_state->isActiveFollower())
        return false;
    // A selection without a running session can be dissolved directly. Once a session is active,
    // this player must lead it and the state must offer the stop action.
    return !m_state->hasActiveSession() || (m_state->isActiveLeader() && (m_state->controlActions & MultiRoomState::kStopAction));
}

bool MultiRoomProvider::canSetGroupVolume() const
{
    // Also guards updatePeerVolumeDb, so member volumes follow the same conditions as the group
    // volume.
    return m_state && m_state->available && m_state->featureEnabled && m_state->isActiveLeader()
           && !m_state->selectedPeers().isEmpty() && (m_state->controlActions & MultiRoomState::kVolumeAction);
}

bool MultiRoomProvider::isLinked() const
{
    return m_state && !m_state->selectedPeers().isEmpty() && !m_state->isActiveFollower();
}

bool MultiRoomProvider::isSelectedPeerHost(const QString &host) const
{
    // Both sides are trimmed before comparison, so stray blanks in a reported host do not hide a
    // match.
    const QString wanted = host.trimmed();
    for (const MultiRoomPeer &peer : selectedPeers())
        if (peer.host.trimmed() == wanted)
            return true;
    return false;
}

int MultiRoomProvider::groupVolumeDb() const
{
    // A pending value hides the reported one, so a poll arriving during a change does not make the
    // displayed volume jump back. Without a state the default percent is converted instead.
    if (m_pendingGroupVolumeDb)
        return *m_pendingGroupVolumeDb;
    return volumePercentToDb(m_state ? m_state->groupVolumePercent : kDefaultGroupVolumePercent);
}

int MultiRoomProvider::peerVolumeDb(const QString &deviceId) const
{
    // Looks in order at the pending value, the reported one and the group volume. A negative
    // percent means the member reports no volume, so the group's value stands in for it.
    if (const auto it = m_pendingPeerVolumeDb.constFind(deviceId); it != m_pendingPeerVolumeDb.cend())
        return *it;
    if (m_state)
        if (const std::optional<MultiRoomPeer> peer = m_state->peerById(deviceId); peer && peer->volumePercent >= 0)
            return volumePercentToDb(peer->volumePercent);
    return groupVolumeDb();
}

// ---- Binding and the state.

bool MultiRoomProvider::_isBindingCurrent(const QString &address, qint64 generation) const
{
    // Coroutines test this after each wait before touching shared state. The generation catches a
    // return to the same address, and the disposed flag ends work that outlives dispose().
    return !m_isDisposed && m_deviceIp == address && m_bindingGeneration == generation;
}

void MultiRoomProvider::_cancelTimers()
{
    // Stopping takes effect at once, while deletion is left to the event loop, so this also works
    // when called during a timer's own timeout. Clearing the pointers and the map keeps later code
    // from using the dying timers.
    if (m_pollTimer) {
        m_pollTimer->stop();
        m_pollTimer->deleteLater();
        m_pollTimer = nullptr;
    }
    if (m_groupVolumeTimer) {
        m_groupVolumeTimer->stop();
        m_groupVolumeTimer->deleteLater();
        m_groupVolumeTimer = nullptr;
    }
    for (QTimer *timer : std::as_const(m_peerVolumeTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_peerVolumeTimers.clear();
}

QCoro::Task<> MultiRoomProvider::bindDevice(std::optional<QString> address)
{
    std::optional<QString> next;
    // A blank address counts as none and unbinds the device.
    if (address && !address->trimmed().isEmpty())
        next = address->trimmed();
    // Binding the same address again changes nothing: the state, the poll and pending volumes
    // carry on.
    if (next == m_deviceIp || m_isDisposed)
        co_return;
    // Raised before anything is cleared or announced, so work suspended for the previous device
    // finds itself outdated when it resumes and leaves the new binding's fields alone.
    ++m_bindingGeneration;
    ++m_membershipToken;
    ++m_groupVolumeToken;
    _cancelTimers();
    m_deviceIp = next;
    m_state.reset();
    // Reset here because a load that belongs to the old binding no longer clears the flag itself.
    m_isLoading = false;
    m_isExpanded = false;
    m_pendingGroupVolumeDb.reset();
    m_pendingPeerVolumeDb.clear();
    m_peerVolumeTokens.clear();
    m_peerVolumeFallbacks.clear();
    _notify();
    if (!next)
        co_return;
    const qint64 generation = m_bindingGeneration;
    QPointer<MultiRoomProvider> self(this);
    // The first read completes before polling begins, so the poll interval can already follow the
    // state it brought.
    co_await refreshState(false);
    // Another bind may have happened during the read. Starting a poll then would overwrite the
    // newer binding's timer pointer and leave that timer running unowned.
    if (self && _isBindingCurrent(*next, generation))
        _startPoll();
}

void MultiRoomProvider::_startPoll()
{
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(int(pollInterval().count()));
    connect(m_pollTimer, &QTimer::timeout, this, [this] {
        // Skips a tick while another read or a confirmation wait is busy, as those already bring
        // in fresh states. A skipped tick is not made up; the next one tries again.
        if (m_foreground && !m_isLoading && m_confirmationWaits < 1 && !m_refreshInFlight)
            runDetached(refreshState(true), QStringLiteral("MultiRoomProvider poll"));
    });
    if (m_foreground)
        m_pollTimer->start();
}

bool MultiRoomProvider::_acceptFetchedState(const MultiRoomState &state, const QString &address, qint64 generation, qint64 request)
{
    // Requests are numbered when they start, not when they are answered. If request 5 has been
    // accepted, a late reply to request 4 is dropped.
    if (!_isBindingCurrent(address, generation) || request < m_acceptedStateRequest)
        return false;
    m_acceptedStateRequest = request;
    _acceptState(state);
    return true;
}

void MultiRoomProvider::_acceptState(const MultiRoomState &state)
{
    m_state = state;
    // Pending volumes of peers the new state no longer lists are dropped, so they cannot reappear
    // if the peer comes back.
    for (auto it = m_pendingPeerVolumeDb.begin(); it != m_pendingPeerVolumeDb.end();) {
        if (!state.peerById(it.key()))
            it = m_pendingPeerVolumeDb.erase(it);
        else
            ++it;
    }
    // The device's value wins once nothing is under way for a member.
    for (const MultiRoomPeer &peer : state.selectedPeers()) {
        // A pending value survives while a group change is pending or the member still has a token
        // or a timer. Otherwise a reported volume replaces it, which also ends the display of a
        // fallback left by a failed change.
        if (!m_pendingGroupVolumeDb && !m_peerVolumeTokens.contains(peer.deviceId) && !m_peerVolumeTimers.contains(peer.deviceId)
            && peer.volumePercent >= 0)
            m_pendingPeerVolumeDb.remove(peer.deviceId);
    }
    _notify();
}

QCoro::Task<bool> MultiRoomProvider::refreshState(bool silent)
{
    if (!m_deviceIp || m_isDisposed)
        co_return false;
    const QString address = *m_deviceIp;
    const qint64 generation = m_bindingGeneration;
    // A running discovery is preferred, because it ends with a state read of its own and a
    // separate refresh beside it would be redundant.
    std::shared_ptr<InFlight> running = m_discoveryInFlight;
    if (!running || running->address != address || running->generation != generation)
        running = m_refreshInFlight;
    // A caller that joins gets the running call's result, and its own silent argument has no
    // effect.
    if (running && running->address == address && running->generation == generation)
        co_return co_await awaitInFlight(running, running->completion.get(), &running->result);
    auto flight = std::make_shared<InFlight>();
    flight->address = address;
    flight->generation = generation;
    m_refreshInFlight = flight;
    QPointer<MultiRoomProvider> self(this);
    flight->result = co_await _performRefreshState(address, generation, silent);
    // Cleared before the completion finishes, so a waiter that asks again on waking starts a new
    // read instead of joining the finished one. The comparison protects an entry that a newer
    // binding has put in its place.
    if (self && m_refreshInFlight == flight)
        m_refreshInFlight.reset();
    if (self && _isBindingCurrent(address, generation))
        _updatePollInterval();
    // Runs even if the provider is gone, because waiters hold the flight themselves and would
    // otherwise stay suspended.
    flight->completion->finish();
    co_return copyOf(flight->result);
}

QCoro::Task<bool> MultiRoomProvider::_performRefreshState(QString address, qint64 generation, bool silent)
{
    QPointer<MultiRoomProvider> self(this);
    if (!silent) {
        m_isLoading = true;
        _notify();
    }
    bool accepted = false;
    try {
        // The counter is not reset when the device changes, so the comparison with
        // m_acceptedStateRequest stays valid across bindings.
        const qint64 request = ++m_stateRequestSeq;
        const MultiRoomState state = co_await m_repository.getState(address);
        if (self)
            accepted = _acceptFetchedState(state, address, generation, request);
    } catch (const std::exception &) {
        // A failed read keeps the previous state; the caller learns of it only through the false
        // result.
        accepted = false;
    }
    if (!self)
        co_return false;
    // If the device changed meanwhile, the loading flag belongs to the new binding and is left
    // alone.
    if (!silent && _isBindingCurrent(address, generation)) {
        m_isLoading = false;
        _notify();
    }
    co_return accepted;
}

QCoro::Task<bool> MultiRoomProvider::discoverPeers()
{
    if (!m_deviceIp || m_isDisposed)
        co_return false;
    const QString address = *m_deviceIp;
    const qint64 generation = m_bindingGeneration;
    if (const std::shared_ptr<InFlight> running = m_discoveryInFlight;
        running && running->address == address && running->generation == generation)
        co_return co_await awaitInFlight(running, running->completion.get(), &running->result);
    auto flight = std::make_shared<InFlight>();
    flight->address = address;
    flight->generation = generation;
    // Published before the work starts, so refreshes requested from now on join this discovery.
    m_discoveryInFlight = flight;
    QPointer<MultiRoomProvider> self(this);
    flight->result = co_await _performDiscoverPeers(address, generation);
    if (self && m_discoveryInFlight == flight)
        m_discoveryInFlight.reset();
    flight->completion->finish();
    co_return copyOf(flight->result);
}

QCoro::Task<bool> MultiRoomProvider::_performDiscoverPeers(QString address, qint64 generation)
{
    QPointer<MultiRoomProvider> self(this);
    // A refresh that began earlier is allowed to finish first. This cannot deadlock, since a
    // refresh that is already performing its read does not wait for a discovery.
    if (const std::shared_ptr<InFlight> refresh = m_refreshInFlight;
        refresh && refresh->address == address && refresh->generation == generation) {
        co_await awaitInFlight(refresh, refresh->completion.get(), &refresh->result);
        if (!self || !_isBindingCurrent(address, generation))
            co_return false;
    }
    m_isLoading = true;
    _notify();
    bool result = false;
    try {
        const qint64 first = ++m_stateRequestSeq;
        const MultiRoomState refreshed = co_await m_repository.refreshPeers(address);
        if (self && _acceptFetchedState(refreshed, address, generation, first)) {
            // The state returned by the peer scan is already shown; the pause gives peers time to
            // answer before a second read picks them up. The overall result depends on that second
            // read alone.
            co_await QCoro::sleepFor(m_timings.discoverySettle);
            if (self && _isBindingCurrent(address, generation)) {
                const qint64 second = ++m_stateRequestSeq;
                const MultiRoomState state = co_await m_repository.getState(address);
                if (self && _acceptFetchedState(state, address, generation, second))
                    result = state.available && state.featureEnabled;
            }
        }
    } catch (const std::exception &) {
        result = false;
    }
    if (!self)
        co_return false;
    if (_isBindingCurrent(address, generation)) {
        m_isLoading = false;
        _notify();
    }
    co_return result;
}

// Polls the player until isConfirmed accepts a state, the change is overtaken or the confirmation
// window closes. Both tests are taken by reference, so the caller must keep them alive until this
// task ends; the callers here hold them in their own coroutine frames.
QCoro::Task<std::optional<MultiRoomState>> MultiRoomProvider::_waitForConfirmedState(
    qint64 generation, QString address, const std::function<bool()> &isCurrent, const std::function<bool(const MultiRoomState &)> &isConfirmed)
{
    QPointer<MultiRoomProvider> self(this);
    const qint64 deadline = _now() + m_timings.confirmationWindow.count();
    const milliseconds pause = m_timings.confirmationPause;
    // A counter rather than a flag, since a group change and several member changes can wait at
    // once. Periodic polling resumes only when the last of them has finished.
    ++m_confirmationWaits;
    std::optional<MultiRoomState> outcome;
    while (self && !m_isDisposed) {
        if (m_deviceIp != address || m_bindingGeneration != generation || !isCurrent())
            break;
        const qint64 left = deadline - _now();
        if (left <= 0)
            break;
        const qint64 request = ++m_stateRequestSeq;
        std::optional<MultiRoomState> read;
        try {
            // The remaining time also limits the request, so one slow answer cannot stretch the
            // wait far beyond the window.
            read = co_await m_repository.getState(address, milliseconds(left));
        } catch (const std::exception &) {
            // A failed read is not a failed change; the loop tries again until the window closes.
            read.reset();
        }
        if (!self)
            co_return std::nullopt;
        if (read) {
            if (!isCurrent() || !_isBindingCurrent(address, generation))
                break;
            if (request < m_acceptedStateRequest) {
                // A newer read (a refresh or a peer scan) overtook this one and was taken: that
                // state may already show the change, and this older one must not replace it.
                if (m_state && isConfirmed(*m_state)) {
                    outcome = m_state;
                    break;
                }
            } else {
                m_acceptedStateRequest = request;
                _acceptState(*read);
                if (isConfirmed(*read)) {
                    outcome = read;
                    break;
                }
            }
        } else if (!isCurrent() || m_isDisposed || !_isBindingCurrent(address, generation)) {
            break;
        }
        const qint64 rest = deadline - _now();
        if (rest <= 0)
            break;
        // The last pause is cut to the time left: with 300 ms remaining and a 500 ms pause it
        // sleeps 300 ms, and the next pass then ends the loop.
        co_await QCoro::sleepFor(std::min(pause, milliseconds(rest)));
    }
    if (self)
        --m_confirmationWaits;
    co_return outcome;
}

// ---- Membership.

// Sends a membership change and waits until the player's state shows it. No state when the send failed,
// the binding or the change moved on, or the player never showed it; the page is told of a failure
// unless it moved on.
QCoro::Task<std::optional<MultiRoomState>> MultiRoomProvider::_changeMembership(QCoro::Task<MultiRoomState> send, QString address,
                                                                               qint64 generation, std::function<bool()> isCurrent,
                                                                               std::function<bool(const MultiRoomState &)> isConfirmed)
{
    // The state returned by the send is discarded. Success rests only on a later read, because an
    // accepted request does not yet show that the group has changed.
    QPointer<MultiRoomProvider> self(this);
    bool sent = false;
    try {
        co_await std::move(send);
        sent = true;
    } catch (const std::exception &) {
        sent = false;
    }
    if (!self)
        co_return std::nullopt;
    if (!sent) {
        if (isCurrent())
            _notify();
        co_return std::nullopt;
    }
    if (!isCurrent())
        co_return std::nullopt;
    const std::optional<MultiRoomState> confirmed = co_await _waitForConfirmedState(generation, address, isCurrent, isConfirmed);
    if (!self)
        co_return std::nullopt;
    if (!confirmed && isCurrent())
        _notify();
    co_return confirmed;
}

QCoro::Task<bool> MultiRoomProvider::setMembers(QStringList deviceIds, bool requireActiveSession)
{
    const std::optional<QString> bound = m_deviceIp;
    const std::optional<MultiRoomState> current = m_state;
    // Ids are trimmed, and blanks and repeats dropped, so " a", "a" and "" become the single id
    // "a". An empty list is refused below; dissolving a group goes through unlink().
    QStringList ids;
    for (const QString &id : deviceIds) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !ids.contains(trimmed))
            ids.append(trimmed);
    }
    if (!bound || !current || ids.isEmpty() || !canEditMembers() || m_isDisposed) {
        _notify();
        co_return false;
    }
    for (const QString &id : ids) {
        const std::optional<MultiRoomPeer> peer = current->peerById(id);
        // One unknown or unselectable peer rejects the whole request before anything is sent.
        if (!peer || !peer->isSelectable()) {
            _notify();
            co_return false;
        }
    }
    const QString address = *bound;
    const qint64 generation = m_bindingGeneration;
    // Raised before sending, so an earlier membership change that is still waiting ends
    // unconfirmed and returns false. unlink() draws on the same token, so the two also replace
    // each other.
    const qint64 token = ++m_membershipToken;
    const std::function<bool()> isCurrent = _membershipCurrent(address, generation, token);
    const std::function<bool(const MultiRoomState &)> isConfirmed = membersConfirmed(ids, requireActiveSession);
    const std::optional<MultiRoomState> confirmed =
        co_await _changeMembership(m_repository.setMembers(address, ids), address, generation, isCurrent, isConfirmed);
    co_return confirmed.has_value();
}

QCoro::Task<bool> MultiRoomProvider::unlink()
{
    if (!m_deviceIp || m_isDisposed)
        co_return false;
    if (!canUnlink()) {
        _notify();
        co_return false;
    }
    const QString address = *m_deviceIp;
    const qint64 generation = m_bindingGeneration;
    const qint64 token = ++m_membershipToken;
    const std::function<bool()> isCurrent = _membershipCurrent(address, generation, token);
    const std::function<bool(const MultiRoomState &)> isConfirmed = unlinkConfirmed();
    if (!co_await _changeMembership(m_repository.unlink(address), address, generation, isCurrent, isConfirmed))
        co_return false;
    // Reached only after the player has confirmed. A failed or overtaken unlink leaves the
    // expanded view and pending volumes as they were.
    m_isExpanded = false;
    m_pendingGroupVolumeDb.reset();
    m_pendingPeerVolumeDb.clear();
    _notify();
    co_return true;
}

// ---- Volumes.

void MultiRoomProvider::updateGroupVolumeDb(int db, ErrorCallback onError)
{
    if (!m_deviceIp || !m_state || !canSetGroupVolume() || m_isDisposed)
        return;
    const QString address = *m_deviceIp;
    const qint64 generation = m_bindingGeneration;
    const qint64 token = ++m_groupVolumeToken;
    const int target = std::clamp(db, -64, 0);
    const int before = groupVolumeDb();
    const QHash<QString, int> snapshot = m_pendingPeerVolumeDb;
    // Member volumes are collected before the new group value is stored. A member without a volume
    // of its own reads the group's: going from -32 to -22 it must start at -32 and reach -22,
    // whereas reading it afterwards would add the 10 dB twice and give -12.
    QHash<QString, int> members;
    for (const MultiRoomPeer &peer : m_state->selectedPeers())
        members.insert(peer.deviceId, peerVolumeDb(peer.deviceId));
    m_pendingGroupVolumeDb = target;
    // Members keep their distance to the group until they hit a limit. With the group moving from
    // -32 to -22, a member at -40 goes to -30, while one at -5 stops at 0.
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        m_pendingPeerVolumeDb.insert(it.key(), std::clamp(it.value() + (target - before), -64, 0));
    _notify();
    if (m_groupVolumeTimer) {
        m_groupVolumeTimer->stop();
        m_groupVolumeTimer->deleteLater();
    }
    // Each step replaces the timer, so a drag sends only its last value once the steps pause for
    // the debounce time.
    m_groupVolumeTimer = new QTimer(this);
    m_groupVolumeTimer->setSingleShot(true);
    connect(m_groupVolumeTimer, &QTimer::timeout, this, [this, token, generation, address, target, snapshot, onError] {
        runDetached(_sendGroupVolume(token, generation, address, target, snapshot, onError), QStringLiteral("MultiRoomProvider group volume"));
    });
    m_groupVolumeTimer->start(int(m_timings.volumeDebounce.count()));
}

QCoro::Task<> MultiRoomProvider::_sendGroupVolume(qint64 token, qint64 generation, QString address, int target,
                                                  QHash<QString, int> snapshot, ErrorCallback onError)
{
    QPointer<MultiRoomProvider> self(this);
    const std::function<bool()> isCurrent = _groupVolumeCurrent(address, generation, token);
    if (!isCurrent())
        co_return;
    const qint64 percent = volumeDbToPercent(target);
    const std::function<bool(const MultiRoomState &)> isConfirmed = groupVolumeConfirmed(percent);
    std::optional<QString> failure;
    try {
        co_await m_repository.setGroupVolume(address, percent);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // An overtaken change returns without restoring anything, because the pending values now
    // belong to the newer change.
    if (!self || !isCurrent())
        co_return;
    if (!failure) {
        const std::optional<MultiRoomState> confirmed = co_await _waitForConfirmedState(generation, address, isCurrent, isConfirmed);
        if (!self || !isCurrent())
            co_return;
        if (confirmed) {
            // The reported state takes over for members that have a volume; those without one keep
            // their pending value, as there is nothing to replace it with.
            m_pendingGroupVolumeDb.reset();
            for (const MultiRoomPeer &peer : confirmed->selectedPeers())
                if (peer.volumePercent >= 0)
                    m_pendingPeerVolumeDb.remove(peer.deviceId);
            _notify();
            co_return;
        }
        failure = QStringLiteral("联动音量设置未生效");
    }
    // Covers both a failed send and a missing confirmation by going back to the member values
    // captured when the change was requested.
    m_pendingGroupVolumeDb.reset();
    m_pendingPeerVolumeDb = snapshot;
    _notify();
    if (onError)
        onError(*failure);
    // The error callback may have destroyed the provider, hence the second check. The refresh then
    // fetches what the player really has.
    if (self)
        runDetached(refreshState(true), QStringLiteral("MultiRoomProvider refresh after group volume"));
}

bool MultiRoomProvider::_isPeerVolumeOperationCurrent(const QString &deviceId, qint64 token, qint64 generation,
                                                      const QString &address, const QString &host) const
{
    // Besides the binding and token, the member must still be selected on the same host. If it
    // left the group or moved to another address, the volume meant for it no longer applies.
    if (!_isBindingCurrent(address, generation) || m_peerVolumeTokens.value(deviceId, -1) != token || !m_state)
        return false;
    const std::optional<MultiRoomPeer> peer = m_state->peerById(deviceId);
    return peer && peer->selected && peer->host.trimmed() == host.trimmed();
}

void MultiRoomProvider::updatePeerVolumeDb(const QString &deviceId, int db, ErrorCallback onError)
{
    if (!m_deviceIp || !m_state || m_isDisposed || !canSetGroupVolume())
        return;
    const std::optional<MultiRoomPeer> peer = m_state->peerById(deviceId);
    if (!peer || !peer->selected || !peer->isJoinable())
        return;
    const QString address = *m_deviceIp;
    const qint64 generation = m_bindingGeneration;
    // A new step outdates the previous one for this member only; changes to other members go on.
    const qint64 token = m_peerVolumeTokens.value(deviceId, 0) + 1;
    m_peerVolumeTokens.insert(deviceId, token);
    // The steps of one drag are one change: while the last step still waits to be sent, a new
    // one falls back to where the drag began, not to the step before it.
    const QTimer *waiting = m_peerVolumeTimers.value(deviceId);
    // Starting at -30, steps to -28 and -25 within one debounce both record -30. Once the timer
    // has fired it is inactive, so a later step to -20 records the displayed -25.
    const int previous = waiting && waiting->isActive() ? m_peerVolumeFallbacks.value(deviceId, peerVolumeDb(deviceId))
                                                        : peerVolumeDb(deviceId);
    m_peerVolumeFallbacks.insert(deviceId, previous);
    const int target = std::clamp(db, -64, 0);
    m_pendingPeerVolumeDb.insert(deviceId, target);
    _notify();
    if (QTimer *running = m_peerVolumeTimers.take(deviceId)) {
        running->stop();
        running->deleteLater();
    }
    // The timer stays in the map after firing, until release removes it. Its presence there is one
    // of the signs by which _acceptState keeps the pending value.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    const QString host = peer->host;
    connect(timer, &QTimer::timeout, this, [this, deviceId, token, generation, address, host, previous, target, onError] {
        runDetached(_sendPeerVolume(deviceId, token, generation, address, host, previous, target, onError),
                    QStringLiteral("MultiRoomProvider peer volume"));
    });
    m_peerVolumeTimers.insert(deviceId, timer);
    timer->start(int(m_timings.volumeDebounce.count()));
}

QCoro::Task<> MultiRoomProvider::_sendPeerVolume(QString deviceId, qint64 token, qint64 generation, QString address, QString host,
                                                 int previous, int target, ErrorCallback onError)
{
    QPointer<MultiRoomProvider> self(this);
    const std::function<bool()> isCurrent = _peerVolumeCurrent(deviceId, token, generation, address, host);
    const std::function<void()> release = _peerVolumeRelease(deviceId, token);
    if (!isCurrent()) {
        release();
        co_return;
    }
    // The name is read before the send, since the state may be replaced while waiting and the
    // error text still needs it.
    const std::optional<MultiRoomPeer> peerAtStart = m_state ? m_state->peerById(deviceId) : std::nullopt;
    const QString name = peerAtStart ? peerAtStart->name : QString();
    const qint64 percent = volumeDbToPercent(target);
    const std::function<bool(const MultiRoomState &)> isConfirmed = peerVolumeConfirmed(deviceId, percent);
    std::optional<QString> failure;
    try {
        co_await m_repository.setPeerVolume(address, deviceId, percent);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    if (!isCurrent()) {
        release();
        co_return;
    }
    // A member that reports no volume can never confirm one: its change falls back like any
    // other the player does not confirm in time.
    if (!failure) {
        const std::optional<MultiRoomState> confirmed = co_await _waitForConfirmedState(generation, address, isCurrent, isConfirmed);
        if (!self)
            co_return;
        if (!isCurrent()) {
            release();
            co_return;
        }
        if (confirmed) {
            // The pending value goes first and the token and timer next, so listeners see the
            // reported volume when _notify() runs.
            m_pendingPeerVolumeDb.remove(deviceId);
            release();
            _notify();
            co_return;
        }
        failure = peerFailureText(name, "音量设置未生效");
    }
    // Exceptions can carry blank messages; the member's name with a general text then keeps the
    // error readable.
    QString text = failure->trimmed();
    if (text.isEmpty())
        text = peerFailureText(name, "音量设置失败");
    // The fallback is stored as a pending value, so it shows until an accepted state reports the
    // member's volume. Releasing the token and timer is what lets _acceptState replace it.
    m_pendingPeerVolumeDb.insert(deviceId, previous);
    release();
    _notify();
    if (onError)
        onError(text);
}

void MultiRoomProvider::setExpanded(bool expanded)
{
    if (expanded == m_isExpanded || m_isDisposed)
        return;
    m_isExpanded = expanded;
    _notify();
}

void MultiRoomProvider::dispose()
{
    if (m_isDisposed)
        return;
    // Set before the rest so that nothing is announced from here on. Raising the generation and
    // tokens makes suspended coroutines stop at their next check, and the early return above lets
    // the destructor call this again.
    m_isDisposed = true;
    ++m_bindingGeneration;
    ++m_membershipToken;
    ++m_groupVolumeToken;
    _cancelTimers();
}
