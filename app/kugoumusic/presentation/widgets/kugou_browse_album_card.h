#pragma once

#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtCore/QString>

// One album of the strips and grids: a square generated cover with its disc, the name and a
// subtitle (in the active language when it is a fallback).
struct KugouAlbumCardData {
    QString title;
    QString subtitle;
    QString coverUrl;
    QString qualityLabel;
};

class KugouBrowseAlbumCard : public KugouTapTarget {
    Q_OBJECT
public:
    KugouBrowseAlbumCard(const KugouAlbumCardData &album, QWidget *parent = nullptr);
    // A card of width w: the square cover and 56 for the two lines.
    static int heightForCardWidth(int width) { return width + 56; }
    const KugouAlbumCardData &album() const { return m_album; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tap() override { Q_EMIT tapped(); }
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    KugouAlbumCardData m_album;
    KugouCoverLoader m_loader;
};
