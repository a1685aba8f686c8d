#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/presentation/pages/apple_music_track_list_model.h"
#include "applemusic/presentation/pages/apple_music_track_list_page.h"

#include <optional>

using AppleMusicAlbumTrackModel = AppleMusicTrackListModel;

// One album of the catalogue: its tinted header, its tracks, and plays of them on the player.
class AppleMusicAlbumDetailPage : public AppleMusicTrackListPage {
    Q_OBJECT
public:
    explicit AppleMusicAlbumDetailPage(AppleMusicItem album, QWidget *parent = nullptr);
    ~AppleMusicAlbumDetailPage() override;

    static void open(QWidget *context, const AppleMusicItem &album);

    const AppleMusicItem &album() const { return m_album; }

    void refresh() override;
    QCoro::Task<> _loadTracks();
    // A row tap: plays the whole album from the row, once the player confirms its sign-in.
    QCoro::Task<> _playTrackAtIndex(int index) override;
    QCoro::Task<> _playAllTracks();
    QCoro::Task<> _shufflePlayTracks();
    QCoro::Task<> _addAlbumToLibrary();
    // The song actions: the album's own sheet (top bar) and a track's sheet (a row's more button).
    QCoro::Task<> _showAlbumActionSheet();
    QCoro::Task<> _showTrackActionSheet(int index) override;
    QCoro::Task<> _addAllTracksToCurrentPlaylist();
    // The artist link: the album's artist, found by its name.
    void _openArtistDetailFromAlbum();
    // The artist item the link opens: none when the album names no artist.
    std::optional<AppleMusicItem> _artistItemFromAlbum() const;

protected:
    QWidget *_buildSecondLine(QWidget *parent) override;
    QCoro::Task<> _showPageActionSheet() override { return _showAlbumActionSheet(); }
    QCoro::Task<> _playAllAction() override { return _playAllTracks(); }
    QCoro::Task<> _shuffleAction() override { return _shufflePlayTracks(); }
    QCoro::Task<> _addAction() override { return _addAlbumToLibrary(); }
    QString _pageUrl() const override { return m_album.url; }

private:
    AppleMusicItem m_album;
};
