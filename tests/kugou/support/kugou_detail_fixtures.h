#pragma once

#include "kugou/support/kugou_open_api_fake.h"

#include <QtCore/QString>

namespace kugoufake {

// The album and playlist pages' answers of the fake, from the service's side:
// - every album has 45 songs, answered 20, 20 and 5 by "page", the songs nested under
//   data.album.songs with the album's singer ("s501" Mira Vale; "a103" names none); album "a202"
//   carries an album extra id and is among the collected albums;
// - catalogue playlists (any id but the recommend tab's previews pl404 to pl406) have 95 songs,
//   40 from "begin_idx", the smart order (sort 1) reversed;
// - the signed-in user's own playlists: the two favourite containers, "周末自建" (3 songs, extra
//   id "ue1"), "Road Trip" (45 songs), "空歌单" (none, no extra id); the collected "Jazz Nights"
//   ("fp1", count 40, every page full);
// - favourite operations, playlist creation, renames and deletes succeed, except a name or an
//   extra id containing "拒绝" / "refuse", which is refused;
// - the singer search knows "Ana Reyes" (id s777), and "Nobody" without an id.
void installDetailPageRoutes(KugouOpenApiFake &fake, const QString &imageBase);

} // namespace kugoufake
