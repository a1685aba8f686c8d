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
class KugouSingerRowsView;

// The followed singers, 50 a page; a tap opens the singer and the list reloads on return.
class KugouMineFavoriteSingersPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    KugouMineFavoriteSingersPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> service = {}, QWidget *parent = nullptr);
    ~KugouMineFavoriteSingersPage() override;

    static constexpr int kPageSize = 50;
    const QList<KugouMineFavoriteSinger> &singers() const { return m_singers.items; }
    bool isLoading() const { return m_singers.load.isLoading(); }
    bool isLoadingMore() const { return m_singers.load.isLoadingMore(); }
    bool hasMore() const { return m_singers.load.hasMore(); }
    int nextPage() const { return m_singers.nextPage(); }
    qint64 total() const { return m_singers.total; }
    std::optional<QString> errorMessage() const { return m_singers.load.error(); }
    QString title() const;
    KugouSingerRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadSingers(bool reset);
    QCoro::Task<> _openSingerDetail(KugouMineFavoriteSinger singer);

protected:
    QCoro::Task<> refresh() override { return _loadSingers(true); }
    void loadMore() override;

private:
    void refreshView();

    std::shared_ptr<KugouMusicHomeService> m_service;
    KugouMineLists::PagedEntries<KugouMineFavoriteSinger> m_singers;
    KugouSingerRowsView *m_rows = nullptr;
};
