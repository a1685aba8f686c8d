/*
 * Opens a placeholder page titled with the localized files shortcut text; its bottom bar hides on
 * scroll.
 */
#include "presentation/screens/storage/file_storage_list_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/placeholder_page.h"

void FileStorageListScreen::open(QWidget *context)
{
    PlaceholderPage::open(context, QStringLiteral("fileStorageListScreen"), S::of(context).homeShortcutFiles(), BottomBarBehavior::hideOnScroll);
}
