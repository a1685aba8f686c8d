#pragma once

#include "kit/widgets/music/song_action_option.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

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
