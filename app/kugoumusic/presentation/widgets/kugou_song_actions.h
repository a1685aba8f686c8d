#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kit/widgets/music/song_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class KugouMusicHomeService;

// The song the default rows act on, trimmed when the sheet opens.
struct KugouSongActionContext {
    QString songId;
    QString title;
    QString subtitle;
    QString coverUrl;
    QString albumName;
    QString songExtraId;
};

// The Kugou song sheet's rows and the actions behind them. Every message is shown only while the
// page that asked is still shown.
class KugouSongActions {
public:
    static QList<KugouSongActionSheetOption> optionsFor(QWidget *context, const KugouSongActionSheetArgs &args);

    static QCoro::Task<> _performAddToCurrentPlaylist(QPointer<QWidget> context, KugouSongActionContext song);
    static QCoro::Task<> _performSetFavorite(QPointer<QWidget> context, KugouSongActionContext song, bool wanted);
    static QCoro::Task<> _performCollectToMinePlaylist(QPointer<QWidget> context, KugouSongActionContext song);
    static QCoro::Task<> _handleViewArtistAction(QPointer<QWidget> context, QString unavailableMessage, std::function<void()> onViewArtistTap,
                                                 std::function<void(const KugouSongSinger &)> onViewSingerTap,
                                                 QList<KugouSongSinger> singers);

    // The failure's message alone; "操作失败" when it has none.
    static QString _formatActionError(const QString &textForm);
    static QString _formatActionError(const ServiceFailure &failure);

    // The Kugou service the rows and the playlist picker call.
    static KugouMusicHomeService &homeService();

    // The pickers; none when dismissed. Tests answer them themselves.
    using PlaylistPicker = ItemPicker<KugouMinePlaylist>;
    using SingerPicker = ItemPicker<KugouSongSinger>;
    static void setPlaylistPickerForTesting(PlaylistPicker picker) { standInForTesting<PlaylistPicker>() = std::move(picker); }
    static void setSingerPickerForTesting(SingerPicker picker) { standInForTesting<SingerPicker>() = std::move(picker); }
};
