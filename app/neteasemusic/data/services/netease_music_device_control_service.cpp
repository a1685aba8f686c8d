#include "neteasemusic/data/services/netease_music_device_control_service.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "data/models/json_value_readers.h"
#include "data/services/api_service.h"
#include "data/services/version_service.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

using Json = nlohmann::ordered_json;

namespace {

// Names this client in request ids; the cloud-music OpenAPI client's tag setting replaces it.
const QString kClientTag = QStringLiteral("vlmdesktop");
const QString kSourceIdPlayVersion = QStringLiteral("1.0.6");

void log(const QString &text) { LogUtils::d(QStringLiteral("[NetEaseMusicDeviceControlService] ") + text); }

std::optional<QString> optionalText(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

void putWhenSet(Json &out, const char *key, const QString &value)
{
    if (!value.isEmpty())
        out[key] = value.toStdString();
}

QString textOf(const Json &map, const char *key)
{
    if (!map.is_object() || !map.contains(key) || map.at(key).is_null())
        return QString();
    return JsonValueReaders::textForm(map.at(key)).trimmed();
}

} // namespace

NetEaseMusicDeviceControlService &NetEaseMusicDeviceControlService::instance()
{
    static NetEaseMusicDeviceControlService service;
    return service;
}

bool NetEaseMusicDeviceControlService::isSuccess(const std::optional<Json> &answer)
{
    if (!answer || !answer->is_object())
        return false;
    const char *key = answer->contains("code") ? "code" : "status";
    if (!answer->contains(key))
        return false;
    const Json &code = answer->at(key);
    if (code.is_number_integer()) {
        const qint64 value = code.get<qint64>();
        return value == 1 || value == 100 || value == 200;
    }
    if (code.is_null())
        return false;
    const QString text = JsonValueReaders::textForm(code).trimmed();
    return text == QLatin1String("1") || text == QLatin1String("200") || text == QLatin1String("100");
}

QString NetEaseMusicDeviceControlService::resolveSongIdFromCard(const NetEaseOpenApiCard &card)
{
    const QString ext = card.extSongId.value_or(QString()).trimmed();
    return ext.isEmpty() ? card.id.trimmed() : ext;
}

std::optional<QString> NetEaseMusicDeviceControlService::_normalizeSourceCategory(const std::optional<QString> &category)
{
    static const QStringList accepted{QStringLiteral("playlist"),        QStringLiteral("album"),          QStringLiteral("artist"),
                                      QStringLiteral("toplist"),         QStringLiteral("daily_recommend"), QStringLiteral("love_song"),
                                      QStringLiteral("favorite_music"),  QStringLiteral("recently_played"), QStringLiteral("hires"),
                                      QStringLiteral("surround_sound"),  QStringLiteral("master_quality"),  QStringLiteral("high_def_audio")};
    const QString value = category.value_or(QString()).trimmed();
    if (!accepted.contains(value))
        return std::nullopt;
    return value;
}

QString NetEaseMusicDeviceControlService::_buildRequestId(const QString &songId)
{
    return QStringLiteral("req_") + kClientTag + u'_' + QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_' + songId.right(12);
}

void NetEaseMusicDeviceControlService::clearDeviceCapabilityCache()
{
    _deviceServiceVersion.reset();
    _sourceIdPlayModeSupported.reset();
}

QCoro::Task<bool> NetEaseMusicDeviceControlService::supportsSourceIdPlayMode()
{
    co_return co_await _supportsSourceIdPlayModeByVersion(false);
}

QCoro::Task<bool> NetEaseMusicDeviceControlService::_supportsSourceIdPlayModeByVersion(bool forceRefresh)
{
    if (!forceRefresh && _sourceIdPlayModeSupported)
        co_return *_sourceIdPlayModeSupported;
    bool supported = false;
    try {
        const std::optional<Json> answer = co_await ApiService::instance().neteaseMusicLogin(forceRefresh);
        std::optional<QString> version;
        if (answer) {
            QString sign = textOf(*answer, "sign");
            if (sign.isEmpty() && answer->is_object() && answer->contains("data"))
                sign = textOf(answer->at("data"), "sign");
            if (!sign.isEmpty())
                version = sign;
        }
        _deviceServiceVersion = version;
        static const QRegularExpression plainVersion(QStringLiteral(R"(^[0-9]+(?:\.[0-9]+){0,2}$)"));
        if (version && plainVersion.match(*version).hasMatch())
            supported = VersionService::compareVersion(*version, kSourceIdPlayVersion) >= 0;
    } catch (...) {
        log(QStringLiteral("_supportsSourceIdPlayModeByVersion failed: ") + errorText(std::current_exception()));
        supported = false;
    }
    _sourceIdPlayModeSupported = supported;
    co_return supported;
}

QCoro::Task<std::optional<Json>> NetEaseMusicDeviceControlService::playSingleFromCard(NetEaseOpenApiCard card)
{
    co_return co_await playSingleFromCard(std::move(card), SingleOptions());
}

QCoro::Task<std::optional<Json>> NetEaseMusicDeviceControlService::playSingleFromCard(NetEaseOpenApiCard card, SingleOptions options)
{
    const QString songId = resolveSongIdFromCard(card);
    const std::optional<QString> category = _normalizeSourceCategory(options.sourceCategory ? options.sourceCategory : card.category);
    const std::optional<QString> sourceId = optionalText(options.sourceId);
    const std::optional<QString> sourceTitle = optionalText(options.sourceTitle);
    const std::optional<QString> sourceSubtitle = optionalText(options.sourceSubtitle);
    const std::optional<QString> sourceCover = optionalText(options.sourceCoverUrl);
    const QString requestId = _buildRequestId(songId);
    log(QStringLiteral("playSingleFromCard title=") + card.title + QStringLiteral(", resourceType=") + card.resourceType
        + QStringLiteral(", cardId=") + card.id + QStringLiteral(", extSongId=") + card.extSongId.value_or(QString())
        + QStringLiteral(", songId=") + songId + QStringLiteral(", category=") + category.value_or(QString())
        + QStringLiteral(", sourceId=") + sourceId.value_or(QString()));
    if (songId.isEmpty()) {
        log(QStringLiteral("playSingleFromCard aborted: empty songId"));
        co_return std::nullopt;
    }
    const QString title = card.title.trimmed();
    const QString artist = card.artist.value_or(card.subtitle.value_or(QString())).trimmed();
    const QString cover = card.coverUrl.trimmed();
    NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
    const int token = feedback.begin(artist, songId, title);

    bool sourceMode = false;
    if (!options.forceLegacy && category && sourceId) {
        const bool supported = co_await supportsSourceIdPlayMode();
        sourceMode = supported;
    }
    Json cardJson = Json::object();
    Json tracks = Json::array();
    Json track = Json::object();
    QString defaultCover;
    QString defaultAlbum;
    cardJson["id"] = songId.toStdString();
    cardJson["extSongId"] = songId.toStdString();
    cardJson["title"] = title.toStdString();
    if (sourceMode) {
        cardJson["resourceType"] = "song";
        cardJson["category"] = category->toStdString();
        putWhenSet(cardJson, "subtitle", sourceSubtitle.value_or(QString()));
        track["id"] = sourceId->toStdString();
        defaultCover = sourceCover.value_or(QString());
        defaultAlbum = sourceTitle.value_or(QString());
    } else {
        cardJson["subtitle"] = title.toStdString();
        track["id"] = songId.toStdString();
        track["title"] = title.toStdString();
        putWhenSet(track, "artist", artist);
        putWhenSet(track, "coverUrl", cover);
        defaultCover = cover;
    }
    putWhenSet(cardJson, "imageUrl", cover);
    putWhenSet(cardJson, "artist", artist);
    tracks.push_back(std::move(track));

    std::optional<Json> answer;
    try {
        std::optional<Json> sent = co_await ApiService::instance().neteaseMusicPlay(cardJson, defaultCover, requestId, tracks, 0, defaultAlbum);
        answer = std::move(sent);
    } catch (...) {
        feedback.clear(token);
        throw;
    }
    if (!isSuccess(answer))
        feedback.clear(token);
    co_return answer;
}
