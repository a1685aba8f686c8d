#pragma once

#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QPainter;

// A card painted from a collection item; hover highlights, pointer cursor.
class KugouCardBase : public QWidget {
    Q_OBJECT
public:
    explicit KugouCardBase(QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();
    void playTapped();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The play button's area, if the card has one.
    virtual QRectF playRect() const { return QRectF(); }
    void paintPlayButton(QPainter &painter, const QRectF &rect) const;
    void paintHover(QPainter &painter, double radius);
    bool m_hovered = false;
    // The background with its bottom blur, made once per size and picture.
    QImage m_background;
    QString m_backgroundKey;
    KugouCoverLoader m_covers{this};
};
