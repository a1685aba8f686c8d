#include "neteasemusic/data/services/netease_music_device_control_service.h"

#include "core/config/app_config.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/optional_text.h"
#include "data/models/json_value_readers.h"
#include "data/services/device_command.h"
#include "data/services/version_service.h"
#include "neteasemusic/data/device/netease_device_commands.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;

namespace {

const QString kSourceIdPlayVersion = QStringLiteral("1.0.6");

void log(const QString &text) { LogUtils::d(QStringLiteral("[NetEaseMusicDeviceControlService] ") + text); }

// One to three dot-separated numbers: "1.0.6" and "2" qualify, "1.0.6.1" and "v1.0.7" do not.
bool isPlainVersion(const QString &text)
{
    static const QRegularExpression plainVersion(QStringLiteral(R"(^[0-9]+(?:\.[0-9]+){0,2}$)"));
    return plainVersion.match(text).hasMatch();
}

} // namespace

Json NetEaseMusicDeviceControlService::songCard(const QString &songId, const QString &title, const QString &subtitle, const QString &imageUrl,
                                                const QString &artist)
{
    return Json{{"id", songId.toStdString()},
                {"extSongId", songId.toStdString()},
                {"title", title.toStdString()},
                {"subtitle", subtitle.toStdString()},
                {"imageUrl", imageUrl.toStdString()},
                {"artist", artist.toStdString()}};
}

Json NetEaseMusicDeviceControlService::songTrack(const QString &songId, const QString &title, const QString &artist, const QString &coverUrl)
{
    return Json{{"id", songId.toStdString()},
                {"title", title.toStdString()},
                {"artist", artist.toStdString()},
                {"coverUrl", coverUrl.toStdString()}};
}

QString NetEaseMusicDeviceControlService::_artistOf(const NetEaseCard &card)
{
    const QString artist = card.artist.value_or(QString()).trimmed();
    return artist.isEmpty() ? card.subtitle.value_or(QString()).trimmed() : artist;
}

NetEaseMusicDeviceControlService::NetEaseMusicDeviceControlService()
    : m_sleep([](std::chrono::milliseconds pause) -> QCoro::Task<> { co_await QCoro::sleepFor(pause); })
{
}

NetEaseMusicDeviceControlService &NetEaseMusicDeviceControlService::instance()
{
    static NetEaseMusicDeviceControlService service;
    return service;
}

bool NetEaseMusicDeviceControlService::isSuccess(const DeviceAnswer &answer)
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

QString NetEaseMusicDeviceControlService::resolveSongIdFromCard(const NetEaseCard &card)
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
    return QStringLiteral("req_") + AppConfig::value(ConfigKeys::neteaseOpenApiClientTag) + u'_' + QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_' + songId.right(12);
}

void NetEaseMusicDeviceControlService::clearDeviceCapabilityCache()
{
    _deviceServiceVersion.reset();
    _sourceIdPlayModeSupported.reset();
    _snapshotQueueModeSupported.reset();
    _hifiSnapshotQueueModeSupported.reset();
}

QCoro::Task<bool> NetEaseMusicDeviceControlService::_supportsVersionAtLeast(QString minimum, std::optional<bool> &kept)
{
    if (!kept) {
        if (!_deviceServiceVersion)
            co_await supportsSourceIdPlayMode();
        const QString version = _deviceServiceVersion.value_or(QString()).trimmed();
        kept = isPlainVersion(version) && VersionService::compareVersion(version, minimum) >= 0;
    }
    co_return copyOf(*kept);
}

QCoro::Task<bool> NetEaseMusicDeviceControlService::supportsSnapshotQueueMode()
{
    co_return co_await _supportsVersionAtLeast(QStringLiteral("1.0.7"), _snapshotQueueModeSupported);
}

QCoro::Task<bool> NetEaseMusicDeviceControlService::supportsHifiSnapshotQueueMode()
{
    co_return co_await _supportsVersionAtLeast(QStringLiteral("1.0.8"), _hifiSnapshotQueueModeSupported);
}

