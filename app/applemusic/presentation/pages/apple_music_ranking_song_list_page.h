/*
 * Declares the page that opens with a finished list of songs: constructor and open() both take the
 * title and songs, so no loading state appears in its interface.
 */
#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"
#include "applemusic/presentation/pages/apple_music_rank_song_list_view.h"

#include <QCoro/QCoroTask>

#include <memory>

// A forward declaration is enough because a shared_ptr member may name an incomplete type; files
// including this header need not pull in the service.
class AppleMusicService;

// The hot songs as a numbered list; a row plays its song, its more button opens the song's sheet.
class AppleMusicRankingSongListPage : public AppleMusicCollectionFrame {
    Q_OBJECT
public:
    AppleMusicRankingSongListPage(const QString &title, const QList<AppleMusicItem> &songs, QWidget *parent = nullptr);
    ~AppleMusicRankingSongListPage() override;
    static void open(QWidget *context, const QString &title, const QList<AppleMusicItem> &songs);

    const QList<AppleMusicItem> &songs() const { return m_songs; }
    AppleMusicRankSongListView *list() const { return m_list; }
    QWidget *emptyNote() const { return m_empty; }

    void _playSong(int row);
    QCoro::Task<> _showSongActionSheet(int row);

private:
    QList<AppleMusicItem> m_songs;
    std::shared_ptr<AppleMusicService> m_appleMusicService;
    AppleMusicRankSongListView *m_list;
    QWidget *m_empty;
};
