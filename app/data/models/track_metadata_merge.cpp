/*
 * Builds one track record from a new report and the record before it. merge hands the fields to a
 * few rules: presence for plain texts and offsets, positive over zero for counts, usable over
 * placeholder for format and quality, loadable over unloadable for covers. The predicates build on
 * one another: hasProviderSongPath feeds hasReliableAudioMetadata, which gates preferSampleRateKhz
 * and settles ties in isAudioMetadataRicher. No track data is kept between calls; what depends on
 * earlier reports comes in through the hooks.
 */
#include "data/models/track_metadata_merge.h"

#include "core/utils/artwork_url_utils.h"
#include "data/models/json_value_readers.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <algorithm>

using Info = TrackMetadataMerge::Info;

namespace {

// Presence alone decides: an empty text or a 0 in next still replaces a real previous value.
// Fields that must resist such values go through the prefer functions instead. Without a previous
// record the result is next's value or none.
template <typename T>
std::optional<T> nextElsePrevious(const std::optional<T> &next, const Info *previous, std::optional<T> Info::*field)
{
    if (next)
        return next;
    return previous ? previous->*field : std::nullopt;
}

QString trimmedLower(const std::optional<QString> &t) { return t ? t->trimmed().toLower() : QString(); }

} // namespace

bool TrackMetadataMerge::isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// With next 0 and previous 320 the result is 320; with next absent and previous 0 it is 0. If
// neither is positive, a reported 0 is returned as it is, so it stays distinct from "not
// reported".
std::optional<qint64> TrackMetadataMerge::preferPositive(const std::optional<qint64> &next, const std::optional<qint64> &previous)
{
    if (next && *next >= 1)
        return next;
    if (!next)
        return previous;
    if (previous && *previous >= 1)
        return previous;
    return next;
}

// Two absent texts do not count as equal, whereas two present but empty ones do.
bool TrackMetadataMerge::equalsIgnoreCase(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return false;
    return a->trimmed().toLower() == b->trimmed().toLower();
}

QString TrackMetadataMerge::normalizeArtistList(const std::optional<QString> &text)
{
    // "B / A、c" becomes "b / a、c", then "b|a|c", and after sorting "a|b|c", so neither order, case
    // nor the choice of separator affects a comparison. Repeated names are kept, so "a/a" differs
    // from "a".
    const QString t = trimmedLower(text);
    if (t.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("\\s*(?:/|、|,|，|;|；|&|\\+)\\s*"));
    QString joined = t;
    joined.replace(separators, QStringLiteral("|"));
    QStringList names;
    for (const QString &name : joined.split(QLatin1Char('|'))) {
        const QString n = name.trimmed();
        // Neighbouring separators leave empty parts; dropping them makes "a//b" equal to "a/b".
        if (!n.isEmpty())
            names << n;
    }
    std::sort(names.begin(), names.end());
    return names.join(QLatin1Char('|'));
}

bool TrackMetadataMerge::artistsMatchLoosely(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // A missing artist is no evidence of a different track, so it matches whatever stands on the
    // other side.
    if (isBlank(a) || isBlank(b))
        return true;
    if (equalsIgnoreCase(a, b))
        return true;
    const QString first = normalizeArtistList(a);
    // A text made of separators alone normalises to nothing; without the emptiness test "/" and
    // "&" would count as the same artists.
    return !first.isEmpty() && first == normalizeArtistList(b);
}

std::optional<QString> TrackMetadataMerge::jsonString(const Json &object, const char *key)
{
    return JsonValueReaders::_readTrimmedText(JsonValueReaders::_member(object, key));
}

bool TrackMetadataMerge::isTruthyJsonFlag(const Json &object, const char *key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    // A value that _flagOrNumber can read decides at once; the text forms below are tried after
    // it. There " Yes " counts as set, while "on" does not.
    if (const std::optional<bool> flag = JsonValueReaders::_flagOrNumber(&*it))
        return *flag;
    if (it->is_string()) {
        const QString t = JsonValueReaders::fromStd(it->get_ref<const std::string &>()).trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("y");
    }
    return false;
}

