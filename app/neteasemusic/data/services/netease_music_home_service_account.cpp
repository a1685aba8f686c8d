#include "neteasemusic/data/services/netease_account.h"
#include "neteasemusic/data/services/netease_home_service_support.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/services/netease_open_api_response_adapter.h"

#include <QtCore/QDateTime>

using Json = nlohmann::ordered_json;
using Card = NetEaseCard;
using Cards = QList<NetEaseCard>;

namespace {

const QString kProfilePath = QStringLiteral("/openapi/music/basic/user/profile/get/v2");
const QString kStarPath = QStringLiteral("/openapi/music/basic/playlist/star/get/v2");
const QString kRecentPath = QStringLiteral("/openapi/music/basic/song/play/record/list");
const QString kArtistsPath = QStringLiteral("/openapi/music/basic/artist/subed/get/v2");
const QString kCreatedPath = QStringLiteral("/openapi/music/basic/playlist/created/get/v2");
const QString kCollectedPath = QStringLiteral("/openapi/music/basic/playlist/subed/get/v2");

using Service = NetEaseAccount;
using namespace NetEaseHomeSupport;

QString raw(const Json *value) { return value ? QString::fromStdString(value->dump()) : QStringLiteral("null"); }

QString recentBiz()
{
    Json biz = Json::object();
    biz["limit"] = 300;
    biz["qualityFlag"] = true;
    return dumped(biz);
}

// One count of the summary: the list's size, or the count as it was with the failure logged.
QCoro::Task<> countInto(int &count, QCoro::Task<Cards> list, QString what)
{
    try {
        count = int((co_await std::move(list)).size());
    } catch (...) {
        logFailure(what);
    }
}

// The followed artists of one page; type 1 or no type are artists, other types are not.
QCoro::Task<Cards> fetchFollowedArtists(Service &service, QString token, int limit, int offset)
{
    const Json answer = co_await service._openApiGet(kArtistsPath, token, dumped(pagingBiz(limit, offset)), true);
    const Json &data = Service::_mapRef(Service::_at(answer, "data"));
    Cards cards;
    for (const Json *rows : {Service::_at(data, "records"), Service::_at(data, "artists"), Service::_at(data, "list"),
                             Service::_at(answer, "records"), Service::_at(answer, "artists"), Service::_at(answer, "list")}) {
        if (!rows || !rows->is_array())
            continue;
        for (const Json &row : *rows) {
            const Json &record = Service::_mapRef(&row);
            const qint64 type = Service::_asInt(Service::_at(record, "type"));
            if (type != -1 && type != 1)
                continue;
            const QString title = Service::_firstNonEmptyString({Service::_at(record, "name"), Service::_at(record, "artistName")});
            if (title.isEmpty())
                continue;
            const Json &avatar = Service::_mapRef(Service::_at(record, "avatar"));
            Card card;
            card.id = Service::_asString(Service::_at(record, "id"));
            card.title = title;
            card.subtitle = Service::_s().neteaseArtistLabel();
            card.coverUrl = Service::_resolveImageUrl(record, {Service::_at(record, "coverImgUrl"), Service::_at(record, "picUrl"),
                                                              Service::_at(record, "img1v1Url"), Service::_at(avatar, "url")});
            card.resourceType = QStringLiteral("artist");
            cards.append(card);
        }
    }
    co_return Service::_deduplicateCards(cards, limit);
}

qint64 expiryOfType(const QList<const Json *> &entries, int type)
{
    qint64 latest = -1;
    for (const Json *entry : entries) {
        if (Service::_asInt(Service::_at(*entry, "type")) != type)
            continue;
        qint64 time = Service::_asInt(Service::_at(*entry, "expireTime"));
        // Milliseconds from 10^12 on; a smaller positive value is seconds.
        if (time >= 1000000000000LL) {
        } else if (time > 0) {
            time *= 1000;
        } else {
            continue;
        }
        latest = qMax(latest, time);
    }
    return latest;
}

QString expiryDisplay(qint64 milliseconds)
{
    if (milliseconds < 1)
        return QString();
    const QString date = QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime().date().toString(QStringLiteral("yyyy.MM.dd"));
    return Service::_s().neteaseVipValidUntil(date);
}

} // namespace

// ---- profile ----

