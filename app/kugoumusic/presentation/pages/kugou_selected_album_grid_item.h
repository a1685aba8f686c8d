#pragma once

#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtCore/QString>

// One curated album of the grid: a square cover (its picture, a bundled one by name, else a dark
// fill) with the quality badge in its corner, the title and the secondary text.
class KugouSelectedAlbumGridItem : public KugouTapTarget {
    Q_OBJECT
public:
    explicit KugouSelectedAlbumGridItem(const KugouCollectionItem &item, QWidget *parent = nullptr);
    // The subtitle's first " · " part (the singer of "singer · year"), "-" for a blank one.
    static QString _resolveGridSecondaryText(const QString &subtitle);
    static int heightForWidth(int width, const QFontMetrics &metrics) { return width + 10 + metrics.height() * 2 + 8; }
    const KugouCollectionItem &item() const { return m_item; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tap() override { Q_EMIT tapped(); }

private:
    KugouCollectionItem m_item;
    KugouCoverLoader m_loader;
};
