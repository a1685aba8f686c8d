#pragma once

#include "kit/widgets/music/song_action_sheet.h"
#include "kugoumusic/data/models/kugou_album.h"

#include <QtCore/QString>

#include <functional>

class QWidget;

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
// A listed album's page; one without an id hints that it cannot be opened.
void openListedAlbum(QWidget *context, const KugouAlbum &album);
// An empty function restores the real page.
inline void setSingerOpenerForTesting(SingerOpener opener) { standInForTesting<SingerOpener>() = std::move(opener); }
inline void setAlbumOpenerForTesting(AlbumOpener opener) { standInForTesting<AlbumOpener>() = std::move(opener); }
// True when a test opener took the call.
bool _openAlbumOverride(QWidget *context, const KugouAlbumPageInputs &inputs);
} // namespace KugouDetailOpeners
