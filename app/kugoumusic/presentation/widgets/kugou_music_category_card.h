#pragma once

#include "kugoumusic/presentation/state/kugou_category_item.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>

class QPainter;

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
