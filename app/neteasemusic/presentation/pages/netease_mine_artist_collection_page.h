/*
 * Artist grid: the constructor fixes kind and count and starts the load.
 */
#pragma once

#include "neteasemusic/presentation/pages/netease_mine_collection_page.h"

class NetEaseMineArtistCollectionPage : public NetEaseMineCollectionPage {
    Q_OBJECT
public:
    explicit NetEaseMineArtistCollectionPage(int count, QWidget *parent = nullptr);
};
