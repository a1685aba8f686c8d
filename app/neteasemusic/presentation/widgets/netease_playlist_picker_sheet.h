#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "kit/widgets/music/song_picker_sheet.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

// The picker of the user's own playlists: 420 high, 48 x 48 covers.
class NetEasePlaylistPickerSheet : public SongPickerSheet {
    Q_OBJECT
public:
    explicit NetEasePlaylistPickerSheet(const QList<NetEaseCard> &playlists, QWidget *parent = nullptr);
};
