#pragma once

#include "data/services/api_errors.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/models/netease_hifi_module.h"
#include "neteasemusic/data/models/netease_mine_profile.h"
#include "neteasemusic/data/models/netease_open_api_card.h"
#include "neteasemusic/data/models/netease_artist_detail.h"
#include "neteasemusic/data/models/netease_playlist_detail.h"
#include "neteasemusic/data/services/netease_open_api_crypto.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class S;
class QNetworkAccessManager;

// The local OpenAPI configuration: usable once the service's address is set (the shipped
// settings set it). Local signing also needs the credentials of the signing settings.
class NetEaseOpenApiLocalConfig {
public:
    static bool canUseOpenApi();
};

// True while the cloud-music sign-in on the device is needed again. Process-wide; the music page
// follows it.
class NetEaseDeviceAuthExpiredNotifier : public QObject {
    Q_OBJECT
public:
    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (m_value == value)
            return;
        m_value = value;
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();

private:
    bool m_value = false;
};

// The app's client of the cloud-music OpenAPI: search, catalogue and the signed-in user's library.
// Every request carries a signed query. The connected player signs it; only when no player can
// sign does the app sign locally, with credentials someone configured. Each owner makes its own
// object; objects share only the process-wide sign-in state, which lives in memory only. Each
// call gives its data or how it failed as a ServiceResult; its raising form, the same name with a
// leading underscore, is for the service's own code and for adapters that tell errors by type.
class NetEaseMusicHomeService : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit NetEaseMusicHomeService(QObject *parent = nullptr);
    ~NetEaseMusicHomeService() override;

    // The client's own deadlines (20 s each); tests shorten them.
    struct Timeouts {
        std::chrono::milliseconds connect{20000};
        std::chrono::milliseconds receive{20000};
        std::chrono::milliseconds send{20000};
        // The sign request to the player keeps the device client's own limits unless set.
        std::optional<std::chrono::milliseconds> deviceSign;
    };
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    // The monotonic milliseconds the collected-state scan measures its budget with.
    void setMonotonicClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // ---- Process-wide sign-in state ----
    static QString deviceLoginAccessToken();
    static qint64 deviceLoginExpiresAtMs();
    static QString deviceLoginIdentity();
    static NetEaseDeviceAuthExpiredNotifier &deviceAuthExpiredNotifier();
    // Empties the token and its identity; the flag and the bound device stay.
    static void clearDeviceLoginAccessToken();
    static void bindControlDeviceIdentity(const QString &identity);
    static void clearDeviceAuthExpiredFlag();
    // Takes the device's sign-in answer; true when it held a token.
    static bool updateDeviceLoginAccessTokenFromResponse(const std::optional<Json> &answer);
    static bool _hasValidDeviceToken();

    // ---- Service locale ----
    static void setAppLocale(const QLocale &locale);
    // One of ar, de, en, es, fr, ja, ko, pl, pt, pt_BR, ru, zh, zh_HK, zh_TW.
    static QString _resolveSupportedLocale(const QLocale &locale);
    // The same for a locale tag ("pt", "pt_BR", "zh-Hant-TW"); a tag without a country matches
    // only an entry without one.
    static QString _resolveSupportedLocale(const QString &tag);
    static QString _appLocale();
    static const S &_s();

    // ---- Transport and signing ----
    QCoro::Task<Json> _openApiGet(QString path, std::optional<QString> accessToken, QString bizContent, bool includeAppSecret,
                                  std::optional<CancelToken> cancelToken = std::nullopt);
    QCoro::Task<Json> _openApiPost(QString path, std::optional<QString> accessToken, QString bizContent);
    QCoro::Task<Json> _requestSignedOpenApiQuery(std::optional<QString> accessToken, QString bizContent, bool includeAppSecret,
                                                 QString method, QString path, std::optional<CancelToken> cancelToken);
    QCoro::Task<Json> _requestDeviceSignedOpenApiQuery(std::optional<QString> accessToken, QString bizContent,
                                                       std::optional<CancelToken> cancelToken, bool includeAppSecret, QString method,
                                                       QString path);
    Json _buildLegacyLocalOpenApiQuery(const std::optional<QString> &accessToken, const QString &bizContent, bool includeAppSecret);
    void _ensureOpenApiSuccess(const Json &answer, const QString &path);
    static bool _isTokenExpiredMessage(const QString &text);
    static bool _shouldFallbackToLegacyLocalSign(const std::exception_ptr &error);
    static QString _buildDevicePayload();

    // ---- Readers ----
    static QString _asString(const Json *value);
    static QString _asString(const Json &value) { return _asString(&value); }
    static qint64 _asInt(const Json *value);
    static qint64 _asInt(const Json &value) { return _asInt(&value); }
    static bool _asBool(const Json *value);
    static bool _asBool(const Json &value) { return _asBool(&value); }
    static Json _toMap(const Json *value);
    static Json _toMap(const Json &value) { return _toMap(&value); }
    // The same without a copy: the value itself, or one shared empty object.
    static const Json &_mapRef(const Json *value);
    static Json _toList(const Json *value);
    static Json _toList(const Json &value) { return _toList(&value); }
    static QString _firstNonEmptyString(std::initializer_list<const Json *> values);
    // The member or nullptr; for any JSON value.
    static const Json *_at(const Json &map, const char *key);

    // ---- Tokens ----
    QCoro::Task<QString> _resolveMusicAccessToken();
    QString _resolveAuthorizedAccessToken();
    QCoro::Task<QString> _loginAnonymous();
    const std::optional<QString> &anonymousAccessToken() const { return _anonymousAccessToken; }

    // ---- Search and cards ----
    QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> searchSongs(QString keyword, int limit)
    {
        return serviceResultOf(_searchSongs(keyword, limit));
    }
    QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> searchArtists(QString keyword, int limit)
    {
        return serviceResultOf(_searchArtists(keyword, limit));
    }
    QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> searchAlbums(QString keyword, int limit, int offset = 0)
    {
        return serviceResultOf(_searchAlbums(keyword, limit, offset));
    }
    static std::optional<NetEaseOpenApiCard> _mapSongRecordToCard(const Json &record, const QString &resourceType);
    static std::optional<NetEaseOpenApiCard> _mapSearchArtistToCard(const Json &record);
    static std::optional<NetEaseOpenApiCard> _mapSearchAlbumToCard(const Json &record);
    static QString _resolveOpenApiSongId(const Json &record, const Json &extData);
    static QString _resolveImageUrl(const Json &record, const QList<const Json *> &extraCandidates = {});
    static QString _extractUrlText(const Json *value);
    static QString _normalizeImageUrl(const QString &text);
    static QString _resolveAlbumArtistName(const Json &record);
    static QList<NetEaseOpenApiCard> _deduplicateCards(const QList<NetEaseOpenApiCard> &cards, int limit);
    static QString _normalizeForMatch(const QString &text);
    QCoro::Task<QString> _resolveAlbumIdBySearch(QString albumName, QString artistName);

    // ---- The user's library ----
    QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> getMineCreatedPlaylists(int limit, int offset, bool excludeHeartPlaylist = false)
    {
        return serviceResultOf(_getMineCreatedPlaylists(limit, offset, excludeHeartPlaylist));
    }
    QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> getMineCollectedPlaylists(int limit, int offset)
    {
        return serviceResultOf(_getMineCollectedPlaylists(limit, offset));
    }
    QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> getMineCollectedAlbums(int limit, int offset)
    {
        return serviceResultOf(_getMineCollectedAlbums(limit, offset));
    }
    QCoro::Task<ServiceResult<void>> collectSongToPlaylist(QString playlistId, QString songId)
    {
        return serviceResultOf(_collectSongToPlaylist(playlistId, songId));
    }
    QCoro::Task<ServiceResult<void>> addSongToLikedMusic(QString songId) { return serviceResultOf(_addSongToLikedMusic(songId)); }
    QCoro::Task<ServiceResult<bool>> getDetailCollectedState(QString id, QString type, QString name)
    {
        return serviceResultOf(_getDetailCollectedState(id, type, name));
    }
    QCoro::Task<ServiceResult<bool>> toggleDetailCollectedState(QString id, QString type, QString name)
    {
        return serviceResultOf(_toggleDetailCollectedState(id, type, name));
    }
    QCoro::Task<> _collectPlaylistByOpenApi(QString id);
    QCoro::Task<> _uncollectPlaylistByOpenApi(QString id);
    QCoro::Task<> _collectAlbumByOpenApi(QString id);
    QCoro::Task<> _uncollectAlbumByOpenApi(QString id);
    QCoro::Task<QList<NetEaseOpenApiCard>> _fetchMinePlaylists(int limit, int offset, QString path, QString accessToken);
    QCoro::Task<QList<NetEaseOpenApiCard>> _fetchMineAlbums(int limit, int offset, QString accessToken);
    QCoro::Task<QString> _fetchStarPlaylistId(QString accessToken);
    QCoro::Task<QList<NetEaseOpenApiCard>> _stripHeartPlaylistFromCreatedList(QList<NetEaseOpenApiCard> cards, QString accessToken);
    static bool _looksLikeHeartPlaylistTitle(const QString &title);
    static std::optional<NetEaseOpenApiCard> _mapMinePlaylistRecordToCard(const Json &record);
    static std::optional<NetEaseOpenApiCard> _mapMineAlbumRecordToCard(const Json &record);
    static qint64 _firstNonNegativeInt(std::initializer_list<const Json *> values);
    static bool _isCollectedCardMatched(const NetEaseOpenApiCard &card, const QString &id, const QString &name);
    using PageSource = std::function<QCoro::Task<QList<NetEaseOpenApiCard>>(int limit, int offset)>;
    QCoro::Task<bool> _queryRemoteCollectedCards(PageSource fetchPage, QString id, QString label, QString name);

    // ---- Home catalogue (one bundle per object, shared by the seven getters) ----
    using Card = NetEaseOpenApiCard;
    using Cards = QList<NetEaseOpenApiCard>;
    struct _NetEaseHomeBundle {
        Cards quickCards;
        Cards recommendPlaylists;
        Cards heartSongs;
        Cards artists;
        Cards toplists;
        Cards albumCards;
        Cards radarCards;
    };
    QCoro::Task<ServiceResult<Cards>> getQuickCards() { return serviceResultOf(_getQuickCards()); }
    QCoro::Task<ServiceResult<Cards>> getRecommendPlaylists() { return serviceResultOf(_getRecommendPlaylists()); }
    QCoro::Task<ServiceResult<Cards>> getHeartSongs() { return serviceResultOf(_getHeartSongs()); }
    QCoro::Task<ServiceResult<Cards>> getArtists() { return serviceResultOf(_getArtists()); }
    QCoro::Task<ServiceResult<Cards>> getToplists() { return serviceResultOf(_getToplists()); }
    QCoro::Task<ServiceResult<Cards>> getAlbumCards() { return serviceResultOf(_getAlbumCards()); }
    QCoro::Task<ServiceResult<Cards>> getRadarCards() { return serviceResultOf(_getRadarCards()); }
    // Forgets the bundle, loaded or failed; the next getter reads the catalogue again.
    void clearHomeCache();
    QCoro::Task<ServiceResult<Cards>> getDailyRecommendSongs() { return serviceResultOf(_getDailyRecommendSongs()); }
    static QString buildRecommendSongsBizContent(int limit);
    static Cards mapRecommendSongsResponse(const Json &response, int limit);

    QCoro::Task<_NetEaseHomeBundle> _loadHomeBundle();
    QCoro::Task<_NetEaseHomeBundle> _fetchRemoteBundle();
    // The section's cards, or none when it fails (logged with the section's name).
    QCoro::Task<Cards> _safeSection(QCoro::Task<Cards> section, QString name);
    QCoro::Task<QList<Json>> _fetchDailyMixBlocks(QString accessToken);
    QCoro::Task<Cards> _fetchPrivateFmSongs(int limit, QString accessToken, bool updateUnplayHistory = true);
    // The song ids of the last roaming answer but its first, sent as not yet played next time.
    const QStringList &unplaySongIds() const { return _unplaySongIds; }
    static Cards _buildQuickCards(const QList<Json> &blocks, const QString &dailyImageUrl, const QString &roamingCoverUrl);
    static Cards _sampleQuickCards();
    QCoro::Task<Cards> _fetchToplists(QString accessToken);
    QCoro::Task<Cards> _attachToplistPreviewSongs(Cards cards, QString accessToken);
    QCoro::Task<QList<NetEaseToplistPreviewSong>> _fetchToplistPreviewSongsByPlaylistId(QString playlistId, QString accessToken);
    QCoro::Task<Cards> _fetchAlbumCards(QString accessToken);
    QCoro::Task<Cards> _fetchRadarCards(QString accessToken);
    QCoro::Task<Cards> _fetchRecommendPlaylists(QString accessToken);
    QCoro::Task<Cards> _fetchHeartSongs(QList<Json> blocks, int count, QString accessToken);
    QCoro::Task<Cards> _fetchRecommendSongs(int count, QString accessToken);
    QCoro::Task<Cards> _fetchArtists(QList<Json> blocks, QString accessToken);
    QCoro::Task<Cards> _fetchArtistFallbackCards(QList<Json> blocks, QString accessToken);
    QCoro::Task<Cards> _fetchStyleSongArtistFallbackCards(QString accessToken);
    static Cards _fetchDailyMixArtistFallbackCards(const QList<Json> &blocks);
    QCoro::Task<Cards> _fetchRadarArtistFallbackCards(QString accessToken);
    // Merges artist cards by name, ignoring case; a later card with a cover replaces an earlier
    // one without. At most 12 are kept.
    static void _mergeArtistFallbackCards(Cards &merged, const Cards &more);
    // Names in a text such as "A, B & C": pieces of 1 to 24 characters that are not catalogue words.
    static QStringList _splitArtistNames(const QString &text);
    static QString _pickTab(const Json &tabs);
    // The answer, or none on any failure (logged).
    QCoro::Task<std::optional<Json>> _tryOpenApiGet(QString accessToken, QString bizContent, QString path);
    // A card with the record's id and name as its title; none when either is empty.
    static std::optional<Card> _namedCard(const Json &record);
    static std::optional<Card> _mapPlaylistRecordToCard(const Json &record);
    static std::optional<Card> _mapToplistRecordToCard(const Json &record);
    static bool _shouldFetchToplistPreview(const Card &card);
    static QList<NetEaseToplistPreviewSong> _parseToplistPreviewSongs(const Json &record);
    static QString _joinArtistNames(const Json *artists);

    // ---- Playlists, albums and charts ----
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> getPlaylistSongsPage(QString playlistId, int offset, std::optional<CancelToken> cancelToken,
                                                                           QString fallbackCoverUrl, std::optional<QString> fallbackSubtitle,
                                                                           QString title)
    {
        return serviceResultOf(_getPlaylistSongsPage(playlistId, offset, cancelToken, fallbackCoverUrl, fallbackSubtitle, title));
    }
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> getPlaylistMetadata(QString playlistId, std::optional<CancelToken> cancelToken,
                                                                          QString fallbackCoverUrl, std::optional<QString> fallbackSubtitle,
                                                                          QString fallbackTitle)
    {
        return serviceResultOf(_getPlaylistMetadata(playlistId, cancelToken, fallbackCoverUrl, fallbackSubtitle, fallbackTitle));
    }
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> getAlbumDetail(QString albumId, QString title, QString artist, QString coverUrl, int offset)
    {
        return serviceResultOf(_getAlbumDetail(albumId, title, artist, coverUrl, offset));
    }
    // The whole playlist or chart, up to 500 songs. A blank id fails before any request.
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> getPlaylistDetail(QString playlistId, QString title, QString subtitle, QString coverUrl)
    {
        return serviceResultOf(_getPlaylistDetail(playlistId, title, subtitle, coverUrl));
    }
    static std::optional<NetEasePlaylistSong> _mapPlaylistSongRecord(const Json &record, const QString &fallbackCoverUrl);
    static QList<NetEasePlaylistSong> _deduplicatePlaylistSongs(const QList<NetEasePlaylistSong> &songs);
    static QString _resolveSongArtistName(const Json &record);
    static QString _resolveAlbumArtistNameFromDetail(const Json &album);
    static std::optional<QString> _formatDateFromMillis(qint64 milliseconds);
    // The row key of a song without an id: "song_" and a fixed 32-bit FNV-1a hash of the name.
    static QString _syntheticSongId(const QString &name);
    QCoro::Task<std::optional<NetEasePlaylistDetail>> _buildAlbumDetailFromStyleSongs(QString title, QString artist, QString coverUrl);
    static NetEasePlaylistDetail _buildFallbackAlbumDetail(const QString &id, const QString &title, const QString &artist,
                                                           const QString &coverUrl);
    static NetEasePlaylistDetail _buildFallbackPlaylistDetail(const QString &coverUrl, const QString &subtitle, const QString &id,
                                                              const QString &title);

    // ---- Artists ----
    // The first 30 songs and up to 30 albums; a known id is tried before the name's variants.
    QCoro::Task<ServiceResult<NetEaseArtistDetail>> getArtistDetail(QString id, QString name, QString coverUrl)
    {
        return serviceResultOf(_getArtistDetail(id, name, coverUrl));
    }
    QCoro::Task<ServiceResult<QList<NetEasePlaylistSong>>> getArtistSongs(QString id, QString name, int offset)
    {
        return serviceResultOf(_getArtistSongs(id, name, offset));
    }
    QCoro::Task<QList<NetEasePlaylistSong>> _fetchArtistSongs(QString id, QString name, int offset, QString accessToken);
    QCoro::Task<QList<NetEaseOpenApiCard>> _fetchArtistAlbums(QString id, QString name, QString accessToken);
    // The name, the text before the first "/" and before the first "、", blanks and repeats dropped.
    static QStringList _artistNameVariants(const QString &name);
    static QStringList _buildArtistQueryPayloads(const QString &id, const QString &name);
    static QStringList _buildArtistSongQueryPayloads(const QString &id, const QString &name, int limit, int offset);
    static QList<NetEaseOpenApiCard> _parseArtistAlbumCardsFromResponse(const Json &answer, const QString &name);
    static QList<NetEasePlaylistSong> _extractArtistSongsFromResponse(const Json &answer);
    QCoro::Task<QString> _resolveArtistIdBySearch(QString name);
    static QString _buildArtistDescriptionFallback(int albumCount, const QString &name, int songCount);

    // ---- Categories, search and keywords ----
    QCoro::Task<ServiceResult<QStringList>> getPlaylistSquareCategories() { return serviceResultOf(_getPlaylistSquareCategories()); }
    static QStringList _orderPlaylistSquareCategoriesForDisplay(const QStringList &names);
    QCoro::Task<ServiceResult<Cards>> getPlaylistsByTag(int offset, QString tag)
    {
        return serviceResultOf(_getPlaylistsByTag(offset, tag));
    }
    QCoro::Task<ServiceResult<Cards>> searchPlaylists(QString keyword, int limit)
    {
        return serviceResultOf(_searchPlaylists(keyword, limit));
    }
    static std::optional<Card> _mapSearchPlaylistToCard(const Json &record);
    // Never fails: an empty list instead.
    QCoro::Task<ServiceResult<QStringList>> getHotSearchKeywords() { return serviceResultOf(_getHotSearchKeywords()); }
    QCoro::Task<ServiceResult<Cards>> getRecommendPlaylistGridCards() { return serviceResultOf(_getRecommendPlaylistGridCards()); }
    QCoro::Task<Cards> _fetchRecommendPlaylistGridCards(QString accessToken);
    QCoro::Task<ServiceResult<Cards>> getPrivateRoamSongs() { return serviceResultOf(_getPrivateRoamSongs()); }
    QCoro::Task<ServiceResult<Cards>> getQuickHeartModeSongs() { return serviceResultOf(_getQuickHeartModeSongs()); }

    // ---- HiFi and Dolby zones ----
    QCoro::Task<ServiceResult<QList<NetEaseOpenApiHifiModule>>> getHifiModules() { return serviceResultOf(_getHifiModules()); }
    QCoro::Task<ServiceResult<QList<NetEaseOpenApiHifiModule>>> getDolbyModules() { return serviceResultOf(_getDolbyModules()); }
    static QList<NetEaseOpenApiHifiModule> mapHifiModulesResponse(const Json &answer);
    static QList<NetEaseOpenApiHifiModule> mapDolbyModulesResponse(const Json &answer);
    static QString _resolveHifiImageUrl(const Json &item);
    static QString _resolveHifiArtistName(const Json &item);

    // ---- The signed-in user's account ----
    QCoro::Task<ServiceResult<NetEaseMineProfile>> getMineProfile() { return serviceResultOf(_getMineProfile()); }
    QCoro::Task<ServiceResult<NetEaseMineSummary>> getMineSummary() { return serviceResultOf(_getMineSummary()); }
    QCoro::Task<ServiceResult<Cards>> getMineLikedSongs(int limit, int offset)
    {
        return serviceResultOf(_getMineLikedSongs(limit, offset));
    }
    QCoro::Task<ServiceResult<Cards>> getMineRecentPlaySongs() { return serviceResultOf(_getMineRecentPlaySongs()); }
    QCoro::Task<ServiceResult<Cards>> getMineCollectedArtists(int limit, int offset)
    {
        return serviceResultOf(_getMineCollectedArtists(limit, offset));
    }
    struct VipPresentation {
        bool show = false;
        QString badge;
        int level = 0;
        QString expireText;
    };
    static VipPresentation _resolveVipPresentation(const Json &data, const QString &serviceExpireText);
    static QList<Json> _extractRecentPlaySongRows(const Json &answer);

    // The calls above, raising their failures; the public ones give them as results.
    QCoro::Task<QList<NetEaseOpenApiCard>> _searchSongs(QString keyword, int limit);
    QCoro::Task<QList<NetEaseOpenApiCard>> _searchArtists(QString keyword, int limit);
    QCoro::Task<QList<NetEaseOpenApiCard>> _searchAlbums(QString keyword, int limit, int offset);
    QCoro::Task<QList<NetEaseOpenApiCard>> _getMineCreatedPlaylists(int limit, int offset, bool excludeHeartPlaylist);
    QCoro::Task<QList<NetEaseOpenApiCard>> _getMineCollectedPlaylists(int limit, int offset);
    QCoro::Task<QList<NetEaseOpenApiCard>> _getMineCollectedAlbums(int limit, int offset);
    QCoro::Task<> _collectSongToPlaylist(QString playlistId, QString songId);
    QCoro::Task<> _addSongToLikedMusic(QString songId);
    QCoro::Task<bool> _getDetailCollectedState(QString id, QString type, QString name);
    QCoro::Task<bool> _toggleDetailCollectedState(QString id, QString type, QString name);
    QCoro::Task<Cards> _getQuickCards();
    QCoro::Task<Cards> _getRecommendPlaylists();
    QCoro::Task<Cards> _getHeartSongs();
    QCoro::Task<Cards> _getArtists();
    QCoro::Task<Cards> _getToplists();
    QCoro::Task<Cards> _getAlbumCards();
    QCoro::Task<Cards> _getRadarCards();
    QCoro::Task<Cards> _getDailyRecommendSongs();
    QCoro::Task<NetEasePlaylistDetail> _getPlaylistSongsPage(QString playlistId, int offset, std::optional<CancelToken> cancelToken,
                                                             QString fallbackCoverUrl, std::optional<QString> fallbackSubtitle, QString title);
    QCoro::Task<NetEasePlaylistDetail> _getPlaylistMetadata(QString playlistId, std::optional<CancelToken> cancelToken, QString fallbackCoverUrl,
                                                            std::optional<QString> fallbackSubtitle, QString fallbackTitle);
    QCoro::Task<NetEasePlaylistDetail> _getAlbumDetail(QString albumId, QString title, QString artist, QString coverUrl, int offset);
    QCoro::Task<NetEasePlaylistDetail> _getPlaylistDetail(QString playlistId, QString title, QString subtitle, QString coverUrl);
    QCoro::Task<NetEaseArtistDetail> _getArtistDetail(QString id, QString name, QString coverUrl);
    QCoro::Task<QList<NetEasePlaylistSong>> _getArtistSongs(QString id, QString name, int offset);
    QCoro::Task<QStringList> _getPlaylistSquareCategories();
    QCoro::Task<Cards> _getPlaylistsByTag(int offset, QString tag);
    QCoro::Task<Cards> _searchPlaylists(QString keyword, int limit);
    QCoro::Task<QStringList> _getHotSearchKeywords();
    QCoro::Task<Cards> _getRecommendPlaylistGridCards();
    QCoro::Task<Cards> _getPrivateRoamSongs();
    QCoro::Task<Cards> _getQuickHeartModeSongs();
    QCoro::Task<QList<NetEaseOpenApiHifiModule>> _getHifiModules();
    QCoro::Task<QList<NetEaseOpenApiHifiModule>> _getDolbyModules();
    QCoro::Task<NetEaseMineProfile> _getMineProfile();
    QCoro::Task<NetEaseMineSummary> _getMineSummary();
    QCoro::Task<Cards> _getMineLikedSongs(int limit, int offset);
    QCoro::Task<Cards> _getMineRecentPlaySongs();
    QCoro::Task<Cards> _getMineCollectedArtists(int limit, int offset);

