#pragma once

// The cloud-music detail pages, in one include for the tabs and pages that open them.
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_playlist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_toplist_detail_page.h"
