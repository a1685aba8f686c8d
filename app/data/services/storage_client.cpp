#include "data/services/storage_client.h"
#include "data/services/api_client_support.h"

#include "core/utils/log_redaction.h"

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

constexpr milliseconds kFavoriteBrowseReceive{22000};
constexpr milliseconds kFavoritePlayReceive{35000};
constexpr milliseconds kCdSend{5000};
constexpr milliseconds kCdReceive{8000};
const QByteArray kJsonUtf8Upper = "application/json; charset=UTF-8";
const QByteArray kJsonUtf8Lower = "application/json; charset=utf-8";

// Replies may echo share credentials back; every line of this group is masked before it leaves.
void logMasked(const QString &line) { logLine(redactSensitiveLogText(line)); }

void logBody(const QString &prefix, const Json &body) { logMasked(prefix + jsonText(body)); }

void logFailure(const QString &prefix, const std::exception &error) { logMasked(prefix + errorText(error)); }

bool isNumberOne(const Json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_number() && it->get<double>() == 1.0;
}

bool isTrue(const Json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

std::optional<QString> nonEmpty(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

ApiRequest getRequest(const QString &path)
{
    ApiRequest request;
    request.path = path;
    return request;
}

ApiRequest postRequest(const QString &path)
{
    ApiRequest request = getRequest(path);
    request.method = "POST";
    return request;
}

ApiRequest withIp(ApiRequest request, const QString &ip)
{
    request.addQuery(QStringLiteral("ip"), ip);
    return request;
}

// The folder key: "go_back" climbs one level on the device; otherwise the first non-empty
// of folder, server address and server name.
ApiRequest folderListRequest(const QString &ip, const std::optional<QString> &folder, const std::optional<QString> &serverIp,
                             const std::optional<QString> &serverName, const std::optional<QString> &serverType)
{
    ApiRequest request = withIp(getRequest(QStringLiteral("/server/list/folder")), ip);
    std::optional<QString> chosen;
    if (serverName && *serverName == QLatin1String("go_back"))
        chosen = QStringLiteral("go_back");
    else
        chosen = nonEmpty(folder) ? folder : nonEmpty(serverIp) ? serverIp : nonEmpty(serverName);
    if (chosen)
        request.addQuery(QStringLiteral("folder"), *chosen);
    if (nonEmpty(serverType))
        request.addQuery(QStringLiteral("serverType"), *serverType);
    return request;
}

QString folderListStartLine(const QString &ip, const std::optional<QString> &folder, const std::optional<QString> &serverIp,
                            const std::optional<QString> &serverName, const std::optional<QString> &serverType)
{
    QString line = QStringLiteral("开始获取文件夹列表");
    if (folder)
        line += QStringLiteral(" - 路径: ") + *folder;
    if (serverName)
        line += QStringLiteral(" - 服务器: ") + *serverName;
    if (serverIp)
        line += QStringLiteral(" - 服务器IP: ") + *serverIp;
    if (serverType)
        line += QStringLiteral(" - 服务器类型: ") + *serverType;
    return line + QStringLiteral("，使用本地IP: ") + ip;
}

// The password goes only into the query the device reads; the client logs URLs without it.
ApiRequest serverLoginRequest(const QString &ip, const QString &address, bool anonymous, const QString &password, const QString &user)
{
    ApiRequest request = withIp(getRequest(QStringLiteral("/server/login/folder")), ip);
    request.addQuery(QStringLiteral("folder_ip"), address);
    request.addQuery(QStringLiteral("folder_name"), user);
    request.addQuery(QStringLiteral("folder_pwd"), password);
    request.addQuery(QStringLiteral("folder_tourist"), flagText(anonymous));
    return request;
}

ApiRequest serverAddRequest(const QString &address, bool anonymous, const QString &password, const QString &user)
{
    ApiRequest request = postRequest(QStringLiteral("/server/add/folder"));
    request.addQuery(QStringLiteral("folder_ip"), address);
    request.addQuery(QStringLiteral("folder_name"), user);
    request.addQuery(QStringLiteral("folder_pwd"), password);
    request.addQuery(QStringLiteral("folder_tourist"), flagText(anonymous));
    return request;
}

QString serverLoginLine(const QString &address, const QString &user, bool anonymous, const QString &ip)
{
    return QStringLiteral("开始登录服务器: ") + address + QStringLiteral(", 用户名: ") + user + QStringLiteral(", 匿名登录: ")
        + flagText(anonymous) + QStringLiteral(", 使用本地IP: ") + ip;
}

Json textList(const QStringList &values)
{
    Json list = Json::array();
    for (const QString &value : values)
        list.push_back(value.toStdString());
    return list;
}

ApiRequest cloudPlayRequest(const QString &cloudId, const QStringList &fileIds, const QString &songName)
{
    ApiRequest request = postRequest(QStringLiteral("/server/cloud/play"));
    Json body = Json::object();
    body["cloudId"] = cloudId.toStdString();
    body["fileId"] = textList(fileIds);
    body["songName"] = songName.toStdString();
    request.jsonBody = std::move(body);
    request.contentType = kJsonUtf8Upper;
    return request;
}

ApiRequest webDavPlayRequest(const QString &filePath, const QStringList &filePaths, const QString &songName)
{
    ApiRequest request = postRequest(QStringLiteral("/server/webdav/play"));
    Json body = Json::object();
    body["filePath"] = filePath.toStdString();
    body["filePaths"] = textList(filePaths);
    body["songName"] = songName.toStdString();
    request.jsonBody = std::move(body);
    request.contentType = kJsonUtf8Lower;
    return request;
}

QString cloudPlayLine(const QString &cloudId, qsizetype count, const QString &songName)
{
    return QStringLiteral("播放云存储音乐 - cloudId: ") + cloudId + QStringLiteral(", fileId数量: ") + num(count)
        + QStringLiteral(", songName: ") + songName;
}

QString webDavPlayLine(const QString &filePath, qsizetype count, const QString &songName)
{
    return QStringLiteral("播放 WebDAV 音乐 - filePath: ") + filePath + QStringLiteral(", filePaths数量: ") + num(count)
        + QStringLiteral(", songName: ") + songName;
}

QString cloudLoginLine(bool signedIn)
{
    return QStringLiteral("百度网盘登录状态: ") + (signedIn ? QStringLiteral("已登录") : QStringLiteral("未登录"));
}

bool playAccepted(const Json &body) { return body.is_object() && isNumberOne(body, "code") && isTrue(body, "data"); }

// The same keys go into the JSON body and the query, in this order.
Json favoriteBrowseMap(const QString &ip, qint64 favoriteId, const std::optional<QString> &nodeRef, const std::optional<QString> &cursor)
{
    Json map = Json::object();
    map["ip"] = ip.toStdString();
    map["protocolVersion"] = 1;
    map["favoriteId"] = favoriteId;
    map["limit"] = 100;
    if (nonEmpty(nodeRef))
        map["nodeRef"] = nodeRef->toStdString();
    if (nonEmpty(cursor))
        map["cursor"] = cursor->toStdString();
    return map;
}

ApiRequest favoriteBrowseRequest(const QString &ip, qint64 favoriteId, const std::optional<QString> &nodeRef,
                                 const std::optional<QString> &cursor)
{
    const Json map = favoriteBrowseMap(ip, favoriteId, nodeRef, cursor);
    ApiRequest request = postRequest(QStringLiteral("/server/favorites/browse"));
    request.query = queryPairs(map);
    request.jsonBody = map;
    request.receiveTimeout = kFavoriteBrowseReceive;
    return request;
}

ApiRequest favoritePlayRequest(const QString &ip, qint64 favoriteId, const QString &nodeRef)
{
    Json body = Json::object();
    body["protocolVersion"] = 1;
    body["favoriteId"] = favoriteId;
    body["nodeRef"] = nodeRef.toStdString();
    ApiRequest request = withIp(postRequest(QStringLiteral("/server/favorites/play")), ip);
    request.query.append(queryPairs(body));
    request.jsonBody = std::move(body);
    request.receiveTimeout = kFavoritePlayReceive;
    return request;
}

ApiRequest cdTracksRequest()
{
    ApiRequest request = getRequest(QStringLiteral("/music/cd/current-tracks"));
    request.receiveTimeout = kCdReceive;
    return request;
}

ApiRequest cdPlayRequest(const QString &discId, qint64 trackNumber)
{
    ApiRequest request = postRequest(QStringLiteral("/music/cd/play"));
    Json body = Json::object();
    body["discId"] = discId.toStdString();
    body["trackNumber"] = trackNumber;
    request.jsonBody = std::move(body);
    request.contentType = kJsonUtf8Upper;
    request.sendTimeout = kCdSend;
    request.receiveTimeout = kCdReceive;
    return request;
}

const Json &requireMap(const Json &body, const QString &formatError)
{
    if (!body.is_object())
        throw HttpException(formatError);
    return body;
}

QCoro::Task<Json> fetchBody(StorageClient &api, ApiRequest request)
{
    ApiResponse response = co_await api.http().send(std::move(request));
    co_return api.http()._handleResponse(std::move(response));
}

} // namespace

QCoro::Task<ServerListResponse> StorageClient::getServerList()
{
    try {
        const QString ip = co_await requireLocalIp(m_http);
        logJoined(QStringLiteral("开始获取服务器列表，使用IP: "), ip);
        const Json body = co_await fetchBody(*this, withIp(getRequest(QStringLiteral("/server/list")), ip));
        logBody(QStringLiteral("获取服务器列表成功，响应: "), body);
        co_return ServerListResponse::fromJson(body);
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("获取服务器列表失败: "), error);
    }
    co_return ServerListResponse::defaultValue();
}

