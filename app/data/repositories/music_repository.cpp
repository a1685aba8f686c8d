#include "data/repositories/music_repository.h"

#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/music_list_page.h"
#include "data/services/api_service.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <deque>

#include <QDateTime>

using Json = nlohmann::ordered_json;

namespace {
const QString kNotInitialized = QStringLiteral("MusicRepository not initialized. Call initialize() first.");

QString boolText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString dumpForLog(const Json &j)
{
    return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace)).left(500);
}
} // namespace

MusicRepository &MusicRepository::instance()
{
    static MusicRepository repository;
    return repository;
}

MusicRepository::MusicRepository() = default;

// One device page as it came back: decoded already (a scripted request), or the device client's
// body still to be decoded.
struct MusicRepository::StagedPage {
    std::optional<Json> decoded;
    ApiService::MusicListBody body;
};

namespace {

using StagedTask = QCoro::Task<MusicRepository::StagedPage>;

// Whether a page may hold a whole device page, known before it is decoded; only then is the
// next page asked for at once. A wrong guess costs the overlap, or one request that is waited
// out and dropped, never a result.
bool mayBeFullPage(const MusicRepository::StagedPage &page)
{
    if (page.decoded) {
        if (!page.decoded->is_object())
            return false;
        const auto code = page.decoded->find("code");
        const auto data = page.decoded->find("data");
        return code != page.decoded->end() && *code == 1 && data != page.decoded->end() && data->is_array()
               && data->size() >= size_t(MusicRepository::kDevicePageLimit);
    }
    const std::optional<qsizetype> entries = MusicRepository::devicePageEntryCount(page.body.bytes);
    return entries && *entries >= MusicRepository::kDevicePageLimit;
}

// A device page read into its reply: none and the reply's text when it is not an object.
struct PageRead {
    std::optional<MusicResponse> reply;
    QString notAnObject;
    std::exception_ptr failure;
};

void readPage(const Json &reply, PageRead &out)
{
    try {
        if (reply.is_object())
            out.reply = MusicResponse::fromJson(reply);
        else
            out.notAnObject = dumpForLog(reply);
    } catch (...) {
        out.failure = std::current_exception();
    }
}

void readPage(const MusicListPage &page, PageRead &out)
{
    try {
        out.reply = page.response();
    } catch (...) {
        out.failure = std::current_exception();
    }
}

// The device client's pages are read on a worker thread straight from their text; a reader's
// failure is kept for the caller, which checks its cancellation first.
QCoro::Task<PageRead> decodePage(MusicRepository::StagedPage page)
{
    PageRead read;
    if (page.decoded) {
        readPage(*page.decoded, read);
        co_return read;
    }
    co_await ApiService::instance().readMusicListBody(std::move(page.body), [&read](MusicListPage &reply) { readPage(reply, read); });
    co_return read;
}

// A page asked for ahead that is not wanted after all: waited out, whatever it ends in.
QCoro::Task<> dropPageAhead(std::optional<StagedTask> &ahead)
{
    if (!ahead)
        co_return;
    try {
        co_await std::move(*ahead);
    } catch (...) {
    }
    ahead.reset();
}

} // namespace

