#pragma once

#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPainter;

// A singer's picture in a circle; the default avatar while it loads, when it fails, and for any
// address that is not http(s) (such an address is never requested).
class KugouMusicSingerAvatar : public QWidget {
    Q_OBJECT
public:
    explicit KugouMusicSingerAvatar(const QString &imageUrl, QWidget *parent = nullptr);
    // Whether the address is one the avatar asks the network for.
    bool requestsPicture() const { return m_network; }
    // The avatar painted into a circle (for painted rows): the picture through the loader, the
    // default avatar while it loads, when it fails and for an address that is not http(s).
    static void paint(QPainter &painter, const QRectF &circle, const QString &imageUrl, KugouCoverLoader &covers);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_address;
    bool m_network;
    KugouCoverLoader m_covers{this};
};
