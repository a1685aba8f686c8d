#include "data/services/playback_client.h"
#include "data/services/api_client_support.h"

#include "core/utils/monotonic_clock.h"
#include "data/models/now_playing_snapshot.h"

using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

QString codeText(const Json &reply)
{
    const auto it = reply.find("code");
    return it == reply.end() ? QStringLiteral("null") : jsonText(*it);
}

} // namespace

QCoro::Task<std::optional<NowPlayingSnapshot>> PlaybackClient::getNowPlayingV2(QString deviceIp)
{
    const QString ip = deviceIp.trimmed();
    if (ip.isEmpty()) {
        logLine(QStringLiteral("[ApiService] 获取now-playing v2失败: 缺少设备IP"));
        co_return std::nullopt;
    }
    try {
        ApiRequest request;
        request.path = DeviceHttpClient::directUrl(ip, QStringLiteral("/music/now_playing/v2"));
        const qint64 requestStartedAt = MonotonicClock::elapsedMilliseconds();
        const ApiResponse response = co_await m_http.send(std::move(request));
        const qint64 responseReceivedAt = MonotonicClock::elapsedMilliseconds();
        if (response.statusCode < 200 || response.statusCode > 299)
            co_return std::nullopt;
        if (!response.data.is_object()) {
            logJoined(QStringLiteral("[ApiService] now-playing v2响应格式异常: "), jsonText(response.data));
            co_return std::nullopt;
        }
        const auto code = response.data.find("code");
        if (code == response.data.end() || !DeviceHttpClient::isSuccessCode(*code)) {
            logJoined(QStringLiteral("[ApiService] now-playing v2返回失败: code="), codeText(response.data));
            co_return std::nullopt;
        }
        co_return NowPlayingSnapshot::fromJson(response.data, responseReceivedAt, requestStartedAt, ip);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 获取now-playing v2失败: "), errorText(error));
    }
    co_return std::nullopt;
}
