#include "applemusic/data/services/apple_music_device_control_service.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/device/apple_music_device_commands.h"
#include "core/utils/async_once.h"
#include "core/utils/log_utils.h"
#include "core/utils/timeout_exception.h"

#include <QtCore/QRegularExpression>

#include <chrono>

using Json = nlohmann::ordered_json;
using Answer = AppleMusicDeviceControlService::Answer;
using namespace std::chrono_literals;

namespace {

const QString kTag = QStringLiteral("[AppleMusicDeviceControlService] ");

const Json &member(const Json &object, const char *key) { return AppleMusicItem::_member(object, key); }

// The first value that is not null and not blank, as trimmed text.
QString _pickFirstNonEmptyString(std::initializer_list<const Json *> values)
{
    for (const Json *value : values) {
        if (value->is_null())
            continue;
        const QString text = AppleMusicItem::_safeString(*value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// The token under either spelling, in the answer's data first.
QString tokenOf(const Json &answer, const char *camel, const char *snake)
{
    const Json data = AppleMusicItem::_toMap(member(answer, "data"));
    return _pickFirstNonEmptyString({&member(data, camel), &member(data, snake), &member(answer, camel), &member(answer, snake)});
}

QString developerTokenOf(const Json &answer) { return tokenOf(answer, "developerToken", "developer_token"); }

QString musicUserTokenPayloadOf(const Json &answer) { return tokenOf(answer, "musicUserToken", "music_user_token"); }

// The token, then optionally "&&&" and the player's Apple Music app version.
std::pair<QString, QString> _parseMusicUserTokenPayload(const QString &payload)
{
    const QString trimmed = payload.trimmed();
    const qsizetype separator = trimmed.indexOf(QLatin1String("&&&"));
    if (separator < 0)
        return {trimmed, QString()};
    return {trimmed.left(separator).trimmed(), trimmed.mid(separator + 3).trimmed()};
}

bool isSuccessCode(const Json &code)
{
    if (code.is_number_integer())
        return code.get<qint64>() == 1 || code.get<qint64>() == 200;
    // A real number reads as "200.0", which is no success code.
    if (code.is_null() || code.is_number_float())
        return false;
    const QString text = AppleMusicItem::_safeString(code).trimmed();
    return text == QLatin1String("1") || text == QLatin1String("200");
}

// The trimmed message, else a non-blank text data (trimmed); empty when there is neither.
QString messageOrTextData(const Json &answer)
{
    const QString message = AppleMusicItem::_safeString(member(answer, "message")).trimmed();
    const Json &data = member(answer, "data");
    if (!message.isEmpty() || !data.is_string())
        return message;
    return AppleMusicItem::_safeString(data).trimmed();
}

// As messageOrTextData, and last the message of an object data.
QString _extractMessage(const Json &answer)
{
    const QString message = messageOrTextData(answer);
    const Json &data = member(answer, "data");
    return message.isEmpty() && data.is_object() ? AppleMusicItem::_safeString(member(data, "message")).trimmed() : message;
}

bool _isLoggedOutMessage(const QString &lowered)
{
    static const char *const kPhrases[] = {"未登录", "请在设备端登录", "登录授权", "登录失败", "授权失败", "登录已过期", "token无效", "token 无效",
                                           "token失效", "token 失效", "need login", "not logged", "unauthorized", "invalid token", "token expired"};
    for (const char *phrase : kPhrases) {
        if (lowered.contains(QString::fromUtf8(phrase)))
            return true;
    }
    return false;
}

// One song as a command describes it.
struct SongRow {
    QString recordId;
    QString songId;
    QString title;
    QString artist;
    QString album;
    QString artwork;
    QString target;
    QString duration;
    bool playabilityKnown = false;
    bool hasPlayParameters = false;
    bool isPlayable = true;
};

SongRow rowOf(const AppleMusicTrack &t, const QString &fallbackTargetUrl)
{
    const QString artist = t.artistName.trimmed();
    const QString target = t.targetUrl.trimmed();
    return SongRow{t.id, t.resolvedSongId(), t.title.trimmed(), artist.isEmpty() ? t.subtitle.trimmed() : artist, t.albumName.trimmed(),
                   t.artworkUrl.trimmed(), target.isEmpty() ? fallbackTargetUrl.trimmed() : target, t.durationText.trimmed(),
                   t.playabilityKnown, t.hasPlayParameters, t.isPlayable};
}

SongRow rowOf(const AppleMusicItem &i)
{
    return SongRow{i.id, i.resolvedSongId(), i.title.trimmed(), i.subtitle.trimmed(), QString(), i.artworkUrl.trimmed(), i.url.trimmed(),
                   QString(), i.playabilityKnown, i.hasPlayParameters, i.isPlayable};
}

bool flagsAllowSending(const SongRow &row) { return !row.playabilityKnown || (row.isPlayable && row.hasPlayParameters); }

// A single play skips the test of the record's own id.
bool isPlayableSingle(const SongRow &row) { return !row.songId.isEmpty() && flagsAllowSending(row); }

bool isPlayableInList(const SongRow &row) { return !row.recordId.trimmed().isEmpty() && isPlayableSingle(row); }

// The positions in the whole list of its playable songs.
QList<qsizetype> playablePositions(const QList<SongRow> &rows)
{
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (isPlayableInList(rows.at(i)))
            positions.append(i);
    }
    return positions;
}

// The start as a position in the playable list.
std::optional<qsizetype> resolveStartIndex(const QList<SongRow> &rows, const QList<qsizetype> &playable, std::optional<qint64> startIndex)
{
    if (!startIndex)
        return std::nullopt;
    if (rows.isEmpty() || playable.isEmpty())
        return 0;
    const qsizetype position = qBound<qsizetype>(0, *startIndex, rows.size() - 1);
    const QString songId = rows.at(position).songId.trimmed();
    if (!songId.isEmpty()) {
        for (qsizetype i = 0; i < playable.size(); ++i) {
            if (rows.at(playable.at(i)).songId.trimmed() == songId)
                return i;
        }
    }
    qsizetype before = 0;
    for (const qsizetype p : playable) {
        if (p < position)
            ++before;
    }
    return qMin(before, playable.size() - 1);
}

AppleMusicDeviceCommands::SongLists listsOf(const QList<SongRow> &rows)
{
    // Never called without a song: the first push makes each list.
    AppleMusicDeviceCommands::SongLists lists;
    for (const SongRow &row : rows) {
        lists.songIds.push_back(row.songId.toStdString());
        lists.titles.push_back(row.title.toStdString());
        lists.artists.push_back(row.artist.toStdString());
        lists.albums.push_back(row.album.toStdString());
        lists.artworks.push_back(row.artwork.toStdString());
        lists.targetUrls.push_back(row.target.toStdString());
        lists.durations.push_back(row.duration.toStdString());
        lists.playabilityKnown.push_back(row.playabilityKnown);
        lists.hasPlayParameters.push_back(row.hasPlayParameters);
        lists.isPlayable.push_back(row.isPlayable);
    }
    return lists;
}

// The start song's metadata with the container reference as the second id.
AppleMusicDeviceCommands::SongLists containerListsOf(const SongRow &start, const QString &reference)
{
    AppleMusicDeviceCommands::SongLists lists = listsOf({start});
    lists.songIds.push_back(reference.toStdString());
    return lists;
}

qint64 sentSongMode(qint64 songMode) { return songMode == 1 ? 1 : 0; }

QList<int> _parseVersionParts(const QString &version)
{
    QList<int> parts;
    if (version.trimmed().isEmpty())
        return parts;
    for (const QString &part : version.split(u'.')) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok, 10);
        if (!ok)
            return {};
        parts.append(value);
    }
    return parts;
}

} // namespace

