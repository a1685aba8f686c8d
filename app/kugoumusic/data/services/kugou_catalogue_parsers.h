#pragma once

#include "kugoumusic/data/models/kugou_album_detail.h"
#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/models/kugou_featured_album_models.h"
#include "kugoumusic/data/models/kugou_home_album_models.h"
#include "kugoumusic/data/models/kugou_home_recommend_models.h"
#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/models/kugou_singer_models.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <initializer_list>

// The readers that turn the open API's catalogue replies into records. Each record has one
// alias table (field, the reply keys tried in order, the nested object it is merged with);
// the service answers in many shapes, and the first key that holds a value wins. Derived
// fields (singers, quality labels, the publish year) follow the value rules.
namespace KugouCatalogueParsers {

using Json = nlohmann::ordered_json;

// The object under the first present of the nested keys with the element's own keys laid over
// it, so a key at the element's top level wins. A non-object element reads as an empty object.
Json _mergedItem(const Json &element, std::initializer_list<const char *> nestedKeys);
// A list field: the first present key decides; a value that is not an array gives no elements.
Json _readList(const Json &data, std::initializer_list<const char *> keys);
// The trimmed year, else the first four characters of the publish time ("" when it is shorter).
QString _buildPublishYear(const QString &year, const QString &publishTime);

KugouHomeBanner _parseBanner(const Json &element);
KugouHomeAlbum _parseAlbum(const Json &element);
KugouHomeEditorPick _parseEditorsPick(const Json &element);
KugouAlbum _parsePerfectionAlbum(const Json &element);
KugouHomePlaylist _parsePlaylist(const Json &element);
KugouHomeRecommendPayload _parseHomeRecommend(const Json &data);

KugouCategory _parseCategory(const Json &element);
KugouSong _parseCategorySong(const Json &element);
KugouAlbum _parseCategoryAlbum(const Json &element);
// The category entries: the top-level list keys first, then the same keys one level down.
Json _extractCategoryMaps(const Json &data);

KugouFeaturedAlbumTagGroup _parseFeaturedAlbumTagGroup(const Json &element);
KugouFeaturedAlbumTag _parseFeaturedAlbumTag(const Json &element);
KugouFeaturedAlbum _parseFeaturedAlbum(const Json &element);

// The album object of an album reply: the nested album object with every reply key over it.
Json _albumObject(const Json &data);
// The first entry of the album's singer list, or an empty object.
Json _firstAlbumSinger(const Json &album);
// The album's own best label: the resolved label every song is ranked against.
QString _albumQualityLabel(const Json &album);
// The songs of an album reply, found by the nested list search.
Json _albumSongMaps(const Json &album);
KugouAlbumSong _parseAlbumSong(const Json &element, const QString &albumQualityLabel);
KugouAlbumDetail _parseAlbumDetail(const Json &album, const Json &songMaps);
// The [QualityData] object of one album reply, with the first 30 songs.
Json _albumQualityData(const QString &albumId, qint64 page, const Json &album, const Json &songMaps);
KugouPlaylistSong _parsePlaylistSong(const Json &element);

// The singer object of a profile reply: the entry under the id, the first entry or element,
// else the reply itself.
Json _resolveSingerInfoMap(const Json &data, const QString &singerId);
KugouSingerProfile _parseSingerInfo(const Json &singer);
KugouSingerSong _parseSingerSong(const Json &element);
KugouAlbum _parseSingerAlbum(const Json &element);

// "total", "count", ... when above 0, else the same inside "page_info", ..., else the default.
qint64 _extractSearchTotal(const Json &data, qint64 fallback = 0);
KugouSong _parseSearchSong(const Json &element);
KugouSearchSinger _parseSearchSinger(const Json &element);
KugouSearchAlbum _parseSearchAlbum(const Json &element);
KugouSearchPlaylist _parseSearchPlaylist(const Json &element);
// The hint texts in the order a depth-first walk meets them, repeats dropped, the first 20.
QStringList _extractSearchTipTexts(const Json &data);

// merged, when given, receives the element merged with its nested song object.
KugouSong _parseMineRecentSong(const Json &element, Json *merged = nullptr);
// The same merge read in place (the view refers to element), and the song read from it.
KugouOpenApiValues::MapView _mineRecentSongView(const Json &element);
KugouSong _parseMineRecentSong(const KugouOpenApiValues::MapView &object);
// The song id as that reads it, and the song read for a reader that has read the id already.
QString _mineRecentSongId(const KugouOpenApiValues::MapView &object);
KugouSong _parseMineRecentSong(const KugouOpenApiValues::MapView &object, QString songId);

} // namespace KugouCatalogueParsers
