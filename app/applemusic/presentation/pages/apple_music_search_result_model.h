/*
 * Declares a list model that keeps its own list of AppleMusicItem and serves it as rows, combining
 * a marked-track model with the row artwork interface.
 */
#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_marked_track_model.h"
#include "applemusic/presentation/widgets/apple_music_row_artwork.h"

#include <QtCore/QList>

// The result rows of a committed search; the playing mark follows MusicProvider.
class AppleMusicSearchResultModel : public AppleMusicMarkedTrackModel, public AppleMusicRowArtwork {
    Q_OBJECT
public:
    explicit AppleMusicSearchResultModel(QObject *parent = nullptr);
    void setItems(const QList<AppleMusicItem> &items);
    // A reference to the model's own list, not a snapshot: copy it if it must outlast the model or
    // a later setItems.
    const QList<AppleMusicItem> &items() const { return m_items; }
    bool isPlaying(int row) const;
    QImage artwork(int row, const QSize &devicePixels) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<AppleMusicItem> m_items;
};
