#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "presentation/navigation/route.h"
#include "presentation/widgets/music/song_action_option.h"
#include "presentation/widgets/music/song_action_sheet.h"
#include "presentation/widgets/music/song_picker_sheet.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class QAbstractButton;

// One row of the Kugou song sheet (a Chinese label is shown in the active language).
using KugouSongActionSheetOption = SongActionOption;

// The sheet's song and, for the default rows, its album, singers and favourite state.
struct KugouSongActionSheetArgs : SongActionSheetArgs {
    QString albumId;
    QString albumName;
    QString singerId;
    QString singerName;
    QString songExtraId;
    bool isFavorite = false;
    std::function<void(bool wanted)> onFavoriteTap;
    std::function<void(const KugouSongSingerDto &)> onViewSingerTap;
    QList<KugouSongSingerDto> singers;
    bool useDefaultArtwork = false;
};

// A song's sheet: its cover, title (else "-"), singer (else "未知歌手"), album and singers.
template <typename Song>
KugouSongActionSheetArgs kugouSongSheetArgs(const Song &song)
{
    KugouSongActionSheetArgs args;
    args.coverUrl = song.coverUrl;
    args.subtitle = song.singerName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : song.singerName;
    args.title = song.songName.trimmed().isEmpty() ? QStringLiteral("-") : song.songName;
    args.songId = song.songId;
    args.albumId = song.albumId;
    args.albumName = song.albumName;
    args.singerId = song.singerId;
    args.singerName = song.singerName;
    args.singers = song.singers;
    return args;
}

// The song the default rows act on, trimmed when the sheet opens.
struct KugouSongActionContext {
    QString songId;
    QString title;
    QString subtitle;
    QString coverUrl;
    QString albumName;
    QString songExtraId;
};

// What the pages open from a song: the singer page (a stand-in with the singer's name until the
// singer pages are built) and the album page. Tests put their own openers here.
struct KugouSingerPageInputs {
    QString singerId;
    QString singerName;
    QString avatarUrl;
    QString intro;
};
struct KugouAlbumPageInputs {
    QString albumId;
    QString title;
    QString coverUrl;
    QString artistName;
    QString publishTime;
    QString qualityLabel;
    QString intro;
    QString albumExtraId;
};
namespace KugouDetailOpeners {
using SingerOpener = std::function<void(QWidget *context, const KugouSingerPageInputs &)>;
using AlbumOpener = std::function<void(QWidget *context, const KugouAlbumPageInputs &)>;
void openSinger(QWidget *context, const KugouSingerPageInputs &inputs);
void openAlbum(QWidget *context, const KugouAlbumPageInputs &inputs);
// An empty function restores the real page.
inline void setSingerOpenerForTesting(SingerOpener opener) { standInForTesting<SingerOpener>() = std::move(opener); }
inline void setAlbumOpenerForTesting(AlbumOpener opener) { standInForTesting<AlbumOpener>() = std::move(opener); }
// True when a test opener took the call.
bool _openAlbumOverride(QWidget *context, const KugouAlbumPageInputs &inputs);
} // namespace KugouDetailOpeners

// The actions behind the sheet's rows and the routines the Kugou pages share with it. Every
// message is shown only while the page that asked is still shown.
class KugouSongActions {
public:
    static QList<KugouSongActionSheetOption> optionsFor(QWidget *context, const KugouSongActionSheetArgs &args);

    static QCoro::Task<> _performAddToCurrentPlaylist(QPointer<QWidget> context, KugouSongActionContext song);
    static QCoro::Task<> _performSetFavorite(QPointer<QWidget> context, KugouSongActionContext song, bool wanted);
    static QCoro::Task<> _performCollectToMinePlaylist(QPointer<QWidget> context, KugouSongActionContext song);
    static QCoro::Task<> _handleViewArtistAction(QPointer<QWidget> context, QString unavailableMessage, std::function<void()> onViewArtistTap,
                                                 std::function<void(const KugouSongSingerDto &)> onViewSingerTap,
                                                 QList<KugouSongSingerDto> singers);

    static QList<KugouSongSingerDto> _normalizeActionSingers(const QString &singerId, const QString &singerName,
                                                             const QList<KugouSongSingerDto> &singers);
    static QStringList _splitActionSingerNames(const QString &text);
    // The failure's message alone; "操作失败" when it has none.
    static QString _formatActionError(const QString &textForm);
    static QString _formatActionError(const ServiceFailure &failure);

