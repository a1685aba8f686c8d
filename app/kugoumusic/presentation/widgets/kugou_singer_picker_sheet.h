#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"
#include "kit/widgets/music/song_picker_sheet.h"
#include "kit/widgets/music/song_sheet_parts.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

// The singer picker: 64 per singer plus 120, held to 220..460.
class KugouSingerPickerSheet : public SongPickerSheet {
    Q_OBJECT
public:
    explicit KugouSingerPickerSheet(const QList<KugouSongSinger> &singers, QWidget *parent = nullptr);
    static int heightFor(int singerCount);
    QStringList rowNames() const { return sheetRowNames(*this); }
};
