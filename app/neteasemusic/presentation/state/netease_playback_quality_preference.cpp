/*
 * Converts the quality preference to and from the player's text and reads it out of JSON answers.
 * The response readers look inside "data" and at the top level, and pass what they find to
 * fromWireValue, so spelling variants are handled in one place. Missing or malformed input gives
 * no value or an empty list.
 */
#include "neteasemusic/presentation/state/netease_playback_quality_preference.h"

#include "data/models/json_value_readers.h"

namespace NetEasePlaybackQuality {

namespace {

// Indexed by the enum's integer value in both directions, so the order must match the declaration:
// index 6 is dolby. A new value also needs the loop bound in fromWireValue raised.
const char *const kNames[] = {"standard", "exhigh", "lossless", "hires", "jyeffect", "sky", "dolby", "vivid", "jymaster"};

const Json &mapOf(const Json *value)
{
    // The shared empty object lives for the whole program, so returning a reference is valid and
    // lookups can be chained without null checks.
    static const Json empty = Json::object();
    return value && value->is_object() ? *value : empty;
}

const Json *member(const Json &map, const char *key) { return JsonValueReaders::_member(map, key); }

QString textOf(const Json *value) { return JsonValueReaders::_readString(value).trimmed().toLower(); }

} // namespace

QString wireValue(Preference preference) { return QString::fromLatin1(kNames[int(preference)]); }

QString toString(Preference preference) { return QStringLiteral("NetEasePlaybackQualityPreference.") + wireValue(preference); }

std::optional<Preference> fromWireValue(const std::optional<QString> &text)
{
    // A missing text becomes an empty key, which matches no name and so ends as no preference.
    const QString key = text.value_or(QString()).trimmed().toLower().replace(u'-', u'_');
    if (key == QLatin1String("hi_res"))
        return Preference::hires;
    if (key == QLatin1String("dolby_first"))
        return Preference::dolby;
    if (key == QLatin1String("master_first") || key == QLatin1String("master"))
        return Preference::jymaster;
    for (int i = 0; i < 9; ++i) {
        if (key == QLatin1String(kNames[i]))
            return Preference(i);
    }
    return std::nullopt;
}

std::optional<Preference> fromResponse(const std::optional<Json> &answer)
{
    const Json &top = mapOf(answer ? &*answer : nullptr);
    const Json &data = mapOf(member(top, "data"));
    QString found;
    // The key is the outer loop, so a top-level qualityKey beats a preference inside data. The
    // first non-empty text decides even if unknown: a qualityKey of "foo" gives none, whatever
    // preference says.
    for (const char *key : {"qualityKey", "preference"}) {
        for (const Json *map : {&data, &top}) {
            found = textOf(member(*map, key));
            if (!found.isEmpty())
                return fromWireValue(found);
        }
    }
    return fromWireValue(found);
}

QList<Preference> supportedFromResponse(const std::optional<Json> &answer)
{
    const Json &top = mapOf(answer ? &*answer : nullptr);
    const Json &data = mapOf(member(top, "data"));
    const Json *list = member(data, "supportedQualities");
    // Only a missing or null list falls back to the top level; an empty array in data is final and
    // gives an empty result.
    if (!list || list->is_null())
        list = member(top, "supportedQualities");
    QList<Preference> out;
    if (!list || !list->is_array())
        return out;
    for (const Json &item : *list) {
        if (item.is_null())
            continue;
        const std::optional<Preference> preference = fromWireValue(JsonValueReaders::textForm(item));
        // Unknown names are skipped and spellings merge: "Hi-Res", "hires", "foo" gives just
        // hires.
        if (preference && !out.contains(*preference))
            out.append(*preference);
    }
    return out;
}

} // namespace NetEasePlaybackQuality