    // The stored sign-in loaded, and synchronised with the player at most every 30 s (300 s after
    // a successful sync); a different user syncs again. Never fails.
    static QCoro::Task<> _ensureSongActionAuthReady();
    using Restorer = std::function<QCoro::Task<ServiceResult<KugouRuntimeAuthRestoreResult>>()>;
    static void setRestorerForTesting(Restorer restorer);
    static void setClockForTesting(std::function<qint64()> monotonicMs);
    static void resetReadinessMemo();

    static QString _playlistSubtitle(const KugouMinePlaylistDto &playlist);

    // The pickers; none when dismissed. Tests answer them themselves.
    using PlaylistPicker = ItemPicker<KugouMinePlaylistDto>;
    using SingerPicker = ItemPicker<KugouSongSingerDto>;
    static void setPlaylistPickerForTesting(PlaylistPicker picker) { standInForTesting<PlaylistPicker>() = std::move(picker); }
    static void setSingerPickerForTesting(SingerPicker picker) { standInForTesting<SingerPicker>() = std::move(picker); }

    // Search picks of the resolve-by-name flows: names compared trimmed, without white space
    // and lower-cased (compactSpaces false: trimmed and lower-cased only).
    static std::optional<KugouSearchSingerDto> _pickSearchSinger(const QList<KugouSearchSingerDto> &candidates, const QString &name,
                                                                 bool compactSpaces = true);
    static std::optional<KugouSearchAlbumDto> _pickSearchAlbum(const QList<KugouSearchAlbumDto> &candidates, const QString &albumName,
                                                               const QString &singerName);

    // The favourite state the signed-in user gave a song in this session (through the sheet or a
    // page of their favourites). Catalogue records carry no favourite flag, so this is how a
    // sheet opened again offers to undo what was just done.
    static void _rememberSongFavorite(const QString &songId, bool isFavorite);
    static void _forgetSongFavoritesForTesting();

    // The sheet's and the Kugou pages' messages, as shown while their page was; tests read them.
    static QStringList &messagesForTesting();
};

// A 2-second message bar at the bottom of a page, in the active language.
void showKugouPageHint(QWidget *page, const QString &text);

// Opens the sheet; the future completes when it has closed (a row's action runs after that).
RouteFuture showKugouSongActionSheet(QWidget *context, KugouSongActionSheetArgs args);

// The sheet's view: handle, cover preview, title ("-" when blank), subtitle (no line when
// blank), a divider and one row per option.
class KugouSongActionSheet : public SongActionSheet {
    Q_OBJECT
public:
    enum class IconKind { vector, raster };
    KugouSongActionSheet(const QString &title, const QString &subtitle, const QString &coverUrl, bool useDefaultArtwork,
                         const QList<KugouSongActionSheetOption> &options, QWidget *parent = nullptr);
    static IconKind iconKindFor(const QString &assetPath);
    QString shownTitle() const { return m_title; }
    bool showsDefaultArtwork() const { return m_defaultArtwork; }

private:
    QString m_title;
    bool m_defaultArtwork = false;
};

// The singer picker: 64 per singer plus 120, held to 220..460.
class KugouSingerPickerSheet : public SongPickerSheet {
    Q_OBJECT
public:
    explicit KugouSingerPickerSheet(const QList<KugouSongSingerDto> &singers, QWidget *parent = nullptr);
    static int heightFor(int singerCount);
    QStringList rowNames() const { return m_names; }

private:
    QStringList m_names;
};

// The own-playlist picker, 420 high: the title and a create button over one row per playlist
// ("暂无自建歌单" without any). Creating asks for a name, creates, reloads and keeps the picker
// open; the button is inert while a creation runs.
class KugouPlaylistPickerSheet : public SongPickerSheet {
    Q_OBJECT
public:
    explicit KugouPlaylistPickerSheet(const QList<KugouMinePlaylistDto> &playlists, QWidget *parent = nullptr);
    QList<KugouMinePlaylistDto> playlists() const { return m_playlists; }
    bool creating() const { return m_creating; }
    QStringList rowTitles() const;
    QCoro::Task<> _handleCreatePlaylist();
    // How the name is asked; tests answer it themselves.
    using NameAsker = std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString title)>;
    static void setNameAskerForTesting(NameAsker asker) { standInForTesting<NameAsker>() = std::move(asker); }

private:
    QList<KugouMinePlaylistDto> m_playlists;
    bool m_creating = false;
    QAbstractButton *m_create = nullptr;
};
