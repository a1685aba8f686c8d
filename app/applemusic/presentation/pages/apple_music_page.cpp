#include "applemusic/presentation/pages/apple_music_page.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/placeholder_page.h"

void AppleMusicPage::open(QWidget *context)
{
    PlaceholderPage::open(context, QStringLiteral("appleMusicPage"), QStringLiteral("Apple Music"), BottomBarBehavior::hideOnScroll);
}
