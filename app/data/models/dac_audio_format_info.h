#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

// The DAC's current decode format, from its tunnel reply to the query 100:
// 100, three letters of the format, the sample rate in Hz as four big-endian bytes.
struct DacAudioFormatInfo {
    // "PCM", "DSD", "DOP" or "MQA".
    QString format;
    int sampleRate = 0;
    // "44.1", "96", "DSD256".
    QString rateLabel;
    // "kHz", or empty for a DSD multiple.
    QString unit;
    // The value belongs to an earlier input source and awaits confirmation.
    bool isStale = false;

    // The record of a decode-format reply, or none when the value is not one.
    static std::optional<DacAudioFormatInfo> parse(const QVariant &raw);

    // "44.1 kHz", "DSD256".
    QString compactLabel() const;
    // The same values, marked stale.
    DacAudioFormatInfo copyWith() const;

    QString toString() const;
    friend bool operator==(const DacAudioFormatInfo &, const DacAudioFormatInfo &) = default;
};