bool TrackMetadataMerge::isPlaceholderAudioFormat(const std::optional<QString> &format)
{
    const QString f = trimmedLower(format);
    // trimmedLower turns an absent format into an empty text, so absent, blank and named
    // placeholders are all caught here. The literals must stay lower case, because the input has
    // been lowered.
    return f.isEmpty() || f == QLatin1String("unknown") || f == QLatin1String("unknown_format")
        || f == QLatin1String("stream") || f == QLatin1String("null") || f == QStringLiteral("未知");
}

bool TrackMetadataMerge::hasUsableAudioFormat(const Info &info) { return !isPlaceholderAudioFormat(info.format); }

bool TrackMetadataMerge::hasUsableQualityLabel(const Info &info) { return !isBlank(info.qualityLabel); }

std::optional<QString> TrackMetadataMerge::preferAudioFormat(const Info &next, const Info *previous)
{
    if (hasUsableAudioFormat(next))
        return next.format;
    if (previous && hasUsableAudioFormat(*previous))
        return previous->format;
    // Reached when neither side has a usable format. Next "unknown" over previous "flac" has
    // already given "flac"; next "unknown" over previous "stream" gives "unknown" here, and an
    // absent next gives "stream".
    return nextElsePrevious(next.format, previous, &Info::format);
}

std::optional<QString> TrackMetadataMerge::preferQualityLabel(const Info &next, const Info *previous)
{
    // Blankness is the whole test for a label; the placeholder words refused for a format are not
    // looked for here.
    if (hasUsableQualityLabel(next))
        return next.qualityLabel;
    if (previous && hasUsableQualityLabel(*previous))
        return previous->qualityLabel;
    return nextElsePrevious(next.qualityLabel, previous, &Info::qualityLabel);
}

std::optional<double> TrackMetadataMerge::preferSampleRateKhz(const Info &next, const Info *previous)
{
    const std::optional<double> prev = previous ? previous->sampleRateKhz : std::nullopt;
    // A rate alone is weak evidence: a frame that brings nothing else does not override a known rate.
    if (next.sampleRateKhz && *next.sampleRateKhz > 0) {
        // With 96 known, a report holding just 44.1 leaves 96 in place; the same report with a bit
        // depth of 16 gives 44.1. Without a positive earlier rate, the new one is taken at once.
        if (!prev || *prev <= 0 || hasReliableAudioMetadata(next))
            return next.sampleRateKhz;
    }
    if (prev && *prev > 0)
        return prev;
    return next.sampleRateKhz ? next.sampleRateKhz : prev;
}

