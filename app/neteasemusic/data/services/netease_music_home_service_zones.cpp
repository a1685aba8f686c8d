// The HiFi and Dolby zones: module listings turned into titled shelves of cards.

#include "neteasemusic/data/services/netease_home_catalogue.h"

#include "neteasemusic/data/services/netease_home_service_support.h"

namespace {

using Json = NetEaseHomeCatalogue::Json;
using Service = NetEaseHomeCatalogue;
using Module = NetEaseHifiModule;
using Group = NetEaseHifiResourceGroup;

const QString kHifiZonePath = QStringLiteral("/openapi/music/basic/yida/hifi/get");
const QString kDolbyZonePath = QStringLiteral("/openapi/music/basic/dolby/list/get/v3");

// A missing member reaches _asString as nullptr, because _at returns nullptr instead of failing,
// so callers can ask for optional keys directly.
QString text(const Json &map, const char *key) { return Service::_asString(Service::_at(map, key)); }

// The order of the keys is their priority: the first one with non-empty text wins. With {"id",
// "resourceId"}, an item whose id is empty gives its resourceId. When no key has text the result
// is an empty string, which the mappers treat as missing.
QString firstText(const Json &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = text(map, key);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// The trimmed names of a list of artists, equal ones once, joined by "/".
QString joinedNames(const Json *list)
{
    if (!list || !list->is_array())
        return QString();
    QStringList names;
    for (const Json &entry : *list) {
        // Entries that are not objects yield an empty name and drop out. The contains check keeps
        // the first position of a repeated name, so A, B, A becomes "A/B".
        const QString name = entry.is_object() ? text(entry, "name") : QString();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names.join(QLatin1Char('/'));
}

// The module list of an answer; empty for every other shape.
QList<Json> modulesOf(const Json &answer)
{
    const Json *data = Service::_at(answer, "data");
    const Json *modules = data && data->is_object() ? Service::_at(*data, "moduleBaseInfos") : nullptr;
    QList<Json> out;
    if (!modules || !modules->is_array())
        return out;
    for (const Json &module : *modules)
        if (module.is_object())
            out.append(module);
    return out;
}

// The items of a resource: the list's maps, or the single object; empty maps are skipped later.
QList<Json> itemsOf(const Json &resource)
{
    const Json *res = Service::_at(resource, "res");
    QList<Json> out;
    if (res && res->is_array()) {
        // A list entry that is not an object is kept as an empty object, so the positions in the
        // result match those in the answer. mapHifiModulesResponse builds fallback ids from these
        // positions.
        for (const Json &item : *res)
            out.append(item.is_object() ? item : Json::object());
    } else if (res && res->is_object()) {
        out.append(*res);
    } else {
        // A missing or scalar "res" gives one empty object, which both mappers skip, so such a
        // resource adds no card.
        out.append(Json::object());
    }
    return out;
}

// Entries that are not objects become empty objects. They have no "res", so itemsOf turns them
// into a single empty item and they end up without cards.
QList<Json> resourcesOf(const Json &module)
{
    const Json *resources = Service::_at(module, "resources");
    QList<Json> out;
    if (resources && resources->is_array())
        for (const Json &resource : *resources)
            out.append(resource.is_object() ? resource : Json::object());
    return out;
}

// Booleans are read directly; everything else is compared as lower-case text, so the string "TRUE"
// counts as set. Any other text, such as "yes", counts as not set.
bool vipFlag(const Json *value)
{
    if (value && value->is_boolean())
        return value->get<bool>();
    const QString flag = Service::_asString(value).toLower();
    return flag == QLatin1String("1") || flag == QLatin1String("true");
}

} // namespace

// The keys are tried in the listed order. A URL without a scheme, starting with "//", gets
// "https:" in front; other values pass through unchanged, and an item without an image gives an
// empty string.
QString Service::_resolveHifiImageUrl(const Json &item)
{
    QString url = firstText(item, {"coverImgUrl", "image", "imgUrl", "picUrl", "imageUrl"});
    if (url.startsWith(QLatin1String("//")))
        url.prepend(QStringLiteral("https:"));
    return url;
}

// The list is ordered by priority: the item's own fields come before those of resourceExtInfo, and
// within each a plain text field comes before a single artist object, which comes before a list of
// artists. An item with both "singer" and "artists" therefore shows the singer.
QString Service::_resolveHifiArtistName(const Json &item)
{
    const Json *artist = _at(item, "artist");
    // _mapRef falls back to a shared empty object, so the ext lookups below need no null checks.
    const Json &ext = _mapRef(_at(item, "resourceExtInfo"));
    const Json *extArtist = _at(ext, "artist");
    const QString candidates[] = {
        text(item, "artistName"),
        text(item, "artistsName"),
        text(item, "author"),
        text(item, "singer"),
        artist && artist->is_object() ? text(*artist, "name") : QString(),
        joinedNames(_at(item, "artists")),
        text(ext, "artistName"),
        text(ext, "artistsName"),
        text(ext, "author"),
        extArtist && extArtist->is_object() ? text(*extArtist, "name") : QString(),
        joinedNames(_at(ext, "artists")),
    };
    for (const QString &candidate : candidates)
        if (!candidate.isEmpty())
            return candidate;
    return QString();
}

// Every resource that yields cards becomes its own group, even when two share a type, and
// module.cards holds the same cards in the order of the groups. Modules without a title or without
// cards are left out of the result.
QList<Module> Service::mapHifiModulesResponse(const Json &answer)
{
    QList<Module> modules;
    for (const Json &record : modulesOf(answer)) {
        Module module;
        module.title = text(record, "title");
        if (module.title.isEmpty())
            continue;
        for (const Json &resource : resourcesOf(record)) {
            const QString kind = text(resource, "resourceType");
            Group group;
            group.key = kind;
            const QList<Json> items = itemsOf(resource);
            // The loop uses an index because the position goes into the fallback id below. Skipped
            // items still count.
            for (int j = 0; j < items.size(); ++j) {
                const Json &item = items.at(j);
                if (item.empty())
                    continue;
                NetEaseCard card;
                card.title = firstText(item, {"title", "name"});
                if (card.title.isEmpty())
                    continue;
                card.id = firstText(item, {"id", "resourceId"});
                // An item without an id gets one from its place: the third song of a module titled
                // "Hits" becomes "Hits_song_2". It changes when the title or the order of the
                // items changes.
                if (card.id.isEmpty())
                    card.id = module.title + QStringLiteral("_") + kind + QStringLiteral("_") + QString::number(j);
                // The card falls back to "hifi" when the resource has no type, while group.key and
                // category are built from the text as it came.
                card.resourceType = kind.isEmpty() ? QStringLiteral("hifi") : kind;
                card.category = NetEaseHomeSupport::optionalText(kind);
                const QString artist = _resolveHifiArtistName(item);
                card.artist = NetEaseHomeSupport::optionalText(artist);
                QString subtitle = firstText(item, {"subTitle", "subtitle"});
                if (subtitle.isEmpty())
                    subtitle = artist;
                card.subtitle = NetEaseHomeSupport::optionalText(subtitle);
                card.coverUrl = _resolveHifiImageUrl(item);
                const QString resourceId = text(item, "resourceId");
                // The type is compared in lower case but stored with its original case. extSongId
                // comes from resourceId alone; a song that has just an "id" gets none.
                if (card.resourceType.toLower() == QLatin1String("song") && !resourceId.isEmpty())
                    card.extSongId = resourceId;
                card.vipPlayFlag = false;
                group.cards.append(card);
            }
            if (group.cards.isEmpty())
                continue;
            module.cards += group.cards;
            module.resourceGroups.append(group);
        }
        if (module.cards.isEmpty())
            continue;
        module.positionCode = NetEaseHomeSupport::optionalText(text(record, "positionCode"));
        modules.append(module);
    }
    return modules;
}

// Differs from the HiFi mapping in three ways: positionCode can stand in for a missing title,
// resources of the same type are merged into one group, and an item without an id is dropped
// instead of being given a made-up one.
QList<Module> Service::mapDolbyModulesResponse(const Json &answer)
{
    QList<Module> modules;
    for (const Json &record : modulesOf(answer)) {
        Module module;
        module.title = firstText(record, {"title", "positionCode"});
        if (module.title.isEmpty())
            continue;
        for (const Json &resource : resourcesOf(record)) {
            // Lower-casing here lets "Song" and "song" land in the same group and makes the
            // extSongId test below a plain comparison.
            QString kind = text(resource, "resourceType").toLower();
            if (kind.isEmpty())
                kind = QStringLiteral("dolby");
            for (const Json &item : itemsOf(resource)) {
                if (item.empty())
                    continue;
                NetEaseCard card;
                card.id = firstText(item, {"id", "resourceId", "albumId", "artistId"});
                card.title = firstText(item, {"name", "title", "albumName"});
                if (card.id.isEmpty() || card.title.isEmpty())
                    continue;
                QString artist = firstText(item, {"artistName", "albumArtistName"});
                if (artist.isEmpty())
                    artist = _resolveHifiArtistName(item);
                card.artist = NetEaseHomeSupport::optionalText(artist);
                // The artist comes first here and the descriptive texts are the fallback, the
                // reverse of the HiFi mapping.
                QString subtitle = artist;
                if (subtitle.isEmpty())
                    subtitle = firstText(item, {"describe", "subTitle", "subtitle"});
                card.subtitle = NetEaseHomeSupport::optionalText(subtitle);
                card.coverUrl = _resolveHifiImageUrl(item);
                card.resourceType = kind;
                const QString effects = text(item, "effects");
                card.category = effects.isEmpty() ? QStringLiteral("dolby") : effects;
                if (kind == QLatin1String("song"))
                    card.extSongId = card.id;
                card.vipPlayFlag = vipFlag(_at(item, "vipFlag")) || vipFlag(_at(item, "vipPlayFlag"));
                // Groups are matched by type across all resources of the module and stay in the
                // order in which each type first appeared.
                auto found = std::find_if(module.resourceGroups.begin(), module.resourceGroups.end(),
                                          [&kind](const Group &group) { return group.key == kind; });
                if (found == module.resourceGroups.end())
                    module.resourceGroups.append(Group{kind, {card}});
                else
                    found->cards.append(card);
            }
        }
        // The flat list is filled after grouping so that it follows the groups: items arriving as
        // song, album, song are listed as song, song, album. as_const keeps the loop from
        // detaching the list.
        for (const Group &group : std::as_const(module.resourceGroups))
            module.cards += group.cards;
        if (module.cards.isEmpty())
            continue;
        module.positionCode = NetEaseHomeSupport::optionalText(text(record, "positionCode"));
        modules.append(module);
    }
    return modules;
}

// A failure in the token lookup, the request or the mapping is logged here and then thrown on, so
// the caller must still handle it; an empty list means the answer held no usable module.
QCoro::Task<QList<Module>> Service::_getHifiModules()
{
    try {
        const QString token = co_await _resolveMusicAccessToken();
        Json biz = Json::object();
        biz["code"] = "CarHifiZoneContainer";
        const Json answer = co_await _openApiGet(kHifiZonePath, token, NetEaseHomeSupport::dumped(biz), true);
        co_return mapHifiModulesResponse(answer);
    } catch (...) {
        NetEaseHomeSupport::logFailure(QStringLiteral("hifi modules"));
        throw;
    }
}

// Works like _getHifiModules, with an empty JSON object as the business content because this
// listing is requested without a container code.
QCoro::Task<QList<Module>> Service::_getDolbyModules()
{
    try {
        const QString token = co_await _resolveMusicAccessToken();
        const Json answer = co_await _openApiGet(kDolbyZonePath, token, QStringLiteral("{}"), true);
        co_return mapDolbyModulesResponse(answer);
    } catch (...) {
        NetEaseHomeSupport::logFailure(QStringLiteral("dolby modules"));
        throw;
    }
}
