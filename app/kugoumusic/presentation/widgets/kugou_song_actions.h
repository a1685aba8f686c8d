#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kit/widgets/music/song_picker_sheet.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The song the default rows act on, trimmed when the sheet opens.
struct KugouSongActionContext {
    QString songId;
    QString title;
    QString subtitle;
    QString coverUrl;
    QString albumName;
    QString songExtraId;
};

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
