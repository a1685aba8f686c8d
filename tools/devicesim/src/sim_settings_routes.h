#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <functional>

#include <memory>

namespace devicesim {

class DeviceSimulator;

// The two product lines answer the settings API with different groups and audio routes.
enum class SimSeries {
    networkPlayer, // line and USB DAC outputs, no input switch, no gain, no ambient light
    allInOne,      // inputs (USB-B, optical, coaxial, Bluetooth), amplified outputs, output gain, ambient light
};

struct SimAudioPort {
    QString id;
    QString uiType;
    bool available = true;
};

// The player's settings: the groups of /settings/get_info, the audio routes and the volume
// rules, changed by /settings/command (HTTP or WebSocket) and the audio route endpoints.
struct SimSettings {
    SimSeries series = SimSeries::networkPlayer;
    // about, audio, common, display, dsd, network; inout is built from the route state.
    nlohmann::ordered_json groups;

    QString input;
    QString output;
    QList<SimAudioPort> inputPorts;
    QList<SimAudioPort> outputPorts;
    bool gainSupported = false;
    int gainDb = 0;
    int gainMinDb = 0;
    int gainMaxDb = 13;

    int numFilter = 0;
    int dsdOutputMode = 1; // 0 DSD, 1 D2P, 2 DOP
    bool digitalFixedVolume = false;
    bool isAudioDirect = false;
    int volumeControlMode = 0;
    int volume = 40;         // 0..64
    int maxVolumeLimit = 0;  // dB, -64..0
    bool canFixSampling = true;
    QString maxFixSampling = QStringLiteral("PCM_192000"); // empty: the answer names no maximum
    // Where the fixed-rate answer comes from: the audio status over HTTP, or only the WebSocket
    // query, answered after a delay.
    bool fixSamplingInStatus = true;
    int fixSamplingWebSocketDelayMs = 0;

    // Faults.
    bool refuseCommands = false;   // every command answers code 0 and changes nothing
    bool oldFirmware = false;      // answers code 200 without data, and knows no ambient light or styles 5 and 6
    bool hangUpOnRestart = true;   // the player drops the connection right after a restart request
    bool unconfirmedRoutes = false; // route changes are accepted but never confirmed
    int routeApplyDelayMs = 0;      // route changes are accepted unconfirmed and take effect this much later
    bool refuseRouteSwitch = false; // route changes are refused (accepted false, code 0)
    QString inputError;             // the "error" of the input and output selections of the status
    QString outputError;
    bool acceptWithoutApplying = false; // settings commands answer success and change nothing, so a re-read shows the old values

    // A scripted rename over the WebSocket (sim_device_tab_script.h): when set, it answers the
    // rename itself, possibly later, instead of the immediate push.
    std::function<void(const QString &name)> scriptedWebSocketRename;

    // What the app did.
    QStringList operates;  // every settings command, HTTP or WebSocket, in order
    int restarts = 0;
    int factoryResets = 0;  // {"type":"restoreFactory"} received on the WebSocket
    int closeRequests = 0;

    void reset(SimSeries series);
    // Whether the player has an ambient light: its display group says so, else its series does.
    bool hasAmbientLight() const;
    bool outputHasLocalVolume() const;
    int volumeLockReason() const;
    bool canAdjustVolume() const;
    nlohmann::ordered_json infoJson() const;
    nlohmann::ordered_json audioStatusData() const;
    // Applies one command; the reply body and the WebSocket texts the player pushes after it.
    nlohmann::ordered_json applyCommand(const nlohmann::ordered_json &command, QStringList *pushes);
};

std::shared_ptr<SimSettings> installSettingsRoutes(DeviceSimulator &sim);

} // namespace devicesim
