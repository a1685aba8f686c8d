#pragma once

#include "data/models/dac_output_port.h"
#include "data/models/dac_source_mode.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class DacDeviceProvider;
struct ServiceInfo;

// The DAC home's own classification of the DAC's inputs, with the label and the three icons
// each kind is shown with.
struct DacInputKind {
    enum Value { usb, bluetooth, coa, wifi, opt, iis };
    Value value = usb;

    // Written in Chinese where the app localises it ("蓝牙").
    QString label() const;
    QString icon() const;
    QString selectedIcon() const;
    QString homeIcon() const;

    // The first of seven rules that holds; none for a text that names no known input.
    static std::optional<DacInputKind> fromText(const QString &text);
    // The mode's id and display label together.
    static std::optional<DacInputKind> fromMode(const DacSourceMode &mode);

    friend bool operator==(DacInputKind a, DacInputKind b) { return a.value == b.value; }
};

// The three output ports as the DAC home shows them, in the order of its sheet.
struct DacOutputKind {
    enum Value { rca, xlr, xlrRca };
    Value value = rca;

    DacOutputPort port() const;
    QString label() const;
    QString unselectedIcon() const;
    QString selectedIcon() const;
    QString homeIcon() const;

    static QList<DacOutputKind> all() { return {{rca}, {xlr}, {xlrRca}}; }
    static std::optional<DacOutputKind> fromPort(const std::optional<DacOutputPort> &port);

    friend bool operator==(DacOutputKind a, DacOutputKind b) { return a.value == b.value; }
};

// What the input card shows: a label and, when known, the kind.
struct DacCurrentInputSource {
    QString label = QStringLiteral("--");
    std::optional<DacInputKind> kind;
};

// One entry of the input sheet.
struct DacInputSourceOption {
    DacSourceMode mode;
    DacInputKind kind;
};

namespace DacHomeRules {

// The first mode of each kind in the DAC's order; Wi-Fi only as the first key-11 mode that reads as Wi-Fi.
QList<DacInputSourceOption> _inputSourceOptions(const QList<DacSourceMode> &modes);
DacCurrentInputSource _currentInputSource(const DacDeviceProvider &provider);
QString _displayDeviceModel(const DacDeviceProvider &provider);
// The model name remembered for a saved DAC, when it belongs to the device's model family.
std::optional<QString> _trustedCachedModelName(const std::optional<ServiceInfo> &device);
// One of the six known families by exact match or as a prefix before "-"; no pattern fallback.
std::optional<QString> _modelFamily(const QString &text);

} // namespace DacHomeRules
