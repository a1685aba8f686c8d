#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "data/services/sound_processing_client.h"
#include "data/services/api_client_support.h"
#include "data/services/sound_processing_api_unsupported_exception.h"

#include <QtCore/QDateTime>

using apisupport::jsonText;
using apisupport::logLine;
using Json = nlohmann::ordered_json;
using Options = SoundProcessingClient::SoundProcessingRequestOptions;

namespace {

const QString kPrefix = QStringLiteral("/settings/sound-processing");
const QByteArray kJsonUtf8 = "application/json; charset=UTF-8";
const char kRequestFailed[] = "sound_processing_request_failed";

QString soundPath(const QString &subPath) { return kPrefix + subPath; }

QString soundTag(const QString &subPath) { return QStringLiteral("settings/sound-processing") + subPath; }

bool isPresent(const Json &map, const char *key) { return map.contains(key) && !map.at(key).is_null(); }

// The reply's own words for a failure: its error, else its message, else the generic text.
QString failureMessage(const Json &map)
{
    if (map.is_object()) {
        if (isPresent(map, "error"))
            return jsonText(map.at("error"));
        if (isPresent(map, "message"))
            return jsonText(map.at("message"));
    }
    return QString::fromLatin1(kRequestFailed);
}

Json dataMap(const Json &reply)
{
    const auto data = reply.find("data");
    if (data != reply.end() && data->is_object())
        return *data;
    return Json::object();
}

// What a failure becomes for the caller: nothing without exposeError, else the error to raise.
std::optional<Json> settleFailure(const std::exception_ptr &failure, const QString &subPath, bool exposeError)
{
    logLine(QStringLiteral("[ApiService] 声音优化请求失败 ") + subPath + QStringLiteral(": ") + errorText(failure));
    if (!exposeError)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiClientError &client) {
        const std::optional<int> status = client.statusCode();
        if (client.kind() == ApiClientError::Kind::badResponse && status && (*status == 404 || *status == 405))
            throw SoundProcessingApiUnsupportedException();
        if (client.kind() == ApiClientError::Kind::badResponse && status) {
            const Json body = parseJsonOrDiscarded(client.body());
            if (body.is_object())
                throw StateError(failureMessage(body));
        }
        throw;
    }
}

Json enabledBody(bool enabled)
{
    Json body = Json::object();
    body["enabled"] = enabled;
    return body;
}

Json profileBody(const QString &profileId)
{
    Json body = Json::object();
    body["profileId"] = profileId.toStdString();
    return body;
}

Json numbers(const QList<double> &values)
{
    Json list = Json::array();
    for (double value : values)
        list.push_back(value);
    return list;
}

Options readOptions(bool exposeError = false)
{
    Options o;
    o.exposeError = exposeError;
    return o;
}

Options postOptions(Json body, bool exposeError = false)
{
    Options o;
    o.post = true;
    o.data = std::move(body);
    o.exposeError = exposeError;
    return o;
}

} // namespace

