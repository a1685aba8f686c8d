/*
 * Album grid: the constructor fixes kind and count and starts the load.
 */
#pragma once

#include "neteasemusic/presentation/pages/netease_mine_collection_page.h"

class NetEaseMineAlbumCollectionPage : public NetEaseMineCollectionPage {
    Q_OBJECT
public:
    explicit NetEaseMineAlbumCollectionPage(int count, QWidget *parent = nullptr);
};
