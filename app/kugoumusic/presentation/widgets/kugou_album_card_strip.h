#pragma once

#include "kugoumusic/presentation/widgets/kugou_browse_album_card.h"
#include "kugoumusic/presentation/widgets/kugou_card_row.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

// A sideways row of album cards, (width − 24) / 2.2 wide, 12 apart.
class KugouAlbumCardStrip : public KugouCardRow {
    Q_OBJECT
public:
    explicit KugouAlbumCardStrip(QWidget *parent = nullptr);
    static int cardWidthFor(int stripWidth) { return qMax(60, int((stripWidth - 24) / 2.2)); }
    void setAlbums(const QList<KugouAlbumCardData> &albums);
    QList<KugouBrowseAlbumCard *> cards() const { return m_cards; }

Q_SIGNALS:
    void tapped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCards();
    QWidget *m_inner;
    QList<KugouBrowseAlbumCard *> m_cards;
};
