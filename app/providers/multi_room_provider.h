#pragma once

#include "data/models/multi_room_state.h"
#include "data/services/multi_room_service.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// The room-link state of the connected device: bound to one address at a time, it keeps the
// device's last accepted state and polls it, discovers linkable devices, changes and dissolves
// the group, and sets the group and member volumes ahead of the device (shown at once, sent
// after a pause, confirmed by re-reading the state). Results of a superseded binding or
// operation are dropped. The app root creates one and disposes it; the Device tab binds it.
class MultiRoomProvider : public QObject {
    Q_OBJECT
public:
    struct Timings {
        std::chrono::milliseconds poll{4000};
        // The poll of a player that has shown no room link (its state read failed, or it reports
        // the feature unavailable): it is asked again now and then, not every period.
        std::chrono::milliseconds idlePoll{30000};
        std::chrono::milliseconds confirmationWindow{4000};
        std::chrono::milliseconds confirmationPause{250};
        std::chrono::milliseconds discoverySettle{1200};
        std::chrono::milliseconds volumeDebounce{140};
    };
    static constexpr int kDefaultGroupVolumePercent = 67;
    using Clock = std::function<qint64()>;
    using ErrorCallback = std::function<void(const QString &message)>;

    explicit MultiRoomProvider(QObject *parent = nullptr);
    ~MultiRoomProvider() override;

    // Tests: a monotonic clock in milliseconds for the confirmation window, and shorter timings.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTimings(const Timings &timings) { m_timings = timings; }
    const Timings &timings() const { return m_timings; }
    MultiRoomRepository &repository() { return m_repository; }

    // ---- What the screens read.
    const std::optional<MultiRoomState> &state() const { return m_state; }
    const std::optional<QString> &deviceIp() const { return m_deviceIp; }
    bool isLoading() const { return m_isLoading; }
    bool isExpanded() const { return m_isExpanded; }
    bool isDisposed() const { return m_isDisposed; }
    bool isPolling() const;
    // The period the poll runs at now: the short one while the player shows a room link.
    std::chrono::milliseconds pollInterval() const;
    QList<MultiRoomPeer> selectedPeers() const;
    QStringList selectedPeerIds() const;
    QList<MultiRoomPeer> availablePeers() const;
    bool canEditMembers() const;
    bool canUnlink() const;
    bool canSetGroupVolume() const;
    bool isLinked() const;
    bool isSelectedPeerHost(const QString &host) const;
    int groupVolumeDb() const;
    int peerVolumeDb(const QString &deviceId) const;

    static int volumePercentToDb(qint64 percent);
    static qint64 volumeDbToPercent(qint64 db);

    // ---- Operations.
    // Completes when the first refresh of a new binding has ended; the same address does nothing.
    QCoro::Task<> bindDevice(std::optional<QString> address);
    QCoro::Task<bool> refreshState(bool silent = false);
    QCoro::Task<bool> discoverPeers();
    QCoro::Task<bool> setMembers(QStringList deviceIds, bool requireActiveSession);
    QCoro::Task<bool> unlink();
    // Shown at once; sent after the debounce; onError gets the failure text.
    void updateGroupVolumeDb(int db, ErrorCallback onError = {});
    void updatePeerVolumeDb(const QString &deviceId, int db, ErrorCallback onError = {});
    void setExpanded(bool expanded);
    // The poll rests while the app is in the background and resumes on its return.
    void setForeground(bool foreground);
    void dispose();

Q_SIGNALS:
    void changed();

private:
    struct InFlight;
    bool _isBindingCurrent(const QString &address, qint64 generation) const;
    bool _acceptFetchedState(const MultiRoomState &state, const QString &address, qint64 generation, qint64 request);
    void _acceptState(const MultiRoomState &state);
    QCoro::Task<bool> _performRefreshState(QString address, qint64 generation, bool silent);
    QCoro::Task<bool> _performDiscoverPeers(QString address, qint64 generation);
    QCoro::Task<std::optional<MultiRoomState>> _waitForConfirmedState(qint64 generation, QString address,
                                                                     const std::function<bool()> &isCurrent,
                                                                     const std::function<bool(const MultiRoomState &)> &isConfirmed);
    QCoro::Task<std::optional<MultiRoomState>> _changeMembership(QCoro::Task<MultiRoomState> send, QString address, qint64 generation,
                                                                 std::function<bool()> isCurrent,
                                                                 std::function<bool(const MultiRoomState &)> isConfirmed);
    QCoro::Task<> _sendGroupVolume(qint64 token, qint64 generation, QString address, int target,
                                   QHash<QString, int> snapshot, ErrorCallback onError);
    QCoro::Task<> _sendPeerVolume(QString deviceId, qint64 token, qint64 generation, QString address, QString host,
                                  int previous, int target, ErrorCallback onError);
    bool _isPeerVolumeOperationCurrent(const QString &deviceId, qint64 token, qint64 generation, const QString &address,
                                       const QString &host) const;
    std::function<bool()> _membershipCurrent(const QString &address, qint64 generation, qint64 token);
    std::function<bool()> _groupVolumeCurrent(const QString &address, qint64 generation, qint64 token);
    std::function<bool()> _peerVolumeCurrent(const QString &deviceId, qint64 token, qint64 generation, const QString &address,
                                             const QString &host);
    std::function<void()> _peerVolumeRelease(const QString &deviceId, qint64 token);
    void _startPoll();
    void _updatePollInterval();
    void _cancelTimers();
    void _notify();
    qint64 _now() const;

    MultiRoomRepository m_repository;
    Clock m_clock;
    Timings m_timings;
    std::optional<MultiRoomState> m_state;
    std::optional<QString> m_deviceIp;
    bool m_isLoading = false;
    bool m_isExpanded = false;
    bool m_isDisposed = false;
    bool m_foreground = true;
    std::optional<int> m_pendingGroupVolumeDb;
    QHash<QString, int> m_pendingPeerVolumeDb;
    QHash<QString, QTimer *> m_peerVolumeTimers;
    QHash<QString, qint64> m_peerVolumeTokens;
    // The value each member's change under way falls back to.
    QHash<QString, int> m_peerVolumeFallbacks;
    qint64 m_bindingGeneration = 0;
    qint64 m_stateRequestSeq = 0;
    qint64 m_acceptedStateRequest = 0;
    qint64 m_membershipToken = 0;
    qint64 m_groupVolumeToken = 0;
    int m_confirmationWaits = 0;
    QTimer *m_pollTimer = nullptr;
    QTimer *m_groupVolumeTimer = nullptr;
    std::shared_ptr<InFlight> m_refreshInFlight;
    std::shared_ptr<InFlight> m_discoveryInFlight;
};
