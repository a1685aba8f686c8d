#pragma once

#include "neteasemusic/data/models/netease_hifi_module.h"
#include "neteasemusic/data/services/netease_library.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// The home page's catalogue, loaded as one bundle per object, the daily songs, and the HiFi and
// Dolby zones.
class NetEaseHomeCatalogue : public virtual NetEaseLibrary {
public:
    // ---- Home catalogue (one bundle per object, shared by the seven getters) ----
    struct _NetEaseHomeBundle {
        Cards quickCards;
        Cards recommendPlaylists;
        Cards heartSongs;
        Cards artists;
        Cards toplists;
        Cards albumCards;
        Cards radarCards;
    };
    QCoro::Task<ServiceResult<Cards>> getQuickCards();
    QCoro::Task<ServiceResult<Cards>> getRecommendPlaylists();
    QCoro::Task<ServiceResult<Cards>> getHeartSongs();
    QCoro::Task<ServiceResult<Cards>> getArtists();
    QCoro::Task<ServiceResult<Cards>> getToplists();
    QCoro::Task<ServiceResult<Cards>> getAlbumCards();
    QCoro::Task<ServiceResult<Cards>> getRadarCards();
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
    static std::optional<Card> _mapPlaylistRecordToCard(const Json &record);
    static std::optional<Card> _mapToplistRecordToCard(const Json &record);
    static bool _shouldFetchToplistPreview(const Card &card);
    static QList<NetEaseToplistPreviewSong> _parseToplistPreviewSongs(const Json &record);
    static QString _joinArtistNames(const Json *artists);

    // ---- HiFi and Dolby zones ----
    QCoro::Task<ServiceResult<QList<NetEaseHifiModule>>> getHifiModules() { return serviceResultOf(_getHifiModules()); }
    QCoro::Task<ServiceResult<QList<NetEaseHifiModule>>> getDolbyModules() { return serviceResultOf(_getDolbyModules()); }
    static QList<NetEaseHifiModule> mapHifiModulesResponse(const Json &answer);
    static QList<NetEaseHifiModule> mapDolbyModulesResponse(const Json &answer);
    static QString _resolveHifiImageUrl(const Json &item);
    static QString _resolveHifiArtistName(const Json &item);

    // The calls above, raising their failures; the public ones give them as results.
    QCoro::Task<Cards> _getDailyRecommendSongs();
    QCoro::Task<QList<NetEaseHifiModule>> _getHifiModules();
    QCoro::Task<QList<NetEaseHifiModule>> _getDolbyModules();

private:
    // The one home bundle load of this object, pending, done or failed.
    struct HomeBundleLoad;
    std::shared_ptr<HomeBundleLoad> _homeBundleFuture;
    QStringList _unplaySongIds;
    QCoro::Task<ServiceResult<Cards>> _homeSection(Cards _NetEaseHomeBundle::*section, int limit);
};