QString loginStatusText(AppleMusicDeviceLoginStatus status)
{
    static const char *const kNames[] = {"loggedIn", "loggedOut", "timeout", "unknown"};
    return QStringLiteral("AppleMusicDeviceLoginStatus.") + QString::fromLatin1(kNames[int(status)]);
}

AppleMusicDeviceControlService &AppleMusicDeviceControlService::instance()
{
    static AppleMusicDeviceControlService service;
    return service;
}

// Sign-in

void AppleMusicDeviceControlService::_syncRuntimeTokens(const Answer &answer)
{
    if (!answer) {
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        return;
    }
    const auto [token, version] = _parseMusicUserTokenPayload(musicUserTokenPayloadOf(*answer));
    AppleMusicLocalConfig::setRuntimeTokens(developerTokenOf(*answer), version, token);
}

QCoro::Task<Answer> AppleMusicDeviceControlService::login(std::optional<QString> ip, std::optional<std::chrono::milliseconds> timeout)
{
    const quint64 generation = ++m_loginGeneration;
    const Answer answer = co_await AppleMusicDeviceCommands::instance().login(ip, timeout, false);
    if (generation != m_loginGeneration) {
        LogUtils::d(kTag + QStringLiteral("login answer dropped: a newer sign-in was started"));
        co_return answer;
    }
    _syncRuntimeTokens(answer);
    LogUtils::d(kTag + QStringLiteral("login synced -> status=") + loginStatusText(resolveDeviceLoginStatus(answer)) + QStringLiteral(", hasDeveloperToken=")
                + (AppleMusicLocalConfig::hasDeveloperToken() ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", hasMusicUserToken=")
                + (AppleMusicLocalConfig::hasMusicUserToken() ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", appVersion=")
                + AppleMusicLocalConfig::deviceAppleMusicAppVersion());
    co_return answer;
}

