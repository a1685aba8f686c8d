#include "applemusic/data/services/apple_music_favorite_library.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "core/config/app_config.h"
#include "data/services/https_exchange.h"

#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <nlohmann/json.hpp>

#include <deque>

using Json = nlohmann::ordered_json;
using Query = AppleMusicFavoriteLibrary::Query;

namespace {

constexpr int kArtworkCacheLimit = 200;
constexpr int kArtworkBatch = 4;

QStringList libraryPath(const QString &last)
{
    return {QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("library"), last};
}

struct ArtworkCache {
    QHash<QString, QString> addresses;
    std::deque<QString> order;
};

ArtworkCache &artworkCache()
{
    static ArtworkCache cache;
    return cache;
}

QString cacheKeyOf(const QString &identity) { return QString::fromLatin1(AppleMusicFavoriteLibrary::kStorefront).trimmed().toLower() + u'|' + identity; }

} // namespace

QCoro::Task<QList<AppleMusicTrack>> AppleMusicFavoriteLibrary::_getLibrarySongsStrict(int limit, int offset)
{
    _ensureLibraryTokens();
    co_return co_await _getTrackCollection(limit, 100, offset, libraryPath(QStringLiteral("songs")), true);
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicFavoriteLibrary::_getLibraryItemCollectionStrict(int limit, int offset, QStringList path)
{
    const Json answer = co_await _get(path, _pageQuery(qBound(1, limit, 100), qMax(0, offset)), true, true);
    co_return AppleMusicItem::fromApiList(_extractData(answer));
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicFavoriteLibrary::_getLibraryAlbumsStrict(int limit, int offset)
{
    _ensureLibraryTokens();
    co_return co_await _getLibraryItemCollectionStrict(limit, offset, libraryPath(QStringLiteral("albums")));
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicFavoriteLibrary::_getLibraryPlaylistsStrict(int limit, int offset)
{
    _ensureLibraryTokens();
    co_return co_await _getLibraryItemCollectionStrict(limit, offset, libraryPath(QStringLiteral("playlists")));
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicFavoriteLibrary::_getLibraryArtistsStrict(int limit, int offset)
{
    _ensureLibraryTokens();
    QList<AppleMusicItem> artists = co_await _getLibraryItemCollectionStrict(limit, offset, libraryPath(QStringLiteral("artists")));
    co_return co_await _enrichFavoriteLibraryArtistArtwork(std::move(artists));
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicFavoriteLibrary::_getLibraryRecentlyAddedStrict(int limit, int offset)
{
    _ensureLibraryTokens();
    const Query query = _pageQuery(qBound(1, limit, 25), qMax(0, offset));
    std::optional<int> fallbackStatus;
    try {
        const Json answer = co_await _get(libraryPath(QStringLiteral("recently-added")), query, true, true);
        co_return AppleMusicItem::fromApiList(_extractRecentlyAddedData(answer));
    } catch (const ServiceError &error) {
        const std::optional<int> status = error.failure().kind == ServiceFailureKind::http ? error.failure().httpStatus : std::nullopt;
        if (!status || (*status != 404 && *status != 405))
            throw;
        fallbackStatus = status;
    }
    // The older address, once; its failure is the outcome.
    const QStringList older{QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("recent"), QStringLiteral("added")};
    const Json answer = co_await _get(older, query, true, true);
    co_return AppleMusicItem::fromApiList(_extractRecentlyAddedData(answer));
}

bool AppleMusicFavoriteLibrary::_isFavoriteArtistPageAllowed(const QUrl &address)
{
    const QUrl web(AppConfig::value(AppleMusicLocalConfig::kWebBaseUrlKey).trimmed());
    if (!web.isValid() || web.host().isEmpty() || !address.isValid())
        return false;
    // https, or http only on loopback (a test's fake).
    const bool webAllowed = web.scheme() == QLatin1String("https") || (web.scheme() == QLatin1String("http") && QHostAddress(web.host()).isLoopback());
    return webAllowed && address.scheme() == web.scheme() && address.host().compare(web.host(), Qt::CaseInsensitive) == 0
        && address.port(web.scheme() == QLatin1String("https") ? 443 : 80) == web.port(web.scheme() == QLatin1String("https") ? 443 : 80);
}

QCoro::Task<QString> AppleMusicFavoriteLibrary::_fetchFavoriteArtistArtworkFromPage(QString address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed);
    if (trimmed.isEmpty() || !_isFavoriteArtistPageAllowed(url))
        co_return QString();
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml");
    HttpsRules rules;
    rules.sameOriginRedirects = true;
    rules.owner = lifetimeOwner();
    rules.plainGet = true;
    const HttpsExchange exchange = co_await runHttpsExchange(*m_client, request, "GET", QByteArray(), nullptr,
                                                             HttpsLimits{m_timeouts.connect, m_timeouts.send, m_timeouts.receive, kFavoritePageLimit},
                                                             HttpsTrust(), std::move(rules));
    if (!exchange.ok() || exchange.networkError != QNetworkReply::NoError)
        co_return QString();
    co_return _extractFavoriteOpenGraphImage(QString::fromUtf8(exchange.body));
}

QString AppleMusicFavoriteLibrary::_decodeFavoriteHtmlAttribute(const QString &text)
{
    static const QList<std::pair<QString, QString>> kEntities{{QStringLiteral("&amp;"), QStringLiteral("&")},   {QStringLiteral("&quot;"), QStringLiteral("\"")},
                                                             {QStringLiteral("&#39;"), QStringLiteral("'")},   {QStringLiteral("&apos;"), QStringLiteral("'")},
                                                             {QStringLiteral("&lt;"), QStringLiteral("<")},    {QStringLiteral("&gt;"), QStringLiteral(">")},
                                                             {QStringLiteral("\\u0026"), QStringLiteral("&")}};
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto &entity : kEntities) {
            if (QStringView(text).mid(i).startsWith(entity.first)) {
                decoded += entity.second;
                i += entity.first.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            decoded += text[i++];
    }
    return decoded;
}

QString AppleMusicFavoriteLibrary::_extractFavoriteOpenGraphImage(const QString &html)
{
    static const QRegularExpression kPropertyFirst(QStringLiteral(R"(<meta\s+[^>]*(?:property|name)=["']og:image["'][^>]*content=["']([^"']+)["'][^>]*>)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kContentFirst(QStringLiteral(R"(<meta\s+[^>]*content=["']([^"']+)["'][^>]*(?:property|name)=["']og:image["'][^>]*>)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression *pattern : {&kPropertyFirst, &kContentFirst}) {
        const QRegularExpressionMatch match = pattern->match(html);
        if (!match.hasMatch())
            continue;
        const QString address = _normalizeFavoriteArtistArtworkUrl(_decodeFavoriteHtmlAttribute(match.captured(1)));
        if (!address.isEmpty())
            return address;
    }
    return QString();
}

QString AppleMusicFavoriteLibrary::_favoriteArtistIdentityKey(const AppleMusicItem &artist)
{
    const QString id = artist.id.trimmed();
    return id.isEmpty() ? QStringLiteral("name:") + artist.title.trimmed().toLower() : QStringLiteral("id:") + id;
}

QString AppleMusicFavoriteLibrary::_normalizeFavoriteArtistArtworkUrl(const QString &address)
{
    QString url = address.trimmed();
    if (url.startsWith(QLatin1String("//")))
        url.prepend(QStringLiteral("https:"));
    return AppleMusicItem::_fillArtworkUrl(url, 360);
}

QString AppleMusicFavoriteLibrary::_favoriteArtworkCached(const QString &key) { return artworkCache().addresses.value(key); }

void AppleMusicFavoriteLibrary::_favoriteArtworkRemember(const QString &key, const QString &address)
{
    if (address.isEmpty())
        return;
    ArtworkCache &cache = artworkCache();
    if (!cache.addresses.contains(key)) {
        while (int(cache.order.size()) >= kArtworkCacheLimit) {
            cache.addresses.remove(cache.order.front());
            cache.order.pop_front();
        }
        cache.order.push_back(key);
    }
    cache.addresses.insert(key, address);
}

int AppleMusicFavoriteLibrary::_favoriteArtworkCacheSize() { return int(artworkCache().order.size()); }

void AppleMusicFavoriteLibrary::_favoriteArtworkCacheClear()
{
    artworkCache().addresses.clear();
    artworkCache().order.clear();
}

QCoro::Task<std::optional<AppleMusicItem>> AppleMusicFavoriteLibrary::_fetchFavoriteArtistCardBySearch(QString name, QString storefront)
{
    const QStringList path{QStringLiteral("v1"), QStringLiteral("catalog"), storefront, QStringLiteral("search")};
    const Query query{{QStringLiteral("term"), name}, {QStringLiteral("types"), QStringLiteral("artists")}, {QStringLiteral("limit"), QStringLiteral("5")}};
    const Json answer = co_await _get(path, query);
    const Json &artists = AppleMusicItem::_member(AppleMusicItem::_member(answer, "results"), "artists");
    const QString wanted = name.trimmed().toLower();
    std::optional<AppleMusicItem> card;
    int matches = 0;
    for (const AppleMusicItem &item : AppleMusicItem::fromApiList(_extractData(artists))) {
        if (item.title.trimmed().toLower() == wanted) {
            ++matches;
            card = item;
        }
    }
    // Two artists of one name: neither is taken.
    if (matches != 1)
        co_return std::nullopt;
    co_return card;
}

QCoro::Task<QString> AppleMusicFavoriteLibrary::_fetchFavoriteArtistArtworkBySearch(QString name)
{
    QStringList storefronts{QString::fromLatin1(kStorefront)};
    for (const char *other : {"us", "hk", "jp"}) {
        if (!storefronts.contains(QLatin1String(other)))
            storefronts.append(QString::fromLatin1(other));
    }
    for (const QString &storefront : storefronts) {
        try {
            const std::optional<AppleMusicItem> card = co_await _fetchFavoriteArtistCardBySearch(name, storefront);
            if (!card)
                continue;
            const QString artwork = _normalizeFavoriteArtistArtworkUrl(card->artworkUrl);
            if (!artwork.isEmpty())
                co_return artwork;
            const QString fromPage = co_await _fetchFavoriteArtistArtworkFromPage(card->url);
            if (!fromPage.isEmpty())
                co_return fromPage;
        } catch (const std::exception &) {
            // This storefront's failure only moves the lookup on to the next one.
        }
    }
    co_return QString();
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicFavoriteLibrary::_enrichFavoriteLibraryArtistArtwork(QList<AppleMusicItem> artists)
{
    QStringList keys;
    QHash<QString, QString> names;
    for (const AppleMusicItem &artist : artists) {
        if (!artist.artworkUrl.trimmed().isEmpty() || artist.title.trimmed().isEmpty())
            continue;
        const QString key = _favoriteArtistIdentityKey(artist);
        if (names.contains(key))
            continue;
        names.insert(key, artist.title.trimmed());
        keys.append(key);
    }
    if (keys.isEmpty())
        co_return artists;
    QHash<QString, QString> found;
    for (qsizetype start = 0; start < keys.size(); start += kArtworkBatch) {
        // One batch at a time; its lookups run together.
        std::vector<std::pair<QString, QCoro::Task<QString>>> running;
        for (qsizetype i = start; i < qMin(keys.size(), start + kArtworkBatch); ++i) {
            const QString key = keys[i];
            const QString cached = _favoriteArtworkCached(cacheKeyOf(key));
            if (!cached.isEmpty()) {
                found.insert(key, cached);
                continue;
            }
            running.emplace_back(key, _fetchFavoriteArtistArtworkBySearch(names.value(key)));
        }
        for (auto &entry : running) {
            const QString key = entry.first;
            const QString artwork = co_await std::move(entry.second);
            if (artwork.isEmpty())
                continue;
            _favoriteArtworkRemember(cacheKeyOf(key), artwork);
            found.insert(key, artwork);
        }
    }
    QList<AppleMusicItem> enriched;
    enriched.reserve(artists.size());
    for (const AppleMusicItem &artist : artists) {
        const QString artwork = artist.artworkUrl.trimmed().isEmpty() ? found.value(_favoriteArtistIdentityKey(artist)) : QString();
        if (artwork.isEmpty()) {
            enriched.append(artist);
            continue;
        }
        AppleMusicItem::Changes changes;
        changes.artworkUrl = artwork;
        enriched.append(artist.copyWith(changes));
    }
    co_return enriched;
}
