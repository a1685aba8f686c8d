#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

enum class KaraokeMode { original, guideVocal, instrumental };
enum class KaraokeAvailability { available, unsupported, unknown };

struct KaraokeModeWire {
    static std::optional<KaraokeMode> tryParse(const nlohmann::ordered_json *value);
    static QString toWire(KaraokeMode mode);
};

// The device's karaoke state for the song a streaming app on the device plays.
struct KaraokeState {
    qint64 code = 500;
    QString message;
    QString sourcePackage;
    QString songId;
    KaraokeAvailability availability = KaraokeAvailability::unknown;
    QList<KaraokeMode> supportedModes{KaraokeMode::original}; // a set in insertion order
    KaraokeMode requestedMode = KaraokeMode::original;
    KaraokeMode effectiveMode = KaraokeMode::original;
    bool switching = false;
    bool guideVocalVolumeAdjustable = false;
    double guideVocalVolume = 0.2;
    bool localVolumeAdjusting = false;

    static KaraokeState fromJson(const nlohmann::ordered_json &map);
    bool matches(const QString &package, const QString &id) const { return package == sourcePackage && id == songId; }
    KaraokeState copyWith(std::optional<double> volume, std::optional<bool> adjusting = std::nullopt,
                          std::optional<bool> switchingNow = std::nullopt) const;
};

struct RemoteInputEvent {
    QString type;
    QString requestId;
    std::optional<QString> fieldToken;
    qint64 fieldRevision = 0;
    QString currentText;
    qint64 selectionStart = -1;
    qint64 selectionEnd = -1;
    bool multiline = false;

    static RemoteInputEvent fromJson(const nlohmann::ordered_json &map);
    bool isRequest() const { return type == QLatin1String("remote_input_request"); }
    bool isClose() const { return type == QLatin1String("remote_input_close"); }
};

// The device's answer to the app's remote-input poll.
struct RemoteInputPollResult {
    qint64 code = -1;
    qint64 cursor = 0;
    QString message;
    std::optional<QString> errorCode;
    std::optional<RemoteInputEvent> event;

    static RemoteInputPollResult fromJson(const nlohmann::ordered_json &map);
    bool needsConnectionRegistration() const;
};
