#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "kit/widgets/music/song_picker_sheet.h"
#include "kit/widgets/music/song_sheet_parts.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;

// The own-playlist picker, 420 high: the title and a create button over one row per playlist
// ("暂无自建歌单" without any). Creating asks for a name, creates, reloads and keeps the picker
// open; the button is inert while a creation runs.
class KugouPlaylistPickerSheet : public SongPickerSheet {
    Q_OBJECT
public:
    explicit KugouPlaylistPickerSheet(const QList<KugouMinePlaylist> &playlists, QWidget *parent = nullptr);
    QList<KugouMinePlaylist> playlists() const { return m_playlists; }
    bool creating() const { return m_creating; }
    QStringList rowTitles() const { return sheetRowNames(*this); }
    // A row's second line: its song count ("3首"), "自建歌单" while it has none.
    static QString subtitleFor(const KugouMinePlaylist &playlist);
    // The own playlists that may receive songs: page 1 of 40, the favourite containers left out.
    static QCoro::Task<ServiceResult<QList<KugouMinePlaylist>>> loadPlaylists();
    QCoro::Task<> _handleCreatePlaylist();
    // How the name is asked; tests answer it themselves.
    using NameAsker = std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString title)>;
    static void setNameAskerForTesting(NameAsker asker) { standInForTesting<NameAsker>() = std::move(asker); }

private:
    QList<KugouMinePlaylist> m_playlists;
    bool m_creating = false;
    QAbstractButton *m_create = nullptr;
};
