#pragma once

#include "kugoumusic/presentation/providers/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>

class QPainter;

// The fixed default playlist cover (our own drawing), clipped to its corner radius.
class KugouMusicDefaultCover : public QWidget {
    Q_OBJECT
public:
    explicit KugouMusicDefaultCover(double radius, QWidget *parent = nullptr);
    static void paint(QPainter &painter, const QRectF &rect, double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
};

// A circle in the avatar grey with the service mark in dark grey, at 52 % of its size.
class KugouMusicSingerDefaultAvatar : public QWidget {
    Q_OBJECT
public:
    explicit KugouMusicSingerDefaultAvatar(QWidget *parent = nullptr);
    static void paint(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
};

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

// The picture inside a category card's front tile: a network picture (http or https), a bundled
// one by name, or the fallback (white at 10 %) for a blank path or a picture that fails.
namespace KugouCategoryCoverImage {
enum class Kind { network, asset, fallback };
Kind kindOf(const QString &path);
void paint(QPainter &painter, const QRectF &rect, const QString &path, KugouCoverLoader &loader, qreal dpr);
} // namespace KugouCategoryCoverImage

// One tilted tile of a category card: a box with corner radius 8 in its colour, its content
// (the category picture, when given) clipped to the corners, turned by the angle about its centre.
struct KugouTiltedCoverBlock {
    double width = 0;
    double height = 0;
    QColor color;
    double angle = 0; // radians
    QString imagePath;
    // Paints the block with its top-right corner (before the turn) at the given point.
    void paint(QPainter &painter, const QPointF &topRight, KugouCoverLoader &loader, qreal dpr) const;
};

// A category of the library tab: a gradient card with three tilted tiles and the title. The
// height is the available height, or half the width when the height is not bounded.
class KugouMusicCategoryCard : public QWidget {
    Q_OBJECT
public:
    explicit KugouMusicCategoryCard(const KugouCategoryItem &category, QWidget *parent = nullptr);

    // The measures of a card of width w and height h.
    struct Geometry {
        double h = 0;
        double block = 0;
        double titleSize = 0;
        // Top and right offsets of the back, middle and front tiles, with their angles.
        struct Tile {
            double top;
            double right;
            double angle;
        };
        std::array<Tile, 3> tiles{};
        QRectF title;
    };
    // height < 0 means unbounded.
    static Geometry geometryFor(double width, double height);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width / 2; }
    QSize sizeHint() const override { return QSize(180, 90); }
    const KugouCategoryItem &category() const { return m_category; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _paintCard(QPainter &painter);

    KugouCategoryItem m_category;
    KugouCoverLoader m_covers{this};
    // The card as last painted: gradients, tilted tiles and title are drawn again only when its
    // size, direction, pixel ratio or cover changes, not on every scrolled frame.
    QPixmap m_painted;
    QString m_paintedKey;
};
