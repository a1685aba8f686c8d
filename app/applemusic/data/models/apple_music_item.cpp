#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"

#include "core/utils/peer_time.h"
#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

#include <string_view>

using Json = nlohmann::ordered_json;

namespace {

const Json &member(const Json &object, const char *key) { return AppleMusicItem::_member(object, key); }

QString text(const Json &object, const char *key) { return AppleMusicItem::_safeString(member(object, key)); }

// The object rule without a copy: the value itself when it is an object, else one empty object.
const Json &objectOf(const Json &value)
{
    static const Json kEmpty = Json::object();
    return value.is_object() ? value : kEmpty;
}

// The first of the keys whose text is not empty; later keys are not looked up once one is found.
QString firstText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        QString candidate = text(object, key);
        if (!candidate.isEmpty())
            return candidate;
    }
    return QString();
}

bool isSongLike(const QString &type) { return type.toLower().contains(QLatin1String("song")); }

// The three playability facts and the song id, the same for both records.
void readPlayability(AppleMusicPlayability &p, const Json &attributes, const QString &id, const QString &type)
{
    const Json &playParams = objectOf(member(attributes, "playParams"));
    p.playabilityKnown = isSongLike(type);
    p.isPlayable = AppleMusicItem::_safeBool(member(attributes, "isPlayable")).value_or(true);
    p.playableSongId = AppleMusicItem::_extractPlayableSongId(playParams, id, type);
    p.hasPlayParameters = p.playabilityKnown && !playParams.empty();
}

template<typename Record>
QList<Record> readList(const Json &list)
{
    QList<Record> records;
    if (!list.is_array())
        return records;
    records.reserve(qsizetype(list.size()));
    for (const Json &element : list) {
        const Json &object = objectOf(element);
        if (!object.empty())
            records.append(Record::fromApi(object));
    }
    return records;
}

QString durationTextOf(qint64 ms)
{
    if (ms < 1 || !PeerTime::ms(ms))
        return PeerTime::unknownText();
    const qint64 seconds = ms / 1000;
    const int rest = int(seconds % 60);
    QString duration = QString::number(seconds / 60);
    duration += u':';
    duration += QChar(u'0' + rest / 10);
    duration += QChar(u'0' + rest % 10);
    return duration;
}

QString resolveSongId(const QString &playableSongId, const QString &id)
{
    const QString playable = playableSongId.trimmed();
    return playable.isEmpty() ? id.trimmed() : playable;
}

} // namespace

QString AppleMusicItem::_safeString(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string()) {
        const std::string &utf8 = value.get_ref<const std::string &>();
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<bool> AppleMusicItem::_safeBool(const Json &value)
{
    if (const std::optional<bool> flag = JsonValueReaders::_flagOrNumber(&value))
        return flag;
    if (value.is_null())
        return std::nullopt;
    const QString flag = _safeString(value).trimmed().toLower();
    if (flag == QLatin1String("true") || flag == QLatin1String("1") || flag == QLatin1String("yes"))
        return true;
    if (flag == QLatin1String("false") || flag == QLatin1String("0") || flag == QLatin1String("no"))
        return false;
    return std::nullopt;
}

const Json &AppleMusicItem::_member(const Json &object, const char *key)
{
    static const Json kNull;
    if (!object.is_object())
        return kNull;
    // The lengths are compared before the texts: most keys of a resource differ in length.
    const std::string_view wanted(key);
    for (const auto &[name, value] : object.get_ref<const Json::object_t &>()) {
        if (name.size() == wanted.size() && std::string_view(name) == wanted)
            return value;
    }
    return kNull;
}

Json AppleMusicItem::_toMap(const Json &value)
{
    // Keys of a JSON object are always texts, so no key needs turning into one.
    return value.is_object() ? value : Json::object();
}

QString AppleMusicItem::_extractPlayableSongId(const Json &playParams, const QString &ownId, const QString &type)
{
    if (!isSongLike(type))
        return QString();
    for (const char *key : {"catalogId", "globalId"}) {
        QString candidate = text(playParams, key).trimmed();
        if (!candidate.isEmpty())
            return candidate;
    }
    if (text(playParams, "kind").toLower().contains(QLatin1String("song"))) {
        QString kindId = text(playParams, "id").trimmed();
        if (!kindId.isEmpty())
            return kindId;
    }
    QString own = ownId.trimmed();
    return own.isEmpty() ? QString() : own;
}

QString AppleMusicItem::_resolveArtworkUrl(const Json &attributes, int size)
{
    const Json &artwork = objectOf(member(attributes, "artwork"));
    const QString url = text(artwork, "url");
    if (artwork.empty() || url.isEmpty())
        return QString();
    return _fillArtworkUrl(url, size);
}

QString AppleMusicItem::_fillArtworkUrl(const QString &url, int size)
{
    // One pass over the address: the size and format put in for "{w}", "{h}" and "{f}" contain no
    // brace, so no placeholder can arise from a filled one.
    const QString side = QString::number(size);
    QString filled;
    filled.reserve(url.size() + 8);
    const QChar *chars = url.constData();
    const qsizetype length = url.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 2 < length; ++i) {
        if (chars[i] != u'{' || chars[i + 2] != u'}')
            continue;
        const QChar name = chars[i + 1];
        if (name != u'w' && name != u'h' && name != u'f')
            continue;
        filled.append(chars + copied, i - copied);
        if (name == u'f')
            filled.append(QLatin1String("jpg"));
        else
            filled.append(side);
        copied = i + 3;
        i += 2;
    }
    if (copied == 0)
        return url;
    filled.append(chars + copied, length - copied);
    return filled;
}

