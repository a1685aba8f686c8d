/*
 * Opens a placeholder page for a cloud storage source: the source picks the page's name, the
 * caller's title is passed on, and the bottom bar is set to hide on scroll.
 */
#include "presentation/screens/storage/cloud_storage_browse_screen.h"

#include "presentation/widgets/common/placeholder_page.h"

void CloudStorageBrowseScreen::open(QWidget *context, const QString &title, Source source,
                                    const std::optional<FolderListResponse> &firstListing)
{
    Q_UNUSED(firstListing)
    const QString name = source == Source::baidu ? QStringLiteral("cloudStorageBrowseScreen-baidu")
                                                 : QStringLiteral("cloudStorageBrowseScreen-webdav");
    PlaceholderPage::open(context, name, title, BottomBarBehavior::hideOnScroll);
}
