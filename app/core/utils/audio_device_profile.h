#pragma once

#include <QString>

#include <optional>

enum class AudioDeviceSeries { ulva, corvi40, other };

// Model rules of the audio input/output sheet and the key its settings are bound under.
class AudioDeviceProfile
{
public:
    static QString normalizeModel(const std::optional<QString> &model);
    static AudioDeviceSeries resolveSeries(const std::optional<QString> &model);
    static QString buildDeviceKey(const QString &ip, const std::optional<QString> &model, const std::optional<QString> &sn);
};