bool SoundProcessingClient::isUnsupportedSoundProcessingResponse(const std::optional<Json> &reply)
{
    if (!reply || !reply->is_object())
        return false;
    const Json &map = *reply;
    const auto code = map.find("code");
    if (code == map.end())
        return false;
    bool knownCode = false;
    if (code->is_number())
        knownCode = code->get<double>() == 0.0 || code->get<double>() == 404.0;
    else if (code->is_string())
        knownCode = code->get_ref<const std::string &>() == "0" || code->get_ref<const std::string &>() == "404";
    if (!knownCode)
        return false;
    QString text;
    if (map.contains("message"))
        text = jsonText(map.at("message"));
    else if (map.contains("error"))
        text = jsonText(map.at("error"));
    text = text.trimmed().toLower();
    if (const auto data = map.find("data"); data != map.end() && data->is_boolean() && !data->get<bool>())
        return true;
    return text.contains(QLatin1String("unknown request path")) || text.contains(QLatin1String("not found"));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::_requestSoundProcessing(QString subPath, SoundProcessingRequestOptions options)
{
    std::exception_ptr failure;
    try {
        const std::optional<QString> deviceIp = apisupport::selectedDeviceIp(m_http);
        if ((!deviceIp || deviceIp->isEmpty()) && m_http.baseUrl().trimmed().isEmpty())
            co_return std::nullopt;
        ApiRequest request;
        request.path = m_http.absoluteFallbackUrl(soundPath(subPath), deviceIp).value_or(soundPath(subPath));
        request.metadata.suppressApiCompatibilityNotification = options.suppressApiCompatibilityNotification;
        if (options.post) {
            request.method = "POST";
            request.jsonBody = options.data.value_or(Json::object());
            request.contentType = kJsonUtf8;
        }
        ApiResponse response = co_await m_http.send(std::move(request));
        const std::optional<Json> map = DeviceHttpClient::_normalizeMapResponse(std::move(response.data), soundTag(subPath));
        if (map && map->contains("code") && DeviceHttpClient::isSuccessCode(map->at("code")))
            co_return dataMap(*map);
        if (options.detectUnsupportedEndpoint && isUnsupportedSoundProcessingResponse(map))
            throw SoundProcessingApiUnsupportedException();
        if (!options.exposeError)
            co_return std::nullopt;
        throw StateError(failureMessage(map.value_or(Json())));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return settleFailure(failure, subPath, options.exposeError);
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::getSoundProcessingStatus(bool capabilityProbe)
{
    Options o = readOptions(capabilityProbe);
    o.detectUnsupportedEndpoint = capabilityProbe;
    o.suppressApiCompatibilityNotification = capabilityProbe;
    return _requestSoundProcessing(QStringLiteral("/status"), o);
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::updateToneEq(QList<int> bands, bool enabled)
{
    Json body = Json::object();
    body["enabled"] = enabled;
    body["bands"] = Json::array();
    for (int band : bands)
        body["bands"].push_back(band);
    return _requestSoundProcessing(QStringLiteral("/eq"), postOptions(std::move(body)));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::setRoomCorrectionEnabled(bool enabled)
{
    return _requestSoundProcessing(QStringLiteral("/room/enabled"), postOptions(enabledBody(enabled)));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::getRoomCorrectionProfiles()
{
    return _requestSoundProcessing(QStringLiteral("/profiles"), readOptions());
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::getRoomCorrectionReport()
{
    return _requestSoundProcessing(QStringLiteral("/profile/report"), readOptions());
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::selectRoomCorrectionProfile(QString profileId)
{
    return _requestSoundProcessing(QStringLiteral("/profile/select"), postOptions(profileBody(profileId), true));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::renameRoomCorrectionProfile(QString profileId, QString name)
{
    Json body = profileBody(profileId);
    body["name"] = name.toStdString();
    return _requestSoundProcessing(QStringLiteral("/profile/rename"), postOptions(std::move(body), true));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::deleteRoomCorrectionProfile(QString profileId)
{
    return _requestSoundProcessing(QStringLiteral("/profile/delete"), postOptions(profileBody(profileId), true));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::stageRoomCorrectionCandidate(QString profileId, QString name, int sampleRate,
                                                                          int preampMillibels, QList<double> leftTaps,
                                                                          QList<double> rightTaps, Json report)
{
    Json body = profileBody(profileId);
    body["name"] = name.toStdString();
    body["createdAtEpochMs"] = QDateTime::currentMSecsSinceEpoch();
    body["sampleRate"] = sampleRate;
    body["preampMillibels"] = preampMillibels;
    body["leftTaps"] = numbers(leftTaps);
    body["rightTaps"] = numbers(rightTaps);
    body["report"] = std::move(report);
    return _requestSoundProcessing(QStringLiteral("/profile/candidate/stage"), postOptions(std::move(body), true));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::commitRoomCorrectionCandidate(QString mode, QString name)
{
    Json body = Json::object();
    body["mode"] = mode.toStdString();
    body["name"] = name.toStdString();
    return _requestSoundProcessing(QStringLiteral("/profile/candidate/commit"), postOptions(std::move(body), true));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::discardRoomCorrectionCandidate()
{
    return _requestSoundProcessing(QStringLiteral("/profile/candidate/discard"), postOptions(Json::object(), true));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::startRoomMeasurement(QString channel)
{
    Json body = Json::object();
    body["channel"] = channel.toStdString();
    // The device's measurement sweep is fixed at 6 s and must follow an approved level.
    body["durationMs"] = 6000;
    body["requireApprovedLevel"] = true;
    return _requestSoundProcessing(QStringLiteral("/measurement/start"), postOptions(std::move(body), true));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::pauseRoomMeasurement()
{
    return _requestSoundProcessing(QStringLiteral("/measurement/pause"), postOptions(Json::object()));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::finishRoomMeasurement(bool cancel)
{
    return _requestSoundProcessing(cancel ? QStringLiteral("/measurement/cancel") : QStringLiteral("/measurement/finish"),
                                   postOptions(Json::object()));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::getRoomMeasurementStatus()
{
    return _requestSoundProcessing(QStringLiteral("/measurement/status"), readOptions(true));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::startRoomMeasurementLevelPreview()
{
    return _requestSoundProcessing(QStringLiteral("/measurement/level-preview/start"), postOptions(Json::object()));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::confirmRoomMeasurementLevelPreview()
{
    return _requestSoundProcessing(QStringLiteral("/measurement/level-preview/confirm"), postOptions(Json::object()));
}

QCoro::Task<std::optional<Json>> SoundProcessingClient::cancelRoomMeasurementLevelPreview()
{
    return _requestSoundProcessing(QStringLiteral("/measurement/level-preview/cancel"), postOptions(Json::object()));
}

SoundProcessingClient::SoundProcessingClient(DeviceHttpClient &http)
    : m_http(http)
{
}
