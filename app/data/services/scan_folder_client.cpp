#include "core/constants/preference_keys.h"
#include "core/localization/active_locale.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/reply_bounds.h"
#include "core/utils/timeout_exception.h"
#include "data/services/scan_folder_client.h"
#include "data/services/library_client.h"
#include "data/services/api_client_support.h"
#include "data/services/scan_sync_ids.h"

#include <QtCore/QElapsedTimer>

#include <chrono>
#include <stdexcept>

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

constexpr milliseconds kSyncSendTimeout{5000};
constexpr milliseconds kSyncReceiveTimeout{8000};
constexpr milliseconds kMusicListDeadline{60000};
constexpr milliseconds kMusicListSendTimeout{30000};
constexpr int kMusicPageSize = 200;
const QByteArray kJsonUtf8 = "application/json; charset=UTF-8";

QString u8(const char *text) { return QString::fromUtf8(text); }

const std::function<void(qint64)> noProgress;

QString localizedStatus(const QString &status)
{
    if (status == QLatin1String("Scanning"))
        return u8("扫描中");
    if (status == QLatin1String("Scanned"))
        return u8("已扫描");
    if (status == QLatin1String("Scan Failed") || status == QLatin1String("Failed"))
        return u8("扫描失败");
    return status;
}

qint64 microsSinceEpoch()
{
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString musicListRequestId(int page)
{
    return QStringLiteral("scan_music_") + num(microsSinceEpoch()) + u'_' + num(page) + u'_' + num(kMusicPageSize);
}

QString syncResponseLine(const QString &operation, const QString &commandId, int status, const Json &map)
{
    return QStringLiteral("[ApiService] 扫描同步命令响应: operation=") + operation + QStringLiteral(", clientCommandId=") + commandId
           + QStringLiteral(", httpStatus=") + num(status) + QStringLiteral(", code=") + fieldText(map, "code")
           + QStringLiteral(", message=") + fieldText(map, "message");
}

QString musicListStartLine(const QString &folder, int page, const QString &ip)
{
    return QStringLiteral("获取扫描文件夹音乐列表请求: folder=") + folder + QStringLiteral(", page=") + num(page)
           + QStringLiteral(", pageSize=") + num(kMusicPageSize) + QStringLiteral(", clientIp=") + ip;
}

QString musicListDoneLine(int status, qint64 elapsedMs, int page, qsizetype items)
{
    return QStringLiteral("获取扫描文件夹音乐列表成功: status=") + num(status) + QStringLiteral(", elapsedMs=") + num(elapsedMs)
           + QStringLiteral(", page=") + num(page) + QStringLiteral(", pageSize=") + num(kMusicPageSize) + QStringLiteral(", items=")
           + num(items);
}

ApiRequest musicListRequest(const QString &folder, const QString &scanPath, const QString &ip, int page, const QString &requestId)
{
    ApiRequest request;
    request.path = QStringLiteral("/scan/music/list");
    request.addQuery(QStringLiteral("scan_folder"), folder);
    request.addQuery(QStringLiteral("scan_path"), scanPath);
    request.addQuery(QStringLiteral("ip"), ip);
    request.addQuery(QStringLiteral("page"), num(page));
    request.addQuery(QStringLiteral("pageSize"), num(kMusicPageSize));
    request.addQuery(QStringLiteral("requestId"), requestId);
    request.headers.append({QByteArray("accept"), QByteArray("application/json")});
    request.headers.append({QByteArray("Accept-Encoding"), QByteArray("identity")});
    request.headers.append({QByteArray("X-VLM-Request-Id"), requestId.toUtf8()});
    request.replyType = ApiRequest::ReplyType::bytes;
    request.persistentConnection = false;
    request.sendTimeout = kMusicListSendTimeout;
    request.receiveTimeout = kMusicListDeadline;
    request.maxReplyBytes = ReplyBounds::kLibraryBytes;
    return request;
}

// The caller may pass again the id it keeps for a pending command of the same path.
QString commandIdOrNew(const std::optional<QString> &commandId)
{
    if (commandId && !commandId->isEmpty())
        return *commandId;
    return ScanSyncIds::_newScanCommandId();
}

QString httpStatusText(int status) { return QStringLiteral("HTTP错误: ") + num(status); }

ScanFolderListResponse readFolderList(const std::optional<Json> &map)
{
    if (!map)
        return ScanFolderListResponse::defaultValue();
    return ScanFolderListResponse::fromJson(*map);
}

} // namespace

bool ScanFolderClient::_isChineseMode()
{
    QString code;
    try {
        code = PreferencesUtils::instance().getString(QString::fromLatin1(PreferenceKeys::languageCode)).value_or(QString());
    } catch (const std::exception &error) {
        logLine(QStringLiteral("读取语言设置失败，使用系统语言兜底: ") + QString::fromUtf8(error.what()));
    }
    // Without a stored choice the UI follows the system's language, which the active locale holds.
    if (code.trimmed().isEmpty())
        code = ActiveLocale::instance().languageCode();
    return code.toLower().startsWith(QLatin1String("zh"));
}