NetEaseAccount::VipPresentation NetEaseAccount::_resolveVipPresentation(const Json &data, const QString &serviceExpireText)
{
    const Json &vipInfo = _mapRef(_at(data, "vipInfo"));
    QList<const Json *> entries;
    for (const Json *list : {_at(data, "fullVipDetail"), _at(data, "fullVipDetails"), _at(vipInfo, "fullVipDetails"), _at(vipInfo, "details"),
                             _at(data, "vipDetail"), _at(data, "vipDetails"), _at(vipInfo, "vipDetails")}) {
        if (!list || !list->is_array())
            continue;
        for (const Json &entry : *list) {
            if (entry.is_object())
                entries.append(&entry);
        }
    }
    qint64 level = _asInt(_at(data, "redVipLevel"));
    if (level <= 0)
        level = _asInt(_at(vipInfo, "redVipLevel"));
    VipPresentation out;
    for (const auto &[type, badge] : {std::pair{15, "SVIP "}, std::pair{6, "VIP "}}) {
        const qint64 expiry = expiryOfType(entries, type);
        if (expiry < 0)
            continue;
        out.show = true;
        out.badge = QString::fromLatin1(badge) + QString::number(level);
        out.level = int(level);
        out.expireText = serviceExpireText.isEmpty() ? expiryDisplay(expiry) : serviceExpireText;
        return out;
    }
    out.expireText = serviceExpireText;
    if (out.expireText.isEmpty()) {
        for (const int type : {13, 16, 17, 18, 1}) {
            const qint64 expiry = expiryOfType(entries, type);
            if (expiry >= 0) {
                out.expireText = expiryDisplay(expiry);
                break;
            }
        }
    }
    return out;
}

QCoro::Task<NetEaseMineProfile> NetEaseAccount::_getMineProfile()
{
    try {
        const QString token = _resolveAuthorizedAccessToken();
        const Json answer = co_await _openApiGet(kProfilePath, token, QStringLiteral("{}"), true);
        const Json data = _toMap(_at(answer, "data"));
        log(QStringLiteral("mine profile vip raw: redVipLevel=") + raw(_at(data, "redVipLevel")) + QStringLiteral(", vipDetail=")
            + raw(_at(data, "vipDetail")) + QStringLiteral(", fullVipDetail=") + raw(_at(data, "fullVipDetail")) + QStringLiteral(", vipInfo=")
            + raw(_at(data, "vipInfo")));
        NetEaseMineProfile profile;
        profile.nickname = _firstNonEmptyString({_at(data, "nickname"), _at(data, "nickName"), _at(data, "name")});
        if (profile.nickname.isEmpty())
            profile.nickname = _s().neteaseBrandKeyword();
        const Json &avatar = _mapRef(_at(data, "avatar"));
        profile.avatarUrl = _resolveImageUrl(data, {_at(data, "avatarUrl"), _at(avatar, "url"), _at(avatar, "avatarUrl")});
        if (profile.avatarUrl == QLatin1String(NetEaseCard::kPlaceholderCover))
            profile.avatarUrl.clear();

        const Json &vipInfo = _mapRef(_at(data, "vipInfo"));
        const auto expiryTexts = [](const Json &map) {
            return _firstNonEmptyString({_at(map, "vipExpireText"), _at(map, "vipExpireDesc"), _at(map, "vipExpireInfo"), _at(map, "vipExpireMessage"),
                                         _at(map, "memberExpireText"), _at(map, "memberExpireDesc"), _at(map, "expireText"), _at(map, "expireDesc")});
        };
        QString serviceText = expiryTexts(data);
        if (serviceText.isEmpty())
            serviceText = expiryTexts(vipInfo);
        if (serviceText.isEmpty()) {
            const Json &rights = _mapRef(_at(vipInfo, "rights"));
            const Json &rightsInfo = _mapRef(_at(vipInfo, "vipRightsInfo"));
            serviceText = _firstNonEmptyString({_at(rights, "expireText"), _at(rights, "expireDesc"), _at(rightsInfo, "expireText"),
                                                _at(rightsInfo, "expireDesc")});
        }
        const VipPresentation vip = _resolveVipPresentation(data, serviceText);
        log(QStringLiteral("mine profile vip resolved: show=") + (vip.show ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", badge=")
            + vip.badge + QStringLiteral(", level=") + QString::number(vip.level) + QStringLiteral(", apiExpire=") + serviceText
            + QStringLiteral(", expire=") + vip.expireText);
        profile.vipExpireText = vip.expireText;
        profile.vipBadgeText = vip.badge;
        profile.vipLevel = vip.level;
        profile.showVipBadge = vip.show;
        co_return profile;
    } catch (...) {
        logFailure(QStringLiteral("mine profile"));
        throw;
    }
}

// ---- counters ----

QList<Json> NetEaseAccount::_extractRecentPlaySongRows(const Json &answer)
{
    QList<Json> rows;
    const auto addList = [&](const Json *list) {
        if (!list || !list->is_array())
            return;
        for (const Json &row : *list)
            rows.append(_toMap(&row));
    };
    const Json *dataValue = _at(answer, "data");
    if (dataValue && dataValue->is_array())
        addList(dataValue);
    const Json &data = _mapRef(dataValue);
    for (const Json *map : {&data, &answer}) {
        for (const char *key : {"records", "songs", "list", "songListVo", "songListVos"})
            addList(_at(*map, key));
    }
    const Json &result = _mapRef(_at(answer, "result"));
    for (const char *key : {"records", "songs", "list"})
        addList(_at(result, key));
    return rows;
}

