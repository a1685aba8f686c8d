#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <optional>

// The player's cloud-music playback-quality preference, in declaration order (index 0 to 8).
// Each value's wire form, sent to the player, is its name.
enum class NetEasePlaybackQualityPreference { standard, exhigh, lossless, hires, jyeffect, sky, dolby, vivid, jymaster };

namespace NetEasePlaybackQuality {

using Json = nlohmann::ordered_json;
using Preference = NetEasePlaybackQualityPreference;

QString wireValue(Preference preference);
// "NetEasePlaybackQualityPreference." and the value's name.
QString toString(Preference preference);
// Trimmed, lower-cased, "-" read as "_": "Hi-Res" is hires, "MASTER" and "master_first" jymaster,
// "dolby_first" dolby. None for anything else.
std::optional<Preference> fromWireValue(const std::optional<QString> &text);
// The preference a player answer names: its qualityKey (in data, then at the top), else its
// preference the same way.
std::optional<Preference> fromResponse(const std::optional<Json> &answer);
// The preferences a player answer lists under supportedQualities, without repeats, in order;
// empty when there is no list.
QList<Preference> supportedFromResponse(const std::optional<Json> &answer);

} // namespace NetEasePlaybackQuality
