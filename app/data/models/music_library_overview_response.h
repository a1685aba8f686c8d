#pragma once

#include "data/models/music_model.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Replies of the library browser: overview, artists, albums and the favourite collections.
// The overview and album-summary readers are tolerant; the others are strict.

struct ArtistItem {
    qint64 id = 0;
    QString name;
    qint64 songCount = 0;
    qint64 albumCount = 0;
    std::optional<QString> singerPhoto;
    bool isArtistFollowed = false;
    std::optional<QString> firstLetter;

    static ArtistItem fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    bool hasPhoto() const { return singerPhoto && !singerPhoto->isEmpty(); }
};

struct MusicLibraryOverviewPayload {
    qint64 songCount = 0;
    qint64 albumCount = 0;
    qint64 artistCount = 0;
    qint64 sourceCount = 0;
    QList<MusicModel> recentSongs;
    QList<AlbumItem> recentAlbums;
    QList<ArtistItem> newArtists;

    static MusicLibraryOverviewPayload fromJson(const nlohmann::ordered_json &map);
    // Overview entries use camel-case aliases and may lack a name.
    static MusicModel _musicFromJson(const nlohmann::ordered_json &map);
    static AlbumItem _albumFromJson(const nlohmann::ordered_json &map);
    static ArtistItem _artistFromJson(const nlohmann::ordered_json &map);
};

struct MusicLibraryOverviewResponse {
    qint64 code = 0;
    QString message;
    MusicLibraryOverviewPayload data;

    static MusicLibraryOverviewResponse fromJson(const nlohmann::ordered_json &map);
    static MusicLibraryOverviewResponse failure();
};

struct ArtistListResponse {
    qint64 code = -1;
    QString message;
    QList<ArtistItem> data;
    qint64 total = 0;

    static ArtistListResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    static ArtistListResponse defaultValue();
};

struct AlbumSummaryItem {
    QString name;
    qint64 trackCount = 0;
    std::optional<QString> coverArt;
    std::optional<QString> artist;
    std::optional<QString> firstLetter;

    static AlbumSummaryItem fromJson(const nlohmann::ordered_json &map);
};

struct AlbumSummaryListResponse {
    QList<AlbumSummaryItem> data;
    qint64 code = 0;
    QString message;
    qint64 total = 0;

    static AlbumSummaryListResponse fromJson(const nlohmann::ordered_json &map);
};

struct CollectAlbumsItem {
    std::optional<QString> albumName;
    std::optional<QString> singerName;
    std::optional<QString> singerPhoto;
    std::optional<QString> coverArt;
    std::optional<qint64> songNum;

    static CollectAlbumsItem fromJson(const nlohmann::ordered_json &map);
    static std::optional<qint64> _songNumFromJson(const nlohmann::ordered_json *value);
    nlohmann::ordered_json toJson() const;

    std::optional<QString> normalizedAlbumName() const;
    QString displayAlbumName() const;
    std::optional<QString> albumLookupName() const;
    std::optional<QString> effectiveCoverArt() const;
};

struct CollectAlbumsResponse {
    qint64 code = -1;
    QList<CollectAlbumsItem> data;
    std::optional<QString> message;

    static CollectAlbumsResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    static CollectAlbumsResponse defaultValue();
};

struct RecentlyCollectedArtistItem {
    QString artist;
    QString singerPhoto;
    qint64 songNum = 0;

    static RecentlyCollectedArtistItem fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    QString displayArtist() const;
};

struct RecentlyCollectedArtistsResponse {
    qint64 code = -1;
    QString message;
    QList<RecentlyCollectedArtistItem> data;

    static RecentlyCollectedArtistsResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};
