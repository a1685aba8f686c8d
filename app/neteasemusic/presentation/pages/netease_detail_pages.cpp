#include "neteasemusic/presentation/pages/netease_detail_pages.h"

#include "generated/l10n/app_localizations.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>

NetEaseMinePlaylistCollectionPage::NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType type, int, QWidget *parent)
    : PlaceholderPage(QStringLiteral("netEaseMinePlaylistCollectionPage"), S::of(parent).neteaseSectionRecommendedPlaylists(), parent)
    , m_type(type)
{
}

NetEaseSearchPage::NetEaseSearchPage(QWidget *parent)
    : PlaceholderPage(QStringLiteral("netEaseSearchPage"), QStringLiteral("NetEase"), parent)
{
}
