#pragma once

#include "data/models/music_model.h"
#include "data/models/playlist_response.h"
#include "kit/widgets/music/loading_picker_sheet.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>


// A playlist's cover from the song paths the device names for it: the default picture without
// paths, one cover for one path, a 2 x 2 grid of the first four for more (music notes in empty cells).
class PlaylistCoverWidget : public QWidget {
    Q_OBJECT
public:
    PlaylistCoverWidget(const QStringList &coverUrls, int size = 48, int borderRadius = 8, QWidget *parent = nullptr);

    // What the cover draws: the addresses of its cells, empty for the default picture; a cell
    // without a path is an empty text.
    static QStringList cellUrls(const QStringList &coverUrls, const QString &baseUrl);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_cells;
    int m_size;
    int m_radius;
};

// The add-to-playlist picker: the device's playlists, loaded afresh each time it opens; a tap
// closes the sheet, then hands the playlist id to the caller, which adds the song itself.
class PlaylistSelectionBottomSheet : public LoadingPickerSheet<PlaylistItem> {
    Q_OBJECT
public:
    static void show(QWidget *context, const MusicModel &music, std::function<void(qint64 playlistId)> onPlaylistSelected);

    explicit PlaylistSelectionBottomSheet(const MusicModel &music, QWidget *parent = nullptr);
    QString errorMessage() const { return errorText(); }
    const QList<PlaylistItem> &playlists() const { return items(); }
    QSize sizeHint() const override;

Q_SIGNALS:
    // The playlist of the row chosen, by its id.
    void chosen(qint64 playlistId);

protected:
    void loadStarted() override { fitList(); }
    void loadEnded() override { fitList(); }

private:
    // The list's place takes the height of what it shows.
    void fitList();
};

// Asks for a name and creates a playlist on the device; true when the device accepted it.
class LocalPlaylistCreator {
public:
    static QCoro::Task<bool> show(QWidget *context);
};
