/*
 * Shows the songs at full height and turns clicks and keys into row signals, leaving the wheel to
 * the scrolling page around it.
 */
#pragma once

#include "applemusic/presentation/pages/apple_music_rank_song_list_model.h"

#include <QtWidgets/QListView>

// The numbered list inside the page's scrolling list: as high as its rows.
class AppleMusicRankSongListView : public QListView {
    Q_OBJECT
public:
    explicit AppleMusicRankSongListView(QWidget *parent = nullptr);
    AppleMusicRankSongListModel *songModel() const { return m_model; }
    void setSongs(const QList<AppleMusicItem> &songs);

Q_SIGNALS:
    // Rows count from 0, so the song numbered 1 is sent as row 0.
    void rowTapped(int row);
    void moreTapped(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Created with the view as its parent, which deletes it.
    AppleMusicRankSongListModel *m_model;
};
