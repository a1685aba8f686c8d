/*
 * Fetches song covers and singer photos from the device as multipart batches and turns the replies
 * into response objects. For covers, the local IP is looked up once, the songs are split into
 * rounds without repeated titles, and the rounds are awaited one after another; each one builds a
 * form, sends it, parses the reply and writes the images to disk before the results are merged.
 * Singer photos go out in a single request and are returned without being written. Both public
 * calls catch their exceptions, log them and return a default response, so callers judge the
 * outcome by its code.
 */
#include "data/services/api_library_support.h"
#include "data/services/cover_client.h"

#include "core/utils/music_cover_url_builder.h"
#include "data/services/cover_sync_service.h"

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>

using namespace std::chrono;
using namespace apisupport;
using namespace apilibrary;

namespace {

using Items = CoverClient::MediaItems;

// Ninety seconds, set on a batch request once for sending and once for receiving.
constexpr milliseconds kBatchTimeout{90000};

QByteArray newToken()
{
    // The device reads the boundary from the header; a random token keeps a value from ending a part.
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint32 b = QRandomGenerator::system()->generate();
    // Zero padding fixes the width at 16 and 8 hex digits, so 255 as the first number becomes
    // 00000000000000ff.
    return QByteArrayLiteral("VelmoraFormBoundary") + QByteArray::number(a, 16).rightJustified(16, '0')
           + QByteArray::number(b, 16).rightJustified(8, '0');
}

// Compares against the UTF-8 form of both values, the same bytes that _buildMultipartForm writes
// into the body. A key missing from an item reads as an empty string and cannot match.
bool occursIn(const QByteArray &token, const Items &items, const char *firstKey, const char *secondKey)
{
    for (const auto &item : items)
        for (const char *key : {firstKey, secondKey})
            if (item.value(QString::fromLatin1(key)).toUtf8().contains(token))
                return true;
    return false;
}

// For the log. The closing delimiter and END take 54 ASCII bytes, so the last 50 hold no title or
// path and cannot cut a UTF-8 character in half.
QString tail(const QByteArray &body) { return QString::fromUtf8(body.right(50)); }

ApiRequest batchRequest(const QString &path, const QString &localIp, const CoverClient::MultipartForm &form)
{
    ApiRequest request;
    request.method = "POST";
    request.path = path;
    request.addQuery(QStringLiteral("ip"), localIp);
    request.rawBody = form.body;
    // Multipart delimiters are two dashes followed by the boundary. The boundary declared here
    // already starts with two, which is why the body writes four dashes before the token; the two
    // places must change together.
    request.contentType = "multipart/form-data; boundary=--" + form.token;
    request.headers.append({QByteArray("Accept"), QByteArray("*/*; charset=UTF-8")});
    request.sendTimeout = kBatchTimeout;
    request.receiveTimeout = kBatchTimeout;
    return request;
}

// A missing key and a value that is not a string both give an empty string, so one odd field does
// not make the whole reply fail.
QString textOf(const Json &item, const char *key)
{
    const auto it = item.find(key);
    return it != item.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The reply names a cover only by its song name, so one request never holds two songs of one
// name: each round takes at most one song of every name, in the given order.
QList<Items> roundsOfDistinctNames(const Items &songs)
{
    QList<Items> rounds;
    QList<QSet<QString>> names;
    for (const auto &song : songs) {
        const QString title = song.value(QStringLiteral("title"));
        // Finds the first round that lacks this title. Titles A, A, B, A give the rounds [A, B],
        // [A], [A]: B still fits into the first, while each repeated A moves one round further.
        qsizetype round = 0;
        while (round < names.size() && names[round].contains(title))
            ++round;
        // Reaching the end means that every round so far holds the title. Both lists grow
        // together, so one index serves both.
        if (round == rounds.size()) {
            rounds.append(Items());
            names.append(QSet<QString>());
        }
        rounds[round].append(song);
        names[round].insert(title);
    }
    // An empty batch is still asked once, as the device may answer it with its own code.
    if (rounds.isEmpty())
        rounds.append(Items());
    return rounds;
}

void logCoverStart(qsizetype count, const QString &ip)
{
    logLine(QStringLiteral("使用方括号格式获取歌曲封面，共 ") + num(count) + QStringLiteral(" 首歌曲，使用本地IP: ") + ip);
}

// One round: the request, the parse, and the files when the device says 1.
QCoro::Task<CoverResponse> coverRound(CoverClient &api, Items songs, QString localIp)
{
    logCoverStart(songs.size(), localIp);
    const CoverClient::MultipartForm form = CoverClient::_buildMultipartForm("musicList", "title", "path", songs);
    logJoined(QStringLiteral("自定义请求体末尾: "), tail(form.body));
    const ApiResponse reply = co_await api.http().send(batchRequest(QStringLiteral("/music/cover"), localIp, form));
    const Json &body = api.http()._handleResponse(reply);
    logLine(QStringLiteral("获取歌曲封面成功（方括号格式）"));
    CoverResponse parsed = CoverClient::_parseCoverData(body);
    // An array reply gets code 1 even when it is empty, so the second test keeps an empty result
    // from going through the folder and file steps.
    if (parsed.code == 1 && !parsed.data.isEmpty())
        CoverClient::_saveCoverImages(parsed.data, songs);
    co_return parsed;
}

// The first round is taken whole; later ones add their covers, and a code other than 1 replaces
// the merged code and message. Codes 1, 5, 1 therefore end as 5 with the covers of all three
// rounds, and of several failures the last one is reported.
void mergeRound(CoverResponse &merged, const CoverResponse &round, bool first)
{
    if (first) {
        merged = round;
        return;
    }
    merged.data.append(round.data);
    if (round.code != 1) {
        merged.code = round.code;
        merged.message = round.message;
    }
}

} // namespace

CoverClient::MultipartForm CoverClient::_buildMultipartForm(const char *listName, const char *firstKey, const char *secondKey,
                                                          const MediaItems &items)
{
    MultipartForm form;
    // Draws again until the token is found in no value, since a value containing the delimiter
    // would end its part early.
    do {
        form.token = newToken();
    } while (occursIn(form.token, items, firstKey, secondKey));
    // Two dashes of the multipart syntax plus the two that belong to the boundary declared in
    // batchRequest.
    const QByteArray delimiter = "----" + form.token + "\r\n";
    for (qsizetype i = 0; i < items.size(); ++i) {
        for (const char *key : {firstKey, secondKey}) {
            form.body += delimiter;
            // The index ties the two fields of an item together: the first song becomes
            // musicList[0][title] and musicList[0][path]. The blank line ends the part's headers.
            form.body += "Content-Disposition: form-data; name=\"" + QByteArray(listName) + '[' + QByteArray::number(i) + "][" + key
                         + "]\"\r\n\r\n";
            form.body += items[i].value(QString::fromLatin1(key)).toUtf8();
            // This line break belongs to the following delimiter, not to the value.
            form.body += "\r\n";
        }
    }
    // With no items the body consists of this closing delimiter and epilogue alone.
    form.body += "----" + form.token + "--\r\nEND";
    return form;
}

// Accepts two shapes: a bare array, which counts as success with code 1, and an object, which is
// left to CoverResponse::fromJson. Other types, and exceptions from either path, are logged and
// give the default value, so no std::exception leaves this method.
CoverResponse CoverClient::_parseCoverData(const Json &reply)
{
    try {
        if (reply.is_array()) {
            logLine(QStringLiteral("解析数组格式封面数据，数量: ") + num(qint64(reply.size())));
            CoverResponse r;
            r.code = 1;
            r.message = QStringLiteral("封面获取成功");
            for (const Json &item : reply) {
                // Entries that are not objects are dropped without failing the rest.
                if (!item.is_object())
                    continue;
                const QString name = textOf(item, "songName");
                r.data.append({name.isEmpty() ? textOf(item, "title") : name, textOf(item, "coverContent")});
            }
            return r;
        }
        if (reply.is_object())
            return CoverResponse::fromJson(reply);
        throwFormatError(QStringLiteral("无效的数据格式: ") + jsonTypeName(reply));
    } catch (const std::exception &error) {
        logLine(QStringLiteral("解析封面数据失败: ") + errorText(error));
    }
    return CoverResponse::defaultValue();
}

QString CoverClient::_coverDirectory()
{
    // The desktop has no external storage: covers live in the app's own data folder, where the
    // cover sync and the cover views look for them.
    return mediaSyncBaseDirectory() + QStringLiteral("/covers");
}

void CoverClient::_saveCoverImages(const QList<CoverItem> &items, const MediaItems &requested)
{
    const QString folder = _coverDirectory();
    // Tests the base and not the folder, because the folder always ends in /covers and is never
    // empty; with an empty base it would point to the root of the file system.
    if (mediaSyncBaseDirectory().isEmpty()) {
        logLine(QStringLiteral("保存封面图片过程出错: no application data directory"));
        return;
    }
    logLine(QStringLiteral("使用内部存储目录: ") + folder);
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder)) {
            logLine(QStringLiteral("保存封面图片过程出错: cannot create ") + folder);
            return;
        }
        logLine(QStringLiteral("创建封面目录: ") + folder);
    }
    logLine(QStringLiteral("封面保存路径: ") + folder);
    // A repeated title would keep only its last path here. The rounds hold each title once, so
    // every cover from coverRound finds the path it was requested with.
    QHash<QString, QString> pathByName;
    for (const auto &song : requested)
        pathByName.insert(song.value(QStringLiteral("title")), song.value(QStringLiteral("path")));
    int saved = 0;
    for (const CoverItem &item : items) {
        if (item.songName.isEmpty() || item.coverContent.isEmpty())
            continue;
        // The path is part of the file name and comes from the request, not from the reply, so a
        // name that was not asked for cannot be stored.
        const auto requestedPath = pathByName.constFind(item.songName);
        if (requestedPath == pathByName.cend()) {
            logLine(QStringLiteral("保存封面图片失败 - ") + item.songName + QStringLiteral(": not a requested song"));
            continue;
        }
        // In abort mode a malformed character makes the result false, where the default mode would
        // skip it and yield damaged image bytes.
        const QByteArray::FromBase64Result image =
            QByteArray::fromBase64Encoding(item.coverContent.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const QString file = folder + QLatin1Char('/') + MusicCoverUrlBuilder::coverFileName(item.songName, requestedPath.value());
        if (!image) {
            logLine(QStringLiteral("保存封面图片失败 - ") + item.songName + QStringLiteral(": invalid Base64"));
            continue;
        }
        // QSaveFile writes to a temporary file and replaces the target on commit. Leaving the loop
        // body before that keeps an existing cover as it was.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(image.decoded) != image.decoded.size() || !out.commit()) {
            logLine(QStringLiteral("保存封面图片失败 - ") + item.songName + QStringLiteral(": ") + out.errorString());
            continue;
        }
        logLine(QStringLiteral("保存封面图片成功: ") + file);
        ++saved;
    }
    logLine(QStringLiteral("所有封面图片保存完成，共 ") + num(saved) + QStringLiteral(" 个"));
}

