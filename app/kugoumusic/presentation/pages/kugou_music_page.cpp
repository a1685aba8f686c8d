#include "kugoumusic/presentation/pages/kugou_music_page.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/placeholder_page.h"

void KugouMusicPage::open(QWidget *context)
{
    PlaceholderPage::open(context, QStringLiteral("kugouMusicPage"), QStringLiteral("KUGOU HiFi"), BottomBarBehavior::hideOnScroll);
}
