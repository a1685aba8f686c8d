#pragma once

#include <stdexcept>

// A failure of a session step whose cause is the session's state, not the device.
class RemoteWebRtcStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
