#pragma once

#include "neteasemusic/presentation/widgets/netease_song_actions.h"
#include "kit/navigation/route.h"
#include "kit/widgets/music/song_action_sheet.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

// Opens the sheet as a modal bottom sheet; the future completes when it has closed.
RouteFuture showNetEaseSongActionSheet(QWidget *context, NetEaseSongActionSheetArgs args);

// The sheet's view: the cover, title and subtitle, then one row per option.
class NetEaseSongActionSheet : public SongActionSheet {
    Q_OBJECT
public:
    NetEaseSongActionSheet(const QString &title, const QString &subtitle, const QString &coverUrl,
                           const QList<NetEaseSongActionSheetOption> &options, QWidget *parent = nullptr);
};
