#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

// The rules every Kugou parser applies to qualities, singers and picture addresses, so that all
// Kugou screens show one quality badge per item (the best it offers), one clean singer list per
// song and https pictures.
namespace KugouValueRules {

using Json = nlohmann::ordered_json;

// Which copy of the quality classification a caller uses. The service's parsers use the full
// one; the search results and the home state read codes lower-cased only ("hi-res" is a code
// there, "hi_res" is not); the album and playlist song rows know only the four top labels; the
// account's lists know the four top labels by their own words ("super" there is 超母带).
enum class QualityLabelMode { service, list, detail, account };

// The display label of a quality code or word ("flac" → "无损", "hires" → "Hi-Res", ...); a text
// no rule knows comes back trimmed as it was, and a blank one as "".
QString _normalizeQualityLabel(const QString &label, QualityLabelMode mode = QualityLabelMode::service);
// 700 for "DSD" down to 100 for "全景声"; 0 for any text no rule knows.
int _qualityLabelRank(const QString &label);
// The best label an item names: its own label, its highest quality, every offered quality and
// then the fallbacks; a later candidate wins only on a strictly higher rank. "" when it names none.
QString _resolvePreferredQualityLabel(const Json &item, const QStringList &fallbackLabels = {});
QString _resolvePreferredQualityLabel(const KugouOpenApiValues::MapView &item, const QStringList &fallbackLabels = {});
// The item's offered qualities under the first of its list keys.
QStringList _readStringList(const Json &item);
QStringList _readStringList(const KugouOpenApiValues::MapView &item);
// A list as texts, or a text such as "['flac', 'tape_192khz']" split at , ， 、 ; / | runs.
QStringList _asFlexibleStringList(const Json &value);
QStringList _asStringList(const Json &value);
// Trimmed, with matching single or double quotes around it taken off, pair by pair.
QString _trimQualityListItem(const QString &text);

// The singers of a song: its singer list, else its own singer fields; de-duplicated.
QList<KugouSongSinger> _parseSongSingers(const Json &song);
QList<KugouSongSinger> _parseSongSingers(const KugouOpenApiValues::MapView &song);
// The keys a song's singer names are read from when it has no singer list, in order.
const KugouOpenApiValues::KeyList &_songSingerNameKeys();
// The same for a reader that has looked up the first of those keys (or of the first few of them)
// already: nameValue is the value it found, nullptr for none (the keys are looked up again).
QList<KugouSongSinger> _parseSongSingers(const KugouOpenApiValues::MapView &song, const KugouOpenApiValues::Json *nameValue);
// Names split at / ／ 、 , ， with any blanks around them; nothing else splits a name.
QStringList _splitSingerNames(const QString &text);
// First of each "id:<id>" or, without an id, "name:<lower-cased name>"; singers with neither dropped.
QList<KugouSongSinger> _dedupeSongSingers(const QList<KugouSongSinger> &singers);
// The names joined with " / ", or the fallback when none is left.
QString _songSingerDisplayName(const QList<KugouSongSinger> &singers, const QString &fallback);
QString _songSingerFirstId(const QList<KugouSongSinger> &singers);

// "{size}" becomes 1024, "//" gets "https:" in front and "http://" becomes "https://".
QString _normalizeImage(const QString &address);
// _normalizeImage(_asString(value)), made from the value's text in one piece.
QString _normalizeImageOf(const KugouOpenApiValues::Json *value);

} // namespace KugouValueRules
