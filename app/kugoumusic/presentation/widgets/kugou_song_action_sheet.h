#pragma once

#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/navigation/route.h"
#include "kit/widgets/music/song_action_option.h"
#include "kit/widgets/music/song_action_sheet.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QWidget;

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
