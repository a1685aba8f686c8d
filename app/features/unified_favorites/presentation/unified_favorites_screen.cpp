#include "features/unified_favorites/presentation/unified_favorites_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/placeholder_page.h"

void UnifiedFavoritesScreen::open(QWidget *context)
{
    PlaceholderPage::open(context, QStringLiteral("unifiedFavoritesScreen"), S::of(context).homeShortcutFavorite(), BottomBarBehavior::fixed);
}
