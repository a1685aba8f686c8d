#pragma once

// Every path of the Kugou open API that the app posts to, relative to the endpoint setting.
// Each is a signed JSON POST; the operation that sends it says what it reads of the reply.
namespace KugouOpenApiPaths {

// SMS code and SMS sign-in.
inline constexpr char userMobileCode[] = "/user/mobile/code";
inline constexpr char userLogin[] = "/user/login";
// The membership purchase page address.
inline constexpr char vipBuyPageQuery[] = "/vip/buypage/query";
// The text of the Kugou entry tile.
inline constexpr char configEntryContent[] = "/config/entry_content";
// Home recommendation and categories.
inline constexpr char recommendHome[] = "/recommend/home";
inline constexpr char categoryList[] = "/category/list";
inline constexpr char categorySongs[] = "/category/songs";
inline constexpr char categoryAlbums[] = "/category/albums";
// Curated albums and their tags.
inline constexpr char perfectionAlbumTags[] = "/perfection_album/tags";
inline constexpr char perfectionAlbumSearch[] = "/perfection_album/search";
// Album detail and playlist songs.
inline constexpr char albumSongs[] = "/album/songs";
inline constexpr char playlistSongs[] = "/playlist/songs";
// Singer profile, songs and albums.
inline constexpr char singerInfos[] = "/singer/infos";
inline constexpr char singerSongs[] = "/singer/songs";
inline constexpr char singerAlbums[] = "/singer/albums";
// Search and search hints.
inline constexpr char searchSong[] = "/search/song";
inline constexpr char searchSinger[] = "/search/singer";
inline constexpr char searchAlbum[] = "/search/album";
inline constexpr char searchPlaylist[] = "/search/playlist";
inline constexpr char searchComposite[] = "/search/composite";
inline constexpr char searchTips[] = "/search/tips";
// The signed-in user's profile and recent plays.
inline constexpr char userInfo[] = "/user/info";
inline constexpr char playHistoryGet[] = "/playhistory/get";
// Own and collected playlists, playlist songs, favourite songs.
inline constexpr char favoriteSelfList[] = "/favorite/self/list";
inline constexpr char favoriteOtherList[] = "/favorite/other/list";
inline constexpr char favoriteSong[] = "/favorite/song";
// Collected albums and followed singers.
inline constexpr char favoriteAlbumList[] = "/favorite/album/list";
inline constexpr char favoriteSingerList[] = "/favorite/singer/list";
// Favourite and playlist changes.
inline constexpr char favoriteOperSong[] = "/favorite/oper/song";
inline constexpr char favoriteOperAlbum[] = "/favorite/oper/album";
inline constexpr char favoriteOperPlaylist[] = "/favorite/oper/playlist";
inline constexpr char favoriteOperSinger[] = "/favorite/oper/singer";
inline constexpr char favoriteAddList[] = "/favorite/add/list";
inline constexpr char favoriteModifyList[] = "/favorite/modify/list";
inline constexpr char favoriteDeleteList[] = "/favorite/delete/list";
// Profile changes.
inline constexpr char userUploadAvatar[] = "/user/upload_avatar";
inline constexpr char userUpdatePic[] = "/user/update_pic";
inline constexpr char userUpdateNickname[] = "/user/update_nickname";

} // namespace KugouOpenApiPaths
