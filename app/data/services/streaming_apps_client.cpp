/*
 * Asks the player for its apps, brings the reply into one fixed list form, and sends the command
 * that opens an app. A fetch gets the local address, sends the search request, checks the reply
 * and rebuilds each known group through the normaliser, which passes the install values on to the
 * converter. A standard exception on that path is logged and becomes an empty result, so the
 * caller has one failure case. Launching is a separate command and needs no earlier fetch.
 */
#include "data/services/streaming_apps_client.h"
#include "data/services/api_client_support.h"

using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

// The groups in the order every caller reads them.
constexpr const char *kAppGroups[] = {"stream_app", "vlm_music_app", "netfile_app", "video_app"};

Json appEntry(const QString &name, const Json &installSource)
{
    Json entry = Json::object();
    entry["app_name"] = name.toStdString();
    entry["install"] = StreamingAppsClient::_convertInstallValue(installSource).toStdString();
    return entry;
}

// ordered_json keeps insertion order, so the result follows kAppGroups. A missing group is passed
// on as null and becomes an empty list: a reply holding just video_app still gives four keys,
// three of them with []. Groups outside the table are dropped.
Json convertedAppList(const Json &data)
{
    Json converted = Json::object();
    for (const char *group : kAppGroups) {
        const auto it = data.find(group);
        converted[group] = StreamingAppsClient::normalizeStreamingAppsPayload(it == data.end() ? Json() : *it);
    }
    return converted;
}

ApiRequest appsRequest(const QString &ip)
{
    ApiRequest request;
    request.path = QStringLiteral("/apps/search");
    request.addQuery(QStringLiteral("ip"), ip);
    return request;
}

// An empty kind becomes "launcher". A package name that is missing or blank after trimming leaves
// its field out altogether instead of sending an empty one.
DeviceHttpClient::CommandFields launchFields(const QString &appKind, const std::optional<QString> &packageName)
{
    DeviceHttpClient::CommandFields fields;
    fields.append({QStringLiteral("streaming_media_type"), appKind.isEmpty() ? QStringLiteral("launcher") : appKind});
    const QString package = packageName.value_or(QString()).trimmed();
    if (!package.isEmpty())
        fields.append({QStringLiteral("package_name"), package});
    return fields;
}

} // namespace

// Gives lower-case text: true becomes "true" and "TRUE" becomes "true", while null, numbers,
// arrays and objects become "false". Other words are kept, so "Yes" becomes "yes".
QString StreamingAppsClient::_convertInstallValue(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Only a text keeps its own word; a numeric 1 is not an install flag.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).toLower();
    return QStringLiteral("false");
}

Json StreamingAppsClient::normalizeStreamingAppsPayload(const Json &group)
{
    Json entries = Json::array();
    if (group.is_object()) {
        for (auto it = group.begin(); it != group.end(); ++it) {
            QString name = QString::fromStdString(it.key());
            const Json &value = it.value();
            // Starts as the whole value, which covers the short form {"Radio": true}. An object
            // without an install field stays here as an object, and the converter then turns it
            // into "false".
            Json installSource = value;
            if (value.is_object()) {
                const auto appName = value.find("app_name");
                if (appName != value.end()) {
                    const QString trimmed = textOrEmpty(*appName).trimmed();
                    if (!trimmed.isEmpty())
                        name = trimmed;
                }
                const auto install = value.find("install");
                if (install != value.end())
                    installSource = *install;
            }
            // The key serves as the name when app_name is absent or blank, so an entry is dropped
            // here just when neither gives a name. In the array form below there is no key to fall
            // back on.
            if (name.trimmed().isEmpty())
                continue;
            entries.push_back(appEntry(name, installSource));
        }
    } else if (group.is_array()) {
        for (const Json &element : group) {
            if (!element.is_object())
                continue;
            const auto appName = element.find("app_name");
            const QString name = appName == element.end() ? QString() : textOrEmpty(*appName).trimmed();
            if (name.isEmpty())
                continue;
            const auto install = element.find("install");
            entries.push_back(appEntry(name, install == element.end() ? Json() : *install));
        }
    }
    return entries;
}

QCoro::Task<std::optional<Json>> StreamingAppsClient::getStreamingApps()
{
    try {
        const QString ip = co_await requireLocalIp(m_http);
        logJoined(QStringLiteral("开始获取流媒体应用列表，使用IP: "), ip);
        const ApiResponse response = co_await m_http.send(appsRequest(ip));
        const Json &body = m_http._handleResponse(response);
        logJoined(QStringLiteral("获取流媒体应用列表成功，响应: "), jsonText(body));
        if (!body.is_object())
            throw HttpException(QStringLiteral("响应格式错误"));
        const auto data = body.find("data");
        // Without a data object there is nothing to convert, so the caller gets the checked body
        // as it came and has to be ready for both shapes.
        if (data == body.end() || !data->is_object())
            co_return body;
        const Json converted = convertedAppList(*data);
        logJoined(QStringLiteral("转换后的数据格式: "), jsonText(converted));
        co_return converted;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("获取流媒体应用列表失败: "), errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> StreamingAppsClient::launchStreamingApp(QString appKind, std::optional<QString> packageName)
{
    co_return co_await m_http._sendMusicCommand(QStringLiteral("streaming_media_app"), launchFields(appKind, packageName));
}

StreamingAppsClient::StreamingAppsClient(DeviceHttpClient &http)
    : m_http(http)
{
}
