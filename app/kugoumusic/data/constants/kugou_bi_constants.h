#pragma once

// The pages and elements the app names in its Kugou usage events, with the ids and names Kugou
// expects for them.
struct KugouBiPage {
    const char *pageId;
    const char *pageName;
};

struct KugouBiElement {
    const char *elemId;
    const char *elemName;
};

namespace KugouBiPages {
// The recommend tab of the Kugou music page, also for a tab index out of range.
inline constexpr KugouBiPage recomTab{"RecomTab", "推荐页"};
inline constexpr KugouBiPage categoryTab{"CategoryTab", "分类曲库"};
inline constexpr KugouBiPage curatedTab{"CuratedTab", "甄选专辑"};
inline constexpr KugouBiPage userCenter{"UserCenter", "我页"};
// The search page before a search, and its results.
inline constexpr KugouBiPage search{"Search", "搜索主页"};
inline constexpr KugouBiPage searchResult{"SearchResult", "搜索结果页"};
inline constexpr KugouBiPage albumDetail{"AlbumDetail", "专辑详情页"};
inline constexpr KugouBiPage artistDetail{"ArtistDetail", "歌手详情页"};
// A catalogue playlist; a self-built or favourite playlist is userPlaylist.
inline constexpr KugouBiPage playlistDetail{"PlaylistDetail", "歌单详情页"};
inline constexpr KugouBiPage userPlaylist{"UserPlaylist", "歌单"};
// Favourite actions on songs, and on albums when the caller names no page.
inline constexpr KugouBiPage userFavorite{"UserFavorite", "我的收藏"};
} // namespace KugouBiPages

namespace KugouBiElements {
inline constexpr KugouBiElement recomTab{"RecomTab", "推荐页"};
inline constexpr KugouBiElement categoryTab{"CategoryTab", "分类曲库"};
inline constexpr KugouBiElement curatedTab{"CuratedTab", "甄选专辑"};
inline constexpr KugouBiElement userCenter{"UserCenter", "我页"};
// The search entry of the Kugou top bar, or a search submitted on the search page.
inline constexpr KugouBiElement search{"Search", "搜索"};
inline constexpr KugouBiElement sug{"Sug", "搜索提示词"};
inline constexpr KugouBiElement searchHistory{"SearchHistory", "搜索历史"};
inline constexpr KugouBiElement comprehensive{"Comprehensive", "综合"};
// A results tab, or a result of that kind opened.
inline constexpr KugouBiElement song{"Song", "单曲"};
inline constexpr KugouBiElement singer{"Singer", "歌手"};
inline constexpr KugouBiElement album{"Album", "专辑"};
inline constexpr KugouBiElement playlist{"Playlist", "歌单"};
inline constexpr KugouBiElement fav{"Fav", "收藏"};
inline constexpr KugouBiElement unFav{"UnFav", "取消收藏"};
// No element: a page exposure.
inline constexpr KugouBiElement none{"", ""};
} // namespace KugouBiElements