QCoro::Task<bool> AppleMusicDeviceControlService::ensureCatalogToken(bool forceRefresh, std::optional<std::chrono::milliseconds> timeout)
{
    if (!forceRefresh && AppleMusicLocalConfig::hasDeveloperToken())
        co_return true;
    if (m_catalogTokenInFlight) {
        const std::shared_ptr<AsyncOnceValue<bool>> pending = m_catalogTokenInFlight;
        co_return co_await pending->wait();
    }
    const auto pending = std::make_shared<AsyncOnceValue<bool>>();
    m_catalogTokenInFlight = pending;
    bool available = false;
    std::exception_ptr error;
    try {
        const Answer answer = co_await AppleMusicDeviceCommands::instance().login(std::nullopt, timeout, forceRefresh);
        const QString token = answer ? developerTokenOf(*answer) : QString();
        if (!token.isEmpty()) {
            AppleMusicLocalConfig::setRuntimeDeveloperToken(token);
            available = AppleMusicLocalConfig::hasDeveloperToken();
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (m_catalogTokenInFlight == pending)
        m_catalogTokenInFlight.reset();
    pending->finish(available, error);
    if (error)
        std::rethrow_exception(error);
    co_return available;
}

bool AppleMusicDeviceControlService::isSuccess(const Answer &answer)
{
    if (!answer || !answer->is_object() || !answer->contains("code"))
        return false;
    return isSuccessCode(answer->at("code"));
}

QString AppleMusicDeviceControlService::messageOf(const Answer &answer, const QString &fallback)
{
    const QString message = answer ? messageOrTextData(*answer) : QString();
    return message.isEmpty() ? fallback : message;
}

std::optional<bool> AppleMusicDeviceControlService::_extractLoginBool(const Json &object)
{
    for (const char *key : {"is_login", "isLogin", "loggedIn", "isLoggedIn", "has_user_token", "hasUserToken", "authorized", "isAuthorized"}) {
        if (!object.is_object() || !object.contains(key))
            continue;
        if (const std::optional<bool> flag = AppleMusicItem::_safeBool(object.at(key)))
            return flag;
    }
    return std::nullopt;
}

bool AppleMusicDeviceControlService::isLoginTimeoutResponse(const Answer &answer)
{
    if (!answer)
        return false;
    const QString message = _extractMessage(*answer).toLower();
    return message == QStringLiteral("登录超时") || message.contains(QLatin1String("login timeout")) || message.contains(QLatin1String("login timed out"));
}

AppleMusicDeviceLoginStatus AppleMusicDeviceControlService::resolveDeviceLoginStatus(const Answer &answer)
{
    using Status = AppleMusicDeviceLoginStatus;
    if (!answer)
        return Status::unknown;
    if (isLoginTimeoutResponse(answer))
        return Status::timeout;
    const Json &a = *answer;
    if (const std::optional<bool> flag = _extractLoginBool(a))
        return *flag ? Status::loggedIn : Status::loggedOut;
    const Json &data = member(a, "data");
    if (data.is_boolean())
        return data.get<bool>() ? Status::loggedIn : Status::loggedOut;
    if (data.is_object()) {
        if (const std::optional<bool> flag = _extractLoginBool(data))
            return *flag ? Status::loggedIn : Status::loggedOut;
    }
    if (_isLoggedOutMessage(_extractMessage(a).toLower()))
        return Status::loggedOut;
    if (!isSuccessCode(member(a, "code")))
        return Status::unknown;
    return musicUserTokenPayloadOf(a).isEmpty() ? Status::unknown : Status::loggedIn;
}

bool AppleMusicDeviceControlService::resolveDeviceLoginState(const Answer &answer)
{
    return resolveDeviceLoginStatus(answer) == AppleMusicDeviceLoginStatus::loggedIn;
}

// Commands

QString AppleMusicDeviceControlService::_nextRequestId()
{
    ++m_requestCounter;
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return QStringLiteral("am-") + QString::number(micros) + u'-' + QString::number(m_requestCounter);
}

QString AppleMusicDeviceControlService::_resolveSource(const QString &source)
{
    const QString trimmed = source.trimmed();
    return trimmed.isEmpty() ? QString::fromLatin1(kDefaultSource) : trimmed;
}

bool AppleMusicDeviceControlService::_isVersionAtLeast(const QString &version, const QString &minimum)
{
    const QList<int> have = _parseVersionParts(version);
    if (have.isEmpty())
        return false;
    const QList<int> want = _parseVersionParts(minimum);
    const qsizetype length = qMax(have.size(), want.size());
    for (qsizetype i = 0; i < length; ++i) {
        const int a = have.value(i, 0);
        const int b = want.value(i, 0);
        if (a != b)
            return a > b;
    }
    return true;
}

bool AppleMusicDeviceControlService::supportsContainerPlaylistProtocol() const
{
    return _isVersionAtLeast(AppleMusicLocalConfig::deviceAppleMusicAppVersion(), QStringLiteral("1.0.4"));
}

QString AppleMusicDeviceControlService::encodeContainerReference(const QString &containerId, const QString &source, const QString &containerStorefront)
{
    static const QRegularExpression twoLetters(QStringLiteral("^[a-z]{2}$"));
    const QString id = containerId.trimmed();
    const QString storefront = containerStorefront.trimmed().toLower();
    if (source == QLatin1String("playlist") && twoLetters.match(storefront).hasMatch())
        return id + QStringLiteral("|storefront=") + storefront;
    return id;
}

namespace {

QCoro::Task<Answer> playSingle(AppleMusicDeviceControlService &service, SongRow row, QString source)
{
    if (!isPlayableSingle(row))
        co_return std::nullopt;
    AppleMusicDeviceCommands::Song song{row.songId, row.title, row.artist, row.album, row.artwork, row.target, row.duration,
                                        AppleMusicDeviceControlService::_resolveSource(source), service._nextRequestId(),
                                        row.playabilityKnown, row.hasPlayParameters, row.isPlayable};
    co_return co_await AppleMusicDeviceCommands::instance().play(std::move(song));
}

// An album, playlist or artist goes as one reference to the whole container when the player takes it.
bool useContainer(const AppleMusicDeviceControlService &service, const QString &containerId, const QString &source)
{
    const bool containerSource = source == QLatin1String("playlist") || source == QLatin1String("album") || source == QLatin1String("artist");
    return !containerId.trimmed().isEmpty() && containerSource && service.supportsContainerPlaylistProtocol();
}

QString orNull(const QString &text) { return text.isEmpty() ? QStringLiteral("null") : text; }
QString orNull(std::optional<qint64> index) { return index ? QString::number(*index) : QStringLiteral("null"); }

} // namespace


namespace {

// A list play of the rows. An album, playlist or artist may go as one reference to the whole
// container; the request id is the options' own, else a new one.
QCoro::Task<Answer> playRows(AppleMusicDeviceControlService &service, QList<SongRow> rows, QString source, std::optional<qint64> startIndex,
                             AppleMusicPlaylistOptions options)
{
    const QList<qsizetype> playable = playablePositions(rows);
    if (playable.isEmpty())
        co_return std::nullopt;
    const QString given = options.requestId.trimmed();
    const QString requestId = given.isEmpty() ? service._nextRequestId() : given;
    QList<SongRow> playableRows;
    for (const qsizetype p : playable)
        playableRows.append(rows.at(p));
    const std::optional<qsizetype> start = resolveStartIndex(rows, playable, startIndex);
    const SongRow &startRow = playableRows.at(start.value_or(0));
    std::optional<qint64> sentStart = start ? std::optional<qint64>(*start) : std::nullopt;
    AppleMusicDeviceCommands::SongLists lists;
    if (useContainer(service, options.containerId, source) && !startRow.songId.isEmpty()) {
        LogUtils::d(kTag + QStringLiteral("container playlist selection -> source=") + source + QStringLiteral(", requestedStartIndex=")
                    + orNull(startIndex) + QStringLiteral(", resolvedStartIndex=") + orNull(sentStart) + QStringLiteral(", currentSongId=")
                    + startRow.songId + QStringLiteral(", containerId=") + options.containerId.trimmed() + QStringLiteral(", containerStorefront=")
                    + orNull(options.containerStorefront.trimmed()) + QStringLiteral(", trackTitle=") + startRow.title
                    + QStringLiteral(", trackArtist=") + startRow.artist);
        lists = containerListsOf(startRow, AppleMusicDeviceControlService::encodeContainerReference(options.containerId, source,
                                                                                                   options.containerStorefront));
    } else {
        // The flat form carries at most ten songs. A start beyond the tenth sends the ten from the
        // start on, so the song the user tapped is the one that plays.
        const qsizetype from = start && *start >= 10 ? *start : 0;
        if (from > 0)
            sentStart = 0;
        lists = listsOf(playableRows.mid(from, 10));
    }
    lists.songMode = sentSongMode(options.songMode);
    lists.source = source;
    lists.requestId = requestId;
    co_return co_await AppleMusicDeviceCommands::instance().playlist(std::move(lists), sentStart);
}

// The first ten playable rows appended to the queue, or one container reference.
QCoro::Task<Answer> sendListAdd(AppleMusicDeviceControlService &service, QList<SongRow> rows, QString source, QString containerId,
                                QString containerStorefront)
{
    QList<SongRow> first;
    for (const SongRow &row : rows) {
        if (isPlayableInList(row))
            first.append(row);
        if (first.size() == 10)
            break;
    }
    if (first.isEmpty())
        co_return std::nullopt;
    const QString requestId = service._nextRequestId();
    AppleMusicDeviceCommands::SongLists lists;
    const auto withId = std::find_if(first.cbegin(), first.cend(), [](const SongRow &row) { return !row.songId.isEmpty(); });
    if (useContainer(service, containerId, source) && withId != first.cend()) {
        lists = containerListsOf(first.first(), AppleMusicDeviceControlService::encodeContainerReference(containerId, source, containerStorefront));
        lists.songIds[0] = withId->songId.toStdString();
    } else {
        lists = listsOf(first);
    }
    lists.songMode = 0;
    lists.source = source;
    lists.requestId = requestId;
    co_return co_await AppleMusicDeviceCommands::instance().listAdd(std::move(lists));
}

// One song appended to the queue, always with the default tag.
QCoro::Task<Answer> enqueueSingle(AppleMusicDeviceControlService &service, SongRow row)
{
    if (!isPlayableSingle(row))
        co_return std::nullopt;
    AppleMusicDeviceCommands::SongLists lists = listsOf(QList<SongRow>(1, row));
    lists.songMode = 0;
    lists.source = AppleMusicDeviceControlService::_resolveSource(QString());
    lists.requestId = service._nextRequestId();
    co_return co_await AppleMusicDeviceCommands::instance().listAdd(std::move(lists));
}

} // namespace

QCoro::Task<Answer> AppleMusicDeviceControlService::playSingleFromItem(AppleMusicItem item, QString source)
{
    co_return co_await playSingle(*this, rowOf(item), source);
}

QCoro::Task<Answer> AppleMusicDeviceControlService::playSingleFromTrack(AppleMusicTrack track, QString source)
{
    co_return co_await playSingle(*this, rowOf(track, QString()), source);
}

QCoro::Task<Answer> AppleMusicDeviceControlService::playPlaylistFromTracks(QList<AppleMusicTrack> tracks, QString source,
                                                                          std::optional<qint64> startIndex, PlaylistOptions options)
{
    QList<SongRow> rows;
    for (const AppleMusicTrack &track : tracks)
        rows.append(rowOf(track, options.fallbackTargetUrl));
    co_return co_await playRows(*this, std::move(rows), _resolveSource(source), startIndex, std::move(options));
}

QCoro::Task<Answer> AppleMusicDeviceControlService::playPlaylistFromItems(QList<AppleMusicItem> items, QString containerId,
                                                                         std::optional<qint64> startIndex, qint64 songMode)
{
    QList<SongRow> rows;
    for (const AppleMusicItem &item : items)
        rows.append(rowOf(item));
    PlaylistOptions options;
    options.containerId = containerId;
    options.songMode = songMode;
    co_return co_await playRows(*this, std::move(rows), QStringLiteral("artist"), startIndex, std::move(options));
}

QCoro::Task<Answer> AppleMusicDeviceControlService::addToCurrentPlaylistFromTrack(AppleMusicTrack track, QString fallbackTargetUrl)
{
    co_return co_await enqueueSingle(*this, rowOf(track, fallbackTargetUrl));
}

QCoro::Task<Answer> AppleMusicDeviceControlService::addToCurrentPlaylistFromItem(AppleMusicItem item)
{
    co_return co_await enqueueSingle(*this, rowOf(item));
}

QCoro::Task<Answer> AppleMusicDeviceControlService::addToCurrentPlaylistFromTracks(QList<AppleMusicTrack> tracks, QString containerId,
                                                                                  QString fallbackTargetUrl, QString source,
                                                                                  QString containerStorefront)
{
    QList<SongRow> rows;
    for (const AppleMusicTrack &track : tracks)
        rows.append(rowOf(track, fallbackTargetUrl));
    co_return co_await sendListAdd(*this, std::move(rows), _resolveSource(source), containerId, containerStorefront);
}

QCoro::Task<Answer> AppleMusicDeviceControlService::addToCurrentPlaylistFromItems(QList<AppleMusicItem> items, QString containerId)
{
    QList<SongRow> rows;
    for (const AppleMusicItem &item : items)
        rows.append(rowOf(item));
    co_return co_await sendListAdd(*this, std::move(rows), QStringLiteral("artist"), containerId, QString());
}

QCoro::Task<Answer> AppleMusicDeviceControlService::selectQueueSong(std::optional<qint64> queueIndex, QString songId)
{
    const QString id = songId.trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    co_return co_await AppleMusicDeviceCommands::instance().queueSelect(queueIndex, _nextRequestId(), id);
}

// The guard

AppleMusicPlaybackLoginGuard::AppleMusicPlaybackLoginGuard(LoginOperation login)
    : m_login(std::move(login))
{
}

AppleMusicPlaybackLoginGuard AppleMusicPlaybackLoginGuard::forDevice()
{
    return AppleMusicPlaybackLoginGuard([](std::optional<QString> ip, std::optional<std::chrono::milliseconds> timeout) {
        return AppleMusicDeviceControlService::instance().login(std::move(ip), timeout);
    });
}

QCoro::Task<AppleMusicDeviceLoginStatus> AppleMusicPlaybackLoginGuard::_check()
{
    try {
        const AppleMusicDeviceControlService::Answer answer = co_await m_login(std::nullopt, 10s);
        co_return AppleMusicDeviceControlService::resolveDeviceLoginStatus(answer);
    } catch (const TimeoutException &) {
        co_return AppleMusicDeviceLoginStatus::timeout;
    } catch (...) {
        co_return AppleMusicDeviceLoginStatus::unknown;
    }
}

QCoro::Task<AppleMusicDeviceLoginStatus> AppleMusicPlaybackLoginGuard::runIfLoggedIn(std::function<QCoro::Task<>()> action)
{
    const AppleMusicDeviceLoginStatus status = co_await _check();
    if (status == AppleMusicDeviceLoginStatus::loggedIn)
        co_await action();
    co_return status;
}
