/*
 * Builds the table of equaliser presets on first use and looks entries up in it by gains or by id.
 */
#include "data/models/tone_equalizer_preset.h"

namespace {

ToneEqualizerPreset preset(const char *id, QList<int> gains)
{
    return ToneEqualizerPreset{QString::fromLatin1(id), QString::fromLatin1(id), std::move(gains)};
}

} // namespace

const QList<ToneEqualizerPreset> &ToneEqualizerPreset::builtInPresets()
{
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid. The order counts: indexOf gives positions in this list, so an entry inserted in
    // the middle shifts the later indexes.
    static const QList<ToneEqualizerPreset> presets{
        preset("none", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        preset("bass", {6, 4, 3, 3, 2, 0, 0, 0, 0, 0}),
        preset("live", {3, 3, 2, 1, 1, -1, -2, -2, 1, 1}),
        preset("rock", {4, 2, -2, 4, -1, 1, 3, 4, 5, 5}),
        preset("pop", {2, 1, 0, -2, -3, -3, -2, 0, 1, 2}),
        preset("vocal", {0, -1, -2, -2, -1, 2, 3, 2, 0, -1}),
        preset("jazz", {1, 2, 2, 1, 0, 1, 2, 1, 1, 0}),
        preset("electronic", {5, 6, 3, 0, -2, -1, 1, 3, 4, 3}),
        preset("clear", {0, 0, -1, -2, -2, 0, 2, 3, 2, 1}),
        preset("classical", {0, 0, 0, 0, 0, 0, -3, -3, -3, -4}),
    };
    return presets;
}

std::optional<ToneEqualizerPreset> ToneEqualizerPreset::matchBuiltIn(const QList<int> &gains)
{
    if (gains.size() != 10)
        return std::nullopt;
    for (const ToneEqualizerPreset &p : builtInPresets()) {
        // The comparison is exact and ordered: ten zeros give "none", while one band off by 1 dB
        // gives no match.
        if (p.gains == gains)
            return p;
    }
    return std::nullopt;
}

int ToneEqualizerPreset::indexOf(const QString &id)
{
    const auto &presets = builtInPresets();
    for (int i = 0; i < presets.size(); ++i) {
        if (presets.at(i).id == id)
            return i;
    }
    return -1;
}
