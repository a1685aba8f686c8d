#pragma once

#include "data/services/api_errors.h"
#include "data/services/device_answer.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

// One play sent to a streaming app on the player.
struct DevicePlay {
    virtual ~DevicePlay() = default;

    int generation = 0;
    QString requestId;    // the id the command was sent with
    QString effectiveId;  // the id the device answers under
    CancelToken cancelToken;
    nlohmann::ordered_json initialReply = nlohmann::ordered_json::object();
};

// What a streaming service adds to the run: how it asks again and how it reads the device's
// answers (its confirmation rule).
class DevicePlayConfirmation {
public:
    using Json = nlohmann::ordered_json;

    virtual ~DevicePlayConfirmation() = default;
    // The device's answer for the play so far.
    virtual QCoro::Task<DeviceAnswer> askResult(std::shared_ptr<DevicePlay> play) = 0;
    // The play's command once more; none when nothing came back.
    virtual QCoro::Task<DeviceAnswer> resend(std::shared_ptr<DevicePlay> play, QString reason) = 0;
    // The player has not yet confirmed (or refused) the play.
    virtual bool isPending(const DeviceAnswer &answer) const = 0;
    // An answer that says nothing of the play (the device no longer knows the id).
    virtual bool saysNothing(const Json &answer) const = 0;
    virtual void polled(const Json &answer) = 0;
    // The answer of a play a newer one superseded, and of one still pending at the deadline.
    virtual Json superseded(const DevicePlay &play) const = 0;
    virtual Json timedOut(const DevicePlay &play, const Json &latest) const = 0;
};

// One play at a time on a streaming app of the player. Each play takes the next generation and
// becomes the pending one; a newer play, or invalidate(), supersedes it: its request is cancelled
// and its poll ends at the next check. While the device answers pending, the poll asks for the
// result and re-sends the command at most twice until the service's rule sees it confirmed or
// the deadline passes.
class DevicePlayRun {
public:
    using Json = nlohmann::ordered_json;

    // The poll's pauses and limits; tests shorten them.
    struct Timing {
        int pollIntervalMs = 800;
        int deadlineMs = 20000;
        int firstResendMs = 3000;
        int nextResendMs = 4000;
    };
    void setTiming(Timing timing) { m_timing = timing; }
    Timing timing() const { return m_timing; }
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The play becomes the pending one under its request id; the one before is cancelled.
    void begin(DevicePlay &play, const QString &supersededReason);
    // The device accepted the play and answers under this id until it confirms it.
    void awaitConfirmation(DevicePlay &play, const QString &effectiveId, const Json &reply);
    // No newer play started since this one.
    bool isLatest(const DevicePlay &play) const { return play.generation == m_generation; }
    // The newest play and still the pending one.
    bool isCurrent(const DevicePlay &play) const { return isLatest(play) && m_pendingId == play.effectiveId; }
    // Nothing is pending any more, when the play is still the pending one.
    void finish(const DevicePlay &play);
    // Supersedes whatever play is pending.
    void invalidate(const QString &reason);

    // Polls until the rule sees the play confirmed, a newer play supersedes it, or the deadline passes.
    QCoro::Task<Json> pollUntilConfirmed(std::shared_ptr<DevicePlay> play, DevicePlayConfirmation &rule);

    std::optional<QString> pendingId() const { return m_pendingId; }
    int generation() const { return m_generation; }

private:
    qint64 now() const;

    int m_generation = 0;
    std::optional<QString> m_pendingId;
    std::optional<CancelToken> m_pendingCancelToken;
    Timing m_timing;
    std::function<qint64()> m_clock;
};