Json ScanFolderClient::_localizeScanFolderItem(const Json &item)
{
    if (!item.is_object())
        return Json::object();
    Json copy = item;
    if (const auto status = copy.find("folderScanStatus"); status != copy.end() && status->is_string())
        *status = localizedStatus(QString::fromStdString(status->get<std::string>())).toStdString();
    return copy;
}

Json ScanFolderClient::_localizeScanFolderListResponse(const Json &body)
{
    if (!_isChineseMode())
        return body;
    if (body.is_array()) {
        Json out = Json::array();
        for (const Json &item : body)
            out.push_back(_localizeScanFolderItem(item));
        return out;
    }
    if (body.is_object()) {
        Json copy = body;
        if (const auto data = copy.find("data"); data != copy.end() && data->is_array()) {
            Json items = Json::array();
            for (const Json &item : *data)
                items.push_back(_localizeScanFolderItem(item));
            *data = std::move(items);
        }
        return copy;
    }
    return body;
}

Json ScanFolderClient::_scanSyncCommandBody(const QString &operation, const QString &path, const QString &clientId, const QString &commandId,
                                      std::optional<qint64> expectedGeneration)
{
    Json body = Json::object();
    body["operation"] = operation.toStdString();
    body["path"] = path.toStdString();
    body["clientId"] = clientId.toStdString();
    body["clientCommandId"] = commandId.toStdString();
    if (expectedGeneration)
        body["expectedGeneration"] = *expectedGeneration;
    return body;
}

QString ScanFolderClient::_normalizeScanPath(const QString &path)
{
    QString out = path.trimmed();
    while (out.size() >= 2 && out.endsWith(u'/'))
        out.chop(1);
    return out;
}

std::optional<Json> ScanFolderClient::_pickScanProgress(const Json &reply, const QString &scanPath)
{
    if (!reply.is_object())
        return std::nullopt;
    if (reply.contains("scanProgress") || reply.contains("scan_progress") || reply.contains("progress"))
        return reply;
    const auto data = reply.find("data");
    if (data == reply.end())
        return std::nullopt;
    if (data->is_object())
        return *data;
    if (!data->is_array())
        return std::nullopt;
    auto pathOf = [](const Json &item) -> std::optional<QString> {
        if (!item.is_object() || !item.contains("scanPath") || item.at("scanPath").is_null())
            return std::nullopt;
        return jsonText(item.at("scanPath"));
    };
    for (const Json &item : *data) {
        if (pathOf(item) == scanPath)
            return item;
    }
    const QString wanted = _normalizeScanPath(scanPath);
    for (const Json &item : *data) {
        const std::optional<QString> path = pathOf(item);
        if (path && _normalizeScanPath(*path) == wanted)
            return item;
    }
    return std::nullopt;
}

QCoro::Task<ScanFolderListResponse> ScanFolderClient::getScanFolderList()
{
    try {
        const QString localIp = co_await requireLocalIp(m_http);
        logJoined(u8("开始获取扫描文件夹列表，使用IP: "), localIp);
        ApiRequest request;
        request.path = QStringLiteral("/scan/list");
        request.addQuery(QStringLiteral("ip"), localIp);
        const ApiResponse response = co_await m_http.send(std::move(request));
        const Json localized = _localizeScanFolderListResponse(m_http._handleResponse(response));
        logJoined(u8("获取扫描文件夹列表成功，响应: "), jsonText(localized));
        co_return ScanFolderListResponse::fromJson(localized);
    } catch (const std::exception &error) {
        logJoined(u8("获取扫描文件夹列表失败: "), errorText(error));
    }
    co_return ScanFolderListResponse::defaultValue();
}

QCoro::Task<ScanFolderListResponse> ScanFolderClient::getScanFolderListV2()
{
    try {
        const std::optional<QString> deviceIp = selectedDeviceIp(m_http);
        const std::optional<QString> url = m_http.absoluteFallbackUrl(QStringLiteral("/scan/v2/snapshot"), deviceIp);
        if (!url)
            throw HttpException(QStringLiteral("No host specified in URI /scan/v2/snapshot"));
        ApiRequest request;
        request.path = *url;
        request.statusRule = ApiRequest::StatusRule::below600;
        request.receiveTimeout = kSyncReceiveTimeout;
        ApiResponse response = co_await m_http.send(std::move(request));
        co_return readFolderList(DeviceHttpClient::_normalizeMapResponse(std::move(response.data), QStringLiteral("scan/v2/snapshot")));
    } catch (const std::exception &error) {
        logJoined(u8("[ApiService] 扫描同步快照读取失败: "), errorText(error));
    }
    co_return ScanFolderListResponse::defaultValue();
}

