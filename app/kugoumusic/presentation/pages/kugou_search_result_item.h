#pragma once

#include "kugoumusic/data/models/kugou_search_result_models.h"

#include <QtCore/QString>

#include <optional>
#include <utility>

// The tabs of the Kugou search results, in the order of the tab strip.
enum class KugouSearchTab { composite, songs, albums, playlists, singers };
// The kinds of one result row.
enum class KugouSearchResultType { song, album, playlist, singer };

// One result row's content, with the record it came from.
struct KugouSearchResultItem {
    QString id;
    KugouSearchResultType type = KugouSearchResultType::song;
    QString title;
    QString subtitle;
    QString imageUrl;
    QString qualityLabel;
    std::optional<KugouSong> song;
    std::optional<KugouSearchAlbum> album;
    std::optional<KugouSearchPlaylist> playlist;
    std::optional<KugouSearchSinger> singer;
};

// A row of the result list: a result, or a "see more" row that opens a kind's tab.
struct KugouSearchListItem {
    std::optional<KugouSearchResultItem> result;
    std::optional<KugouSearchResultType> moreType;
    QString moreLabel;
    static KugouSearchListItem ofResult(KugouSearchResultItem item) { return {std::move(item), std::nullopt, QString()}; }
    static KugouSearchListItem ofMore(KugouSearchResultType type, QString label) { return {std::nullopt, type, std::move(label)}; }
};
