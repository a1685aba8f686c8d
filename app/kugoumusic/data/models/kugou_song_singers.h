#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The singers a song's rows lead to: its singer list, else the singers its one singer text names
// (the song's singer id on the first), else its singer id alone; each once (by id, or without one
// by its name in any letter case), trimmed, none with neither an id nor a name.
QList<KugouSongSinger> kugouSongSingers(const QString &singerId, const QString &singerName, const QList<KugouSongSinger> &singers);
