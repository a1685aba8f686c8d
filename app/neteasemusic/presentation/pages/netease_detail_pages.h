#pragma once

#include "neteasemusic/data/models/netease_open_api_card.h"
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

class NetEasePlaylistDetailPage : public NetEaseDetailPlaceholder {
    Q_OBJECT
public:
    NetEasePlaylistDetailPage(const NetEaseOpenApiCard &card, std::optional<bool> initialCollected, bool isCreatedByUser,
                              QWidget *parent = nullptr);
};

class NetEaseAlbumDetailPage : public NetEaseDetailPlaceholder {
    Q_OBJECT
public:
    NetEaseAlbumDetailPage(const NetEaseOpenApiCard &card, bool isDailyRecommendEntry, QWidget *parent = nullptr);
    bool isDailyRecommendEntry() const { return m_daily; }

private:
    bool m_daily;
};

class NetEaseArtistDetailPage : public NetEaseDetailPlaceholder {
    Q_OBJECT
public:
    explicit NetEaseArtistDetailPage(const NetEaseOpenApiCard &card, QWidget *parent = nullptr);
};

class NetEaseToplistDetailPage : public NetEaseDetailPlaceholder {
    Q_OBJECT
public:
    explicit NetEaseToplistDetailPage(const NetEaseOpenApiCard &card, QWidget *parent = nullptr);
};
