#pragma once

#include "neteasemusic/data/models/netease_open_api_card.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_playlist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_toplist_detail_page.h"
#include "presentation/widgets/common/placeholder_page.h"

#include <optional>

// The cloud-music detail, collection and search pages. Until they are built each is a
// placeholder page that takes its arguments and shows the card's title and cover.
class NetEaseDetailPlaceholder : public PlaceholderPage {
    Q_OBJECT
public:
    NetEaseDetailPlaceholder(const QString &objectName, const NetEaseOpenApiCard &card, QWidget *parent = nullptr);
    const NetEaseOpenApiCard &card() const { return m_card; }

private:
    NetEaseOpenApiCard m_card;
};

class NetEaseArtistDetailPage : public NetEaseDetailPlaceholder {
    Q_OBJECT
public:
    explicit NetEaseArtistDetailPage(const NetEaseOpenApiCard &card, QWidget *parent = nullptr);
};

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
