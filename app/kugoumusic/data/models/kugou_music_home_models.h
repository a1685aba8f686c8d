#pragma once

#include "kugoumusic/data/models/kugou_song_singer_dto.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <string>

// The Kugou catalogue as the pages read it: immutable value records made by the service's
// parsers. Texts are trimmed and never absent (empty when the reply has none), integers are 0
// when the reply has none, picture addresses are https. Field order is the reply tables' order.

// The home recommendation.
struct KugouHomeBannerDto {
    QString title;
    QString imageUrl;
    QString resourceId;
    qint64 resourceType = 0;
    QString intro;
};

struct KugouHomeAlbumDto {
    QString albumId;
    QString albumName;
    QString singerName;
    QString coverUrl;
    QString qualityLabel;
    QString publishTime;
    QString intro;
    QStringList supportQualities;
};

struct KugouHomeEditorPickDto {
    QString title;
    QString imageUrl;
    QString intro;
    QString resourceId;
    qint64 resourceType = 0;
};

struct KugouHomePerfectionAlbumDto {
    QString albumId;
    QString albumName;
    QString singerName;
    QString coverUrl;
    QString qualityLabel;
    QString publishTime;
    QString publishYear;
    QString intro;
};

struct KugouHomePlaylistDto {
    QString playlistId;
    QString playlistName;
    QString intro;
    QString coverUrl;
};

struct KugouHomeRecommendPayload {
    QList<KugouHomeBannerDto> banners;
    QList<KugouHomeAlbumDto> hotAlbums;
    QList<KugouHomeEditorPickDto> editorsPicks;
    QList<KugouHomePerfectionAlbumDto> perfectionAlbums;
    QList<KugouHomePlaylistDto> playlists;
};

// The category library.
struct KugouCategoryDto {
    QString categoryId;
    QString name;
    QString coverUrl;
};

struct KugouCategorySongDto {
    QString songId;
    QString songName;
    QString singerId;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString qualityLabel;
    qint64 duration = 0;  // as the service sends it, no unit conversion
    QList<KugouSongSingerDto> singers;
};

struct KugouCategoryAlbumDto {
    QString albumId;
    QString albumName;
    QString singerName;
    QString coverUrl;
    QString qualityLabel;
    QString publishTime;
    QString publishYear;
    QString intro;
};

// A singer's albums read exactly like a category's.
using KugouSingerAlbumDto = KugouCategoryAlbumDto;

// Curated albums and their filter tags.
struct KugouFeaturedAlbumTagDto {
    QString tagId;
    QString tagName;
};

struct KugouFeaturedAlbumTagGroupDto {
    QString groupId;
    QString groupName;
    bool multipleChoice = false;
    QList<KugouFeaturedAlbumTagDto> tags;
};

struct KugouFeaturedAlbumDto {
    QString albumId;
    QString albumName;
    QString singerName;
    QString coverUrl;
    QString qualityLabel;
    QString publishTime;
    QString publishYear;
    QString intro;
    QString styleTag;
    QString rankName;
};

struct KugouFeaturedAlbumPayload {
    QList<KugouFeaturedAlbumDto> albums;
    qint64 total = 0;
};

// Album detail and playlist songs.
struct KugouAlbumSongDto {
    QString songId;
    QString songName;
    QString singerName;
    QString qualityLabel;
    QList<KugouSongSingerDto> singers;
};

struct KugouAlbumDetailPayload {
    QString albumName;
    QString coverUrl;
    QString singerName;
    QString singerId;
    QString singerAvatarUrl;
    QString intro;
    QString qualityLabel;
    QString publishTime;
    QString albumExtraId;
    QList<KugouAlbumSongDto> songs;
};

// A song of a playlist; the favourite-song lists fill the same record.
struct KugouPlaylistSongDto {
    QString songId;
    QString songName;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString singerId;
    QString qualityLabel;
    qint64 duration = 0;
    QString songExtraId;
    QList<KugouSongSingerDto> singers;
};

// A singer's profile, songs and albums.
struct KugouSingerInfoDto {
    QString singerName;
    QString avatarUrl;
    QString intro;
    qint64 songCount = 0;
};

struct KugouSingerSongDto {
    QString songId;
    QString songName;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString qualityLabel;
    QList<KugouSongSingerDto> singers;
};

struct KugouSingerSongsPayload {
    QList<KugouSingerSongDto> songs;
    qint64 total = 0;
};

// Catalogue search.
struct KugouSearchSongDto {
    QString songId;
    QString songName;
    QString singerId;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString qualityLabel;
    qint64 duration = 0;
    QList<KugouSongSingerDto> singers;
};