QCoro::Task<FolderListResponse> StorageClient::getFolderList(std::optional<QString> folder, std::optional<QString> serverIp,
                                                          std::optional<QString> serverName, std::optional<QString> serverType)
{
    try {
        const QString ip = co_await requireLocalIp(m_http);
        logLine(folderListStartLine(ip, folder, serverIp, serverName, serverType));
        const Json body = co_await fetchBody(*this, folderListRequest(ip, folder, serverIp, serverName, serverType));
        logBody(QStringLiteral("获取文件夹列表成功，响应: "), body);
        co_return FolderListResponse::fromJson(requireMap(body, QStringLiteral("响应格式错误")));
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("获取文件夹列表失败: "), error);
    }
    co_return FolderListResponse::defaultValue();
}

QCoro::Task<ServerOperationResponse> StorageClient::loginServerFolder(QString serverAddress, bool anonymous, QString password,
                                                                   QString userName)
{
    try {
        const QString ip = co_await requireLocalIp(m_http);
        logMasked(serverLoginLine(serverAddress, userName, anonymous, ip));
        const Json body = co_await fetchBody(*this, serverLoginRequest(ip, serverAddress, anonymous, password, userName));
        logBody(QStringLiteral("登录服务器成功，响应: "), body);
        co_return ServerOperationResponse::fromJson(body);
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("登录服务器失败: "), error);
    }
    co_return ServerOperationResponse::defaultValue();
}

