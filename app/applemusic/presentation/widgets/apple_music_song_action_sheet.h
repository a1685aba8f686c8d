#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "kit/widgets/music/song_action_option.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "kit/widgets/music/loading_picker_sheet.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppleMusicService;

// What the rows of a song's (or an album's, a playlist's, an artist's) sheet do, in their order:
// add to the library, to one of the user's playlists, to the current playlist, then the artist's
// and the album's pages, and the rows a page adds after them. A row without its action is left
// out. Each label is a Chinese literal shown in the active language; each icon is drawn white (a
// built-in mark stands in when the asset is missing).
struct AppleMusicSongSheetActions {
    std::function<void()> addToLibrary;
    std::function<void()> addToMyPlaylist;
    std::function<void()> addToCurrentPlaylist;
    std::function<void()> openArtist;
    std::function<void()> openAlbum;
    QList<SongActionOption> more;
};

// The sheet's content: the song's header and one row per option. A row closes the sheet first;
// its action runs once the sheet has gone, so whatever it reports lands on the page below.
class _AppleMusicSongActionSheet : public SongActionSheet {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kRowHeight = 52;

    _AppleMusicSongActionSheet(const QString &title, const QString &subtitle, const QString &artworkUrl,
                               const QList<SongActionOption> &options, QWidget *parent = nullptr);
    int rowCount() const { return int(rows().size()); }
    QWidget *row(int index) const;
};

// Opens the sheet over context and runs the chosen option's action after the sheet has closed.
// Completes when the sheet has closed.
QCoro::Task<> showAppleMusicSongActionSheet(QWidget *context, QString title, QString subtitle, QString artworkUrl,
                                            AppleMusicSongSheetActions actions);

// The user's library playlists to add a song to: loading, an error with "重试", empty, or the list.
class _AppleMusicPlaylistPickerSheet : public LoadingPickerSheet<AppleMusicItem> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    static constexpr double kMaxHeightFraction = 0.68;

    _AppleMusicPlaylistPickerSheet(AppleMusicService *service, const QString &title, const QString &subtitle, const QString &artworkUrl,
                                   int maxHeight, QWidget *parent = nullptr);

    const QList<AppleMusicItem> &playlists() const { return items(); }
    QSize sizeHint() const override;

    QCoro::Task<> _loadPlaylists() { return reload(); }

protected:
    void loadEnded() override;

private:
    int m_maxHeight;
};

// The playlist chosen, or none when the picker was closed (cross, scrim, drag, Escape).
QCoro::Task<std::optional<AppleMusicItem>> showAppleMusicPlaylistPickerSheet(QWidget *context, AppleMusicService *service, QString title,
                                                                            QString subtitle, QString artworkUrl);
