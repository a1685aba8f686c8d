#pragma once

#include "kugoumusic/data/services/kugou_catalogue_reads.h"
#include "kugoumusic/data/services/kugou_favorite_actions.h"
#include "kugoumusic/data/services/kugou_mine_account.h"

// The Kugou catalogue, search and account reads of one page. Every call first makes sure the
// player's credentials are loaded and then sends one signed POST; a reply that says the login
// is no longer valid clears the stored login and fails as signedOut, every other failure is a
// request error (HttpException). Each page creates its own instance, held in a
// shared_ptr: every request coroutine keeps the service alive until it ends, because a page can
// close while one of its requests is still waiting for the network. The parts,
// one per job, share the one signed client.
class KugouMusicHomeService : public KugouCatalogueReads, public KugouMineAccount, public KugouFavoriteActions {
public:
    KugouMusicHomeService();
    ~KugouMusicHomeService() override;
};
