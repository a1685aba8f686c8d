#include "data/models/folder_list_response.h"

#include "data/models/file_favorite_browse_response.h"
#include "data/models/file_favorite_play_response.h"
#include "data/models/file_favorites_response.h"
#include "data/models/server_list_response.h"

#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"
#include "data/models/json_value_readers.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;

namespace {
constexpr auto field = &StrictJson::present;
constexpr auto strictText = &StrictJson::firstText;
constexpr auto optionalStrictText = &StrictJson::text;
qint64 strictInt(const Json &map, const char *key, qint64 fallback)
{
    const Json *v = field(map, key);
    if (!v)
        return fallback;
    if (!v->is_number_integer() && !v->is_number_unsigned())
        StrictJson::fail(key, "an integer", *v);
    return R::_asInt(v);
}
constexpr auto strictFlag = &StrictJson::flag;
QString text(const Json *v, const QString &fallback = QString())
{
    return v ? R::textForm(*v) : fallback;
}
QString opt(const std::optional<QString> &t)
{
    return t ? *t : QStringLiteral("null");
}
} // namespace

FolderItem FolderItem::fromJson(const Json &map)
{
    FolderItem f;
    f.name = strictText(map, {"foldersname", "name"}, QStringLiteral("未知文件夹"));
    f.path = strictText(map, {"path"}, QString());
    f.scanPath = strictText(map, {"scanPath", "scan_path", "mountPath", "mountedPath"}, QString());
    f.availableString = optionalStrictText(map, "availableString");
    f.totalString = optionalStrictText(map, "totalString");
    f.isScan = strictFlag(map, "isScan");
    return f;
}

QString FolderItem::toString() const
{
    return QStringLiteral("FolderItem{name: ") + name + QStringLiteral(", path: ") + path + QStringLiteral(", scanPath: ")
           + scanPath + QStringLiteral(", availableString: ") + opt(availableString) + QStringLiteral(", totalString: ")
           + opt(totalString) + QStringLiteral(", isScan: ") + (isScan ? flagText(*isScan) : QStringLiteral("null"))
           + QLatin1Char('}');
}

FileItem FileItem::fromJson(const Json &map)
{
    return {strictText(map, {"filesname", "name"}, QStringLiteral("未知文件")), strictText(map, {"filesPath"}, QString())};
}

QString FileItem::toString() const
{
    return QStringLiteral("FileItem{name: ") + name + QStringLiteral(", filesPath: ") + filesPath + QLatin1Char('}');
}

std::optional<bool> FolderListResponse::_readExplicitSuccess(const Json &map)
{
    const Json *v = map.contains("isSuccess") ? &map.at("isSuccess") : StrictJson::find(map, "success");
    return R::_readFlag(v);
}

FolderListResponse FolderListResponse::fromJson(const Json &map)
{
    try {
        StrictJson::requireObject(map, "folder listing");
        FolderListResponse r;
        r.folders = optionalRecordList<FolderItem>(map, "folders", ListMembers::requireObjects);
        r.files = optionalRecordList<FileItem>(map, "files", ListMembers::requireObjects);
        const auto explicitSuccess = _readExplicitSuccess(map);
        r.isSuccess = explicitSuccess.value_or(true);
        r.hasExplicitSuccess = explicitSuccess.has_value();
        r.message = strictText(map, {"message"}, QStringLiteral("获取成功"));
        r.errorCode = text(field(map, "errorCode"));
        return r;
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("解析文件夹列表响应失败: ") + QString::fromUtf8(error.what()));
    }
    return defaultValue();
}

FolderListResponse FolderListResponse::defaultValue()
{
    FolderListResponse r;
    r.message = QStringLiteral("获取文件夹列表失败");
    return r;
}

QString FolderListResponse::toString() const
{
    return QStringLiteral("FolderListResponse{folders: ") + QString::number(folders.size()) + QStringLiteral(", files: ")
           + QString::number(files.size()) + QStringLiteral(", isSuccess: ") + flagText(isSuccess)
           + QStringLiteral(", hasExplicitSuccess: ") + flagText(hasExplicitSuccess) + QStringLiteral(", message: ") + message
           + QStringLiteral(", errorCode: ") + errorCode + QLatin1Char('}');
}

ServerModel ServerModel::fromJson(const Json &map)
{
    ServerModel s;
    s.servername = strictText(map, {"servername"}, QString());
    s.serveradd = strictText(map, {"serveradd"}, QString());
    s.isLogin = strictInt(map, "isLogin", 0);
    s.serverType = strictText(map, {"serverType"}, QStringLiteral("NFS"));
    return s;
}

