/*
 * Declares a library tab whose load() override forwards the force flag to _loadAlbumList, so both
 * names start the same coroutine.
 */
#pragma once

#include "screens/library/library_index_tab.h"

#include <QCoro/QCoroTask>

#include <optional>

struct AlbumSummaryItem;

// Every album of the player's library; a tap opens the album's songs.
class AlbumsTab : public LibraryIndexTab {
    Q_OBJECT
public:
    struct Params {
        std::optional<QString> deviceSn;
        int refreshCounter = 0;
        bool isGridMode = false;
    };
    explicit AlbumsTab(const Params &params, QWidget *parent = nullptr);
    void update(const Params &params);

    // QCoro tasks are eager: the body runs from the call up to its first suspension, whether or
    // not the returned task is awaited.
    QCoro::Task<> _loadAlbumList(bool force);
    void _navigateToAlbumSongs(int row);
    static LibraryEntry _albumToMap(const AlbumSummaryItem &item);

protected:
    QString loadingMessage() const override;
    QWidget *buildEmptyState() override;
    QCoro::Task<> load(bool force) override { return _loadAlbumList(force); }

private:
    Params m_params;
    CardDelegate *m_card;
    CardDelegate *m_gridCard;
};

