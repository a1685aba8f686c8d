#include "neteasemusic/presentation/pages/netease_detail_pages.h"

#include "generated/l10n/app_localizations.h"
#include "neteasemusic/presentation/netease_native_image.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>

NetEaseDetailPlaceholder::NetEaseDetailPlaceholder(const QString &objectName, const NetEaseOpenApiCard &card, QWidget *parent)
    : PlaceholderPage(objectName, card.title, parent)
    , m_card(card)
{
    if (card.coverUrl.trimmed().isEmpty())
        return;
    auto *cover = new NetEaseNativeImage(this);
    cover->setObjectName(QStringLiteral("netease-detail-cover"));
    NetEaseNativeImage::Style style;
    style.radius = 12;
    cover->setStyle(style);
    cover->setFixedSize(160, 160);
    cover->setLogicalSize(160, 160);
    cover->setUrl(card.coverUrl);
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->insertWidget(2, cover, 0, Qt::AlignHCenter);
}

NetEaseArtistDetailPage::NetEaseArtistDetailPage(const NetEaseOpenApiCard &card, QWidget *parent)
    : NetEaseDetailPlaceholder(QStringLiteral("netEaseArtistDetailPage"), card, parent)
{
}

NetEaseMinePlaylistCollectionPage::NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType type, int, QWidget *parent)
    : PlaceholderPage(QStringLiteral("netEaseMinePlaylistCollectionPage"), S::of(parent).neteaseSectionRecommendedPlaylists(), parent)
    , m_type(type)
{
}

NetEaseSearchPage::NetEaseSearchPage(QWidget *parent)
    : PlaceholderPage(QStringLiteral("netEaseSearchPage"), QStringLiteral("NetEase"), parent)
{
}
