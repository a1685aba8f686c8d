#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "data/repositories/paged_loader.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtWidgets/QListView>
#include "applemusic/presentation/widgets/apple_music_row_artwork.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"
#include "kit/widgets/music/track_list_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppleMusicGridView;
class AppleMusicService;

// One chart of the ranking tab as a grid: the row's items at once, then the chart again with
// up to 25 items. A failed reload keeps what is shown.
class AppleMusicRankingCollectionPage : public AppleMusicCollectionFrame {
    Q_OBJECT
public:
    static constexpr int kLimit = 25;

    AppleMusicRankingCollectionPage(const QString &title, const QList<AppleMusicItem> &items, const QString &sectionKey,
                                    QWidget *parent = nullptr);
    ~AppleMusicRankingCollectionPage() override;
    static void open(QWidget *context, const QString &title, const QList<AppleMusicItem> &items, const QString &sectionKey);

    const QList<AppleMusicItem> &items() const { return m_items; }
    bool isLoading() const { return m_load.isLoading(); }
    // The failed load as the page shows it.
    std::optional<QString> errorMessage() const;
    AppleMusicGridView *grid() const { return m_grid; }
    StateView *states() const { return m_states; }

    QCoro::Task<> _loadItems();
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> _loadItemsBySectionKey(QString sectionKey);
    void _handleItemTap(const AppleMusicItem &item);

private:
    void render();

    QString m_sectionKey;
    QList<AppleMusicItem> m_inputItems;
    QList<AppleMusicItem> m_items;
    std::shared_ptr<AppleMusicService> m_service;
    // A reload supersedes the one running: its answer is dropped.
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
    AppleMusicGridView *m_grid;
    StateView *m_states;
};

// The hot songs in chart order as numbered rows.
class AppleMusicRankSongListModel : public TrackListModel, public AppleMusicRowArtwork {
    Q_OBJECT
public:
    explicit AppleMusicRankSongListModel(QObject *parent = nullptr);
    void setSongs(const QList<AppleMusicItem> &songs);
    const QList<AppleMusicItem> &songs() const { return m_songs; }
    QImage artwork(int row, const QSize &devicePixels) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<AppleMusicItem> m_songs;
    AppleMusicRowCovers m_covers;
};

// The numbered list inside the page's scrolling list: as high as its rows.
class AppleMusicRankSongListView : public QListView {
    Q_OBJECT
public:
    explicit AppleMusicRankSongListView(QWidget *parent = nullptr);
    AppleMusicRankSongListModel *songModel() const { return m_model; }
    void setSongs(const QList<AppleMusicItem> &songs);

Q_SIGNALS:
    void rowTapped(int row);
    void moreTapped(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppleMusicRankSongListModel *m_model;
};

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