QCoro::Task<ServerOperationResponse> StorageClient::addServerFolder(QString serverAddress, bool anonymous, QString password,
                                                                 QString userName)
{
    try {
        const Json body = co_await fetchBody(*this, serverAddRequest(serverAddress, anonymous, password, userName));
        logBody(QStringLiteral("添加服务器文件夹成功，响应: "), body);
        co_return ServerOperationResponse::fromJson(body);
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("添加服务器文件夹失败: "), error);
    }
    co_return ServerOperationResponse::defaultValue();
}

QCoro::Task<bool> StorageClient::checkCloudLogin()
{
    try {
        logLine(QStringLiteral("检查百度网盘登录状态"));
        const Json body = co_await fetchBody(*this, getRequest(QStringLiteral("/server/cloud/islogin")));
        logBody(QStringLiteral("百度网盘登录状态响应: "), body);
        if (body.is_object() && isNumberOne(body, "code")) {
            const bool signedIn = isTrue(body, "data");
            logLine(cloudLoginLine(signedIn));
            co_return signedIn;
        }
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("检查百度网盘登录状态失败: "), error);
    }
    co_return false;
}

QCoro::Task<bool> StorageClient::playCloudMusic(QString cloudId, QStringList fileIds, QString songName)
{
    try {
        logLine(cloudPlayLine(cloudId, fileIds.size(), songName));
        const Json body = co_await fetchBody(*this, cloudPlayRequest(cloudId, fileIds, songName));
        logBody(QStringLiteral("播放云存储音乐响应: "), body);
        if (playAccepted(body)) {
            logLine(QStringLiteral("云存储音乐播放成功"));
            co_return true;
        }
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("播放云存储音乐失败: "), error);
    }
    co_return false;
}