bool TrackMetadataMerge::hasProviderSongPath(const Info &info)
{
    // The path is lowered before the comparison, so a prefix added to this list has to be written
    // in lower case.
    const QString p = trimmedLower(info.songPath);
    for (const char *prefix : {"kugouhifi://", "external_com.velmora.kugouhifi:", "external_com.velmora.vlmcloudmusic:",
                               "external_com.velmora.vlmapplemusic:", "applemusic:song:", "applemusic://song/"})
        if (p.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// The sample rate is left out of these signs on purpose of use: preferSampleRateKhz asks this
// function whether to believe a new rate, and counting the rate itself would make it vouch for
// itself.
bool TrackMetadataMerge::hasReliableAudioMetadata(const Info &info)
{
    return hasUsableAudioFormat(info) || hasUsableQualityLabel(info) || info.bitRateKbps.value_or(0) >= 1
        || info.channels.value_or(0) >= 1 || info.bitDepth.value_or(0) >= 1 || hasProviderSongPath(info);
}

int TrackMetadataMerge::audioMetadataScore(const Info &info)
{
    // Format and label share one 4, so having both adds nothing, and the total runs from 0 to 9. A
    // format alone scores 4, the same as bit rate, sample rate, channels and bit depth together
    // without one.
    int score = (hasUsableAudioFormat(info) || hasUsableQualityLabel(info)) ? 4 : 0;
    score += info.bitRateKbps.value_or(0) > 0 ? 1 : 0;
    score += info.sampleRateKhz.value_or(0) > 0 ? 1 : 0;
    score += info.channels.value_or(0) > 0 ? 1 : 0;
    score += info.bitDepth.value_or(0) > 0 ? 1 : 0;
    score += hasProviderSongPath(info) ? 1 : 0;
    return score;
}

bool TrackMetadataMerge::isAudioMetadataDifferent(const Info &a, const Info &b)
{
    // Values are compared as they stand, so absent and 0 differ. The song path counts as well,
    // which makes another song in the same format different.
    return !(a.format == b.format && a.qualityLabel == b.qualityLabel && a.bitRateKbps == b.bitRateKbps
             && a.sampleRateKhz == b.sampleRateKhz && a.channels == b.channels && a.bitDepth == b.bitDepth
             && a.songPath == b.songPath);
}

bool TrackMetadataMerge::isAudioMetadataRicher(const Info &next, const Info &previous)
{
    const int n = audioMetadataScore(next);
    const int p = audioMetadataScore(previous);
    if (n != p)
        return n > p;
    // On equal scores the newer report wins if it is reliable and changes something: a bit depth
    // going from 16 to 24 passes, an identical repeat does not.
    return hasReliableAudioMetadata(next) && isAudioMetadataDifferent(next, previous);
}

bool TrackMetadataMerge::isUnreachableExternalCoverArtwork(const std::optional<QString> &url)
{
    // Blank is not "unreachable", so callers that need a cover to show must test for blankness
    // too, as hasUsableArtwork does.
    if (isBlank(url))
        return false;
    const QString t = url->trimmed();
    if (t.startsWith(QLatin1String("external://cover/"), Qt::CaseInsensitive))
        return true;
    // Only an http(s) address or a text holding the encoded marker can qualify; inline image data of
    // hundreds of kilobytes is not parsed as an address for nothing.
    const bool httpLike = t.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    const bool hasMarker = t.contains(QLatin1String("/music/cover?path=external%3a%2f%2fcover"), Qt::CaseInsensitive);
    if (!httpLike && !hasMarker)
        return false;
    const QString lower = t.toLower();
    const QUrl u(t, QUrl::StrictMode);
    // Strict parsing rejects an address with, say, a raw space in it; the plain text search still
    // recognises the marker then.
    if (!u.isValid())
        return lower.contains(QLatin1String("/music/cover?path=external%3a%2f%2fcover"));
    const QString scheme = u.scheme().toLower();
    // The host is not looked at: the scheme and the exact path "/music/cover" select the addresses
    // whose query is examined.
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || u.path() != QLatin1String("/music/cover"))
        return false;
    const QString path = QUrlQuery(u).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded).trimmed().toLower();
    if (path.startsWith(QLatin1String("external://cover/")))
        return true;
    // The raw query also catches what the decoded test passes over, such as a second path item or
    // a value without the slash after "cover".
    const QString query = u.query(QUrl::FullyEncoded).toLower();
    return query.contains(QLatin1String("path=external%3a%2f%2fcover")) || query.contains(QLatin1String("path=external://cover"));
}

bool TrackMetadataMerge::hasUsableArtwork(const std::optional<QString> &url)
{
    return !isBlank(url) && !isUnreachableExternalCoverArtwork(url);
}

std::optional<QString> TrackMetadataMerge::mergeArtworkField(const std::optional<QString> &nextIn,
                                                            const std::optional<QString> &previousIn, bool preserve)
{
    const std::optional<QString> next = nextIn ? std::optional<QString>(nextIn->trimmed()) : std::nullopt;
    const std::optional<QString> previous = previousIn ? std::optional<QString>(previousIn->trimmed()) : std::nullopt;
    if (hasUsableArtwork(next)) {
        // The device's own cover is preferred to the cloud-music service's image of the same track.
        if (ArtworkUrlUtils::isDeviceMetadataArtwork(previous) && ArtworkUrlUtils::isNeteaseDirectArtwork(next))
            return previous;
        return next;
    }
    // An explicit empty cover clears it when the caller does not keep the old one.
    if (isBlank(next) && !preserve && next)
        return std::nullopt;
    // Reached by an absent or unreachable new cover, or by a blank one when preserve is set. An
    // absent cover therefore keeps the old one even without preserve. An old cover that cannot be
    // loaded is dropped here, not carried along.
    return hasUsableArtwork(previous) ? previous : std::nullopt;
}

