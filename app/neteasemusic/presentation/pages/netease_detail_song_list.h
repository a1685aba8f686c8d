#pragma once

#include "neteasemusic/presentation/pages/netease_painted_rows.h"
#include "neteasemusic/presentation/pages/netease_track_list_model.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QColor>

#include <functional>

class QAccessibleInterface;

// The song rows of a detail page, painted in one widget from the rows' model with the track
// row painter in the service's look: per row the cover with its playback mark (or the rank column
// with the mark in it), the name, the heart, the tags and the artist line, and the more button.
// A click activates a row, the more button, a right-click or the Menu key asks for its sheet;
// hover and the keyboard's row are lit. A playback change repaints only the rows whose mark
// changed.
class NetEaseDetailSongList : public NetEasePaintedRows {
    Q_OBJECT
public:
    using Options = NetEaseTrackListModel::Options;
    explicit NetEaseDetailSongList(QWidget *parent = nullptr);
    ~NetEaseDetailSongList() override;

    NetEaseTrackListModel *model() const { return m_model; }
    void setSpacing(int spacing);
    void clear();
    void append(const QList<NetEasePlaylistSong> &songs, const std::function<Options(int)> &options);
    int count() const { return int(m_tops.size()); }
    const NetEasePlaylistSong &song(int row) const { return m_model->row(row).song; }
    QStringList tags(int row) const { return m_model->row(row).tags; }
    NetEasePlaybackVisualState state(int row) const { return m_model->row(row).state; }
    QRect rowRect(int row) const override;
    QRect moreRect(int row) const override;
    int rowAt(const QPoint &pos) const override;
    void setFocusedRow(int row);
    // The lit row follows the rows scrolled under a still mouse.
    void syncHover();
    // How many rows show their cover picture.
    int loadedCovers() const { return m_model->loadedCovers(); }
    // The rank's colour (the playing red for 1 to 3, else the grey).
    static QColor rankColor(int rank);
    // The service's look of the rows, in the current style, with the row's cover radius.
    static TrackRowLook rowLook(int coverRadius);
    void refreshMarks() override;
    // The row as assistive tools see it: a list item named by the song.
    QAccessibleInterface *accessibleRow(int row) const;

protected:
    bool hasMovingMarks() const override { return !m_active.isEmpty(); }
    void repaintMarks(bool barsMoved) override;
    void paintEvent(QPaintEvent *event) override;
    QString cutTitle(int row) const override;

private:
    int rowHeight(int row) const { return m_model->row(row).options.height; }
    QRect markRect(int row) const;
    QRect textRect(int row) const;
    void updateHeight();
    NetEaseTrackListModel *m_model;
    // The top of each row.
    QList<int> m_tops;
    QSet<int> m_active;
    int m_spacing = 20;
    mutable QHash<int, unsigned> m_accessibleRows;
};
