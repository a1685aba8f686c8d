/*
 * Serves a list of songs as flat rows whose position comes from their place in the list, and hands
 * out their artwork through a row cover helper.
 */
#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_row_artwork.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"
#include "kit/widgets/music/track_list_model.h"

#include <QtCore/QList>

// The hot songs in chart order as numbered rows.
class AppleMusicRankSongListModel : public TrackListModel, public AppleMusicRowArtwork {
    Q_OBJECT
public:
    explicit AppleMusicRankSongListModel(QObject *parent = nullptr);
    void setSongs(const QList<AppleMusicItem> &songs);
    const QList<AppleMusicItem> &songs() const { return m_songs; }
    // A row outside the list is looked up as a default item, so it does not index past the end.
    QImage artwork(int row, const QSize &devicePixels) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<AppleMusicItem> m_songs;
    AppleMusicRowCovers m_covers;
};
