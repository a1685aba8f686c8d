/*
 * Turns the JSON reported for a song into one record and works out from it which streaming service
 * the song belongs to and under what id. fromJson reads a field under several key names, falls
 * back to a description text for trial data, and reads the source before the song path because the
 * source picks the id extractor. The path it then stores, a service prefix plus the id, is what
 * the service tests and extractors read back later. Equality and hashing go through one shared
 * field list, so they cannot drift apart. The matcher at the end uses the same tests and
 * extractors to tell whether a recent item is the one playing.
 */
#include "data/models/third_party_music_info.h"

#include "core/utils/peer_time.h"
#include "data/models/json_value_readers.h"
#include "data/models/music_model.h"
#include "data/models/recent_music_source_resolver.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>

using Json = ThirdPartyMusicInfo::Json;

namespace {

QString fromStd(const std::string &s) { return JsonValueReaders::fromStd(s); }
constexpr auto textOf = &JsonValueReaders::_readNonNullText;

// The value of the first key present in the object, null included; later keys are not looked at.
const Json *firstPresent(const Json &map, std::initializer_list<const char *> keys, bool *found = nullptr)
{
    if (found)
        *found = false;
    if (!map.is_object())
        return nullptr;
    for (const char *key : keys) {
        const auto it = map.find(key);
        if (it != map.end()) {
            if (found)
                *found = true;
            // The pointer refers into the map itself, so it must be used before the map changes or
            // goes away.
            return &*it;
        }
    }
    return nullptr;
}

// Mostly U+FFFD: a title the device decoded in the wrong character set, not worth showing.
std::optional<QString> displayTextOf(const Json *value)
{
    std::optional<QString> t = textOf(value);
    if (!t)
        return t;
    int nonBlank = 0;
    int replacement = 0;
    for (const QChar c : *t) {
        if (c.isSpace())
            continue;
        ++nonBlank;
        if (c.unicode() == 0xFFFD)
            ++replacement;
    }
    // Both conditions must hold: one bad character never drops a title, and two drop it only when
    // they make up half of the non-blank text. Two among four characters give none, two among five
    // are kept.
    if (replacement >= 2 && replacement * 2 >= nonBlank)
        return std::nullopt;
    return t;
}

std::optional<qint64> intOfText(const QString &text)
{
    return JsonValueReaders::parseInteger(text);
}

// Numbers and numeric strings both give an integer; null, booleans, arrays and objects give none.
std::optional<qint64> intOf(const Json *value)
{
    if (!value)
        return std::nullopt;
    // The unsigned test comes first because is_number_integer is true for unsigned values too. A
    // value above the signed range is held at the maximum instead of wrapping to a negative
    // number.
    if (value->is_number_unsigned()) {
        const quint64 u = value->get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // NaN and the infinities have no integer form, so they are turned away before rounding.
        if (!std::isfinite(d))
            return std::nullopt;
        // Rounding first makes 2.6 read as 3; truncation alone would give 2.
        return JsonValueReaders::truncateReal(std::round(d));
    }
    if (value->is_string())
        return intOfText(fromStd(value->get_ref<const std::string &>()));
    return std::nullopt;
}

// Text outside these eight words gives none rather than false, so a caller can still try another
// source for the answer.
std::optional<bool> boolOfText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("y"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("n"))
        return false;
    return std::nullopt;
}

// Any non-zero integer is true, so the number 2 reads as true while the text "2" gives none.
// Floating-point numbers give none.
std::optional<bool> boolOf(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_integer() || value->is_number_unsigned())
        return value->get<qint64>() != 0;
    if (value->is_string())
        return boolOfText(fromStd(value->get_ref<const std::string &>()));
    return std::nullopt;
}

std::optional<qint64> bitRateOf(const Json *value)
{
    const std::optional<qint64> v = intOf(value);
    if (!v || *v <= 0)
        return std::nullopt;
    // Some firmware reports bits per second.
    if (*v >= 10000)
        return qint64(std::llround(double(*v) / 1000.0));
    return v;
}

std::optional<double> sampleRateOfInt(qint64 v)
{
    // 1000 and up are hertz, smaller values kilohertz.
    return v >= 1000 ? double(v) / 1000.0 : double(v);
}

// A value written with a fraction is taken as kilohertz as it stands; only whole numbers go
// through the hertz test. The text "44.1" and the text "44100" therefore both give 44.1.
std::optional<double> sampleRateOf(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_float())
        return value->get<double>();
    if (value->is_number_integer() || value->is_number_unsigned())
        return sampleRateOfInt(value->get<qint64>());
    if (value->is_string()) {
        const QString t = fromStd(value->get_ref<const std::string &>()).trimmed();
        if (t.contains(QLatin1Char('.'))) {
            bool ok = false;
            const double d = t.toDouble(&ok);
            return ok ? std::optional<double>(d) : std::nullopt;
        }
        const std::optional<qint64> i = intOfText(t);
        return i ? sampleRateOfInt(*i) : std::nullopt;
    }
    return std::nullopt;
}

