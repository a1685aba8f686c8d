#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/presentation/pages/apple_music_track_list_page.h"

#include <optional>

class QLabel;

// One playlist, of the catalogue or the user's library: its header, its tracks, and plays of
// them on the player. Plays go out at once (no sign-in check) and a refused one is reported.
class AppleMusicPlaylistDetailPage : public AppleMusicTrackListPage {
    Q_OBJECT
public:
    explicit AppleMusicPlaylistDetailPage(AppleMusicItem playlist, QWidget *parent = nullptr);
    ~AppleMusicPlaylistDetailPage() override;

    // The loaded record when there is one, else the opening record.
    const AppleMusicItem &_headerPlaylist() const { return m_loaded ? *m_loaded : m_opening; }
    // The header's storefront, else the opening record's, else "cn".
    QString _resolvePlaylistContentStorefront() const;

    void refresh() override;
    QCoro::Task<> _loadData();
    QCoro::Task<> _playTrackAtIndex(int index) override;
    QCoro::Task<> _playAllTracks();
    QCoro::Task<> _shufflePlayTracks();
    QCoro::Task<> _addPlaylistToLibrary();
    QCoro::Task<> _showPlaylistActionSheet();
    QCoro::Task<> _showTrackActionSheet(int index) override;
    QCoro::Task<> _addAllTracksToCurrentPlaylist();
    // The page's sheet subtitle ("歌单").
    QString sheetSubtitle() const;

protected:
    QWidget *_buildSecondLine(QWidget *parent) override;
    QCoro::Task<> _showPageActionSheet() override { return _showPlaylistActionSheet(); }
    QCoro::Task<> _playAllAction() override { return _playAllTracks(); }
    QCoro::Task<> _shuffleAction() override { return _shufflePlayTracks(); }
    QCoro::Task<> _addAction() override { return _addPlaylistToLibrary(); }
    bool _canPlayAll() const override { return _hasContent(); }
    QString _pageUrl() const override { return _headerPlaylist().url; }

private:
    AppleMusicPlaylistOptions playOptions(qint64 songMode = 0) const;
    QCoro::Task<> sendPlay(std::optional<qint64> startIndex, qint64 songMode);
    void updateHeader();

    AppleMusicItem m_opening;
    std::optional<AppleMusicItem> m_loaded;
    QLabel *m_curator = nullptr;
};
