/*
 * Turns the player's loosely typed JSON replies into LyricCandidate values, and a candidate back
 * into JSON. Fields are mostly looked up with firstPresent, which copes with camelCase and
 * snake_case spellings, and then brought to their type by textOf, _parseBool or
 * _normalizeLyricsText. A reply is read either through its candidates list or as a single
 * candidate at its top level. The functions share no state, and their results are copies that
 * don't point into the reply.
 */
#include "screens/lyrics/lyric_candidate.h"

#include <cmath>

using Json = nlohmann::ordered_json;

namespace {
// The JSON library expects UTF-8 strings, which is what toStdString gives.
std::string s(const QString &text) { return text.toStdString(); }
} // namespace

Json LyricCandidate::toJson() const
{
    // ordered_json keeps keys in the order they are added, so moving one of these lines changes
    // the output.
    Json j = Json::object();
    j["title"] = s(title);
    j["artist"] = s(artist);
    j["candidateId"] = s(candidateId);
    j["sourceType"] = s(sourceType);
    j["sourceLabel"] = s(sourceLabel);
    j["lyricType"] = s(lyricType);
    j["description"] = s(description);
    j["isSynced"] = isSynced;
    j["isAiGenerated"] = isAiGenerated;
    j["lrcText"] = s(lrcText);
    j["album"] = s(album);
    return j;
}

namespace LyricReplyRules {

// Texts aren't trimmed, so " true" is false, as are "yes", null, lists and maps. A flag missing
// from a reply arrives as null from firstPresent and so reads as false.
bool _parseBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        const QString t = QString::fromStdString(value.get<std::string>()).toLower();
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    return false;
}

std::optional<qint64> _parseCode(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Converting NaN or an infinity to an integer is undefined, so neither may reach the cast.
        if (!std::isfinite(d))
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    if (value.is_string()) {
        bool ok = false;
        // The whole trimmed text must be a decimal integer: " 0 " gives 0, "0.5" gives none.
        const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

Json firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    if (!object.is_object())
        return nullptr;
    for (const char *key : keys) {
        const auto it = object.find(key);
        // A null falls through to the next key but an empty text doesn't: {"title": null, "name":
        // "A"} gives "A", while {"title": "", "name": "A"} gives "".
        if (it != object.end() && !it->is_null())
            return *it;
    }
    return nullptr;
}

QString textOf(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString messageOf(const std::optional<Json> &reply)
{
    if (!reply)
        return QString();
    return textOf(firstPresent(*reply, {"message", "msg"})).trimmed();
}

bool _isUnknownArtistText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QString lower = t.toLower();
    return lower == QLatin1String("unknown artist") || lower == QLatin1String("unknown") || t == QStringLiteral("未知艺术家")
        || t == QStringLiteral("未知歌手");
}

QString _normalizeArtistForSearchInput(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString()).trimmed();
    if (t.isEmpty() || _isUnknownArtistText(t))
        return QString();
    return t;
}

QList<LyricCandidate> _extractLyricCandidates(const std::optional<Json> &reply, const QString &fallbackArtist)
{
    QList<LyricCandidate> out;
    if (!reply || !reply->is_object())
        return out;
    if (reply->contains("code")) {
        const std::optional<qint64> code = _parseCode(reply->at("code"));
        // Only a readable code other than 0 rejects the reply: "5" stops here, while "abc" parses
        // to none and passes.
        if (code && *code != 0)
            return out;
    }
    const auto list = reply->find("candidates");
    if (list == reply->end() || !list->is_array())
        return out;
    for (const Json &entry : *list) {
        if (!entry.is_object())
            continue;
        LyricCandidate c;
        c.title = textOf(firstPresent(entry, {"title", "name"}));
        const Json artist = firstPresent(entry, {"artist"});
        // The fallback stands in only for a missing or null artist; an empty text stays empty.
        c.artist = artist.is_null() ? fallbackArtist : textOf(artist);
        c.candidateId = textOf(firstPresent(entry, {"candidateId", "candidate_id"}));
        c.sourceType = textOf(firstPresent(entry, {"sourceType", "source_type"}));
        c.sourceLabel = textOf(firstPresent(entry, {"sourceLabel", "source_label"}));
        c.lyricType = textOf(firstPresent(entry, {"lyricType", "lyric_type"}));
        // An entry without a description takes its album here, so the same text can end up in both
        // fields.
        c.description = textOf(firstPresent(entry, {"description", "album"}));
        c.isSynced = _parseBool(firstPresent(entry, {"isSynced", "is_synced"}));
        c.isAiGenerated = _parseBool(firstPresent(entry, {"isAiGenerated", "is_ai_generated"}));
        c.lrcText = _normalizeLyricsText(firstPresent(entry, {"lrcText", "lrc_text", "lyrics"}));
        c.album = textOf(firstPresent(entry, {"album"}));
        out.append(c);
    }
    return out;
}

