#pragma once

#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/widgets/kugou_card_base.h"

// The large editors' pick and playlist card (aspect 1.1); its play button runs only the play action.
class KugouMusicVerticalFeatureCard : public KugouCardBase {
    Q_OBJECT
public:
    explicit KugouMusicVerticalFeatureCard(const KugouCollectionItem &item, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qRound(width / 1.1); }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    QRectF playRect() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KugouCollectionItem m_item;
};
