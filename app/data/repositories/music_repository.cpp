#include "data/repositories/music_repository.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/api_service.h"

#include <nlohmann/json.hpp>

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

MusicRepository::MusicRepository()
    : m_fetcher(&MusicRepository::requestMusicListPage)
{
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

QCoro::Task<Json> MusicRepository::requestMusicListPage(std::optional<CancelToken> cancelToken, int page, int pageSize,
                                                        std::optional<QString> sortType)
{
    co_return co_await ApiService::instance().getMusicList(page, pageSize, sortType, cancelToken);
}

QCoro::Task<MusicResponse> MusicRepository::getMusicList(int page, int pageSize, std::optional<QString> sortType,
                                                         std::optional<CancelToken> cancelToken)
{
    if (!_initialized || !m_fetcher)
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

        if (pageSize > kDevicePageLimit)
            co_return co_await _getMusicListInChunks(page, pageSize, sortType, cancelToken);

        const Json reply = co_await m_fetcher(cancelToken, page, pageSize, sortType);
        _throwIfCancelled(cancelToken);
        if (!reply.is_object()) {
            LogUtils::d(QStringLiteral("响应格式不正确: ") + dumpForLog(reply));
            co_return MusicResponse::defaultValue();
        }
        MusicResponse response = MusicResponse::fromJson(reply);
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
    std::optional<MusicResponse> templ;
    QList<MusicModel> gathered;
    gathered.reserve(pageSize);
    for (qint64 i = first; i <= last; ++i) {
        _throwIfCancelled(cancelToken);
        LogUtils::d(QStringLiteral("MusicRepository: 获取音乐列表分片 ") + QString::number(i - first + 1) + QLatin1Char('/')
                    + QString::number(count) + QStringLiteral(", page=") + QString::number(i) + QStringLiteral(", pageSize=")
                    + QString::number(kDevicePageLimit));
        const Json reply = co_await m_fetcher(cancelToken, int(i), kDevicePageLimit, sortType);
        _throwIfCancelled(cancelToken);
        if (!reply.is_object()) {
            LogUtils::d(QStringLiteral("MusicRepository: 分片响应格式不正确: ") + dumpForLog(reply));
            co_return MusicResponse::defaultValue();
        }
        MusicResponse part = MusicResponse::fromJson(reply);
        if (!templ)
            templ = part;
        LogUtils::d(QStringLiteral("MusicRepository: 分片返回 - 成功:") + boolText(part.code == 1) + QStringLiteral(", 数量:")
                    + QString::number(part.data.size()) + QStringLiteral(", page=") + QString::number(i)
                    + QStringLiteral(", sortType:") + part.sortType.value_or(QStringLiteral("null")));
        if (part.code != 1) {
            LogUtils::d(QStringLiteral("MusicRepository: 分片请求失败: ") + part.message);
            co_return part;
        }
        for (qsizetype j = 0; j < part.data.size(); ++j) {
            const qint64 position = i * kDevicePageLimit + j;
            if (position >= start && position < end)
                gathered.append(part.data[j]);
        }
        if (part.data.size() < kDevicePageLimit || gathered.size() >= pageSize)
            break;
    }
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
