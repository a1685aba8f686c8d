#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/presentation/pages/apple_music_detail_frame.h"
#include "applemusic/presentation/pages/apple_music_track_list_model.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "kit/widgets/music/track_list_model.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class MusicProvider;
struct AppleMusicSongSheetActions;
class QListView;

// An album's or a playlist's page: its tracks as one list as high as its rows; a row tap plays
// from it, its more button opens the track's sheet.
class AppleMusicTrackListPage : public AppleMusicDetailFrame {
    Q_OBJECT
public:
    // The page defaults of the tint.
    static constexpr QRgb kDefaultBase = 0xFF2F3135;
    static constexpr QRgb kDefaultBottom = 0xFF050506;

    const QList<AppleMusicTrack> &tracks() const;
    // The tracks' song ids for the player, in their order.
    QStringList songIds() const;
    // Adds one track to the player's current list, the page's web address its fallback target.
    QCoro::Task<> _addTrackToCurrentPlaylist(AppleMusicTrack track);
    virtual QCoro::Task<> _playTrackAtIndex(int index) = 0;
    virtual QCoro::Task<> _showTrackActionSheet(int index) = 0;

protected:
    // The rows' style and height, the subtitle they show when not the model's own, and the
    // words a failed tap is logged with.
    struct Rows {
        AppleMusicRows::Style style;
        int height;
        std::optional<TrackListModel::Subtitle> subtitle;
        QString logTag;
    };
    AppleMusicTrackListPage(Look look, Rows rows, QWidget *parent);

    QWidget *_buildContent(QWidget *parent) override;
    bool _hasContent() const override;
    void _layoutContent() override;
    void _bindProvider(MusicProvider *provider) override;
    void _clearContent() override;
    // A track's sheet as every track list offers it: to the library, to one of my playlists (the
    // sheet's subtitle with it), to the current list; tag names a failed action in the log.
    AppleMusicSongSheetActions trackSheetActions(const AppleMusicTrack &track, const QString &subtitle, const QString &tag);
    // The web address of the album or playlist shown.
    virtual QString _pageUrl() const = 0;

    QListView *m_list = nullptr;
    AppleMusicTrackListModel *m_model = nullptr;

private:
    Rows m_rows;
};