private:
    QCoro::Task<Json> _sendOpenApi(QByteArray method, QString path, Json query, std::optional<CancelToken> cancelToken);
    QCoro::Task<QList<NetEaseOpenApiCard>> _search(QString what, QString path, QString keyword, int limit, int offset);
    NetEaseOpenApiCrypto::RsaKey _loadPrivateKey();
    QCoro::Task<NetEaseOpenApiCrypto::RsaKey> _ensurePackageKeyPair();

    Timeouts m_timeouts;
    std::function<qint64()> m_clock;
    std::optional<QString> _anonymousAccessToken;
    // The anonymous login in progress; callers that arrive meanwhile wait for it.
    struct AnonymousLogin;
    std::shared_ptr<AnonymousLogin> _anonymousLoginFuture;
    NetEaseOpenApiCrypto::RsaKey _signingPrivateKey;
    NetEaseOpenApiCrypto::RsaKey _packageKeyPair;
    // The key pair being made on the worker; a second first signing waits for the same one.
    struct PendingKeyPair;
    std::shared_ptr<PendingKeyPair> m_pendingKeyPair;
    // The one home bundle load of this object, pending, done or failed.
    struct HomeBundleLoad;
    std::shared_ptr<HomeBundleLoad> _homeBundleFuture;
    QStringList _unplaySongIds;
    QCoro::Task<Cards> _homeSection(Cards _NetEaseHomeBundle::*section, int limit);
};