// Stricter than mergeArtworkField: a usable cover already shown is not exchanged for another
// usable one, except when the device's own cover can take the place of the cloud-music image.
bool TrackMetadataMerge::shouldApplyArtworkUpdate(const std::optional<QString> &next, const std::optional<QString> &current)
{
    if (!hasUsableArtwork(next))
        return false;
    if (isBlank(current) || isUnreachableExternalCoverArtwork(current))
        return true;
    return ArtworkUrlUtils::isNeteaseDirectArtwork(current) && ArtworkUrlUtils::isDeviceMetadataArtwork(next);
}

Info TrackMetadataMerge::merge(const Info &next, const Info *previous, const std::optional<QString> &keySource,
                               bool preserveArtwork, const Hooks &hooks)
{
    // The record starts empty, so a field added to Info needs its own line below, or it is lost at
    // every merge.
    Info r;
    r.title = nextElsePrevious(next.title, previous, &Info::title);
    r.artist = nextElsePrevious(next.artist, previous, &Info::artist);
    r.album = nextElsePrevious(next.album, previous, &Info::album);
    r.albumArtist = nextElsePrevious(next.albumArtist, previous, &Info::albumArtist);
    r.composer = nextElsePrevious(next.composer, previous, &Info::composer);
    r.genre = nextElsePrevious(next.genre, previous, &Info::genre);
    r.durationMs = nextElsePrevious(next.durationMs, previous, &Info::durationMs);
    r.source = nextElsePrevious(next.source, previous, &Info::source);
    r.songPath = nextElsePrevious(next.songPath, previous, &Info::songPath);
    r.startOffset = nextElsePrevious(next.startOffset, previous, &Info::startOffset);
    r.endOffset = nextElsePrevious(next.endOffset, previous, &Info::endOffset);
    r.auditionFinal = nextElsePrevious(next.auditionFinal, previous, &Info::auditionFinal);
    // A key source given by the caller overrides both records.
    r.metadataKeySource = keySource ? keySource : nextElsePrevious(next.metadataKeySource, previous, &Info::metadataKeySource);

    r.artworkUrl = mergeArtworkField(next.artworkUrl, previous ? previous->artworkUrl : std::nullopt, preserveArtwork);
    r.artworkThumbnailUrl = mergeArtworkField(next.artworkThumbnailUrl,
                                              previous ? previous->artworkThumbnailUrl : std::nullopt, preserveArtwork);
    r.format = preferAudioFormat(next, previous);
    r.qualityLabel = preferQualityLabel(next, previous);
    r.sampleRateKhz = preferSampleRateKhz(next, previous);
    r.bitRateKbps = preferPositive(next.bitRateKbps, previous ? previous->bitRateKbps : std::nullopt);
    r.channels = preferPositive(next.channels, previous ? previous->channels : std::nullopt);
    r.bitDepth = preferPositive(next.bitDepth, previous ? previous->bitDepth : std::nullopt);
    r.trackId = preferPositive(next.trackId, previous ? previous->trackId : std::nullopt);

    // The fallback is worked out first because the hook receives it as an argument. Hooks may be
    // unset, and calling an empty std::function throws, hence the test before each call.
    const std::optional<bool> fallbackCollect = nextElsePrevious(next.collect, previous, &Info::collect);
    r.collect = hooks.resolveCollect ? hooks.resolveCollect(next, previous, fallbackCollect) : fallbackCollect;
    r.isAudition = hooks.preferAuditionState ? hooks.preferAuditionState(next, previous)
                                             : nextElsePrevious(next.isAudition, previous, &Info::isAudition);

    // Asked once, so both ends of the window follow the same answer.
    const bool keepWindow = hooks.keepPreviousTrialWindow && hooks.keepPreviousTrialWindow(next, previous);
    auto trial = [&](std::optional<qint64> Info::*field) -> std::optional<qint64> {
        const std::optional<qint64> n = next.*field;
        if (n && *n >= 1)
            return n;
        // The hook matters when next reports 0 or less: with previous 30000 the result is 30000 if
        // the window is kept, otherwise 0. An absent value takes previous's number whatever the
        // hook says.
        if (previous && keepWindow && (previous->*field).value_or(0) >= 1)
            return previous->*field;
        return n ? n : (previous ? previous->*field : std::nullopt);
    };
    r.trialBeginMs = trial(&Info::trialBeginMs);
    r.trialEndMs = trial(&Info::trialEndMs);
    return r;
}
