#pragma once

// Helpers shared by the DAC state's source files for inputs and transport.
#include "core/utils/log_utils.h"
#include "providers/dac_device_provider.h"

#include <QtCore/QPointer>

namespace dacprovider {

inline void logLine(const QString &line) { LogUtils::i(QStringLiteral("[DacDeviceProvider] ") + line); }
inline void warnLine(const QString &line) { LogUtils::w(QStringLiteral("[DacDeviceProvider] ") + line); }

inline QString errorText(const std::exception &error) { return DacNetRemoteError::textOf(error); }

// Holds a place on a request chain and gives it back however the step ends.
struct ChainSlot {
    QPointer<DacSerialChain> chain;
    ~ChainSlot()
    {
        if (chain)
            chain->release();
    }
};

} // namespace dacprovider
