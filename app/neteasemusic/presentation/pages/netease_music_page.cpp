#include "neteasemusic/presentation/pages/netease_music_page.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/placeholder_page.h"

void NetEaseMusicPage::open(QWidget *context)
{
    PlaceholderPage::open(context, QStringLiteral("netEaseMusicPage"), QStringLiteral("NetEase Cloud Music"), BottomBarBehavior::hideOnScroll);
}
