#pragma once

#include <QtCore/QString>

#include <optional>

// One input source of the DAC, an entry of its list of valid modes.
struct DacSourceMode {
    // The value written to and read from the DAC's mode node for this source.
    int key = 0;
    // The DAC's own name of the input, trimmed; empty when absent.
    QString id;
    // The name to show, trimmed; empty when absent.
    QString label;
    bool selectable = false;
    bool streamable = false;
    std::optional<int> modeType;

    // The label, else the id, else the key in decimal.
    QString displayLabel() const;

    friend bool operator==(const DacSourceMode &, const DacSourceMode &) = default;
};
