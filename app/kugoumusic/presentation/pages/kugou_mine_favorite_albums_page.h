#pragma once

#include "kugoumusic/data/models/kugou_mine_favorite_models.h"
#include "kugoumusic/presentation/pages/kugou_mine_list_page_base.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouMusicHomeService;
class KugouSongRowsView;

// The collected albums, 40 a page; a tap opens the album and the list reloads on return.
class KugouMineFavoriteAlbumsPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    KugouMineFavoriteAlbumsPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> service = {}, QWidget *parent = nullptr);
    ~KugouMineFavoriteAlbumsPage() override;

    static constexpr int kPageSize = 40;
    const QList<KugouMineFavoriteAlbum> &albums() const { return m_albums.items; }
    bool isLoading() const { return m_albums.load.isLoading(); }
    bool isLoadingMore() const { return m_albums.load.isLoadingMore(); }
    bool hasMore() const { return m_albums.load.hasMore(); }
    int nextPage() const { return m_albums.nextPage(); }
    qint64 total() const { return m_albums.total; }
    std::optional<QString> errorMessage() const { return m_albums.load.error(); }
    QString title() const;
    static QString subtitleFor(const KugouMineFavoriteAlbum &album);
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadAlbums(bool reset);
    QCoro::Task<> _openAlbumDetail(KugouMineFavoriteAlbum album);

protected:
    QCoro::Task<> refresh() override { return _loadAlbums(true); }
    void loadMore() override;

private:
    void refreshView();

    std::shared_ptr<KugouMusicHomeService> m_service;
    KugouMineLists::PagedEntries<KugouMineFavoriteAlbum> m_albums;
    KugouSongRowsView *m_rows = nullptr;
};
