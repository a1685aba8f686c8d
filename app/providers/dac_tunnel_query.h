#pragma once

#include "data/models/dac_audio_format_info.h"
#include "data/models/dac_device_identity.h"
#include "data/models/dac_output_port.h"
#include "data/models/dac_tunnel_message.h"

#include <QtCore/QString>

#include <optional>
#include <utility>

// What one read of the DAC's tunnel tells: any of the decode format, output port, identity,
// volume and input source.
struct DacTunnelSnapshot {
    std::optional<DacAudioFormatInfo> audioInfo;
    std::optional<DacOutputPort> outputPort;
    std::optional<DacDeviceIdentity> identity;
    std::optional<int> protocolVolume;
    std::optional<int> sourceKey;
    std::optional<QString> sourceLabel;
};

// A tunnel query sent and waiting for its answer, with the connection and source it was asked for.
struct DacPendingTunnelQuery {
    int id = 0;
    int command = 0;
    int generation = 0;
    std::optional<QString> deviceKey;
    std::optional<QString> sessionId;
    int notifySequence = 0;
    int sourceRevision = 0;
    std::optional<int> sourceId;
    bool fired = false;
    bool sent = false;
    std::optional<std::pair<DacTunnelMessage, DacTunnelSnapshot>> result;
};
