/*
 * Opens the singer and album pages, letting an opener set by a test take the call first. A listed
 * album has its id checked before it goes on to openAlbum().
 */
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"

#include "kit/navigation/app_navigator.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"

void KugouDetailOpeners::openSinger(QWidget *context, const KugouSingerPageInputs &inputs)
{
    if (const SingerOpener &standIn = standInForTesting<SingerOpener>()) {
        standIn(context, inputs);
        return;
    }
    // The lambda keeps its own copy of inputs, so building the page does not depend on the
    // caller's object still being alive.
    AppNavigator::push(context, [inputs] { return new KugouSingerDetailPage(inputs); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_singer_detail"), {}}));
}

void KugouDetailOpeners::openListedAlbum(QWidget *context, const KugouAlbum &album)
{
    // An id of blanks alone counts as missing too.
    if (album.albumId.trimmed().isEmpty()) {
        KugouPageMessages::hint(context, QStringLiteral("专辑信息缺失，暂时无法打开"));
        return;
    }
    openAlbum(context, KugouAlbumPageInputs{album.albumId, album.albumName, album.coverUrl, album.singerName, album.publishTime, album.qualityLabel,
                                            album.intro, QString()});
}

bool KugouDetailOpeners::_openAlbumOverride(QWidget *context, const KugouAlbumPageInputs &inputs)
{
    const AlbumOpener &standIn = standInForTesting<AlbumOpener>();
    if (!standIn)
        return false;
    standIn(context, inputs);
    return true;
}