std::optional<qsizetype> MusicRepository::devicePageEntryCount(const QByteArray &json)
{
    const char *p = json.constData();
    const char *const end = p + json.size();
    const auto isBlank = [](char ch) { return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t'; };
    const auto skipBlanks = [&] {
        while (p < end && isBlank(*p))
            ++p;
    };
    // From an opening quote to past its closing one; false when the text ends first. A quote
    // after an odd run of backslashes is escaped. Most of a page is texts, so they are skipped
    // a quote at a time.
    const auto skipString = [&]() -> bool {
        ++p;
        while (true) {
            const auto *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
            if (!quote) {
                p = end;
                return false;
            }
            const char *run = quote;
            while (run > p && run[-1] == '\\')
                --run;
            p = quote + 1;
            if ((quote - run) % 2 == 0)
                return true;
        }
    };
    // Past one value; containers are matched by their brackets only.
    const auto skipValue = [&]() -> bool {
        skipBlanks();
        if (p >= end)
            return false;
        if (*p == '"')
            return skipString();
        if (*p == '{' || *p == '[') {
            int depth = 0;
            while (p < end) {
                const char ch = *p;
                if (ch == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++p;
                if (ch == '{' || ch == '[')
                    ++depth;
                else if ((ch == '}' || ch == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const char *start = p;
        while (p < end && *p != ',' && *p != '}' && *p != ']' && !isBlank(*p))
            ++p;
        return p > start;
    };

    skipBlanks();
    if (p >= end || *p != '{')
        return std::nullopt;
    ++p;
    while (true) {
        skipBlanks();
        if (p >= end || *p != '"')
            return std::nullopt;
        const char *keyStart = p + 1;
        if (!skipString())
            return std::nullopt;
        const std::string_view key(keyStart, size_t(p - 1 - keyStart));
        skipBlanks();
        if (p >= end || *p != ':')
            return std::nullopt;
        ++p;
        skipBlanks();
        if (key == "data") {
            if (p >= end || *p != '[')
                return std::nullopt;
            ++p;
            skipBlanks();
            if (p < end && *p == ']')
                return 0;
            qsizetype count = 0;
            while (true) {
                if (!skipValue())
                    return std::nullopt;
                ++count;
                skipBlanks();
                if (p < end && *p == ',') {
                    ++p;
                    continue;
                }
                if (p < end && *p == ']')
                    return count;
                return std::nullopt;
            }
        }
        if (!skipValue())
            return std::nullopt;
        skipBlanks();
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        return std::nullopt;
    }
}

QCoro::Task<> MusicRepository::initialize()
{
    if (_initialized) {
        LogUtils::d(QStringLiteral("MusicRepository already initialized"));
        co_return;
    }
    ApiService::instance().init();
    if (!m_database)
        m_database = &MusicDatabase::instance();
    _initialized = true;
    LogUtils::d(QStringLiteral("MusicRepository initialized"));
}

void MusicRepository::_throwIfCancelled(const std::optional<CancelToken> &token)
{
    if (token && token->isCancelled())
        throw token->cancellationError();
}

QCoro::Task<MusicRepository::StagedPage> MusicRepository::_requestPage(std::optional<CancelToken> cancelToken, int page,
                                                                       int pageSize, std::optional<QString> sortType)
{
    StagedPage staged;
    if (m_fetcher) {
        Json reply = co_await m_fetcher(cancelToken, page, pageSize, sortType);
        staged.decoded = std::move(reply);
    } else {
        staged.body = co_await ApiService::instance().getMusicListBody(page, pageSize, sortType, cancelToken);
    }
    co_return staged;
}

QCoro::Task<MusicResponse> MusicRepository::getMusicList(int page, int pageSize, std::optional<QString> sortType,
                                                         std::optional<CancelToken> cancelToken)
{
    if (!_initialized)
        throw StateError(kNotInitialized);
    try {
        _throwIfCancelled(cancelToken);
        PreferencesUtils::instance().init();
        _throwIfCancelled(cancelToken);
        const auto sn = PreferencesUtils::instance().getDeviceSn();
        if (sn && !sn->isEmpty())
            LogUtils::d(QStringLiteral("MusicRepository: 使用设备SN码: ") + *sn + QStringLiteral(", 分页: page=")
                        + QString::number(page) + QStringLiteral(", pageSize=") + QString::number(pageSize)
                        + QStringLiteral(", sortType=") + sortType.value_or(QStringLiteral("default")));
        else
            LogUtils::d(QStringLiteral("MusicRepository: 未获取到设备SN码，继续通过HTTP获取音乐列表"));

        if (pageSize > kDevicePageLimit) {
            MusicResponse merged = co_await _getMusicListInChunks(page, pageSize, sortType, cancelToken);
            co_return merged;
        }

        StagedPage staged = co_await _requestPage(cancelToken, page, pageSize, sortType);
        PageRead read = co_await decodePage(std::move(staged));
        _throwIfCancelled(cancelToken);
        if (read.failure)
            std::rethrow_exception(read.failure);
        if (!read.reply) {
            LogUtils::d(QStringLiteral("响应格式不正确: ") + read.notAnObject);
            co_return MusicResponse::defaultValue();
        }
        MusicResponse response = std::move(*read.reply);
        LogUtils::d(QStringLiteral("MusicRepository: 接口返回数据 - 成功:") + boolText(response.code == 1)
                    + QStringLiteral(", 数量:") + QString::number(response.data.size()) + QStringLiteral(", 页码:")
                    + QString::number(page) + QStringLiteral(", sortType:")
                    + response.sortType.value_or(QStringLiteral("null")));
        if (response.code == 1) {
            if (response.data.isEmpty() && page < 1)
                LogUtils::d(QStringLiteral("服务器返回空列表，已临时停用本地缓存清除"));
        } else {
            LogUtils::d(QStringLiteral("服务器数据异常: ") + response.message);
        }
        co_return response;
    } catch (const ApiClientError &error) {
        if (error.kind() == ApiClientError::Kind::cancelled) {
            LogUtils::d(QStringLiteral("音乐列表请求已取消: ") + error.message());
            throw;
        }
        LogUtils::d(QStringLiteral("获取音乐列表出错: ") + errorText(error));
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("获取音乐列表出错: ") + errorText(error));
    }
    co_return MusicResponse::defaultValue();
}

QCoro::Task<MusicResponse> MusicRepository::_getMusicListInChunks(int page, int pageSize, std::optional<QString> sortType,
                                                                  std::optional<CancelToken> cancelToken)
{
    // Positions are 64-bit: a page number from a caller times a page size may pass 2^31.
    const qint64 start = qint64(page) * pageSize;
    const qint64 end = start + pageSize;
    const qint64 first = start / kDevicePageLimit;
    const qint64 last = (start + pageSize - 1) / kDevicePageLimit;
    const qint64 count = last - first + 1;
    LogUtils::d(QStringLiteral("MusicRepository: pageSize=") + QString::number(pageSize) + QStringLiteral(" 超过单次传输上限 ")
                + QString::number(kDevicePageLimit) + QStringLiteral("，改用 ") + QString::number(count)
                + QStringLiteral(" 段请求合并"));
    // The device is asked for one page at a time, in order; the next request goes out as soon as
    // a page's body is in. Bodies decode on worker threads side by side, a few pages at most, and
    // are read back in page order.
    std::optional<StagedTask> ahead;
    qint64 aheadIndex = -1;
    const auto askFor = [&](qint64 i) {
        _throwIfCancelled(cancelToken);
        LogUtils::d(QStringLiteral("MusicRepository: 获取音乐列表分片 ") + QString::number(i - first + 1) + QLatin1Char('/')
                    + QString::number(count) + QStringLiteral(", page=") + QString::number(i) + QStringLiteral(", pageSize=")
                    + QString::number(kDevicePageLimit));
        ahead.emplace(_requestPage(cancelToken, int(i), kDevicePageLimit, sortType));
        aheadIndex = i;
    };
    struct Decoding {
        qint64 index;
        std::optional<QCoro::Task<PageRead>> read;
        std::exception_ptr fetchFailure;
    };
    std::deque<Decoding> decoding;
    std::optional<MusicResponse> templ;
    std::optional<MusicResponse> ended;
    QList<MusicModel> gathered;
    gathered.reserve(pageSize);
    std::exception_ptr failure;
    try {
        askFor(first);
        while (true) {
            // Take in the bodies that came back while fewer than the limit are decoding.
            while (ahead && int(decoding.size()) < kPagesDecodingAtOnce) {
                StagedTask current = std::move(*ahead);
                ahead.reset();
                const qint64 i = aheadIndex;
                StagedPage staged;
                std::exception_ptr fetchFailure;
                try {
                    staged = co_await std::move(current);
                } catch (...) {
                    fetchFailure = std::current_exception();
                }
                _throwIfCancelled(cancelToken);
                if (fetchFailure) {
                    // Raised in page order, after the pages before it are read.
                    decoding.push_back({i, std::nullopt, fetchFailure});
                    break;
                }
                const bool mayBeFull = mayBeFullPage(staged);
                decoding.push_back({i, decodePage(std::move(staged)), nullptr});
                if (i < last && mayBeFull)
                    askFor(i + 1);
            }
            if (decoding.empty())
                break;
            Decoding next = std::move(decoding.front());
            decoding.pop_front();
            const qint64 i = next.index;
            if (next.fetchFailure)
                std::rethrow_exception(next.fetchFailure);
            PageRead read = co_await std::move(*next.read);
            _throwIfCancelled(cancelToken);
            if (read.failure)
                std::rethrow_exception(read.failure);
            if (!read.reply) {
                LogUtils::d(QStringLiteral("MusicRepository: 分片响应格式不正确: ") + read.notAnObject);
                ended = MusicResponse::defaultValue();
                break;
            }
            MusicResponse part = std::move(*read.reply);
            if (!templ)
                templ = part;
            LogUtils::d(QStringLiteral("MusicRepository: 分片返回 - 成功:") + boolText(part.code == 1) + QStringLiteral(", 数量:")
                        + QString::number(part.data.size()) + QStringLiteral(", page=") + QString::number(i)
                        + QStringLiteral(", sortType:") + part.sortType.value_or(QStringLiteral("null")));
            if (part.code != 1) {
                LogUtils::d(QStringLiteral("MusicRepository: 分片请求失败: ") + part.message);
                ended = std::move(part);
                break;
            }
            for (qsizetype j = 0; j < part.data.size(); ++j) {
                const qint64 position = i * kDevicePageLimit + j;
                if (position >= start && position < end)
                    gathered.append(part.data[j]);
            }
            if (part.data.size() < kDevicePageLimit || gathered.size() >= pageSize || i >= last)
                break;
            // A full page whose size the body did not show before decoding: ask for the next now.
            if (!ahead && decoding.empty())
                askFor(i + 1);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await dropPageAhead(ahead);
    // Pages decoded ahead that are not wanted after all are waited out, whatever they end in.
    while (!decoding.empty()) {
        Decoding dropped = std::move(decoding.front());
        decoding.pop_front();
        if (!dropped.read)
            continue;
        try {
            co_await std::move(*dropped.read);
        } catch (...) {
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (ended)
        co_return copyOf(*ended);
    LogUtils::d(QStringLiteral("MusicRepository: 分片音乐列表合并完成，页码:") + QString::number(page)
                + QStringLiteral(", 目标:") + QString::number(pageSize) + QStringLiteral(", 实际:")
                + QString::number(gathered.size()));
    MusicResponse result = templ.value_or(MusicResponse::defaultValue());
    result.data = gathered;
    co_return result;
}

QCoro::Task<std::optional<QString>> MusicRepository::getLocalCoverPath(QString name, QString path)
{
    if (!_initialized || !m_database)
        throw StateError(kNotInitialized);
    try {
        PreferencesUtils::instance().init();
        const auto sn = PreferencesUtils::instance().getDeviceSn();
        if (!sn || sn->isEmpty()) {
            LogUtils::d(QStringLiteral("MusicRepository: 无法获取设备SN码"));
            co_return std::nullopt;
        }
        co_return m_database->localCoverPath(*sn, name, path);
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("MusicRepository: 查询本地封面路径失败: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<MusicModel>> MusicRepository::updateMusicListWithLocalPaths(QString sn, QList<MusicModel> musicList)
{
    if (!_initialized || !m_database)
        throw StateError(kNotInitialized);
    try {
        QList<MusicModel> out;
        out.reserve(musicList.size());
        for (const MusicModel &m : musicList) {
            const auto found = m_database->localPaths(sn, m.name(), m.path(), m.trackId().value_or(0));
            if (!found) {
                out.append(m);
                continue;
            }
            MusicModel::Overrides o;
            if (!found->first.isEmpty())
                o.localPath = found->first;
            if (!found->second.isEmpty())
                o.singerPhoto = found->second;
            out.append(m.copyWith(o));
        }
        co_return out;
    } catch (const std::exception &) {
        // The cache is optional: without it the songs stay as the device sent them.
    }
    co_return musicList;
}