QCoro::Task<NetEaseMineSummaryPayload> NetEaseAccount::_getMineSummary()
{
    NetEaseMineSummaryPayload summary;
    QString token;
    try {
        token = _resolveAuthorizedAccessToken();
        const Json answer = co_await _openApiGet(kStarPath, token, dumped(pagingBiz(1, 0)), true);
        const Json &data = _mapRef(_at(answer, "data"));
        const qint64 tracks = _asInt(_at(data, "trackCount"));
        if (tracks >= 0) {
            summary.likedSongCount = int(tracks);
        } else {
            for (const char *key : {"songList", "records", "tracks"})
                summary.likedSongCount += int(_toList(_at(data, key)).size());
        }
    } catch (...) {
        logFailure(QStringLiteral("mine summary"));
        throw;
    }
    QPointer<QObject> self(lifetimeOwner());
    co_await countInto(summary.createdPlaylistCount, _fetchMinePlaylists(200, 0, kCreatedPath, token), QStringLiteral("mine created playlists count"));
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    co_await countInto(summary.collectedPlaylistCount, _fetchMinePlaylists(200, 0, kCollectedPath, token), QStringLiteral("mine collected playlists count"));
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    try {
        const Json answer = co_await _openApiGet(kRecentPath, token, recentBiz(), true);
        const Json &data = _mapRef(_at(answer, "data"));
        const Json &page = _mapRef(_at(data, "page"));
        qint64 count = -1;
        for (const Json *value : {_at(data, "count"), _at(data, "total"), _at(data, "size"), _at(data, "recordCount"), _at(page, "count"),
                                  _at(page, "total"), _at(page, "recordCount"), _at(answer, "count"), _at(answer, "total"), _at(answer, "recordCount")}) {
            if (!value)
                continue;
            const qint64 number = _asInt(value);
            if (number >= 0) {
                count = number;
                break;
            }
        }
        summary.recentPlayCount = count >= 0 ? int(count) : int(_extractRecentPlaySongRows(answer).size());
    } catch (...) {
        log(QStringLiteral("recent play count failed: ") + kRecentPath + QStringLiteral(", ") + errorText(std::current_exception()));
    }
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    co_await countInto(summary.collectedArtistCount, fetchFollowedArtists(*this, token, 500, 0), QStringLiteral("mine collected artists count"));
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    co_await countInto(summary.collectedAlbumCount, _fetchMineAlbums(500, 0, token), QStringLiteral("mine collected albums count"));
    co_return summary;
}

// ---- lists ----

QCoro::Task<Cards> NetEaseAccount::_getMineLikedSongs(int limit, int offset)
{
    const int pageLimit = limit <= 0 ? 20 : qMin(limit, 500);
    const int pageOffset = qMax(0, offset);
    try {
        const QString token = _resolveAuthorizedAccessToken();
        const Json star = co_await _openApiGet(kStarPath, token, dumped(pagingBiz(1, 0)), true);
        const QString playlistId = _asString(_at(_mapRef(_at(star, "data")), "id"));
        if (playlistId.isEmpty())
            co_return Cards();
        const Json answer = co_await _openApiGet(kPlaylistSongsPath, token, dumped(playlistSongsBiz(playlistId, pageLimit, pageOffset)), true);
        const NetEaseRecordListPayload extraction = NetEaseOpenApiResponseAdapter::instance().extractPlaylistSongsV3(answer);
        if (!extraction.found)
            throw ServiceError(ServiceFailureKind::format, _s().neteaseSongListResponseInvalid());
        const Cards cards = mapped(extraction.records, [](const Json &record) { return _mapSongRecordToCard(record, QStringLiteral("song")); });
        co_return _deduplicateCards(cards, pageLimit);
    } catch (...) {
        logFailure(QStringLiteral("mine liked songs"));
        throw;
    }
}

QCoro::Task<Cards> NetEaseAccount::_getMineRecentPlaySongs()
{
    try {
        const QString token = _resolveAuthorizedAccessToken();
        const Json answer = co_await _openApiGet(kRecentPath, token, recentBiz(), true);
        Cards cards;
        for (const Json &row : _extractRecentPlaySongRows(answer)) {
            Json record = row;
            const Json &song = _mapRef(_at(row, "song"));
            if (!song.empty()) {
                for (auto it = song.begin(); it != song.end(); ++it)
                    record[it.key()] = it.value();
            }
            if (auto card = _mapSongRecordToCard(record, QStringLiteral("song")))
                cards.append(*card);
        }
        co_return _deduplicateCards(cards, 300);
    } catch (...) {
        logFailure(QStringLiteral("mine recent songs"));
        throw;
    }
}

QCoro::Task<Cards> NetEaseAccount::_getMineCollectedArtists(int limit, int offset)
{
    const int pageLimit = limit <= 0 ? 20 : qMin(limit, 1000);
    const QString token = _resolveAuthorizedAccessToken();
    try {
        co_return co_await fetchFollowedArtists(*this, token, pageLimit, qMax(0, offset));
    } catch (...) {
        logFailure(QStringLiteral("mine collected artists"));
        throw;
    }
}
