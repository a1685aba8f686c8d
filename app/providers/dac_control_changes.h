#pragma once

#include "data/models/dac_playback_state.h"
#include "providers/dac_value_source.h"

#include <QtCore/QString>

#include <optional>

// The volume as it was before a change, restored when the change fails.
struct DacVolumeBefore {
    std::optional<int> raw;
    double percent = 50.0;
    std::optional<DacValueSource> source;
};

// An input source change on its way: the optimistic state and what the DAC has reported since.
struct DacSourceChange {
    int generation = 0;
    int revision = 0;
    int key = 0;
    bool changed = false;
    int notifyCount = 0;
    QString label;
    DacPlaybackState playback;
    std::optional<int> audioNotificationSourceId;
    bool audioNotificationApplied = false;
};
