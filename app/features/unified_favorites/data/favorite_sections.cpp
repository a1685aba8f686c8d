/*
 * Keeps the table of favourite sections and turns failures of many shapes into the one failure
 * type the gateways throw. The per-source list is filtered out of the full table on each call, so
 * a section is added or reordered in one place. A caught exception is first unwrapped: a gateway
 * failure passes through, and the rest becomes a ServiceFailure that is sorted by its kind and
 * then by the words of its text.
 */
#include "features/unified_favorites/data/favorite_sections.h"

#include "data/services/service_result.h"

namespace FavoriteSections {

QList<FavoriteSectionDefinition> all()
{
    using S = FavoriteSource;
    using T = FavoriteResourceType;
    using R = FavoriteMembershipRole;
    // Built once, on the first call, and then only copied out. The row order is the order callers
    // get, and the ids are contracts: the local gateway picks its loader by comparing them
    // literally, so a local id renamed only here would end there as an unsupported section.
    static const QList<FavoriteSectionDefinition> table{
        {QStringLiteral("local_playlists"), QStringLiteral("我创建的歌单"), S::local, T::playlist, R::owned},
        {QStringLiteral("local_songs"), QStringLiteral("我收藏的单曲"), S::local, T::song, R::saved},
        {QStringLiteral("local_albums"), QStringLiteral("我收藏的专辑"), S::local, T::album, R::saved},
        {QStringLiteral("local_artists"), QStringLiteral("我收藏的艺人"), S::local, T::artist, R::saved},
        {QStringLiteral("recent_songs"), QStringLiteral("最近播放"), S::recent, T::song, R::recent},
        {QStringLiteral("netease_created_playlists"), QStringLiteral("我创建的歌单"), S::netease, T::playlist, R::owned},
        {QStringLiteral("netease_liked_songs"), QStringLiteral("我喜欢的音乐"), S::netease, T::song, R::liked},
        {QStringLiteral("netease_collected_playlists"), QStringLiteral("我收藏的歌单"), S::netease, T::playlist, R::saved},
        {QStringLiteral("netease_albums"), QStringLiteral("我收藏的专辑"), S::netease, T::album, R::saved},
        {QStringLiteral("netease_artists"), QStringLiteral("我收藏的歌手"), S::netease, T::artist, R::saved},
        {QStringLiteral("apple_playlists"), QStringLiteral("播放列表"), S::appleMusic, T::playlist, R::saved},
        {QStringLiteral("apple_songs"), QStringLiteral("歌曲"), S::appleMusic, T::song, R::saved},
        {QStringLiteral("apple_recently_added"), QStringLiteral("最近添加"), S::appleMusic, T::album, R::recentlyAdded},
        {QStringLiteral("apple_albums"), QStringLiteral("专辑"), S::appleMusic, T::album, R::saved},
        {QStringLiteral("apple_artists"), QStringLiteral("艺人"), S::appleMusic, T::artist, R::saved},
        {QStringLiteral("kugou_self_playlists"), QStringLiteral("自建歌单"), S::kugou, T::playlist, R::owned},
        {QStringLiteral("kugou_songs"), QStringLiteral("收藏单曲"), S::kugou, T::song, R::saved},
        {QStringLiteral("kugou_playlists"), QStringLiteral("收藏歌单"), S::kugou, T::playlist, R::saved},
        {QStringLiteral("kugou_albums"), QStringLiteral("收藏专辑"), S::kugou, T::album, R::saved},
        {QStringLiteral("kugou_artists"), QStringLiteral("收藏艺人"), S::kugou, T::artist, R::saved},
    };
    return table;
}

// Keeps the table's order; for example the recent source gives a list of one, recent_songs.
QList<FavoriteSectionDefinition> of(FavoriteSource source)
{
    QList<FavoriteSectionDefinition> out;
    for (const FavoriteSectionDefinition &definition : all())
        if (definition.source == source)
            out.append(definition);
    return out;
}

} // namespace FavoriteSections

namespace {

// Only a leading type name goes: one inside the text belongs to it ("TimeoutException: ..."
// would otherwise read "Timeout...").
QString withoutLeading(QString text, QLatin1String prefix)
{
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

// The comparison is case-sensitive, so with the lower-cased text passed below, Latin words must be
// given in lower case.
bool containsAny(const QString &text, std::initializer_list<QString> words)
{
    for (const QString &word : words)
        if (text.contains(word))
            return true;
    return false;
}

} // namespace

FavoriteGatewayFailure normalizeFavoriteFailure(const ServiceFailure &failure, const QString &fallback)
{
    // The prefixes go in a fixed order, each at most once: "Exception: HttpException: x" becomes
    // "x", but "HttpException: Exception: x" keeps "Exception: x".
    const QString text =
        withoutLeading(withoutLeading(failure.message, QLatin1String("Exception: ")), QLatin1String("HttpException: ")).trimmed();
    const auto orElse = [&text](const QString &other) { return text.isEmpty() ? other : text; };
    // These kinds settle the result before any words are read, so an HTTP failure that mentions a
    // token still counts as network.
    switch (failure.kind) {
    case ServiceFailureKind::network:
    case ServiceFailureKind::http:
    case ServiceFailureKind::cancelled:
    case ServiceFailureKind::timeLimit: return {FavoriteFailureKind::network, orElse(fallback)};
    default: break;
    }
    // Lower-cased for matching only; the message handed on keeps its case. The first match wins,
    // so "Token timeout" is a network failure, not a lost login.
    const QString lower = text.toLower();
    if (containsAny(lower, {QStringLiteral("timeout"), QStringLiteral("连接"), QStringLiteral("network")}))
        return {FavoriteFailureKind::network, orElse(fallback)};
    if (containsAny(lower, {QStringLiteral("登录"), QStringLiteral("token"), QStringLiteral("授权")}))
        return {FavoriteFailureKind::unauthenticated, orElse(QStringLiteral("登录状态已失效"))};
    if (containsAny(lower, {QStringLiteral("不支持"), QStringLiteral("unsupported")}))
        return {FavoriteFailureKind::unsupported, orElse(QStringLiteral("当前设备暂不支持此功能"))};
    // Text without a known word ends here, as does empty text, which takes the caller's fallback.
    return {FavoriteFailureKind::server, orElse(fallback)};
}

// The pointer must not be null, as std::rethrow_exception requires.
FavoriteGatewayFailure normalizeFavoriteFailure(const std::exception_ptr &error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const FavoriteGatewayFailure &failure) {
        // Returned before any word matching, so a server failure whose message mentions 登录 stays a
        // server failure.
        return failure;
    } catch (...) {
    }
    return normalizeFavoriteFailure(ServiceFailure::of(error), fallback);
}
