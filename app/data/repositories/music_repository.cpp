#include "data/repositories/music_repository.h"

#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/log_redaction.h"
#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/music_list_page.h"
#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"
#include "data/services/library_client.h"

#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <deque>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using Json = nlohmann::ordered_json;

namespace {

// The device's transport and its library reads, handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;
HandedClient<LibraryClient> deviceLibrary;

const QString kNotInitialized = QStringLiteral("MusicRepository not initialized. Call initialize() first.");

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

void MusicRepository::handOver(DeviceHttpClient &http, LibraryClient &library)
{
    deviceHttp.handOver(http);
    deviceLibrary.handOver(library);
}

// One device page as it came back: decoded already (a scripted request), or the device client's
// body still to be decoded.
struct MusicRepository::StagedPage {
    std::optional<Json> decoded;
    LibraryClient::MusicListBody body;
    // The body's entries, counted as it arrived.
    std::shared_ptr<PageEntryCounter> counter;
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
    const std::optional<qsizetype> entries = page.counter ? page.counter->entries(page.body.bytes)
                                                          : MusicRepository::devicePageEntryCount(page.body.bytes);
    return entries && *entries >= MusicRepository::kDevicePageLimit;
}

// Made outside the coroutine: GCC 12 destroys a closure temporary of a co_await expression twice.
std::function<void(const QByteArray &)> countWhileArriving(std::shared_ptr<MusicRepository::PageEntryCounter> counter)
{
    return [counter = std::move(counter)](const QByteArray &body) { counter->readArrived(body); };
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
    co_await deviceLibrary().readMusicListBody(std::move(page.body), [&read](MusicListPage &reply) { readPage(reply, read); });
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

// What the entry count looks for in a reply's text, a byte at a time through one table.
enum ByteClass : quint8 { kQuote = 1, kBackslash = 2, kOpen = 4, kClose = 8, kScalarEnd = 16, kBlank = 32 };

constexpr std::array<quint8, 256> kByteClasses = [] {
    std::array<quint8, 256> t{};
    t[uchar('"')] = kQuote;
    t[uchar('\\')] = kBackslash;
    t[uchar('{')] = t[uchar('[')] = kOpen;
    t[uchar('}')] = t[uchar(']')] = kClose | kScalarEnd;
    t[uchar(',')] = kScalarEnd;
    t[uchar(' ')] = t[uchar('\n')] = t[uchar('\r')] = t[uchar('\t')] = kScalarEnd | kBlank;
    return t;
}();

#if defined(__SSE2__)
// What 64 bytes of the text hold, a bit per byte.
struct TextBlock {
    quint64 backslashes = 0;
    quint64 quotes = 0;
    quint64 opens = 0;
    quint64 closes = 0;

    explicit TextBlock(const char *p)
    {
        part<0>(p);
        part<1>(p);
        part<2>(p);
        part<3>(p);
    }

private:
    static quint64 bits(__m128i matches, int shift) { return quint64(quint32(_mm_movemask_epi8(matches))) << shift; }
    template <int I>
    void part(const char *p)
    {
        // '[' and '{' differ only in the bit 0x20, as do ']' and '}'.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * I));
        const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        backslashes |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')), 16 * I);
        quotes |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), 16 * I);
        opens |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')), 16 * I);
        closes |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('}')), 16 * I);
    }
};

// Each bit the parity of the bits up to it: set from an opening quote up to its closing one.
quint64 prefixXor(quint64 bits)
{
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}
#endif

} // namespace

namespace {

// A walk over a reply's text that skips values without decoding them.
struct TextSkipper {
    const char *p;
    const char *const end;

    static quint8 classOf(char ch) { return kByteClasses[uchar(ch)]; }

    void skipBlanks()
    {
        while (p < end && (classOf(*p) & kBlank))
            ++p;
    }

    // From inside a text to past its closing quote; false when the text ends first. A backslash
    // takes the byte after it along, so an escaped quote does not end the text.
    bool skipRestOfString()
    {
        while (true) {
            while (p < end && !(classOf(*p) & (kQuote | kBackslash)))
                ++p;
            if (p >= end)
                return false;
            if (*p == '"') {
                ++p;
                return true;
            }
            p += 2;
            if (p > end) {
                p = end;
                return false;
            }
        }
    }

    bool skipString()
    {
        ++p;
        return skipRestOfString();
    }

