#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "kit/navigation/route.h"
#include "kit/widgets/music/song_action_option.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "kit/widgets/music/song_picker_sheet.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class NetEaseMusicHomeService;

// One row of the cloud-music song sheet: a 20 x 20 icon asset (vector when it ends in ".svg").
using NetEaseSongActionSheetOption = SongActionOption;

struct NetEaseSongActionSheetArgs : SongActionSheetArgs {
    bool isLiked = false;
};

// The actions of the sheet: the player's queue, the user's liked songs and own playlists.
// Every result is a toast on the calling page, dropped once the page has gone.
class NetEaseSongActions {
public:
    // The rows the sheet shows for these arguments.
    static QList<NetEaseSongActionSheetOption> optionsFor(QWidget *context, const NetEaseSongActionSheetArgs &args);

    static QCoro::Task<> handleAddToCurrentPlaylist(QPointer<QWidget> context, QString title, QString artist, QString coverUrl, QString songId);
    static QCoro::Task<> handleAddToFavorite(QPointer<QWidget> context, QString songId);
    static QCoro::Task<> handleCollectToCloudPlaylist(QPointer<QWidget> context, QString songId);
    // The error's text without a leading "Exception: ".
    static QString formatActionError(const QString &error);

    static NetEaseMusicHomeService &songActionService();
};

// Opens the sheet as a modal bottom sheet; the future completes when it has closed.
RouteFuture showNetEaseSongActionSheet(QWidget *context, NetEaseSongActionSheetArgs args);

// The sheet's view: the cover, title and subtitle, then one row per option.
class NetEaseSongActionSheet : public SongActionSheet {
    Q_OBJECT
public:
    NetEaseSongActionSheet(const QString &title, const QString &subtitle, const QString &coverUrl,
                           const QList<NetEaseSongActionSheetOption> &options, QWidget *parent = nullptr);
};

// The picker of the user's own playlists: 420 high, 48 x 48 covers.
class NetEasePlaylistPickerSheet : public SongPickerSheet {
    Q_OBJECT
public:
    explicit NetEasePlaylistPickerSheet(const QList<NetEaseCard> &playlists, QWidget *parent = nullptr);
};
