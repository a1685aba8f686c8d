#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

namespace devicesim {

class DeviceSimulator;
struct SimBridges;

// The player's cloud-music request signer: POST /netease/openapi/sign. It signs the app's
// request with the player's own credentials and key, and sends the signed query back sealed
// to the key pair the app generated.
void installNetEaseSignRoute(DeviceSimulator &sim, const std::shared_ptr<SimBridges> &state);

// The player's signing key, made once per process: the fake catalogue checks the player's
// signatures with the public half (PEM, SubjectPublicKeyInfo).
QByteArray neteaseSignPublicKeyPem();

// The credentials the player signs with.
inline constexpr char kNetEaseSimAppId[] = "a5f0c3e1d2b4a6978e1f0c2d3b4a5968";
inline constexpr char kNetEaseSimAppSecret[] = "9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b";

} // namespace devicesim