std::optional<LyricCandidate> _candidateFromTopLevel(const Json &reply, const QString &title, const QString &artist)
{
    const QString text = _normalizeLyricsText(firstPresent(reply, {"lyrics", "lrcText", "lrc_text"}));
    if (text.isEmpty())
        return std::nullopt;
    LyricCandidate c;
    const Json sourceType = firstPresent(reply, {"sourceType", "source_type"});
    c.sourceType = sourceType.is_null() ? QStringLiteral("ai") : textOf(sourceType);
    const Json lyricType = firstPresent(reply, {"lyricType", "lyric_type"});
    // Without a type, the source decides: a missing source became "ai" above and gives type "ai",
    // while a source of "web" gives "synced" and with it isSynced below.
    if (!lyricType.is_null())
        c.lyricType = textOf(lyricType);
    else
        c.lyricType = c.sourceType.toLower() == QLatin1String("ai") ? QStringLiteral("ai") : QStringLiteral("synced");
    // Stricter than _parseBool: 1 or "true" doesn't count. The two spellings are read separately,
    // so a false under the first doesn't hide a true under the second.
    const auto isTrue = [](const Json &v) { return v.is_boolean() && v.get<bool>(); };
    c.isAiGenerated = isTrue(firstPresent(reply, {"isAiGenerated"})) || isTrue(firstPresent(reply, {"is_ai_generated"}))
        || c.sourceType.toLower() == QLatin1String("ai") || c.lyricType.toLower() == QLatin1String("ai");
    const Json t = firstPresent(reply, {"title"});
    c.title = t.is_null() ? title : textOf(t);
    const Json a = firstPresent(reply, {"artist"});
    c.artist = a.is_null() ? artist : textOf(a);
    c.candidateId = textOf(firstPresent(reply, {"candidateId", "candidate_id"}));
    const Json label = firstPresent(reply, {"sourceLabel", "source_label"});
    c.sourceLabel = label.is_null() ? QStringLiteral("AI") : textOf(label);
    c.description = textOf(firstPresent(reply, {"description"}));
    c.album = textOf(firstPresent(reply, {"album"}));
    c.isSynced = c.lyricType.toLower() == QLatin1String("synced");
    c.lrcText = text;
    return c;
}

bool _isAiCandidate(const LyricCandidate &c)
{
    return c.isAiGenerated || c.lyricType.toLower() == QLatin1String("ai") || c.sourceType.toLower() == QLatin1String("ai")
        || c.sourceLabel.toLower().contains(QLatin1String("ai"));
}

bool _isCacheReplySuccess(const std::optional<Json> &reply)
{
    if (!reply || !reply->is_object() || !reply->contains("code"))
        return false;
    // An empty optional is unequal to 0, so an unreadable code fails here, unlike in
    // _extractLyricCandidates.
    if (_parseCode(reply->at("code")) != 0)
        return false;
    // A "cleared" that is present but null reads as false and fails.
    return !reply->contains("cleared") || _parseBool(reply->at("cleared"));
}

} // namespace LyricReplyRules

// Calls itself for the parts of lists and maps: [{"text": "a"}, "", "b "] becomes "a" and "b" on
// two lines, and the blank element leaves no empty line.
QString _normalizeLyricsText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed();
    if (value.is_array()) {
        QStringList parts;
        for (const Json &element : value) {
            const QString part = _normalizeLyricsText(element);
            if (!part.isEmpty())
                parts.append(part);
        }
        return parts.join(u'\n');
    }
    if (value.is_object()) {
        for (const char *key : {"lyrics", "lrcText", "lrc_text", "content", "text"}) {
            const auto it = value.find(key);
            if (it == value.end())
                continue;
            const QString text = _normalizeLyricsText(*it);
            // An empty field doesn't end the search: {"lyrics": "", "text": "a"} gives "a".
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }
    return QString::fromStdString(value.dump()).trimmed();
}
