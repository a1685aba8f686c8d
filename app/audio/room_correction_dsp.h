#pragma once

#include "audio/ordered_variant_map.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <memory>

// A progress sink of the design: a phase text and its details.
using RoomCorrectionProgressCallback = std::function<void(const QString &phase, const OrderedVariantMap &details)>;

// One end of a message channel between the design runner and its worker: sending copies a plain
// value (or shares an implicitly shared one) to whoever listens at the other end.
class RoomCorrectionMessagePort {
public:
    RoomCorrectionMessagePort() = default;
    explicit RoomCorrectionMessagePort(std::function<void(const QVariant &)> send) : m_send(std::move(send)) {}
    bool isValid() const { return bool(m_send); }
    void send(const QVariant &message) const
    {
        if (m_send)
            m_send(message);
    }

private:
    std::function<void(const QVariant &)> m_send;
};

// Set by the runner when it gives a run up; the design checks it between its steps and in its long
// loops and then stops with RoomCorrectionDesignCancelledException.
class RoomCorrectionCancelFlag {
public:
    RoomCorrectionCancelFlag() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}
    void set() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isSet() const { return m_flag->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

Q_DECLARE_METATYPE(RoomCorrectionProgressCallback)
Q_DECLARE_METATYPE(RoomCorrectionMessagePort)
Q_DECLARE_METATYPE(RoomCorrectionCancelFlag)

namespace room_correction_keys {
// Keys of the design input that carry routines rather than data.
inline constexpr char localProgressCallback[] = "localProgressCallback";
inline constexpr char progressPort[] = "progressPort";
inline constexpr char cancelFlag[] = "cancelFlag";
} // namespace room_correction_keys

// Turns the sweep recordings of one room measurement into a pair of 4096-tap minimum-phase
// correction filters at 48 kHz with their preamp, figures and report curves. Pure and synchronous;
// every failure is an AudioFormatError with a fixed English text (a missing or mistyped key too),
// or RoomCorrectionDesignCancelledException when the input's cancel flag was set.
OrderedVariantMap designRoomCorrectionFilter(const QVariantMap &input);