    // Past one value; containers are matched by their brackets only. Most of a page is its
    // records, so a container is skipped 64 bytes at a time while they hold no backslash, and a
    // byte at a time from the first block that does, or near the end of the text. False when
    // the text ends first (p at the end) or holds no value here (p before the end).
    bool skipValue()
    {
        skipBlanks();
        if (p >= end)
            return false;
        if (*p == '"')
            return skipString();
        if (classOf(*p) & kOpen) {
            int depth = 0;
            bool inString = false;
#if defined(__SSE2__)
            while (end - p >= 64) {
                const TextBlock block(p);
                if (block.backslashes)
                    break;
                // The bytes from an opening quote up to its closing one.
                const quint64 inside = prefixXor(block.quotes) ^ (inString ? ~quint64(0) : 0);
                inString = (inside >> 63) != 0;
                const quint64 opens = block.opens & ~inside;
                quint64 brackets = opens | (block.closes & ~inside);
                while (brackets) {
                    const int at = std::countr_zero(brackets);
                    brackets &= brackets - 1;
                    if ((opens >> at) & 1) {
                        ++depth;
                    } else if (--depth == 0) {
                        p += at + 1;
                        return true;
                    }
                }
                p += 64;
            }
#endif
            if (inString && !skipRestOfString())
                return false;
            while (true) {
                while (p < end && !(classOf(*p) & (kQuote | kOpen | kClose)))
                    ++p;
                if (p >= end)
                    return false;
                const quint8 kind = classOf(*p);
                if (kind & kQuote) {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++p;
                if (kind & kOpen)
                    ++depth;
                else if (--depth == 0)
                    return true;
            }
        }
        const char *start = p;
        while (p < end && !(classOf(*p) & kScalarEnd))
            ++p;
        return p > start;
    }
};

} // namespace

// The walk keeps the last place where it can go on without looking back: before the reply
// object, after a member of it, after an entry of its "data" list. A text cut anywhere else is
// read again from that place once more of it is in.
struct MusicRepository::EntryScan {
    enum class Stage { start, members, listStart, list, counted, malformed };
    Stage stage = Stage::start;
    qsizetype offset = 0;
    qsizetype entries = 0;
    // Where the walk stopped: past the list's end once counted, at the fault once malformed.
    qsizetype stoppedAt = 0;