// Goes on to the next key when a value yields no text, where firstPresent settles on the first key
// present whatever it holds.
std::optional<QString> firstUsableText(const Json &map, std::initializer_list<const char *> keys)
{
    if (!map.is_object())
        return std::nullopt;
    for (const char *key : keys) {
        const auto it = map.find(key);
        if (it == map.end())
            continue;
        if (std::optional<QString> t = textOf(&*it))
            return t;
    }
    return std::nullopt;
}

bool isDescriptionSeparator(QChar c)
{
    return c == QLatin1Char(';') || c == QLatin1Char('|') || c == QLatin1Char(',') || c.isSpace();
}

// "key=value" pairs separated by ";", "|", "," or white space; the first of the keys found gives the value.
std::optional<QString> descriptionValue(const std::optional<QString> &description, std::initializer_list<const char *> keys)
{
    if (!description || description->isEmpty())
        return std::nullopt;
    const QString &d = *description;
    // The order of the keys decides, not the order of the pairs in the text: a later key is
    // searched only when the earlier one occurs nowhere as a whole key.
    for (const char *key : keys) {
        const QString k = QLatin1String(key) + QLatin1Char('=');
        qsizetype from = 0;
        while (true) {
            const qsizetype at = d.indexOf(k, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            // The key must stand at the start or right after a separator. Without this,
            // "kugouAudition=" would be found inside "isKugouAudition=1".
            if (at == 0 || isDescriptionSeparator(d.at(at - 1))) {
                qsizetype end = at + k.size();
                while (end < d.size() && !isDescriptionSeparator(d.at(end)))
                    ++end;
                // The value can be empty, as in "isAudition=;x=1". That still ends the search, and
                // boolOfText then reads it as none.
                return d.mid(at + k.size(), end - at - k.size());
            }
            // The hit was only the tail of a longer key, so the search goes on one character
            // further.
            from = at + 1;
        }
    }
    return std::nullopt;
}

// None and blank text both become the empty string, so a caller that compares two results has to
// rule out empty ones itself.
QString lowerTrimmed(const std::optional<QString> &t) { return t ? t->trimmed().toLower() : QString(); }

char16_t asciiLower(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; }

// Whether the trimmed, lower-cased text equals the lower-case ASCII target, or starts with it
// for a prefix. Compared in place while the text is ASCII, where each character lower-cases to
// one; from the first other character on, the text is lower-cased in full.
bool lowerTrimmedIs(const std::optional<QString> &t, QLatin1String target, bool prefix = false)
{
    if (!t)
        return false;
    const QStringView v = QStringView(*t).trimmed();
    // Needed because some characters outside ASCII lower-case into it: the Kelvin sign U+212A
    // becomes "k", which a comparison in place would miss.
    const auto inFull = [&] {
        const QString lower = lowerTrimmed(t);
        return prefix ? lower.startsWith(target) : lower == target;
    };
    const qsizetype n = std::min(v.size(), target.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = v[i].unicode();
        if (u >= 0x80)
            return inFull();
        if (asciiLower(u) != char16_t(uchar(target[i].toLatin1())))
            return false;
    }
    // All characters compared so far agree. A prefix needs only enough text, and a text no longer
    // than the target is equal only when the lengths are the same.
    if (v.size() <= target.size() || prefix)
        return v.size() >= target.size();
    // The text is longer than the target here. If the rest is ASCII too, lower-casing keeps its
    // length and it cannot be equal; any other character in the rest leaves the decision to the
    // full form.
    for (const QChar c : v.mid(n))
        if (c.unicode() >= 0x80)
            return inFull();
    return false;
}

// Compared in place while the text is ASCII; the full case folding decides from the first
// other character on.
bool startsWithLower(const QString &text, const char *prefix)
{
    const QLatin1String p(prefix);
    // A text shorter than the prefix goes to the full comparison, so the loop below never indexes
    // past its end.
    if (text.size() < p.size())
        return text.startsWith(p, Qt::CaseInsensitive);
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0x80)
            return text.startsWith(p, Qt::CaseInsensitive);
        if (asciiLower(u) != asciiLower(char16_t(uchar(p[i].toLatin1()))))
            return false;
    }
    return true;
}

// Keeps the longest leading run of allowed characters, so "123?x=1" gives "123". The result is
// empty when the first character is already refused.
QString cutAtIdEnd(QStringView rest, bool (*allowed)(QChar))
{
    qsizetype n = 0;
    while (n < rest.size() && allowed(rest.at(n)))
        ++n;
    return rest.left(n).toString();
}

bool isIdChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
}

QString percentDecoded(const QString &value)
{
    // A malformed escape such as a lone "%" is kept as it stands rather than dropping the value.
    return QUrl::fromPercentEncoding(value.toUtf8()).trimmed();
}

