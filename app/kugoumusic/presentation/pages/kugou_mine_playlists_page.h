#pragma once

#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/presentation/pages/kugou_mine_list_page_base.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class KugouMusicHomeService;
class KugouSongRowsView;
class QPushButton;

// The user's own or collected playlists (see the Mine tab's mode).
enum class KugouMinePlaylistMode { self, favorite };

// The user's playlists in two tabs, 40 at a time, with + to create one on the created tab. An
// own playlist that changed on its page reloads the list and tells the opener.
class KugouMinePlaylistsPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    // A tab's list; it reads as loaded once a first page came, and a tab loads on its first visit.
    using Bucket = KugouMineLists::PagedEntries<KugouMinePlaylist>;
    using Changed = std::function<QCoro::Task<>()>;
    static constexpr int kPageSize = 40;

    KugouMinePlaylistsPage(KugouMinePlaylistMode initialMode, qint64 selfCount, qint64 favoriteCount, Changed onPlaylistsChanged,
                           std::shared_ptr<KugouMusicHomeService> service = {}, QWidget *parent = nullptr);
    ~KugouMinePlaylistsPage() override;

    const Bucket &bucket(KugouMinePlaylistMode mode) const { return mode == KugouMinePlaylistMode::favorite ? m_favorite : m_self; }
    bool isCreating() const { return m_creating; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *tabButton(KugouMinePlaylistMode mode) const { return mode == KugouMinePlaylistMode::favorite ? m_favoriteTab : m_selfTab; }
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadMode(KugouMinePlaylistMode mode, bool refresh);
    void _selectMode(KugouMinePlaylistMode mode);
    QCoro::Task<> _openPlaylistDetail(KugouMinePlaylist playlist);
    QCoro::Task<> _showCreatePlaylistDialog();

    using NameDialog = std::function<QCoro::Task<std::optional<QString>>(QWidget *)>;
    static void setNameDialogForTesting(NameDialog dialog);

protected:
    QCoro::Task<> refresh() override { return _loadMode(m_mode, true); }
    void loadMore() override;

private:
    Bucket &stateFor(KugouMinePlaylistMode mode) { return mode == KugouMinePlaylistMode::favorite ? m_favorite : m_self; }
    void refreshView();

    std::shared_ptr<KugouMusicHomeService> m_service;
    Changed m_changed;
    KugouMinePlaylistMode m_mode;
    Bucket m_self;
    Bucket m_favorite;
    bool m_creating = false;
    QPushButton *m_add = nullptr;
    QPushButton *m_selfTab = nullptr;
    QPushButton *m_favoriteTab = nullptr;
    QWidget *m_addSpinner = nullptr;
    KugouSongRowsView *m_rows = nullptr;
};