QCoro::Task<bool> StorageClient::playWebDavMusic(QString filePath, QStringList filePaths, QString songName)
{
    try {
        logLine(webDavPlayLine(filePath, filePaths.size(), songName));
        const Json body = co_await fetchBody(*this, webDavPlayRequest(filePath, filePaths, songName));
        logBody(QStringLiteral("播放 WebDAV 音乐响应: "), body);
        if (playAccepted(body)) {
            logLine(QStringLiteral("WebDAV 音乐播放成功"));
            co_return true;
        }
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("播放 WebDAV 音乐失败: "), error);
    }
    co_return false;
}

QCoro::Task<FileFavoritesResponse> StorageClient::getFileFavorites()
{
    try {
        const QString ip = co_await requireLocalIp(m_http);
        const Json body = co_await fetchBody(*this, withIp(getRequest(QStringLiteral("/server/favorites")), ip));
        co_return FileFavoritesResponse::fromJson(requireMap(body, QStringLiteral("收藏列表响应格式错误")));
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("获取文件收藏列表失败: "), error);
    }
    co_return FileFavoritesResponse::error();
}

QCoro::Task<FileFavoriteBrowseResponse> StorageClient::browseFileFavorite(std::optional<QString> cursor, qint64 favoriteId,
                                                                       std::optional<QString> nodeRef)
{
    try {
        const QString ip = co_await requireLocalIp(m_http);
        const Json body = co_await fetchBody(*this, favoriteBrowseRequest(ip, favoriteId, nodeRef, cursor));
        co_return FileFavoriteBrowseResponse::fromJson(requireMap(body, QStringLiteral("收藏目录响应格式错误")));
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("浏览文件收藏失败: "), error);
    }
    co_return FileFavoriteBrowseResponse::error();
}

QCoro::Task<FileFavoritePlayResponse> StorageClient::playFileFavorite(qint64 favoriteId, QString nodeRef)
{
    try {
        const QString ip = co_await requireLocalIp(m_http);
        const Json body = co_await fetchBody(*this, favoritePlayRequest(ip, favoriteId, nodeRef));
        co_return FileFavoritePlayResponse::fromJson(requireMap(body, QStringLiteral("收藏播放响应格式错误")));
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("播放文件收藏失败: "), error);
    }
    co_return FileFavoritePlayResponse::error();
}

QCoro::Task<CurrentCdTracksResponse> StorageClient::getCurrentCdTracks()
{
    QString failure;
    try {
        const Json body = co_await fetchBody(*this, cdTracksRequest());
        co_return CurrentCdTracksResponse::fromJson(requireMap(body, QStringLiteral("当前CD音轨响应格式错误")));
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("获取当前CD音轨失败: "), error);
        failure = errorText(error);
    }
    co_return CurrentCdTracksResponse::error(failure);
}

QCoro::Task<CurrentCdPlayResponse> StorageClient::playCurrentCdTrack(QString discId, qint64 trackNumber)
{
    QString failure;
    try {
        const Json body = co_await fetchBody(*this, cdPlayRequest(discId, trackNumber));
        co_return CurrentCdPlayResponse::fromJson(requireMap(body, QStringLiteral("当前CD播放响应格式错误")));
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("播放当前CD音轨失败: "), error);
        failure = errorText(error);
    }
    co_return CurrentCdPlayResponse::error(failure);
}

StorageClient::StorageClient(DeviceHttpClient &http)
    : m_http(http)
{
}