struct KugouSearchSingerDto {
    QString singerId;
    QString singerName;
    QString avatarUrl;
    QString intro;
    QString shortIntro;
};

struct KugouSearchAlbumDto {
    QString albumId;
    QString albumName;
    QString singerName;  // every singer's name, joined by " / "
    QString coverUrl;
    QString intro;
    QString qualityLabel;
    QString publishTime;
    qint64 songCount = 0;
};

struct KugouSearchPlaylistDto {
    QString playlistId;
    QString playlistName;
    QString coverUrl;
    QString intro;
    qint64 songCount = 0;
    QString authorName;
};

// One page of a search: the named entries, the service's total (0 when it gives none) and the
// number of entries the reply held before the nameless ones were dropped, which tells the
// caller whether more pages exist when the total is 0.
template <class T>
struct KugouSearchPagePayload {
    QList<T> items;
    qint64 total = 0;
    qint64 rawCount = 0;
};

struct KugouSearchCompositePayload {
    QList<KugouSearchSongDto> songs;
    QList<KugouSearchAlbumDto> albums;
    QList<KugouSearchPlaylistDto> playlists;
};

// The signed-in user's recent plays, newest first.
struct KugouMineRecentSongDto {
    QString songId;
    QString songName;
    QString singerId;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString qualityLabel;
    qint64 duration = 0;
    QList<KugouSongSingerDto> singers;
};

struct KugouMineRecentSongsPayload {
    qint64 count = 0;
    QList<KugouMineRecentSongDto> songs;
};

// A counter of the account overview.
struct KugouMineCounterPayload {
    qint64 count = 0;
};

// One album the signed-in user collected.
struct KugouMineFavoriteAlbumDto {
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString singerId;
    QString singerName;
    QString intro;
    QString qualityLabel;
    QString publishTime;
    QString albumExtraId;
    qint64 songCount = 0;
};

struct KugouMineFavoriteAlbumPayload {
    qint64 total = 0;
    QList<KugouMineFavoriteAlbumDto> albums;
};

// One playlist of the signed-in user, self-made or collected.
struct KugouMinePlaylistDto {
    QString playlistId;
    QString playlistName;
    QString coverUrl;
    qint64 songCount = 0;
    QString intro;
    QString playlistExtraId;

    KugouMinePlaylistDto copyWith(const QString &cover) const
    {
        KugouMinePlaylistDto copy = *this;
        copy.coverUrl = cover;
        return copy;
    }
};

// A page of playlists: the total corrected for the hidden ones, and the reply's own count.
struct KugouMinePlaylistPayload {
    qint64 total = 0;
    QList<KugouMinePlaylistDto> playlists;
    qint64 rawCount = 0;
};

// A page of the user's favourite songs with the app's recent changes laid over it.
struct KugouMineFavoriteSongsPayload {
    qint64 total = 0;
    QStringList coverUrls;
    QList<KugouPlaylistSongDto> songs;
};

// Whether one song, album, playlist or singer is in the user's library, with its extra id there.
struct KugouFavoriteState {
    bool isFavorite = false;
    QString extraId;
};

// Why renaming or deleting a self-made playlist failed; screens show a message per code.
enum class KugouPlaylistMutationErrorCode { invalidPlaylistId, emptyPlaylistName, loginRequired, invalidPlaylistExtraId, renameFailed, deleteFailed };

inline QString kugouPlaylistMutationErrorCodeName(KugouPlaylistMutationErrorCode code)
{
    switch (code) {
    case KugouPlaylistMutationErrorCode::invalidPlaylistId: return QStringLiteral("invalidPlaylistId");
    case KugouPlaylistMutationErrorCode::emptyPlaylistName: return QStringLiteral("emptyPlaylistName");
    case KugouPlaylistMutationErrorCode::loginRequired: return QStringLiteral("loginRequired");
    case KugouPlaylistMutationErrorCode::invalidPlaylistExtraId: return QStringLiteral("invalidPlaylistExtraId");
    case KugouPlaylistMutationErrorCode::renameFailed: return QStringLiteral("renameFailed");
    case KugouPlaylistMutationErrorCode::deleteFailed: return QStringLiteral("deleteFailed");
    }
    return QString();
}

// "KugouPlaylistMutationErrorCode.<name>".
inline QString toString(KugouPlaylistMutationErrorCode code)
{
    return QStringLiteral("KugouPlaylistMutationErrorCode.") + kugouPlaylistMutationErrorCodeName(code);
}

// One singer the signed-in user follows.
struct KugouMineFavoriteSingerDto {
    QString singerId;
    QString singerName;
    QString avatarUrl;
};

struct KugouMineFavoriteSingerPayload {
    qint64 total = 0;
    QList<KugouMineFavoriteSingerDto> singers;
};
