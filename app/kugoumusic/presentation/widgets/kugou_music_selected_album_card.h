/*
 * Draws an album card of fixed size and places its play button through playRect, which the click
 * handling of the base class reads as well.
 */
#pragma once

#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/widgets/kugou_card_base.h"

// The curated album card, 300 × 268.
class KugouMusicSelectedAlbumCard : public KugouCardBase {
    Q_OBJECT
public:
    explicit KugouMusicSelectedAlbumCard(const KugouCollectionItem &item, QWidget *parent = nullptr);
    static QString _resolveIntroText(const KugouCollectionItem &item);
    QRectF playRect() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KugouCollectionItem m_item;
};
