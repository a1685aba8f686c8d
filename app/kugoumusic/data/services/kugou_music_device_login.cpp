// The player's Kugou login and quality, asked for afresh on every call.

#include "kugoumusic/data/services/kugou_music_device_control_service.h"

#include "kugoumusic/data/device/kugou_device_commands.h"
#include "kugoumusic/data/services/kugou_auth_service.h"

using Json = nlohmann::ordered_json;
using namespace KugouDeviceReply;

bool KugouMusicDeviceControlService::_shouldApplyRemoteLoginState(const Json &reply, const KugouDeviceLoginState &state)
{
    if (!state.installed)
        return true;
    if (!KugouDeviceLoginState::loginFlagOf(reply))
        return false;
    const Json *code = _readFirst(reply, {"code", "status"});
    const bool success = _isSuccessCode(code);
    if (state.loggedIn)
        return success && !state.userId.trimmed().isEmpty() && !state.token.trimmed().isEmpty();
    return success || _textOf(code) == QLatin1String("401");
}

KugouDeviceLoginState KugouMusicDeviceControlService::_failClosedLoginState(KugouDeviceLoginState state)
{
    state.loggedIn = false;
    state.userId.clear();
    state.token.clear();
    return state;
}

QCoro::Task<KugouDeviceLoginState> KugouMusicDeviceControlService::checkLogin(bool forceRefresh)
{
    KugouAuthService auth;
    const std::optional<Json> reply =
        co_await KugouDeviceCommands::instance().login(forceRefresh, std::nullopt, _buildRequestId(QStringLiteral("login")));
    if (!reply)
        co_return KugouDeviceLoginState::noAnswer();
    const KugouDeviceLoginState state = KugouDeviceLoginState::fromReply(*reply);
    if (_shouldApplyRemoteLoginState(*reply, state)) {
        co_await auth.applyRemoteAuth(KugouAuthService::RemoteAuth{state.deviceId, state.expireTime, state.loggedIn, state.token,
                                                                   state.updatedAt, state.userId});
        co_return state;
    }
    const Json *code = _readFirst(*reply, {"code"});
    qDebug().noquote() << QStringLiteral("[KugouMusicDeviceControlService] non-authoritative login response code=") + _textOf(code)
                              + QStringLiteral(" installed=") + (state.installed ? QStringLiteral("true") : QStringLiteral("false"))
                              + QStringLiteral(" cached auth ignored");
    co_return _failClosedLoginState(state);
}

QCoro::Task<std::optional<KugouMusicQualityState>> KugouMusicDeviceControlService::fetchQuality()
{
    const std::optional<Json> reply = co_await KugouDeviceCommands::instance().quality(_buildRequestId(QStringLiteral("quality")));
    if (!isSuccess(reply))
        co_return std::nullopt;
    co_return KugouMusicQualityState::fromReply(*reply);
}

QCoro::Task<std::optional<KugouMusicQualityState>> KugouMusicDeviceControlService::setQuality(QString qualityKey)
{
    const QString key = qualityKey.trimmed();
    if (key.isEmpty())
        co_return std::nullopt;
    const std::optional<Json> reply =
        co_await KugouDeviceCommands::instance().setQuality(key, _buildRequestId(key), QStringLiteral("manual"));
    if (!isSuccess(reply))
        co_return std::nullopt;
    co_return KugouMusicQualityState::fromReply(*reply);
}