Json ServerModel::toJson() const
{
    return Json{{"servername", servername.toStdString()}, {"serveradd", serveradd.toStdString()}, {"isLogin", isLogin},
                {"serverType", serverType.toStdString()}};
}

QString ServerModel::toString() const
{
    return QStringLiteral("ServerModel(servername: ") + servername + QStringLiteral(", serveradd: ") + serveradd
           + QStringLiteral(", isLogin: ") + QString::number(isLogin) + QStringLiteral(", serverType: ") + serverType
           + QLatin1Char(')');
}

ServerListResponse ServerListResponse::fromJson(const Json &value)
{
    ServerListResponse r;
    if (value.is_array()) {
        for (const Json &e : value) {
            StrictJson::requireObject(e, "server");
            r.data.append(ServerModel::fromJson(e));
        }
        r.isSuccess = true;
        r.message = QStringLiteral("获取服务器列表成功");
        return r;
    }
    if (!value.is_object())
        return r;
    r.data = optionalRecordList<ServerModel>(value, "data", ListMembers::requireObjects);
    const Json *code = field(value, "code");
    const Json *isSuccess = field(value, "isSuccess");
    r.isSuccess = (code && code->is_number() && code->get<double>() == 1) || (isSuccess && isSuccess->is_boolean() && isSuccess->get<bool>());
    r.message = strictText(value, {"message"}, QString());
    return r;
}

ServerOperationResponse ServerOperationResponse::fromJson(const Json &map)
{
    try {
        StrictJson::requireObject(map, "server operation");
        ServerOperationResponse r;
        r.code = strictInt(map, "code", 0);
        r.message = strictText(map, {"message"}, QString());
        r.data = strictFlag(map, "data").value_or(false);
        r.isSuccess = r.code == 1;
        return r;
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("解析服务器操作响应失败: ") + QString::fromUtf8(error.what()));
    }
    return defaultValue();
}

QString ServerOperationResponse::toString() const
{
    return QStringLiteral("ServerOperationResponse{code: ") + QString::number(code) + QStringLiteral(", message: ") + message
           + QStringLiteral(", data: ") + flagText(data) + QStringLiteral(", isSuccess: ") + flagText(isSuccess) + QLatin1Char('}');
}

FileFavorite FileFavorite::fromJson(const Json &map)
{
    FileFavorite f;
    f.id = R::_asInt(field(map, "id"));
    f.sourceType = text(field(map, "sourceType"), QStringLiteral("LOCAL"));
    f.displayName = text(field(map, "displayName"));
    f.displayPath = text(field(map, "displayPath"));
    f.sourceLabel = R::_readTrimmedText(field(map, "sourceLabel"));
    return f;
}

FileFavoritesResponse FileFavoritesResponse::fromJson(const Json &map)
{
    FileFavoritesResponse r;
    r.items = optionalRecordList<FileFavorite>(map, "items", ListMembers::objectsOnly);
    const Json *success = field(map, "isSuccess");
    r.isSuccess = R::_readTrueFlag(success ? success : field(map, "success"));
    r.browseSupported = R::_readTrueFlag(field(map, "browseSupported"));
    r.playSupported = R::_readTrueFlag(field(map, "playSupported"));
    r.message = text(field(map, "message"));
    return r;
}

FileFavoriteNode FileFavoriteNode::fromJson(const Json &map)
{
    return {text(field(map, "name")), text(field(map, "nodeRef")), text(field(map, "displayPath"))};
}

FileFavoriteBrowseResponse FileFavoriteBrowseResponse::fromJson(const Json &map)
{
    FileFavoriteBrowseResponse r;
    r.folders = optionalRecordList<FileFavoriteNode>(map, "folders", ListMembers::objectsOnly);
    r.files = optionalRecordList<FileFavoriteNode>(map, "files", ListMembers::objectsOnly);
    const Json *success = field(map, "isSuccess");
    r.isSuccess = R::_readTrueFlag(success ? success : field(map, "success"));
    r.currentNodeRef = text(field(map, "currentNodeRef"));
    r.hasMore = R::_readTrueFlag(field(map, "hasMore"));
    r.nextCursor = R::_readTrimmedText(field(map, "nextCursor"));
    r.message = text(field(map, "message"));
    return r;
}

FileFavoritePlayResponse FileFavoritePlayResponse::fromJson(const Json &map)
{
    FileFavoritePlayResponse r;
    const Json *success = field(map, "isSuccess");
    r.isSuccess = R::_readTrueFlag(success ? success : field(map, "success"));
    r.message = text(field(map, "message"));
    return r;
}
