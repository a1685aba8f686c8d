#pragma once

#include "core/platform/rtc_states.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>

struct RtcDataChannelInit {
    bool ordered = true;
    int maxRetransmits = -1;
    int maxRetransmitTime = -1;
    QString protocol;
    bool negotiated = false;
    int id = -1;
};

class RtcDataChannel {
public:
    struct Listener {
        std::function<void(RtcDataChannelState state)> stateChanged;
        std::function<void(const QByteArray &data, bool isBinary)> messageReceived;
    };
    virtual ~RtcDataChannel() = default;
    virtual QString label() const = 0;
    virtual std::optional<RtcDataChannelState> state() const = 0;
    // Hands one text message to the channel without waiting for its delivery; false with an
    // error text when the channel refuses it.
    virtual bool sendText(const QString &text, QString *error = nullptr) = 0;
    virtual void close() = 0;
    virtual void setListener(Listener listener) = 0;
};
