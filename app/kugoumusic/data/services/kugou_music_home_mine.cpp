// The Mine tab's account overview: the profile with its membership, the first lists and the
// counters, gathered at once.

#include "kugoumusic/data/services/kugou_mine_account.h"

#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

#include <QtCore/QRegularExpression>

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;
using namespace KugouValueRules;

namespace {

// The last second of a day in local time; the calendar carries over (month 13 is next January).
QDateTime endOfDay(int year, int month, int day)
{
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return QDateTime();
    const QDate date = first.addMonths(month - 1).addDays(day - 1);
    return QDateTime(date, QTime(23, 59, 59), Qt::LocalTime);
}

bool bareDigits(const QString &text, int length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

std::optional<QDateTime> KugouMineAccount::_vipEndMoment(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // An epoch written as a bare number is read as one before any date pattern sees its digits.
    if (bareDigits(text, 13))
        return QDateTime::fromMSecsSinceEpoch(text.toLongLong());
    if (bareDigits(text, 10))
        return QDateTime::fromSecsSinceEpoch(text.toLongLong());
    static const QRegularExpression date(QStringLiteral("(\\d{4})[./-]?(\\d{2})[./-]?(\\d{2})"));
    const QRegularExpressionMatch match = date.match(text);
    if (match.hasMatch())
        return endOfDay(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.size() >= 13 && digits.left(13).toLongLong() > 0)
        return QDateTime::fromMSecsSinceEpoch(digits.left(13).toLongLong());
    if (digits.size() >= 10 && digits.left(10).toLongLong() > 0)
        return QDateTime::fromSecsSinceEpoch(digits.left(10).toLongLong());
    if (digits.size() >= 8)
        return endOfDay(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    return std::nullopt;
}

bool KugouMineAccount::_isVipEndTimeInFuture(const QString &text)
{
    const std::optional<QDateTime> end = _vipEndMoment(text);
    return end && end->isValid() && *end > QDateTime::currentDateTime();
}

KugouMineVip KugouMineAccount::_resolveMineVipInfo(const Json &profile)
{
    const Json entries = _asListOfMaps(_firstValue(profile, {"vip_info", "vipInfo", "vip_infos", "vipInfos", "vip_list", "vipList", "vips"}));
    std::optional<KugouMineVip> premium;
    for (const Json &entry : entries) {
        const Json *activity = _firstValue(entry, {"is_vip", "isVip", "active", "is_active", "isActive"});
        const Json *status = _firstValue(entry, {"status", "vip_status", "vipStatus"});
        const QString end =
            _readString(entry, {"vip_end_time", "vipEndTime", "end_time", "endTime", "expire_time", "expireTime", "expire_at", "expireAt"});
        bool active = false;
        if (activity)
            active = _asBool(activity);
        else if (status)
            active = _asInt(status) >= 1;
        else
            active = _isVipEndTimeInFuture(end);
        if (!active)
            continue;
        const QString kind = _readString(entry, {"type", "vip_type", "vipType", "name"}).toLower();
        if (kind.contains(QLatin1String("ultra")) || kind.contains(QLatin1String("svip")) || kind.contains(QLatin1String("super")))
            return KugouMineVip{QStringLiteral("ultra"), end};
        if (!premium)
            premium = KugouMineVip{QStringLiteral("premium"), end};
    }
    return premium.value_or(KugouMineVip{});
}

KugouMineUser KugouMineAccount::_parseMineUser(const Json &data)
{
    const Json object = _asMap(data);
    const Json profile = _mergeMaps(_asMap(_firstValue(object, {"user", "user_info", "userInfo", "profile", "account", "info", "base"})), object);
    const KugouMineVip entry = _resolveMineVipInfo(profile);
    const bool ultraFlag = _asBool(_firstValue(profile, {"is_ultra_vip", "isUltraVip", "ultra_vip", "ultraVip"}));
    const bool proFlag = _asBool(_firstValue(profile, {"is_pro_vip", "isProVip", "pro_vip", "proVip"}));
    const bool ultra = ultraFlag || entry.type == QLatin1String("ultra");
    const bool premium = ultra || proFlag || entry.type == QLatin1String("premium");
    KugouMineUser user;
    if (ultra) {
        user.vipEndTime = _readString(profile, {"ultra_vip_end_time", "ultraVipEndTime"});
        if (user.vipEndTime.isEmpty() && entry.type == QLatin1String("ultra"))
            user.vipEndTime = entry.endTime;
        user.vipType = QStringLiteral("ultra");
    } else if (premium) {
        user.vipEndTime = _readString(profile, {"pro_vip_end_time", "proVipEndTime"});
        if (user.vipEndTime.isEmpty() && entry.type == QLatin1String("premium"))
            user.vipEndTime = entry.endTime;
        user.vipType = QStringLiteral("premium");
    }
    const QString nickname = _readString(
        profile, {"nickname", "nick", "nick_name", "nickName", "user_nickname", "userNickname", "user_name", "userName", "name"});
    if (!nickname.isEmpty())
        user.nickname = nickname;
    user.avatarUrl = _normalizeImage(_readString(profile, {"avatar", "avatar_url", "avatarUrl", "head_img", "headImg", "headimg", "headimgurl",
                                                          "headImgUrl", "pic", "pic_url", "picUrl", "image", "img", "img_url", "imgUrl", "logo"}));
    user.isLoggedIn = KugouVipLocalConfig::hasUserAuth();
    return user;
}

QCoro::Task<KugouMineUser> KugouMineAccount::_fetchMineUserInfo()
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        co_return KugouMineUser{};
    const Json data = co_await _postWithSignature(QString::fromLatin1(KugouOpenApiPaths::userInfo), _buildCommonPayload(), QStringLiteral("用户信息加载失败"));
    co_return _parseMineUser(data);
}

QCoro::Task<KugouMineOverviewPayload> KugouMineAccount::_fetchMineOverview(bool forceRecentPlayed, MineBasicReady onBasicReady)
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        co_return KugouMineOverviewPayload{};
    const auto primary = m_primaryTimeout;
    const auto secondary = m_secondaryTimeout;
    // All seven start now; the overview waits for the first four, then for the counters.
    auto profile = _requiredRequest<KugouMineUser>(QStringLiteral("user profile"), [this] { return _fetchMineUserInfo(); }, primary);
    auto favoriteSongs = _safeRequest<KugouMineFavoriteSongsPayload>(
        QStringLiteral("favorite songs"), [this] { return _fetchMineFavoriteSongs(1, 12); }, primary, KugouMineFavoriteSongsPayload{});
    auto selfPlaylists = _safeRequest<KugouMinePlaylistPayload>(
        QStringLiteral("self playlists"), [this] { return _fetchMineSelfPlaylists(1, 50, false); }, primary, KugouMinePlaylistPayload{});
    auto favoritePlaylists = _safeRequest<KugouMinePlaylistPayload>(
        QStringLiteral("favorite playlists"), [this] { return _fetchMineFavoritePlaylists(1, 12); }, primary, KugouMinePlaylistPayload{});
    auto singers = _safeRequest<KugouMineCounterPayload>(
        QStringLiteral("favorite singers"), [this] { return _fetchMineFavoriteSingers(1, 20); }, secondary, KugouMineCounterPayload{});
    auto albums = _safeRequest<KugouMineCounterPayload>(
        QStringLiteral("favorite albums"), [this] { return _fetchMineFavoriteAlbums(1, 50); }, secondary, KugouMineCounterPayload{});
    auto recent = _safeRequest<KugouMineCounterPayload>(
        QStringLiteral("recent played"),
        [this, forceRecentPlayed, secondary]() -> QCoro::Task<KugouMineCounterPayload> {
            const KugouMineRecentSongsPayload songs = co_await _fetchMineRecentPlayedSongs(forceRecentPlayed, secondary);
            co_return KugouMineCounterPayload{songs.count};
        },
        secondary, KugouMineCounterPayload{});

    KugouMineOverviewPayload overview;
    std::exception_ptr failure;
    try {
        overview.user = co_await std::move(profile);
    } catch (...) {
        failure = std::current_exception();
    }
    auto awaitSafe = [&failure](auto &task, auto &into) -> QCoro::Task<> {
        try {
            into = co_await std::move(task);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    co_await awaitSafe(favoriteSongs, overview.favoriteSongs);
    co_await awaitSafe(selfPlaylists, overview.selfPlaylists);
    co_await awaitSafe(favoritePlaylists, overview.favoritePlaylists);
    if (!failure && onBasicReady)
        onBasicReady(overview);
    // The counters finish before the overview does, whatever happened above.
    co_await awaitSafe(singers, overview.favoriteSingerCount);
    co_await awaitSafe(albums, overview.favoriteAlbumCount);
    co_await awaitSafe(recent, overview.recentPlayedCount);
    if (failure)
        std::rethrow_exception(failure);
    co_return overview;
}
