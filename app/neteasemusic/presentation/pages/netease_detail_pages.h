#pragma once

#include "neteasemusic/data/models/netease_open_api_card.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_playlist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_toplist_detail_page.h"
#include "presentation/widgets/common/placeholder_page.h"

#include <optional>

// The cloud-music detail pages, and the collection and search pages (placeholders until they
// are built, taking their arguments).
enum class NetEaseMinePlaylistCollectionType { created, collected, recommend };

class NetEaseMinePlaylistCollectionPage : public PlaceholderPage {
    Q_OBJECT
public:
    NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType type, int count, QWidget *parent = nullptr);
    NetEaseMinePlaylistCollectionType type() const { return m_type; }

private:
    NetEaseMinePlaylistCollectionType m_type;
};

class NetEaseSearchPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit NetEaseSearchPage(QWidget *parent = nullptr);
};
