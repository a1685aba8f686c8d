#pragma once

#include <QtCore/QString>

#include <optional>

// The DAC's model and firmware, parsed from the text it reports (its friendly name or the
// tunnel's identity reply).
struct DacDeviceIdentity {
    QString rawText;
    QString modelName;
    std::optional<QString> modelFamily;
    QString firmwareVersion;

    // The firmware text of a DAC that reports none.
    static inline const QString kUnknownFirmware = QStringLiteral("未知");

    // "DAC-R4PRO V1.2.3" is model "DAC-R4PRO" with firmware "V1.2.3"; a text without a trailing
    // version must start with "DAC-". None for a blank text or a text that names no DAC.
    static std::optional<DacDeviceIdentity> parse(const QString &text,
                                                  const std::optional<QString> &fallbackFirmwareVersion = std::nullopt);
    // The DAC family of a model text ("DAC-R4PRO-B" is "DAC-R4PRO", "DAC-R4X" is "DAC-R4X");
    // none for a model that names no DAC.
    static std::optional<QString> modelFamilyFor(const std::optional<QString> &model);

    // The model name, trimmed and upper-cased, starts with "DAC-".
    bool hasReliableModel() const;

    QString toString() const;
    friend bool operator==(const DacDeviceIdentity &, const DacDeviceIdentity &) = default;
};

size_t qHash(const DacDeviceIdentity &identity, size_t seed = 0) noexcept;
