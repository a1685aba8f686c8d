#pragma once

#include "data/services/device_http_client.h"

// The music encyclopedia and its AI answers.
class EncyclopediaClient : public QObject {
public:
    explicit EncyclopediaClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    QCoro::Task<std::optional<nlohmann::ordered_json>> getEncyclopedia(QString artist, QString title);
    // A cancellation raises ApiClientError (kind cancelled); other failures give none.
    QCoro::Task<std::optional<nlohmann::ordered_json>> searchEncyclopediaByAi(QString artist, std::optional<CancelToken> cancelToken,
                                                                              std::optional<QString> deviceIp, bool forceWebSearch,
                                                                              QString title);
    // Receives each event of the streamed answer; returning false ends the subscription.
    using EncyclopediaEventListener = std::function<bool(const nlohmann::ordered_json &event)>;
    // Completes after the terminal event; raises the stream's error (a format error as
    // std::invalid_argument, the cancellation or a client failure as ApiClientError).
    QCoro::Task<void> streamEncyclopediaByAi(QString artist, std::optional<CancelToken> cancelToken, bool forceWebSearch, QString title,
                                             EncyclopediaEventListener onEvent);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getAiEncyclopediaSettings();
    QCoro::Task<std::optional<nlohmann::ordered_json>> updateAiEncyclopediaSettings(bool autoParseEnabled);
    static bool _isAiEncyclopediaTerminalEvent(const nlohmann::ordered_json &event);
    static bool _isUnknownRequestPathPayload(const nlohmann::ordered_json &reply);
    static void _putStringIfNotEmpty(nlohmann::ordered_json &map, const char *key, const std::optional<QString> &value);

private:
    DeviceHttpClient &m_http;
};
