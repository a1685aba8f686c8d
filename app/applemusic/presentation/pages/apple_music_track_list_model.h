#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/presentation/widgets/apple_music_marked_track_model.h"
#include "applemusic/presentation/widgets/apple_music_row_artwork.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QImage>

// A list of tracks (album and playlist pages); the rows the player plays are marked from
// MusicProvider, whose changes repaint the marks without rebuilding the rows.
class AppleMusicTrackListModel : public AppleMusicMarkedTrackModel, public AppleMusicRowArtwork {
    Q_OBJECT
public:
    explicit AppleMusicTrackListModel(QObject *parent = nullptr);
    void setTracks(QList<AppleMusicTrack> tracks);
    const QList<AppleMusicTrack> &tracks() const { return m_tracks; }

    // The artist a row shows and the playing rule reads: the artist name, else the subtitle.
    static QString rowArtist(const AppleMusicTrack &track);
    // The playlist row's second line: album " · " artist, or whichever of the two there is.
    static QString playlistSubtitle(const AppleMusicTrack &track);
    bool isPlaying(int row) const;
    QImage artwork(int row, const QSize &devicePixels) const override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<AppleMusicTrack> m_tracks;
    AppleMusicRowCovers m_covers;
};