QString AppleMusicItem::typeLabelOf(const QString &type)
{
    if (type == QLatin1String("songs"))
        return QStringLiteral("单曲");
    if (type == QLatin1String("albums"))
        return QStringLiteral("专辑");
    if (type == QLatin1String("playlists"))
        return QStringLiteral("歌单");
    if (type == QLatin1String("artists"))
        return QStringLiteral("艺人");
    return QString();
}

AppleMusicItem AppleMusicItem::fromApi(const Json &object)
{
    const Json &attributes = objectOf(member(object, "attributes"));
    AppleMusicItem item;
    item.type = text(object, "type");
    if (item.type.isEmpty())
        item.type = QStringLiteral("unknown");
    item.id = text(object, "id");
    readPlayability(item, attributes, item.id, item.type);
    item.title = firstText(attributes, {"name", "title", "playlistName"});
    if (item.title.isEmpty())
        item.title = QStringLiteral("未知标题");
    QString subtitle = firstText(attributes, {"artistName", "curatorName", "albumName"});
    if (subtitle.isEmpty())
        subtitle = text(objectOf(member(attributes, "shortDescription")), "standard");
    if (subtitle.isEmpty()) {
        const Json &description = member(attributes, "description");
        subtitle = description.is_string() ? _safeString(description) : text(objectOf(description), "standard");
    }
    if (!subtitle.isEmpty())
        item.subtitle = subtitle;
    item.artworkUrl = _resolveArtworkUrl(attributes, 360);
    item.url = text(attributes, "url");
    item.typeLabel = typeLabelOf(item.type);
    item.releaseDate = text(attributes, "releaseDate");
    return item;
}

QList<AppleMusicItem> AppleMusicItem::fromApiList(const Json &list) { return readList<AppleMusicItem>(list); }

AppleMusicItem AppleMusicItem::copyWith(const Changes &c) const
{
    AppleMusicItem copy = *this;
    copy.type = c.type.value_or(type);
    copy.title = c.title.value_or(title);
    copy.subtitle = c.subtitle.value_or(subtitle);
    copy.artworkUrl = c.artworkUrl.value_or(artworkUrl);
    copy.playableSongId = c.playableSongId.value_or(playableSongId);
    copy.sourceStorefront = c.sourceStorefront.value_or(sourceStorefront);
    copy.playabilityKnown = c.playabilityKnown.value_or(playabilityKnown);
    copy.hasPlayParameters = c.hasPlayParameters.value_or(hasPlayParameters);
    copy.isPlayable = c.isPlayable.value_or(isPlayable);
    return copy;
}

QString AppleMusicItem::resolvedSongId() const { return resolveSongId(playableSongId, id); }

AppleMusicTrack AppleMusicTrack::fromApi(const Json &object)
{
    const Json &attributes = objectOf(member(object, "attributes"));
    AppleMusicTrack track;
    track.type = text(object, "type");
    track.id = text(object, "id");
    readPlayability(track, attributes, track.id, track.type);
    track.title = firstText(attributes, {"name", "title"});
    if (track.title.isEmpty())
        track.title = QStringLiteral("未知曲目");
    track.artistName = text(attributes, "artistName");
    track.albumName = text(attributes, "albumName");
    if (!track.artistName.isEmpty())
        track.subtitle = track.artistName;
    else if (!track.albumName.isEmpty())
        track.subtitle = track.albumName;
    track.targetUrl = text(attributes, "url");
    track.artworkUrl = AppleMusicItem::_resolveArtworkUrl(attributes, 200);
    const Json &duration = member(attributes, "durationInMillis");
    track.durationMs = _parseDurationMs(duration);
    track.durationText = durationTextOf(track.durationMs);
    return track;
}

QList<AppleMusicTrack> AppleMusicTrack::fromApiList(const Json &list) { return readList<AppleMusicTrack>(list); }

AppleMusicTrack AppleMusicTrack::copyWith(const Changes &c) const
{
    AppleMusicTrack copy = *this;
    copy.title = c.title.value_or(title);
    copy.subtitle = c.subtitle.value_or(subtitle);
    copy.artistName = c.artistName.value_or(artistName);
    copy.albumName = c.albumName.value_or(albumName);
    copy.targetUrl = c.targetUrl.value_or(targetUrl);
    copy.playableSongId = c.playableSongId.value_or(playableSongId);
    copy.playabilityKnown = c.playabilityKnown.value_or(playabilityKnown);
    copy.hasPlayParameters = c.hasPlayParameters.value_or(hasPlayParameters);
    copy.isPlayable = c.isPlayable.value_or(isPlayable);
    return copy;
}

QString AppleMusicTrack::resolvedSongId() const { return resolveSongId(playableSongId, id); }

qint64 AppleMusicTrack::_parseDurationMs(const Json &value)
{
    // A duration out of range (negative, not finite, beyond the sane bound) reads as none.
    if (value.is_number())
        return PeerTime::readMs(value).value_or(0);
    if (value.is_null())
        return 0;
    bool ok = false;
    const qint64 parsed = AppleMusicItem::_safeString(value).trimmed().toLongLong(&ok);
    return ok ? PeerTime::ms(parsed).value_or(0) : 0;
}
