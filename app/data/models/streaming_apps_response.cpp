/*
 * Reads the device's app lists from JSON and writes them back, and holds the rules that adjust or
 * order such entries and judge the device's time zone. Reading is strict where the
 * sound-processing readers are lenient. The rules are stateless and fromJson applies none of them,
 * so a caller must run them itself on the lists it has read. For the region, the name and
 * identifier read from a settings reply go together into both time-zone tests.
 */
#include "data/models/streaming_apps_response.h"

#include "data/models/kugou_entry_app_policy.h"
#include "data/models/streaming_app_availability.h"
#include "data/models/streaming_app_region_policy.h"

#include "data/models/json_value_readers.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QStringList>

using Json = nlohmann::ordered_json;

StreamingApp StreamingApp::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "app");
    return {StrictJson::requiredText(map, "app_name"), StrictJson::requiredText(map, "install")};
}

Json StreamingApp::toJson() const
{
    // Each inner pair starts with a string, so nlohmann builds an object here, not an array of
    // arrays. toStdString gives UTF-8, which keeps Chinese names intact.
    return Json{{"app_name", appName.toStdString()}, {"install", install.toStdString()}};
}

StreamingAppsResponse StreamingAppsResponse::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "streaming apps");
    StreamingAppsResponse r;
    r.vlmMusicApp = optionalRecordList<StreamingApp>(map, "vlm_music_app");
    r.streamApp = optionalRecordList<StreamingApp>(map, "stream_app");
    r.netfileApp = optionalRecordList<StreamingApp>(map, "netfile_app");
    r.videoApp = optionalRecordList<StreamingApp>(map, "video_app");
    return r;
}

Json StreamingAppsResponse::toJson() const
{
    Json out = Json::object();
    // ordered_json keeps insertion order, so the keys are written in the order of these lines.
    out["vlm_music_app"] = recordListJson(vlmMusicApp);
    out["stream_app"] = recordListJson(streamApp);
    out["netfile_app"] = recordListJson(netfileApp);
    out["video_app"] = recordListJson(videoApp);
    return out;
}

bool StreamingAppAvailability::_isBuiltInFileManagerEntry(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[\\s_-]+"));
    // Case and separators are dropped before comparing, so "Web_DAV" and " web dav " both become
    // "webdav". The names compared against must stay lower case and free of separators.
    const QString n = name.trimmed().toLower().remove(separators);
    return n == QStringLiteral("百度网盘") || n == QLatin1String("webdav") || n == QLatin1String("qdock");
}

StreamingApp StreamingAppAvailability::normalizeNetfileApp(const StreamingApp &app)
{
    if (app.isInstalled() || !_isBuiltInFileManagerEntry(app.appName))
        return app;
    // Only the install text changes, to the exact value isInstalled() tests for; the name stays as
    // the device sent it.
    return {app.appName, QStringLiteral("true")};
}

bool KugouEntryAppPolicy::isKugouHifi(const QString &name)
{
    // Only plain spaces are removed inside the name, unlike the file-manager test: "KuGou HiFi"
    // becomes "kugouhifi", while "kugou-hifi" keeps its hyphen and does not match.
    const QString n = name.trimmed().remove(QLatin1Char(' ')).toLower();
    return n == QStringLiteral("酷狗hifi") || n == QStringLiteral("酷狗音乐") || n == QLatin1String("kugouhifi");
}

QList<StreamingApp> KugouEntryAppPolicy::moveKugouHifiFirst(const QList<StreamingApp> &apps)
{
    // A stable split: both groups keep their incoming order, so A, KuGou HiFi, B becomes KuGou
    // HiFi, A, B. With no match the list comes back in its old order.
    QList<StreamingApp> first, rest;
    for (const StreamingApp &a : apps)
        (isKugouHifi(a.appName) ? first : rest).append(a);
    return first + rest;
}

namespace {
const QStringList &chinaIds()
{
    static const QStringList ids{QStringLiteral("Asia/Shanghai"), QStringLiteral("Asia/Hong_Kong"),
                                 QStringLiteral("Asia/Taipei"), QStringLiteral("Asia/Urumqi")};
    return ids;
}
} // namespace

std::pair<std::optional<QString>, std::optional<QString>>
StreamingAppRegionPolicy::readDeviceTimeZoneFromSettingsResponse(const Json &reply)
{
    const Json *data = StrictJson::find(reply, "data");
    // data and common must each be objects before a key is looked up in them; otherwise both
    // results are none, which hasResolvedDeviceTimeZone reports as unresolved.
    const Json *common = data && data->is_object() ? StrictJson::find(*data, "common") : nullptr;
    if (!common || !common->is_object())
        return {std::nullopt, std::nullopt};
    return {JsonValueReaders::_readTrimmedText(StrictJson::find(*common, "time_zone")),
            JsonValueReaders::_readTrimmedText(StrictJson::find(*common, "time_zone_id"))};
}

bool StreamingAppRegionPolicy::isGreaterChinaTimeZone(const std::optional<QString> &name,
                                                      const std::optional<QString> &identifier)
{
    // A matching identifier settles it, but another one does not rule the zone out: "Europe/Paris"
    // with the name "Shanghai" still gives true through the name.
    if (identifier && chinaIds().contains(identifier->trimmed()))
        return true;
    const QString n = name.value_or(QString()).trimmed();
    if (n.isEmpty())
        return false;
    // The name field may itself carry an identifier such as "Asia/Taipei".
    if (chinaIds().contains(n))
        return true;
    static const QStringList names{QStringLiteral("上海"),     QStringLiteral("香港"),     QStringLiteral("台北"),
                                   QStringLiteral("乌鲁木齐"), QStringLiteral("中国标准时间"), QStringLiteral("Shanghai"),
                                   QStringLiteral("Hong Kong"), QStringLiteral("Taipei"), QStringLiteral("Urumqi")};
    // The whole name must match, case included: "Shanghai" counts, "shanghai" does not.
    return names.contains(n);
}

bool StreamingAppRegionPolicy::hasResolvedDeviceTimeZone(const std::optional<QString> &name,
                                                         const std::optional<QString> &identifier)
{
    const QString id = identifier.value_or(QString()).trimmed();
    // The device's text for "unknown" counts as no answer, just like a blank one. Either field is
    // enough, so an unknown identifier with the name "Shanghai" is still resolved.
    if (!id.isEmpty() && id != QStringLiteral("未知"))
        return true;
    const QString n = name.value_or(QString()).trimmed();
    return !n.isEmpty() && n != QStringLiteral("未知");
}