    void readOn(const char *begin, const char *end);
};

void MusicRepository::EntryScan::readOn(const char *begin, const char *end)
{
    TextSkipper s{begin + offset, end};
    const auto stop = [&](Stage ended) {
        stage = ended;
        stoppedAt = qsizetype(s.p - begin);
    };
    // A step that failed before the end of the text met something that is no song-list reply.
    const auto failed = [&] {
        if (s.p < end)
            stop(Stage::malformed);
    };
    if (stage == Stage::start) {
        s.skipBlanks();
        if (s.p >= end)
            return;
        if (*s.p != '{')
            return stop(Stage::malformed);
        ++s.p;
        stage = Stage::members;
        offset = qsizetype(s.p - begin);
    }
    if (stage == Stage::members) {
        while (true) {
            s.skipBlanks();
            if (s.p >= end)
                return;
            if (*s.p != '"')
                return stop(Stage::malformed);
            const char *keyStart = s.p + 1;
            if (!s.skipString())
                return;
            const std::string_view key(keyStart, size_t(s.p - 1 - keyStart));
            s.skipBlanks();
            if (s.p >= end)
                return;
            if (*s.p != ':')
                return stop(Stage::malformed);
            ++s.p;
            s.skipBlanks();
            if (key == "data") {
                if (s.p >= end)
                    return;
                if (*s.p != '[')
                    return stop(Stage::malformed);
                ++s.p;
                stage = Stage::listStart;
                entries = 0;
                offset = qsizetype(s.p - begin);
                break;
            }
            if (!s.skipValue())
                return failed();
            s.skipBlanks();
            if (s.p >= end)
                return;
            if (*s.p != ',')
                return stop(Stage::malformed);
            ++s.p;
            offset = qsizetype(s.p - begin);
        }
    }
    if (stage == Stage::listStart) {
        s.skipBlanks();
        if (s.p >= end)
            return;
        if (*s.p == ']') {
            ++s.p;
            return stop(Stage::counted);
        }
        stage = Stage::list;
    }
    if (stage == Stage::list) {
        while (true) {
            if (!s.skipValue())
                return failed();
            s.skipBlanks();
            if (s.p >= end)
                return;
            if (*s.p == ',') {
                ++s.p;
                ++entries;
                offset = qsizetype(s.p - begin);
                continue;
            }
            if (*s.p == ']') {
                ++s.p;
                ++entries;
                return stop(Stage::counted);
            }
            return stop(Stage::malformed);
        }
    }
}

MusicRepository::PageEntryCounter::PageEntryCounter() : m_scan(std::make_unique<EntryScan>()) {}
MusicRepository::PageEntryCounter::~PageEntryCounter() = default;

void MusicRepository::PageEntryCounter::readArrived(const QByteArray &text)
{
    using Stage = EntryScan::Stage;
    if (m_waitForWhole || m_scan->stage == Stage::counted || m_scan->stage == Stage::malformed)
        return;
    m_scan->readOn(text.constData(), text.constData() + text.size());
    // A value that stays open over a long stretch would be read again with every chunk: it is
    // left for the whole text instead.
    if (m_scan->stage != Stage::counted && m_scan->stage != Stage::malformed && text.size() - m_scan->offset > kLongestOpenValue)
        m_waitForWhole = true;
}

std::optional<qsizetype> MusicRepository::PageEntryCounter::entries(const QByteArray &text)
{
    using Stage = EntryScan::Stage;
    // What was read past the end of the text as it is now (a body cut to its declared length)
    // is read again.
    const bool ended = m_scan->stage == Stage::counted || m_scan->stage == Stage::malformed;
    if ((ended && m_scan->stoppedAt > text.size()) || m_scan->offset > text.size())
        *m_scan = EntryScan();
    if (m_scan->stage != Stage::counted && m_scan->stage != Stage::malformed)
        m_scan->readOn(text.constData(), text.constData() + text.size());
    if (m_scan->stage == Stage::counted)
        return m_scan->entries;
    return std::nullopt;
}

std::optional<qsizetype> MusicRepository::devicePageEntryCount(const QByteArray &json)
{
    return PageEntryCounter().entries(json);
}

QCoro::Task<> MusicRepository::initialize()
{
    if (_initialized) {
        LogUtils::d(QStringLiteral("MusicRepository already initialized"));
        co_return;
    }
    deviceHttp().init();
    if (!m_database)
        m_database = &MusicDatabase::instance();
    _initialized = true;
    LogUtils::d(QStringLiteral("MusicRepository initialized"));
}

QCoro::Task<MusicRepository::StagedPage> MusicRepository::_requestPage(std::optional<CancelToken> cancelToken, int page,
                                                                       int pageSize, std::optional<QString> sortType,
                                                                       bool nextPageFollows)
{
    StagedPage staged;
    if (m_fetcher) {
        Json reply = co_await m_fetcher(cancelToken, page, pageSize, sortType);
        staged.decoded = std::move(reply);
    } else {
        // The entries are counted while the body arrives, so the next page can be asked for as
        // soon as its last byte is in.
        staged.counter = std::make_shared<PageEntryCounter>();
        std::function<void(const QByteArray &)> onBody = countWhileArriving(staged.counter);
        staged.body = co_await deviceLibrary().getMusicListBody(page, pageSize, sortType, cancelToken, std::move(onBody),
                                                                       nextPageFollows);
    }
    co_return staged;
}

QCoro::Task<MusicResponse> MusicRepository::getMusicList(int page, int pageSize, std::optional<QString> sortType,
                                                         std::optional<CancelToken> cancelToken)
{
    if (!_initialized)
        throw StateError(kNotInitialized);
    try {
        LibraryClient::_throwIfCancelled(cancelToken);
        PreferencesUtils::instance().init();
        LibraryClient::_throwIfCancelled(cancelToken);
        const auto sn = PreferencesUtils::instance().getDeviceSn();
        if (sn && !sn->isEmpty())
            LogUtils::d(QStringLiteral("MusicRepository: 使用设备SN码: ") + maskedLogValue(sn) + QStringLiteral(", 分页: page=")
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
        LibraryClient::_throwIfCancelled(cancelToken);
        if (read.failure)
            std::rethrow_exception(read.failure);
        if (!read.reply) {
            LogUtils::d(QStringLiteral("响应格式不正确: ") + read.notAnObject);
            co_return MusicResponse::defaultValue();
        }
        MusicResponse response = std::move(*read.reply);
        LogUtils::d(QStringLiteral("MusicRepository: 接口返回数据 - 成功:") + flagText(response.code == 1)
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
    // a page's body is in. Bodies decode off the UI thread, a few pages handed over at most, and
    // are read back in page order.
    std::optional<StagedTask> ahead;
    qint64 aheadIndex = -1;
    const auto askFor = [&](qint64 i) {
        LibraryClient::_throwIfCancelled(cancelToken);
        LogUtils::d(QStringLiteral("MusicRepository: 获取音乐列表分片 ") + QString::number(i - first + 1) + QLatin1Char('/')
                    + QString::number(count) + QStringLiteral(", page=") + QString::number(i) + QStringLiteral(", pageSize=")
                    + QString::number(kDevicePageLimit));
        // While the device answers, the connection for the next page's request is made.
        ahead.emplace(_requestPage(cancelToken, int(i), kDevicePageLimit, sortType, i < last));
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
                LibraryClient::_throwIfCancelled(cancelToken);
                if (fetchFailure) {
                    // Raised in page order, after the pages before it are read.
                    decoding.push_back({i, std::nullopt, fetchFailure});
                    break;
                }
                // The next request goes out first: the device starts on it while this page's
                // decode is handed to a worker.
                if (i < last && mayBeFullPage(staged))
                    askFor(i + 1);
                decoding.push_back({i, decodePage(std::move(staged)), nullptr});
            }
            if (decoding.empty())
                break;
            Decoding next = std::move(decoding.front());
            decoding.pop_front();
            const qint64 i = next.index;
            if (next.fetchFailure)
                std::rethrow_exception(next.fetchFailure);
            PageRead read = co_await std::move(*next.read);
            LibraryClient::_throwIfCancelled(cancelToken);
            if (read.failure)
                std::rethrow_exception(read.failure);
            if (!read.reply) {
                LogUtils::d(QStringLiteral("MusicRepository: 分片响应格式不正确: ") + read.notAnObject);
                ended = MusicResponse::defaultValue();
                break;
            }
            MusicResponse part = std::move(*read.reply);
            // The envelope of the first page, without its records: the page's own list stays
            // unshared, so its records can be moved on below instead of copied.
            if (!templ) {
                templ.emplace(part);
                templ->data.clear();
            }
            LogUtils::d(QStringLiteral("MusicRepository: 分片返回 - 成功:") + flagText(part.code == 1) + QStringLiteral(", 数量:")
                        + QString::number(part.data.size()) + QStringLiteral(", page=") + QString::number(i)
                        + QStringLiteral(", sortType:") + part.sortType.value_or(QStringLiteral("null")));
            if (part.code != 1) {
                LogUtils::d(QStringLiteral("MusicRepository: 分片请求失败: ") + part.message);
                ended = std::move(part);
                break;
            }
            // The records in range are moved into the result: a copy would touch every record's
            // count, which another thread has just written.
            const qsizetype pageSongs = part.data.size();
            const qint64 pageStart = i * kDevicePageLimit;
            const qsizetype from = qsizetype(qBound<qint64>(0, start - pageStart, pageSongs));
            const qsizetype to = qsizetype(qBound<qint64>(0, end - pageStart, pageSongs));
            if (from == 0 && to == pageSongs) {
                gathered.append(std::move(part.data));
            } else {
                for (qsizetype j = from; j < to; ++j)
                    gathered.append(std::move(part.data[j]));
            }
            part.data.clear();
            if (pageSongs < kDevicePageLimit || gathered.size() >= pageSize || i >= last)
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
    result.data = std::move(gathered);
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

std::optional<QList<MusicModel>> MusicRepository::firstScreenSongs(const QString &sn) const
{
    const auto hit = m_firstScreens.constFind(sn);
    if (hit == m_firstScreens.constEnd() || hit->isEmpty()) {
        LogUtils::i(QStringLiteral("MusicRepository: 没有缓存的单曲列表 (SN: ") + maskedLogValue(sn) + QStringLiteral(")"));
        return std::nullopt;
    }
    LogUtils::i(QStringLiteral("MusicRepository: 返回缓存的单曲列表，共 ") + QString::number(hit->size()) + QStringLiteral(" 首 (SN: ")
                + maskedLogValue(sn) + QStringLiteral(")"));
    return *hit;
}

void MusicRepository::setFirstScreenSongs(const QString &sn, const QList<MusicModel> &songs)
{
    m_firstScreens.insert(sn, songs);
    LogUtils::i(QStringLiteral("MusicRepository: 更新缓存的单曲列表，共 ") + QString::number(songs.size()) + QStringLiteral(" 首 (SN: ")
                + maskedLogValue(sn) + QStringLiteral(")"));
}