// Rounds are sequential. If one throws, the default response is returned without the covers of
// earlier rounds, though the files those rounds wrote stay on disk.
QCoro::Task<CoverResponse> CoverClient::getMusicCoversAlternative(MediaItems songs)
{
    std::exception_ptr failure;
    try {
        const QString localIp = co_await requireLocalIp(m_http);
        const QList<MediaItems> rounds = roundsOfDistinctNames(songs);
        // This start value is always replaced, since there is at least one round and the first is
        // copied whole.
        CoverResponse merged = CoverResponse::defaultValue();
        for (qsizetype i = 0; i < rounds.size(); ++i) {
            const CoverResponse round = co_await coverRound(*this, rounds[i], localIp);
            mergeRound(merged, round, i == 0);
        }
        co_return merged;
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure("获取歌曲封面失败（方括号格式）: ", failure);
    co_return CoverResponse::defaultValue();
}

// An object with a data array is read field by field here; an object without one goes to
// SingerPhotoResponse::fromJson. A reply that is no object, or has a code or message of the wrong
// type, is logged and gives the default value.
SingerPhotoResponse CoverClient::_parseSingerPhotoData(const Json &reply)
{
    try {
        if (!reply.is_object())
            throwFormatError(QStringLiteral("无效的数据格式: ") + jsonTypeName(reply));
        const auto data = reply.find("data");
        if (data == reply.end() || !data->is_array())
            return SingerPhotoResponse::fromJson(reply);
        SingerPhotoResponse r;
        const auto code = reply.find("code");
        // Both 200 and 1 become 1, the value callers test for. A missing or null code becomes -1,
        // and other integers pass through, so 404 stays 404.
        if (code == reply.end() || code->is_null())
            r.code = -1;
        else if (code->is_number_integer())
            r.code = code->get<qint64>() == 200 || code->get<qint64>() == 1 ? 1 : code->get<qint64>();
        else
            throwFormatError(QStringLiteral("code 不是整数: ") + jsonTypeName(*code));
        const auto message = reply.find("message");
        if (message == reply.end() || message->is_null())
            r.message = QStringLiteral("歌手头像获取成功");
        else if (message->is_string())
            r.message = QString::fromStdString(message->get<std::string>());
        else
            throwFormatError(QStringLiteral("message 不是文本: ") + jsonTypeName(*message));
        for (const Json &item : *data) {
            if (!item.is_object())
                continue;
            r.data.append({textOf(item, "artistName"), textOf(item, "coverContent")});
        }
        return r;
    } catch (const std::exception &error) {
        logLine(QStringLiteral("解析歌手头像数据失败: ") + errorText(error));
    }
    return SingerPhotoResponse::defaultValue();
}

namespace {

void logPhotoStart(qsizetype count) { logLine(QStringLiteral("开始获取歌手头像，共 ") + num(count) + QStringLiteral(" 位歌手")); }

} // namespace

// Sends all artists in one request, without the splitting by name used for songs. Storing the
// images is left to the caller, as SingerPhotoSyncService does in _saveSingerPhotos.
QCoro::Task<SingerPhotoResponse> CoverClient::getSingerPhotos(MediaItems artists)
{
    std::exception_ptr failure;
    try {
        logPhotoStart(artists.size());
        const QString localIp = co_await requireLocalIp(m_http);
        const MultipartForm form = _buildMultipartForm("singerList", "artistName", "artistPath", artists);
        logJoined(QStringLiteral("歌手头像请求体末尾: "), tail(form.body));
        const ApiResponse reply = co_await m_http.send(batchRequest(QStringLiteral("/music/singer/photo"), localIp, form));
        const Json &body = m_http._handleResponse(reply);
        logLine(QStringLiteral("获取歌手头像成功"));
        co_return _parseSingerPhotoData(body);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure("获取歌手头像失败: ", failure);
    co_return SingerPhotoResponse::defaultValue();
}

// Keeps a reference only, so the HTTP client must outlive this object and its running requests.
CoverClient::CoverClient(DeviceHttpClient &http)
    : m_http(http)
{
}
