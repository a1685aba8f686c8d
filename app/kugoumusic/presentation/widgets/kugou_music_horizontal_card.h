/*
 * Draws a card of fixed size whose measures scale with its width, and derives the date line and
 * quality label from the item in two static helpers.
 */
#pragma once

#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/widgets/kugou_card_base.h"

#include <optional>

// The hot new album card: the 188-wide design scaled by width / 188.
class KugouMusicHorizontalCard : public KugouCardBase {
    Q_OBJECT
public:
    KugouMusicHorizontalCard(const KugouCollectionItem &item, int width, QWidget *parent = nullptr);
    // Rounded to whole pixels: width 94 gives 258 × 94 / 188 = 129.
    static int heightForCardWidth(int width) { return qRound(258.0 * width / 188.0); }
    static QString _formatPublishTime(const std::optional<QString> &text);
    static std::optional<QString> _resolveQualityLabel(const KugouCollectionItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KugouCollectionItem m_item;
};
