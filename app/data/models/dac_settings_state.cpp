/*
 * Copies the settings state with selected changes and turns the numbers of a firmware check into
 * typed values. Only the name, the two busy flags and the error can change through copyWith; the
 * other fields carry over. fromProtocol accepts missing or out-of-range input and falls back to
 * defaults instead of failing.
 */
#include "data/models/dac_settings_state.h"
#include "core/utils/optional_text.h"

#include <algorithm>

DacSettingsState DacSettingsState::copyWith(const Changes &changes) const
{
    DacSettingsState s = *this;
    if (changes.deviceName)
        s.deviceName = *changes.deviceName;
    if (changes.isLoading)
        s.isLoading = *changes.isLoading;
    if (changes.isSavingName)
        s.isSavingName = *changes.isSavingName;
    if (changes.errorMessage)
        s.errorMessage = changes.errorMessage;
    // This comes after the assignment above, so the flag wins when both are given.
    if (changes.clearError)
        s.errorMessage.reset();
    return s;
}

QString toString(DacFirmwareUpdateState state)
{
    // The starting name also covers a value outside the enum, which no case would match.
    const char *name = "unknown";
    switch (state) {
    case DacFirmwareUpdateState::idle: name = "idle"; break;
    case DacFirmwareUpdateState::checking: name = "checking"; break;
    case DacFirmwareUpdateState::updateAvailable: name = "updateAvailable"; break;
    case DacFirmwareUpdateState::upToDate: name = "upToDate"; break;
    case DacFirmwareUpdateState::checkFailed: name = "checkFailed"; break;
    case DacFirmwareUpdateState::unknown: break;
    }
    return QStringLiteral("DacFirmwareUpdateState.") + QLatin1String(name);
}

DacFirmwareUpdateInfo DacFirmwareUpdateInfo::fromProtocol(std::optional<qint64> state, std::optional<QString> version,
                                                          std::optional<QString> summary, std::optional<qint64> progress,
                                                          std::optional<qint64> mandatory)
{
    DacFirmwareUpdateInfo info;
    // A missing state becomes -1, which no case handles, so it ends as unknown just like an
    // unlisted number such as 9.
    switch (state.value_or(-1)) {
    case 0: info.state = DacFirmwareUpdateState::idle; break;
    case 1: info.state = DacFirmwareUpdateState::checking; break;
    case 2: info.state = DacFirmwareUpdateState::updateAvailable; break;
    case 3: info.state = DacFirmwareUpdateState::upToDate; break;
    case 4: info.state = DacFirmwareUpdateState::checkFailed; break;
    default: info.state = DacFirmwareUpdateState::unknown; break;
    }
    info.version = trimmedNonBlank(version);
    info.summary = trimmedNonBlank(summary);
    // Clamping happens in 64 bits before the narrowing to int, so a huge value gives 100 and
    // cannot wrap around; a missing one gives 0.
    info.progress = progress ? int(std::clamp<qint64>(*progress, 0, 100)) : 0;
    // Only exactly 1 counts: a missing value, 0 and 2 all give false.
    info.mandatory = mandatory == 1;
    return info;
}
