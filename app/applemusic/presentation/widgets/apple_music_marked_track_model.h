#pragma once

#include "kit/widgets/music/track_list_model.h"

#include <QtCore/QPointer>

class MusicProvider;

// A song list whose playing marks follow the app's playback state: its changes repaint the
// marks, never rebuild the rows.
class AppleMusicMarkedTrackModel : public TrackListModel {
    Q_OBJECT
public:
    using TrackListModel::TrackListModel;
    void setProvider(MusicProvider *provider);

protected:
    QPointer<MusicProvider> m_provider;
};
