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

NetEasePlaylistDetailPage::NetEasePlaylistDetailPage(const NetEaseOpenApiCard &card, std::optional<bool>, bool, QWidget *parent)
    : NetEaseDetailPlaceholder(QStringLiteral("netEasePlaylistDetailPage"), card, parent)
{
}

NetEaseAlbumDetailPage::NetEaseAlbumDetailPage(const NetEaseOpenApiCard &card, bool isDailyRecommendEntry, QWidget *parent)
    : NetEaseDetailPlaceholder(QStringLiteral("netEaseAlbumDetailPage"), card, parent)
    , m_daily(isDailyRecommendEntry)
{
}

NetEaseArtistDetailPage::NetEaseArtistDetailPage(const NetEaseOpenApiCard &card, QWidget *parent)
    : NetEaseDetailPlaceholder(QStringLiteral("netEaseArtistDetailPage"), card, parent)
{
}

NetEaseToplistDetailPage::NetEaseToplistDetailPage(const NetEaseOpenApiCard &card, QWidget *parent)
    : NetEaseDetailPlaceholder(QStringLiteral("netEaseToplistDetailPage"), card, parent)
{
}
