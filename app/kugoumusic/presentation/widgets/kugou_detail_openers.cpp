#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"

#include "kit/navigation/app_navigator.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"

void KugouDetailOpeners::openSinger(QWidget *context, const KugouSingerPageInputs &inputs)
{
    if (const SingerOpener &standIn = standInForTesting<SingerOpener>()) {
        standIn(context, inputs);
        return;
    }
    AppNavigator::push(context, [inputs] { return new KugouSingerDetailPage(inputs); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_singer_detail"), {}}));
}

bool KugouDetailOpeners::_openAlbumOverride(QWidget *context, const KugouAlbumPageInputs &inputs)
{
    const AlbumOpener &standIn = standInForTesting<AlbumOpener>();
    if (!standIn)
        return false;
    standIn(context, inputs);
    return true;
}
