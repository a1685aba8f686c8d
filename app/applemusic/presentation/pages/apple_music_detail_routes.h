#pragma once

#include "applemusic/data/models/apple_music_item.h"

class QWidget;

// Where an Apple Music item leads: each opener pushes a new page with the item on the nearest
// navigator of context.
namespace AppleMusicDetailRoutes {

void openAlbum(QWidget *context, const AppleMusicItem &album);
void openPlaylist(QWidget *context, const AppleMusicItem &playlist);
void openArtist(QWidget *context, const AppleMusicItem &artist);

} // namespace AppleMusicDetailRoutes