QCoro::Task<bool> NetEaseMusicDeviceControlService::supportsSourceIdPlayMode(bool forceRefresh)
{
    if (!forceRefresh && _sourceIdPlayModeSupported)
        co_return *_sourceIdPlayModeSupported;
    bool supported = false;
    try {
        const DeviceAnswer answer = co_await NetEaseDeviceCommands::instance().login(forceRefresh);
        std::optional<QString> version;
        if (answer) {
            version = DeviceCommand::firstText(*answer, {"sign"});
            if (!version && answer->is_object() && answer->contains("data"))
                version = DeviceCommand::firstText(answer->at("data"), {"sign"});
        }
        _deviceServiceVersion = version;
        if (version && isPlainVersion(*version))
            supported = VersionService::compareVersion(*version, kSourceIdPlayVersion) >= 0;
    } catch (...) {
        log(QStringLiteral("_supportsSourceIdPlayModeByVersion failed: ") + errorText(std::current_exception()));
        supported = false;
    }
    _sourceIdPlayModeSupported = supported;
    co_return supported;
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::playSingleFromCard(NetEaseCard card)
{
    co_return co_await playSingleFromCard(std::move(card), SingleOptions());
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::playSingleFromCard(NetEaseCard card, SingleOptions options)
{
    const QString songId = resolveSongIdFromCard(card);
    const std::optional<QString> category = _normalizeSourceCategory(options.sourceCategory ? options.sourceCategory : card.category);
    const std::optional<QString> sourceId = trimmedNonBlank(options.sourceId);
    const std::optional<QString> sourceTitle = trimmedNonBlank(options.sourceTitle);
    const std::optional<QString> sourceSubtitle = trimmedNonBlank(options.sourceSubtitle);
    const std::optional<QString> sourceCover = trimmedNonBlank(options.sourceCoverUrl);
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
    Json cardJson = songCard(songId, title, sourceMode ? sourceSubtitle.value_or(QString()) : title, cover, artist);
    Json tracks = Json::array({songTrack(songId, title, artist, cover)});
    QString defaultCover = cover;
    QString defaultAlbum;
    if (sourceMode) {
        cardJson["resourceType"] = "song";
        cardJson["category"] = category->toStdString();
        tracks = Json::array({Json{{"id", sourceId->toStdString()}}});
        defaultCover = sourceCover.value_or(QString());
        defaultAlbum = sourceTitle.value_or(QString());
    }

    co_return co_await _settleFeedback(NetEaseDeviceCommands::instance().play(cardJson, defaultCover, requestId, tracks, 0, defaultAlbum), token);
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::_settleFeedback(QCoro::Task<DeviceAnswer> sending, int feedbackToken)
{
    DeviceAnswer answer;
    try {
        DeviceAnswer sent = co_await std::move(sending);
        answer = std::move(sent);
    } catch (...) {
        NetEasePlaybackFeedbackController::instance().clear(feedbackToken);
        throw;
    }
    if (!isSuccess(answer))
        NetEasePlaybackFeedbackController::instance().clear(feedbackToken);
    co_return answer;
}

// ---- lists, collections and the queue ----

namespace {

constexpr int kFirstBatch = 25;
constexpr int kNextBatch = 20;
constexpr int kQueueChunk = 10;
constexpr std::chrono::milliseconds kBatchPause(1200);

using DeviceCommand::compact;

} // namespace

QString NetEaseMusicDeviceControlService::messageOf(const DeviceAnswer &answer, const QString &fallback)
{
    return answer ? DeviceCommand::firstText(*answer, {"message", "msg", "error_msg"}).value_or(fallback) : fallback;
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::playListFromCards(QList<NetEaseCard> cards)
{
    co_return co_await playListFromCards(std::move(cards), ListOptions());
}

struct NetEaseMusicDeviceControlService::PlayItem {
    NetEaseCard card;
    QString songId;
    QString title;
    Json track;
};

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::_sendPlayListBatch(QList<PlayItem> items, int first, int count,
                                                                               int currentIndex, int batch, int total,
                                                                               std::optional<QString> defaultAlbum,
                                                                               std::optional<QString> defaultCoverUrl)
{
    const int index = qBound(0, currentIndex, count - 1);
    const PlayItem &current = items.at(first + index);
    Json card = songCard(current.songId, current.title, current.title, current.card.coverUrl, _artistOf(current.card));
    card["category"] = current.card.category.value_or(QString()).toStdString();
    Json tracks = Json::array();
    for (int i = first; i < first + count; ++i)
        tracks.push_back(items.at(i).track);
    const QString cover = defaultCoverUrl ? *defaultCoverUrl : current.card.coverUrl.trimmed();
    const QString requestId = _buildRequestId(current.songId);
    const QString album = defaultAlbum.value_or(QString());
    const DeviceAnswer answer = co_await NetEaseDeviceCommands::instance().play(card, cover, requestId, tracks, index, album);
    log(QStringLiteral("playListFromCards batch=") + QString::number(batch) + QStringLiteral(" range=") + QString::number(first + 1) + u'-'
        + QString::number(first + count) + QStringLiteral(" total=") + QString::number(total) + QStringLiteral(" answer=") + compact(answer));
    co_return answer;
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::playListFromCards(QList<NetEaseCard> cards, ListOptions options)
{
    if (cards.isEmpty()) {
        log(QStringLiteral("playListFromCards aborted: cards is empty"));
        co_return std::nullopt;
    }
    const int tapped = qBound(0, options.currentIndex, int(cards.size()) - 1);
    const NetEaseCard &target = cards.at(tapped);
    const QString targetId = resolveSongIdFromCard(target);
    NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
    const int token = feedback.begin(_artistOf(target), targetId, target.title);

    QList<PlayItem> items;
    for (const NetEaseCard &card : std::as_const(cards)) {
        const QString songId = resolveSongIdFromCard(card);
        const QString title = card.title.trimmed();
        if (songId.isEmpty() || title.isEmpty())
            continue;
        items.append(PlayItem{card, songId, title, songTrack(songId, title, _artistOf(card), card.coverUrl)});
    }
    if (items.isEmpty()) {
        log(QStringLiteral("playListFromCards aborted: normalized cards is empty"));
        feedback.clear(token);
        co_return std::nullopt;
    }
    int start = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).songId == targetId) {
            start = i;
            break;
        }
    }
    // A tapped card past the first batch would be clamped to its last card: the list goes
    // rotated instead, so the tapped song plays first and the earlier ones follow at the end.
    if (start >= kFirstBatch) {
        items = items.mid(start) + items.mid(0, start);
        start = 0;
    }
    const int total = int(items.size());
    const std::optional<QString> album = trimmedNonBlank(options.defaultAlbum);
    const std::optional<QString> cover = trimmedNonBlank(options.defaultCoverUrl);
    const int firstCount = qMin(kFirstBatch, total);
    DeviceAnswer answer = co_await _sendPlayListBatch(items, 0, firstCount, start, 1, total, album, cover);
    if (!isSuccess(answer)) {
        bool goOn = false;
        if (options.shouldAppendOnPlayFailure) {
            const NetEaseCard failed = items.at(qMin(start, firstCount - 1)).card;
            goOn = co_await options.shouldAppendOnPlayFailure(failed);
        }
        if (!goOn) {
            feedback.clear(token);
            co_return answer;
        }
    }
    int sent = firstCount;
    int batch = 1;
    while (sent < total) {
        co_await m_sleep(kBatchPause);
        const int count = qMin(kNextBatch, total - sent);
        answer = co_await _sendPlayListBatch(items, sent, count, 0, ++batch, total, album, cover);
        sent += count;
        if (!isSuccess(answer))
            break;
    }
    if (!isSuccess(answer))
        feedback.clear(token);
    co_return answer;
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::playCollectionFromSourceWithVersionMode(QList<NetEaseCard> songs,
                                                                                                    CollectionOptions options)
{
    const QString sourceId = options.sourceId.trimmed();
    const QString category = options.sourceCategory.trimmed();
    const QString title = options.sourceTitle.trimmed();
    const std::optional<QString> subtitle = trimmedNonBlank(options.sourceSubtitle);
    const std::optional<QString> cover = trimmedNonBlank(options.sourceCoverUrl);
    if (songs.isEmpty()) {
        log(QStringLiteral("playCollectionFromSourceWithVersionMode aborted: songs is empty"));
        co_return std::nullopt;
    }
    const NetEaseCard first = songs.first();
    const QString firstId = resolveSongIdFromCard(first);
    NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
    const int token = feedback.begin(_artistOf(first), firstId, first.title);

    QString reason;
    bool sourceMode = false;
    if (sourceId.isEmpty() || category.isEmpty()) {
        reason = QStringLiteral("fallback: empty source metadata");
    } else if (!co_await supportsSourceIdPlayMode()) {
        reason = QStringLiteral("fallback to legacy mode, sign=") + _deviceServiceVersion.value_or(QString());
    } else if (!_normalizeSourceCategory(category)) {
        reason = QStringLiteral("fallback: invalid sourceCategory=") + category;
    } else if (firstId.isEmpty() || first.title.trimmed().isEmpty()) {
        reason = QStringLiteral("fallback: invalid first song");
    } else {
        sourceMode = true;
    }
    if (sourceMode) {
        Json card = songCard(firstId, first.title, subtitle.value_or(QString()), first.coverUrl, _artistOf(first));
        card["resourceType"] = "song";
        card["category"] = category.toStdString();
        Json tracks = Json::array({Json{{"id", sourceId.toStdString()}}});
        // Arguments are made before the wait: GCC 12 mishandles temporaries of a conditional
        // expression inside co_await.
        const QString album = title.isEmpty() ? first.title.trimmed() : title;
        const QString sourceCover = cover.value_or(QString());
        const QString requestId = _buildRequestId(firstId);
        const DeviceAnswer answer = co_await NetEaseDeviceCommands::instance().play(card, sourceCover, requestId, tracks, 0, album);
        if (!isSuccess(answer)) {
            if (options.shouldAppendOnPlayFailure)
                co_await options.shouldAppendOnPlayFailure(first);
            feedback.clear(token);
        }
        co_return answer;
    }
    log(QStringLiteral("playCollectionFromSourceWithVersionMode ") + reason);
    ListOptions list;
    list.defaultAlbum = title;
    list.defaultCoverUrl = cover;
    list.shouldAppendOnPlayFailure = options.shouldAppendOnPlayFailure;
    const DeviceAnswer answer = co_await playListFromCards(songs, list);
    if (!isSuccess(answer))
        feedback.clear(token);
    co_return answer;
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::addSingleToCurrentPlaylistFromCard(NetEaseCard card)
{
    const QString songId = resolveSongIdFromCard(card);
    if (songId.isEmpty()) {
        log(QStringLiteral("addSingleToCurrentPlaylistFromCard aborted: empty songId"));
        co_return std::nullopt;
    }
    const QString title = card.title.trimmed();
    if (title.isEmpty()) {
        log(QStringLiteral("addSingleToCurrentPlaylistFromCard aborted: empty title, songId=") + songId);
        co_return std::nullopt;
    }
    Json object = songCard(songId, title, _artistOf(card), card.coverUrl, _artistOf(card));
    object["resourceType"] = "song";
    const DeviceAnswer answer = co_await NetEaseDeviceCommands::instance().listAdd(
        QStringLiteral("add_song_to_current_playlist"), std::nullopt, object, QString(), QString(), std::nullopt, std::nullopt, Json::array());
    log(QStringLiteral("addSingleToCurrentPlaylistFromCard songId=") + songId + QStringLiteral(" answer=") + compact(answer));
    co_return answer;
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::addListToCurrentPlaylistFromCards(QList<NetEaseCard> cards)
{
    if (cards.isEmpty()) {
        log(QStringLiteral("addListToCurrentPlaylistFromCards aborted: cards is empty"));
        co_return std::nullopt;
    }
    QList<Json> tracks;
    for (int i = 0; i < cards.size(); ++i) {
        const QString songId = resolveSongIdFromCard(cards.at(i));
        if (songId.isEmpty())
            continue;
        tracks.append(Json{{"id", songId.toStdString()}, {"index", i + 1}, {"title", cards.at(i).title.trimmed().toStdString()}});
    }
    if (tracks.isEmpty()) {
        log(QStringLiteral("addListToCurrentPlaylistFromCards aborted: normalized tracks is empty"));
        co_return std::nullopt;
    }
    DeviceAnswer answer;
    for (qsizetype at = 0; at < tracks.size(); at += kQueueChunk) {
        Json chunk = Json::array();
        for (qsizetype i = at; i < qMin(at + kQueueChunk, tracks.size()); ++i)
            chunk.push_back(tracks.at(i));
        answer = co_await NetEaseDeviceCommands::instance().listAdd(QStringLiteral("add_list_to_current_playlist"), std::nullopt,
                                                                     Json::object(), QString(), QString(), std::nullopt, std::nullopt, chunk);
        log(QStringLiteral("addListToCurrentPlaylistFromCards chunk from ") + QString::number(at + 1) + QStringLiteral(" answer=") + compact(answer));
        if (!isSuccess(answer))
            co_return answer;
    }
    co_return answer;
}

QCoro::Task<DeviceAnswer> NetEaseMusicDeviceControlService::addCollectionToCurrentPlaylistFromSource(
    std::optional<QString> defaultAlbum, std::optional<QString> defaultCoverUrl, QString sourceId, QString sourceResourceType)
{
    const QString id = sourceId.trimmed();
    const QString type = sourceResourceType.trimmed();
    if (id.isEmpty() || type.isEmpty()) {
        log(QStringLiteral("addCollectionToCurrentPlaylistFromSource aborted: empty source metadata"));
        co_return std::nullopt;
    }
    if (!_normalizeSourceCategory(type)) {
        log(QStringLiteral("addCollectionToCurrentPlaylistFromSource aborted: invalid sourceResourceType=") + type);
        co_return std::nullopt;
    }
    const DeviceAnswer answer = co_await NetEaseDeviceCommands::instance().listAdd(
        QStringLiteral("add_list_to_current_playlist"), std::nullopt, Json::object(), trimmedNonBlank(defaultAlbum).value_or(QString()),
        trimmedNonBlank(defaultCoverUrl).value_or(QString()), id, type, Json::array());
    log(QStringLiteral("addCollectionToCurrentPlaylistFromSource sourceId=") + id + QStringLiteral(" answer=") + compact(answer));
    co_return answer;
}
