// Changes to the signed-in user's Kugou profile: the avatar (uploaded, then set) and the nickname.

#include "kugoumusic/data/services/kugou_mine_account.h"

#include "core/utils/json_utils.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_signed_request.h"

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;

namespace {

// The text of the first listed key whose value is not null, or "".
QString firstText(const Json &map, std::initializer_list<const char *> keys)
{
    return _asString(_firstValue(map, keys));
}

} // namespace

QCoro::Task<Json> KugouMineAccount::_postUserProfileMutationWithSignature(QString fallbackMessage, QString path, Json payload)
{
    const auto keepAlive = weak_from_this().lock();
    QCoro::Task<HttpsExchange> sending = _sendSigned(m_client, m_limits, std::move(path), std::move(payload), fallbackMessage);
    const HttpsExchange exchange = co_await std::move(sending);
    const Json parsed = parseJsonOrDiscarded(exchange.body);
    // A body that is no JSON object, or carries no error_code, says nothing about the change:
    // it is not taken for a success.
    if (!parsed.is_object() || _firstValue(parsed, {"error_code"}) == nullptr)
        throw HttpException(fallbackMessage);
    const qint64 code = _readInt(parsed, {"error_code"});
    const QString message = _readString(parsed, {"error_msg"});
    if (code != 0) {
        co_await _throwIfAuthInvalid(code, message);
        throw HttpException(message.isEmpty() ? fallbackMessage : message);
    }
    const Json *raw = _firstValue(parsed, {"data"});
    const Json data = raw && raw->is_string() ? Json{{"value", *raw}} : _asMap(raw);
    const Json *inner = _firstValue(data, {"code", "status", "error_code"});
    if (!inner || _asInt(inner) == 0)
        co_return data;
    const qint64 innerCode = _asInt(inner);
    const QString innerMessage = firstText(data, {"msg", "message", "error_msg"});
    co_await _throwIfAuthInvalid(innerCode, innerMessage);
    throw HttpException(innerMessage.isEmpty() ? fallbackMessage : innerMessage);
}

QString KugouMineAccount::_extractUploadedAvatarName(const Json &data)
{
    const Json map = _asMap(data);
    if (const QString name = firstText(map, {"pic", "avatar", "avatar_url", "avatarUrl", "file_name", "filename", "fileName", "name", "url",
                                             "value", "msg", "message"});
        !name.isEmpty())
        return name;
    const Json merged = _mergeMaps(_asMap(_firstValue(map, {"data", "info", "result"})), map);
    if (const QString name =
            firstText(merged, {"pic", "avatar", "avatar_url", "avatarUrl", "file_name", "filename", "fileName", "name", "url", "msg", "message"});
        !name.isEmpty())
        return name;
    const Json *files = _firstValue(map, {"files", "list", "items"});
    if (files && files->is_array()) {
        for (const Json &file : *files) {
            if (!file.is_object())
                continue;
            if (const QString name = firstText(file, {"pic", "file_name", "filename", "fileName", "name", "url"}); !name.isEmpty())
                return name;
        }
    }
    return QString();
}

QCoro::Task<QString> KugouMineAccount::_uploadMineUserAvatar(QByteArray imageBytes)
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    if (imageBytes.isEmpty())
        throw HttpException(QStringLiteral("头像图片为空"));
    Json body = _buildCommonPayload();
    body["avatar_data"] = imageBytes.toBase64().toStdString();
    QCoro::Task<Json> post = _postUserProfileMutationWithSignature(QStringLiteral("头像上传失败"),
                                                                   QString::fromLatin1(KugouOpenApiPaths::userUploadAvatar), std::move(body));
    const Json data = co_await std::move(post);
    const QString name = _extractUploadedAvatarName(data);
    if (name.isEmpty())
        throw HttpException(QStringLiteral("头像上传结果异常"));
    co_return name;
}

QCoro::Task<KugouMineUser> KugouMineAccount::_updateMineUserAvatar(QByteArray imageBytes)
{
    const auto keepAlive = weak_from_this().lock();
    // The upload refuses a missing login and an empty picture before it sends anything.
    QCoro::Task<QString> upload = _uploadMineUserAvatar(std::move(imageBytes));
    const QString fileName = co_await std::move(upload);
    Json body = _buildCommonPayload();
    body["pic"] = fileName.toStdString();
    QCoro::Task<Json> set = _postUserProfileMutationWithSignature(QStringLiteral("头像更新失败"),
                                                                  QString::fromLatin1(KugouOpenApiPaths::userUpdatePic), std::move(body));
    (void)co_await std::move(set);
    // The avatar has changed once the second request is through; a failed read still fails
    // the whole change, as the page then has no address to show.
    QCoro::Task<KugouMineUser> profile = _fetchMineUserInfo();
    co_return co_await std::move(profile);
}

QCoro::Task<> KugouMineAccount::_updateMineUserName(QString name)
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        throw HttpException(QStringLiteral("请先登录"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw HttpException(QStringLiteral("昵称不能为空"));
    Json body = _buildCommonPayload();
    body["nickname"] = trimmed.toStdString();
    QCoro::Task<Json> post = _postUserProfileMutationWithSignature(QStringLiteral("昵称修改失败"),
                                                                   QString::fromLatin1(KugouOpenApiPaths::userUpdateNickname), std::move(body));
    (void)co_await std::move(post);
}