// Strict mode refuses malformed text instead of repairing it. Text without a scheme can still be
// valid as a relative address, so the path and query of something like "song/12?x=1" can be read
// as well.
std::optional<QUrl> parsedUri(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// A missing key gives an empty string, the same as a key without a value, so callers test the
// result and not the key.
QString queryValue(const QUrl &url, const char *key)
{
    const QUrlQuery q(url);
    return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded).trimmed();
}

QString lastPathSegment(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return {};
    // Without a slash lastIndexOf gives -1 and the whole path is returned. A path that ends in a
    // slash gives an empty segment.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1).trimmed();
}

// Accepts digits alone or with a leading "kg" in either case, such as "123" or "KG123". The
// expression is built once and shared by later calls.
const QRegularExpression &kugouDigitsPattern()
{
    static const QRegularExpression re(QStringLiteral("^(?:kg)?\\d+$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Neither empty nor a link, a content or file address, an external source or a composite key.
bool isBareToken(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (const char *p : {"http://", "https://", "content://", "file://", "external_"})
        if (startsWithLower(t, p))
            return false;
    return !t.contains(QLatin1String("://")) && !t.contains(QLatin1Char('|'));
}

// The check in isBareToken is still needed: all_of holds for an empty text, and "external_5" is
// made of id characters only.
bool isCloudMusicCandidate(const QString &t)
{
    return isBareToken(t) && std::all_of(t.cbegin(), t.cend(), isIdChar);
}

// Looser than isCloudMusicCandidate: any character but white space may occur, so an id with a dot
// such as "i.abc" passes here and fails there.
bool isAppleMusicCandidate(const QString &t)
{
    return isBareToken(t) && std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isSpace(); });
}

// The id a link carries in its query: the value the pattern finds, else the first of the keys the parsed
// link has, as long as it passes accept.
std::optional<QString> queryId(const QString &t, const QRegularExpression &param, std::initializer_list<const char *> keys,
                               bool (*accept)(const QString &))
{
    // The pattern runs on the raw text, so an id is found even where the text does not parse as a
    // link. It must capture the value as its first group, and only its first match is tried.
    const QRegularExpressionMatch m = param.match(t);
    if (m.hasMatch()) {
        const QString v = percentDecoded(m.captured(1));
        // A refused value is not final; the parsed link below may still hold an acceptable one
        // under another key.
        if (accept(v))
            return v;
    }
    if (const std::optional<QUrl> url = parsedUri(t)) {
        for (const char *key : keys) {
            const QString v = queryValue(*url, key);
            if (accept(v))
                return v;
        }
    }
    return std::nullopt;
}

bool isNotEmpty(const QString &t)
{
    return !t.isEmpty();
}

std::optional<QString> appleMusicIdFrom(const QString &input, int depth)
{
    const QString t = input.trimmed();
    // The depth bounds the recursion that peels off repeated path prefixes: up to eight are
    // removed, and a ninth gives none.
    if (t.isEmpty() || depth > 8)
        return std::nullopt;
    const QString prefix = QLatin1String(ThirdPartyMusicInfo::kAppleMusicPathPrefix);
    if (startsWithLower(t, ThirdPartyMusicInfo::kAppleMusicPathPrefix))
        return appleMusicIdFrom(t.mid(prefix.size()), depth + 1);
    // These forms must be handled before the bare token test below. "applemusic:song:123" has no
    // white space, no "://" and no "|", so that test would return it whole as the id.
    for (const char *p : {"applemusic:song:", "applemusic://song/"}) {
        if (!startsWithLower(t, p))
            continue;
        static const QRegularExpression split(QStringLiteral("[\\s/?&#]+"));
        const QString rest = t.mid(qsizetype(qstrlen(p)));
        const QStringList pieces = rest.split(split, Qt::SkipEmptyParts);
        const QString first = pieces.isEmpty() ? QString() : pieces.first().trimmed();
        // Once one of these prefixes matches, the answer is final. "applemusic:song:123?x=1" is
        // split into "123" and "x=1" and gives "123"; an unusable first piece gives none without a
        // look at the query.
        return isAppleMusicCandidate(first) ? std::optional<QString>(first) : std::nullopt;
    }
    if (isAppleMusicCandidate(t))
        return t;
    // Reached only by text the token test refused, such as a full link. The key must follow "?" or
    // "&", so "?i=2" is read but a longer key that merely ends in "id" is not.
    static const QRegularExpression param(
        QStringLiteral("(?:[?&](?:i|songId|song_id|songid|mediaId|media_id|id)=)([^&]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return queryId(t, param, {"i", "songId", "song_id", "songid", "mediaId", "media_id", "id"}, isAppleMusicCandidate);
}

std::optional<QString> stripQuery(const std::optional<QString> &url)
{
    if (!url)
        return url;
    QUrl u(*url, QUrl::StrictMode);
    // Text that does not parse as a URL is returned unchanged, so two such covers are still
    // compared by their full text.
    if (!u.isValid())
        return url;
    // A null query removes the "?" as well, so a URL with a query becomes equal to the same URL
    // that never had one.
    u.setQuery(QString());
    return u.toString();
}

// Guarantees that a bare prefix without an id is never produced: a missing or an empty id both
// give none.
std::optional<QString> prefixed(const char *prefix, const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return std::nullopt;
    return QLatin1String(prefix) + *id;
}

} // namespace

bool ThirdPartyMusicInfo::isKugouHifiAppId(const std::optional<QString> &id)
{
    return lowerTrimmedIs(id, QLatin1String(kKugouHifiAppId));
}

// Two app ids stand for this service. A new variant added here is picked up by fromJson, by
// isCloudMusic and by the methods built on it.
bool ThirdPartyMusicInfo::isCloudMusicAppId(const std::optional<QString> &id)
{
    return lowerTrimmedIs(id, QLatin1String(kCloudMusicAppId)) || lowerTrimmedIs(id, QLatin1String("com.netease.cloudmusic.iot"));
}

bool ThirdPartyMusicInfo::isAppleMusicAppId(const std::optional<QString> &id)
{
    return lowerTrimmedIs(id, QLatin1String(kAppleMusicAppId)) || lowerTrimmedIs(id, QLatin1String("com.apple.android.music"))
        || lowerTrimmedIs(id, QLatin1String("com.apple.android.music.classical"));
}

// Tries the forms from strictest to loosest: the stored prefix, a plain id, a query value, then
// the last path segment. "song/kg12?x=1" fails the first three and gives "kg12" from its path.
std::optional<QString> ThirdPartyMusicInfo::extractKugouHifiSongId(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (startsWithLower(t, kKugouHifiPathPrefix)) {
        const QString id = cutAtIdEnd(QStringView(t).mid(qsizetype(qstrlen(kKugouHifiPathPrefix))).trimmed(), isIdChar);
        // A text with the prefix is settled here: if no id characters follow, the answer is none
        // and the query is not searched.
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    if (kugouDigitsPattern().match(t).hasMatch())
        return t;
    // "mediaId=" matches too, through its "Id=" ending.
    static const QRegularExpression param(QStringLiteral("(?:songId|song_id|id)=([^&]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (std::optional<QString> id = queryId(t, param, {"songId", "song_id", "id"}, isNotEmpty))
        return id;
    // Only a segment of the digit form counts, because the last segment of an ordinary link is
    // often just a page name.
    if (const std::optional<QUrl> url = parsedUri(t)) {
        const QString last = lastPathSegment(*url);
        if (kugouDigitsPattern().match(last).hasMatch())
            return last;
    }
    return std::nullopt;
}

// A plain word such as "abc" already counts as an id, so the result means something only when the
// caller knows from elsewhere that the text belongs to this service.
std::optional<QString> ThirdPartyMusicInfo::extractCloudMusicSongId(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (startsWithLower(t, kCloudMusicPathPrefix)) {
        const QString id = cutAtIdEnd(QStringView(t).mid(qsizetype(qstrlen(kCloudMusicPathPrefix))).trimmed(), isIdChar);
        // The cut id is tested again because the cut can leave it empty or starting with
        // "external_", and neither is an id.
        return isCloudMusicCandidate(id) ? std::optional<QString>(id) : std::nullopt;
    }
    if (isCloudMusicCandidate(t))
        return t;
    static const QRegularExpression param(QStringLiteral("(?:songId|song_id|songid|id|mediaId|media_id)=([^&]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (std::optional<QString> id =
            queryId(t, param, {"songId", "song_id", "songid", "id", "mediaId", "media_id"}, isCloudMusicCandidate))
        return id;
    if (const std::optional<QUrl> url = parsedUri(t)) {
        const QString last = lastPathSegment(*url);
        if (isCloudMusicCandidate(last))
            return last;
    }
    return std::nullopt;
}

std::optional<QString> ThirdPartyMusicInfo::extractAppleMusicSongId(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return appleMusicIdFrom(*text, 0);
}

// Trims the id and adds the prefix without checking its characters; a blank id gives none.
std::optional<QString> ThirdPartyMusicInfo::buildCloudMusicRemoteSourceId(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    return prefixed(kCloudMusicPathPrefix, id->trimmed());
}

// Anything but a JSON object gives an empty record, and a field that cannot be read stays none
// without affecting the others.
ThirdPartyMusicInfo ThirdPartyMusicInfo::fromJson(const Json &map)
{
    ThirdPartyMusicInfo r;
    if (!map.is_object())
        return r;
    // The order of the aliases is their priority, and the first one present decides. If its value
    // gives no usable text, the title stays none even when a later alias holds one.
    r.title = displayTextOf(firstPresent(map, {"metadata_key_title", "metadataKeyTitle", "title", "songTitle",
                                               "song_name", "songName", "name", "trackName"}));
    r.artist = displayTextOf(
        firstPresent(map, {"metadata_key_artist", "metadataKeyArtist", "artist", "artistName", "singer", "singerName"}));
    r.album = displayTextOf(firstPresent(map, {"metadata_key_album", "metadataKeyAlbum", "album", "albumName"}));
    r.albumArtist = displayTextOf(
        firstPresent(map, {"metadata_key_album_artist", "metadataKeyAlbumArtist", "albumArtist", "album_artist"}));
    r.composer = displayTextOf(firstPresent(map, {"metadata_key_composer", "metadataKeyComposer", "composer"}));
    r.genre = displayTextOf(
        firstPresent(map, {"genre", "musicStyle", "music_style", "metadata_key_genre", "metadataKeyGenre"}));
    // Times out of range (PeerTime) read as none, here and for the trial window below.
    r.durationMs = PeerTime::ms(intOf(
        firstPresent(map, {"metadata_key_duration", "metadataKeyDuration", "durationMs", "duration", "durationInMillis"})));
    r.artworkUrl = textOf(firstPresent(map, {"metadata_key_art", "coverUrl", "coverArt"}));
    r.artworkThumbnailUrl = textOf(firstPresent(
        map, {"metadata_key_art_thumb", "metadata_key_art_thumbnail", "coverThumbUrl", "coverThumbnailUrl",
              "coverArtThumb", "artworkThumb", "artworkThumbnail", "thumbnailArtwork"}));
    r.source = textOf(firstPresent(map, {"source"}));
    // Unlike most fields, this one skips keys without usable text, because the choice of the id
    // extractor for the song path depends on it.
    r.metadataKeySource = firstUsableText(map, {"metadata_key_source", "metadataKeySource", "sourcePlatform", "packageName"});
    // Stored in lower case, so records that report "FLAC" and "flac" compare equal.
    if (std::optional<QString> f = textOf(firstPresent(map, {"format"})))
        r.format = f->toLower();

    // Every present rate key is read: the first positive rate wins, else the first rate at all.
    std::optional<double> firstRate;
    for (const char *key : {"sampleRate", "sampleRateKhz", "sample_rate_khz", "sampleRateHz", "sample_rate_hz"}) {
        const auto it = map.find(key);
        if (it == map.end())
            continue;
        const std::optional<double> rate = sampleRateOf(&*it);
        if (!rate)
            continue;
        // A zero is often a placeholder, so a later key may still supply the rate: a sampleRate of
        // 0 with a sampleRateHz of 48000 gives 48.
        if (*rate > 0) {
            r.sampleRateKhz = rate;
            break;
        }
        if (!firstRate)
            firstRate = rate;
    }
    if (!r.sampleRateKhz)
        r.sampleRateKhz = firstRate;

    r.channels = intOf(firstPresent(map, {"channels"}));
    r.bitDepth = intOf(firstPresent(map, {"bitDepth"}));
    r.bitRateKbps =
        bitRateOf(firstPresent(map, {"bitRateKbps", "bitrateKbps", "bit_rate_kbps", "bitRate", "bitrate", "bit_rate"}));
    r.qualityLabel = textOf(firstPresent(map, {"qualityLabel", "quality", "audioQuality", "soundQuality", "level"}));
    r.collect = boolOf(firstPresent(map, {"collect", "isFavorite", "is_favorite", "favorite", "song_collect",
                                          "songCollect", "com.velmora.kugouhifi.metadata.COLLECT"}));
    r.trackId = intOf(firstPresent(map, {"trackId", "trackid", "track_id", "cue_track_id"}));
    r.startOffset = intOf(firstPresent(map, {"startOffset", "start_offset"}));
    r.endOffset = intOf(firstPresent(map, {"endOffset", "end_offset"}));

    const std::optional<QString> description =
        firstUsableText(map, {"metadataKeyDisplayDescription", "metadata_key_display_description", "displayDescription"});
    r.isAudition = boolOf(firstPresent(map, {"isKugouAudition", "isAudition", "is_audition", "audition", "isTrial",
                                             "trial", "isTryListen", "com.velmora.kugouhifi.metadata.IS_AUDITION"}));
    // The description is asked only when the JSON keys gave no readable answer. A false found
    // there is an answer and stands. "isKugouAudition=1;x=2" makes this true, and the three fields
    // below follow the same rule.
    if (!r.isAudition)
        if (const auto v = descriptionValue(description, {"kugouAudition", "isKugouAudition", "isAudition"}))
            r.isAudition = boolOfText(*v);
    r.auditionFinal = boolOf(firstPresent(map, {"kugouAuditionFinal", "auditionFinal", "isAuditionAuthoritative",
                                                "com.velmora.kugouhifi.metadata.AUDITION_FINAL"}));
    if (!r.auditionFinal)
        if (const auto v = descriptionValue(description, {"kugouAuditionFinal", "auditionFinal", "isAuditionAuthoritative"}))
            r.auditionFinal = boolOfText(*v);
    r.trialBeginMs = PeerTime::ms(intOf(firstPresent(
        map, {"trialBeginMs", "trial_begin_ms", "tryBeginPos", "com.velmora.kugouhifi.metadata.TRIAL_BEGIN_MS"})));
    if (!r.trialBeginMs)
        if (const auto v = descriptionValue(description, {"trialBeginMs", "trial_begin_ms"}))
            r.trialBeginMs = PeerTime::ms(intOfText(*v));
    r.trialEndMs = PeerTime::ms(intOf(
        firstPresent(map, {"trialEndMs", "trial_end_ms", "tryEndPos", "com.velmora.kugouhifi.metadata.TRIAL_END_MS"})));
    if (!r.trialEndMs)
        if (const auto v = descriptionValue(description, {"trialEndMs", "trial_end_ms"}))
            r.trialEndMs = PeerTime::ms(intOfText(*v));

    // The song path: the service's own song id when the frame names a managed service, else the raw path.
    const std::optional<QString> path = textOf(firstPresent(map, {"song_path"}));
    const std::optional<QString> platformUrl = firstUsableText(map, {"platformURL", "platformUrl"});
    const std::optional<QString> musicPath = textOf(firstPresent(map, {"musicPath"}));
    const std::optional<QString> id = firstUsableText(map, {"song_id", "songId", "mediaId", "sourceId"});
    using Extractor = std::optional<QString> (*)(const std::optional<QString> &);
    // Returns the first id the extractor finds, with the explicit id fields tried before the
    // paths. The extractors accept plain ids, so the source must already have chosen the right
    // one.
    auto extractFrom = [&](Extractor extract) -> std::optional<QString> {
        for (const std::optional<QString> *candidate : {&id, &path, &platformUrl, &musicPath})
            if (std::optional<QString> v = extract(*candidate); v && !v->isEmpty())
                return v;
        return std::nullopt;
    };
    // metadataKeySource alone selects the first two services; source is looked at only for the
    // third, and only when metadataKeySource is none.
    if (isKugouHifiAppId(r.metadataKeySource)) {
        r.songPath = prefixed(kKugouHifiPathPrefix, extractFrom(&extractKugouHifiSongId));
    } else if (isCloudMusicAppId(r.metadataKeySource)) {
        r.songPath = prefixed(kCloudMusicPathPrefix, extractFrom(&extractCloudMusicSongId));
    } else if (isAppleMusicAppId(r.metadataKeySource ? r.metadataKeySource : r.source)) {
        r.songPath = prefixed(kAppleMusicPathPrefix, extractFrom(&extractAppleMusicSongId));
    }
    // Also reached when a service was recognised but no id was found. The order differs from the
    // one above: the raw paths come first, and the id is used only when there is no path.
    if (!r.songPath) {
        for (const std::optional<QString> *candidate : {&path, &platformUrl, &musicPath, &id})
            if (*candidate) {
                r.songPath = *candidate;
                break;
            }
    }
    return r;
}

// A none in the overrides means "keep", so this method can replace a field but never clear one.
// Values are taken as given, without the range checks fromJson applies to times.
ThirdPartyMusicInfo ThirdPartyMusicInfo::copyWith(const Overrides &o) const
{
    ThirdPartyMusicInfo r = *this;
    const auto take = [](auto &field, const auto &override) {
        if (override)
            field = override;
    };
    take(r.title, o.title);
    take(r.artist, o.artist);
    take(r.album, o.album);
    take(r.durationMs, o.durationMs);
    take(r.source, o.source);
    take(r.metadataKeySource, o.metadataKeySource);
    take(r.collect, o.collect);
    take(r.trackId, o.trackId);
    return r;
}

namespace {
// A cover URL as the record's identity sees it: without its query, stripped only when compared.
struct QuerylessUrl {
    const std::optional<QString> &url;
    bool operator==(const QuerylessUrl &o) const { return stripQuery(url) == stripQuery(o.url); }
};

// Hands what makes two records the same, in one order, to f.
template <typename F>
auto withIdentity(const ThirdPartyMusicInfo &i, F f)
{
    // A field added here counts for both operator== and qHash. genre, startOffset and endOffset
    // are not in the list, so records that differ only in those are equal.
    return f(i.title, i.artist, i.album, i.albumArtist, i.composer, i.durationMs, QuerylessUrl{i.artworkUrl},
             QuerylessUrl{i.artworkThumbnailUrl}, i.source, i.metadataKeySource, i.format, i.sampleRateKhz, i.channels,
             i.bitDepth, i.bitRateKbps, i.qualityLabel, i.collect, i.songPath, i.trackId, i.isAudition, i.auditionFinal,
             i.trialBeginMs, i.trialEndMs);
}

template <typename T>
size_t hashOpt(size_t seed, const std::optional<T> &v)
{
    // Hashing the presence first lets a missing value and a present zero or empty text contribute
    // differently, as operator== also tells them apart.
    seed = qHashMulti(seed, v.has_value());
    if (v)
        seed = qHashMulti(seed, *v);
    return seed;
}

// Strips the query just as the comparison does; otherwise two equal records whose covers differ
// only in the query could get different hashes.
size_t hashOpt(size_t seed, const QuerylessUrl &u)
{
    return hashOpt(seed, stripQuery(u.url));
}
} // namespace

bool ThirdPartyMusicInfo::operator==(const ThirdPartyMusicInfo &o) const
{
    // The outer call captures one record's fields and the inner one receives the other's. Both
    // come from the same list, so the two packs have the same length and order, and the comparison
    // stops at the first difference.
    return withIdentity(*this, [&o](const auto &...mine) {
        return withIdentity(o, [&mine...](const auto &...theirs) { return ((mine == theirs) && ...); });
    });
}

size_t qHash(const ThirdPartyMusicInfo &i, size_t seed) noexcept
{
    return withIdentity(i, [seed](const auto &...fields) {
        size_t h = seed;
        ((h = hashOpt(h, fields)), ...);
        return h;
    });
}

// When the device's own player or the CD player is named as the app, source says more precisely
// where the song comes from and is preferred if present. Without metadataKeySource the answer is
// none even if source is set, which is why the service tests also check source directly.
std::optional<QString> ThirdPartyMusicInfo::actualSource() const
{
    if (!metadataKeySource)
        return std::nullopt;
    if (*metadataKeySource == QLatin1String(kDevicePlayerAppId) || *metadataKeySource == QLatin1String(kCdAppId))
        return source ? source : metadataKeySource;
    return metadataKeySource;
}

// Either a source field or the form of the song path is enough, so a record without any source is
// still recognised by its path.
bool ThirdPartyMusicInfo::isKugouHifi() const
{
    if (isKugouHifiAppId(actualSource()) || isKugouHifiAppId(metadataKeySource) || isKugouHifiAppId(source))
        return true;
    return lowerTrimmedIs(songPath, QLatin1String(kKugouHifiPathPrefix), true) || lowerTrimmedIs(songPath, QLatin1String("kugouhifi://"), true);
}

// The service tests do not exclude one another: a record whose source fields and path point to
// different services passes more than one of them.
bool ThirdPartyMusicInfo::isCloudMusic() const
{
    if (isCloudMusicAppId(actualSource()) || isCloudMusicAppId(metadataKeySource) || isCloudMusicAppId(source))
        return true;
    return lowerTrimmedIs(songPath, QLatin1String(kCloudMusicPathPrefix), true);
}

bool ThirdPartyMusicInfo::isAppleMusic() const
{
    if (isAppleMusicAppId(actualSource()) || isAppleMusicAppId(metadataKeySource) || isAppleMusicAppId(source))
        return true;
    return lowerTrimmedIs(songPath, QLatin1String(kAppleMusicPathPrefix), true) || lowerTrimmedIs(songPath, QLatin1String("applemusic:song:"), true)
        || lowerTrimmedIs(songPath, QLatin1String("applemusic://song/"), true);
}

// Stricter than isKugouHifi: only the actual source counts, not the path or the other source
// fields. An unknown isAudition compares unequal to true and gives false.
bool ThirdPartyMusicInfo::isKugouAudition() const
{
    const std::optional<QString> a = actualSource();
    return a && a->toLower() == QLatin1String(kKugouHifiAppId) && isAudition == true;
}

// The service test has to come first, because a plain "123" would be accepted as an id by the
// extractors of all three services.
std::optional<QString> ThirdPartyMusicInfo::kugouHifiSongId() const
{
    return isKugouHifi() ? extractKugouHifiSongId(songPath) : std::nullopt;
}

std::optional<QString> ThirdPartyMusicInfo::cloudMusicSongId() const
{
    return isCloudMusic() ? extractCloudMusicSongId(songPath) : std::nullopt;
}

std::optional<QString> ThirdPartyMusicInfo::appleMusicSongId() const
{
    return isAppleMusic() ? extractAppleMusicSongId(songPath) : std::nullopt;
}

// Rebuilds the path from the extracted id, so a plain id, a link and a prefixed path of the same
// song all give the same result.
std::optional<QString> ThirdPartyMusicInfo::kugouHifiRemoteSourceId() const
{
    return prefixed(kKugouHifiPathPrefix, kugouHifiSongId());
}

std::optional<QString> ThirdPartyMusicInfo::cloudMusicRemoteSourceId() const
{
    return prefixed(kCloudMusicPathPrefix, cloudMusicSongId());
}

std::optional<QString> ThirdPartyMusicInfo::appleMusicRemoteSourceId() const
{
    return prefixed(kAppleMusicPathPrefix, appleMusicSongId());
}

std::optional<QString> ThirdPartyMusicInfo::kugouHifiSourcePlatform() const
{
    return isKugouHifi() ? std::optional<QString>(QLatin1String(kKugouHifiAppId)) : std::nullopt;
}

// Gives the main app id whichever variant the record names, so callers can compare the result with
// a single constant.
std::optional<QString> ThirdPartyMusicInfo::cloudMusicSourcePlatform() const
{
    return isCloudMusic() ? std::optional<QString>(QLatin1String(kCloudMusicAppId)) : std::nullopt;
}

std::optional<QString> ThirdPartyMusicInfo::appleMusicSourcePlatform() const
{
    return isAppleMusic() ? std::optional<QString>(QLatin1String(kAppleMusicAppId)) : std::nullopt;
}

// Text fields count as soon as they are present, while numbers must be positive, so a record with
// nothing but zeros shows nothing. Covers, the song path and the favourite mark do not count on
// their own.
bool ThirdPartyMusicInfo::hasDisplayableInfo() const
{
    return title || artist || album || albumArtist || composer || genre || source || format || qualityLabel
        || bitRateKbps.value_or(0) >= 1 || sampleRateKhz.value_or(0) > 0 || channels.value_or(0) >= 1
        || bitDepth.value_or(0) >= 1 || durationMs.value_or(0) >= 1;
}

std::optional<QString> ThirdPartyMusicInfo::formattedDuration() const
{
    // The range is checked again here because a duration set through copyWith has not passed the
    // check in fromJson.
    if (!durationMs || *durationMs <= 0 || !PeerTime::ms(*durationMs))
        return std::nullopt;
    const qint64 seconds = *durationMs / 1000;
    // Minutes are not carried into hours and part seconds are dropped: 3725999 ms gives "62:05".
    // Two digits are the minimum width, so 100 minutes gives "100:00".
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Unknown, zero and negative values are left out, so the result can be shorter or empty. A full
// one reads "24bit 2304kbps 96kHz 2ch".
QString ThirdPartyMusicInfo::formattedAudioInfo() const
{
    QStringList parts;
    if (bitDepth.value_or(0) > 0)
        parts << QString::number(*bitDepth) + QLatin1String("bit");
    if (bitRateKbps.value_or(0) > 0)
        parts << QString::number(*bitRateKbps) + QLatin1String("kbps");
    if (sampleRateKhz.value_or(0) > 0) {
        const double r = *sampleRateKhz;
        // Whole rates are shown without a fraction and others with one decimal: 48.0 gives "48"
        // and 44.1 gives "44.1".
        const QString text = r == std::floor(r) ? QString::number(qint64(r)) : QString::number(r, 'f', 1);
        parts << text + QLatin1String("kHz");
    }
    if (channels.value_or(0) > 0)
        parts << QString::number(*channels) + QLatin1String("ch");
    return parts.join(QLatin1Char(' '));
}

bool RecentPlaybackSelectionMatcher::matches(const MusicModel *currentMusic, const ThirdPartyMusicInfo *currentInfo,
                                             const MusicModel &item, const RecentMusicSourceIdentity &identity)
{
    switch (identity.origin()) {
    case RecentMusicOrigin::unsupported:
        return false;
    case RecentMusicOrigin::local:
        // A local item can be current only while no third-party record is active; otherwise the
        // local song may merely be left over from before.
        return !currentInfo && currentMusic && item.hasSamePlaybackIdentity(*currentMusic);
    case RecentMusicOrigin::appleMusic:
    case RecentMusicOrigin::netease:
    case RecentMusicOrigin::kugou:
        break;
    }
    if (!currentInfo)
        return false;
    std::optional<QString> currentId;
    switch (identity.origin()) {
    case RecentMusicOrigin::appleMusic:
        // The record must belong to the item's service before its path is read, since the same
        // plain id can name different songs on two services.
        if (!currentInfo->isAppleMusic())
            return false;
        currentId = ThirdPartyMusicInfo::extractAppleMusicSongId(currentInfo->songPath);
        break;
    case RecentMusicOrigin::netease:
        if (!currentInfo->isCloudMusic())
            return false;
        currentId = ThirdPartyMusicInfo::extractCloudMusicSongId(currentInfo->songPath);
        break;
    // Only the kugou origin is left here, as the first switch has already returned for unsupported
    // and local. An origin added there with a break would also land in this branch.
    default:
        if (!currentInfo->isKugouHifi())
            return false;
        currentId = ThirdPartyMusicInfo::extractKugouHifiSongId(currentInfo->songPath);
        break;
    }
    const QString wanted = identity.id().trimmed();
    const QString current = currentId.value_or(QString()).trimmed();
    // When both sides have an id it decides alone: different ids do not match even if title and
    // artist agree. The text comparison below serves only when an id is missing.
    if (!wanted.isEmpty() && !current.isEmpty())
        return wanted == current;
    const QString itemTitle = item.displayTitle().trimmed().toLower();
    const QString title = lowerTrimmed(currentInfo->title);
    // An empty title never matches, so an item and a record that both lack one are not taken for
    // the same song.
    if (itemTitle.isEmpty() || itemTitle != title)
        return false;
    const QString itemArtist = item.displayArtist().trimmed().toLower();
    // The album artist stands in only when the artist is none; an artist that is present but blank
    // is used as it is and then fails the comparison.
    const QString artist = lowerTrimmed(currentInfo->artist ? currentInfo->artist : currentInfo->albumArtist);
    return !itemArtist.isEmpty() && itemArtist == artist;
}
