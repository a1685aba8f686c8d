#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A tone-equaliser preset: ten gains in dB, 31 Hz to 16 kHz.
struct ToneEqualizerPreset {
    QString id;
    QString label;
    QList<int> gains;

    // The ten built-in presets in display order, "none" first and "classical" last.
    static const QList<ToneEqualizerPreset> &builtInPresets();
    // The first built-in preset whose gains equal the list; none unless it has exactly ten entries.
    static std::optional<ToneEqualizerPreset> matchBuiltIn(const QList<int> &gains);
    // Index among the built-in presets, -1 when unknown.
    static int indexOf(const QString &id);
};