QCoro::Task<ScanFolderListResponse> ScanFolderClient::sendScanSyncV2Command(QString operation, QString path, std::optional<QString> commandId,
                                                                      std::optional<qint64> expectedGeneration)
{
    try {
        const std::optional<QString> deviceIp = selectedDeviceIp(m_http);
        const std::optional<QString> url = m_http.absoluteFallbackUrl(QStringLiteral("/scan/v2/command"), deviceIp);
        if (!url)
            throw HttpException(QStringLiteral("No host specified in URI /scan/v2/command"));
        const QString id = commandIdOrNew(commandId);
        ApiRequest request;
        request.method = "POST";
        request.path = *url;
        request.jsonBody = _scanSyncCommandBody(operation, path, ScanSyncIds::_scanSyncClientId(), id, expectedGeneration);
        request.contentType = kJsonUtf8;
        request.statusRule = ApiRequest::StatusRule::below600;
        request.sendTimeout = kSyncSendTimeout;
        request.receiveTimeout = kSyncReceiveTimeout;
        ApiResponse response = co_await m_http.send(std::move(request));
        const std::optional<Json> map = DeviceHttpClient::_normalizeMapResponse(std::move(response.data), QStringLiteral("scan/v2/command"));
        if (!map)
            co_return ScanFolderListResponse::defaultValue();
        logLine(syncResponseLine(operation, id, response.statusCode, *map));
        co_return ScanFolderListResponse::fromJson(*map);
    } catch (const std::exception &error) {
        logJoined(u8("[ApiService] 扫描同步命令失败: "), errorText(error));
    }
    co_return ScanFolderListResponse::defaultValue();
}

QCoro::Task<std::optional<Json>> ScanFolderClient::getScanProgress(QString scanPath)
{
    try {
        const std::optional<QString> deviceIp = selectedDeviceIp(m_http);
        if ((!deviceIp || deviceIp->isEmpty()) && m_http.baseUrl().trimmed().isEmpty()) {
            logLine(u8("[ApiService] 扫描进度查询无法获取设备IP地址"));
            co_return std::nullopt;
        }
        ApiRequest request;
        request.path = m_http.absoluteFallbackUrl(QStringLiteral("/scan/progress"), deviceIp).value_or(QStringLiteral("/scan/progress"));
        request.addQuery(QStringLiteral("path"), scanPath);
        ApiResponse response = co_await m_http.send(std::move(request));
        const std::optional<Json> map = DeviceHttpClient::_normalizeMapResponse(std::move(response.data), QStringLiteral("scan/progress"));
        if (!map)
            co_return std::nullopt;
        const std::optional<Json> picked = _pickScanProgress(*map, scanPath);
        if (!picked)
            logJoined(u8("[ApiService] 扫描进度响应无可用数据: "), jsonText(*map));
        co_return picked;
    } catch (const std::exception &error) {
        logJoined(u8("[ApiService] 扫描进度查询失败: "), errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ScanFolderClient::scanFolder(QString path)
{
    DeviceHttpClient::CommandFields fields;
    fields.append({QStringLiteral("path"), path});
    return m_http._sendMusicCommand(QStringLiteral("scan_folder"), fields);
}

QCoro::Task<bool> ScanFolderClient::scanDelFolder(QString path)
{
    DeviceHttpClient::CommandFields fields;
    fields.append({QStringLiteral("path"), path});
    return m_http._sendMusicCommand(QStringLiteral("scan_del_folder"), fields);
}

QCoro::Task<ScanMusicListResponse> ScanFolderClient::getScanMusicList(QString scanFolder, QString scanPath, int page)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QString requestId = musicListRequestId(page);
    try {
        const QString localIp = co_await requireLocalIp(m_http);
        logLine(musicListStartLine(scanFolder, page, localIp));
        QElapsedTimer sinceStart;
        sinceStart.start();
        std::unique_ptr<ApiStreamReply> reply = m_http.openStream(musicListRequest(scanFolder, scanPath, localIp, page, requestId));
        if (!co_await reply->waitForHead(DeviceHttpClient::_remainingRequestTimeout(stopwatch, kMusicListDeadline)))
            throw TimeoutException(u8("获取扫描文件夹音乐列表响应头超时"), kMusicListDeadline);
        const int status = reply->statusCode();
        if (status < 200 || status > 299)
            throw HttpException(httpStatusText(status));
        if (reply->declaredLength() == 0)
            throw std::invalid_argument("扫描文件夹音乐列表响应体为空");
        const QByteArray bytes = co_await DeviceHttpClient::_readResponseBodyStream(*reply, u8("扫描文件夹音乐列表响应体不完整"), noProgress,
                                                                  DeviceHttpClient::_remainingRequestTimeout(stopwatch, kMusicListDeadline),
                                                                  u8("获取扫描文件夹音乐列表响应体超时"));
        const ScanMusicListResponse result =
            ScanMusicListResponse::fromJson(LibraryClient::_decodeJsonObjectFromText(bytes, u8("扫描文件夹音乐列表")));
        logLine(musicListDoneLine(status, sinceStart.elapsed(), page, result.data.size()));
        co_return result;
    } catch (const std::exception &error) {
        logJoined(u8("获取扫描文件夹音乐列表失败: "), errorText(error));
    }
    co_return ScanMusicListResponse::defaultValue();
}

ScanFolderClient::ScanFolderClient(DeviceHttpClient &http)
    : m_http(http)
{
}
