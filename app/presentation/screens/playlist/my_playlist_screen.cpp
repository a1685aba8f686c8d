/*
 * Opens a placeholder page under the localized playlist title, with a bottom bar that hides on
 * scroll.
 */
#include "presentation/screens/playlist/my_playlist_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/placeholder_page.h"

void MyPlaylistScreen::open(QWidget *context)
{
    PlaceholderPage::open(context, QStringLiteral("myPlaylistScreen"), S::of(context).homeShortcutPlaylist(), BottomBarBehavior::hideOnScroll);
}
