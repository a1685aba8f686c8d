#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

// The fixed icons of the Kugou pages, drawn as vectors of our own (contain fit in their box).
enum class KugouIcon { logoWhite, playAll, collection, more, playlistMore, sequence };

// Paints the icon into rect, fitted and centred; the colour is the icon's stroke or fill.
void paintKugouIcon(QPainter &painter, const QRectF &rect, KugouIcon icon, const QColor &color = Qt::white);

// One icon view of a fixed size; it reacts to no input of its own.
class KugouMusicIconView : public QWidget {
    Q_OBJECT
public:
    KugouMusicIconView(KugouIcon icon, const QSize &size, QWidget *parent = nullptr);
    KugouIcon icon() const { return m_icon; }
    void setColor(const QColor &color);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KugouIcon m_icon;
    QSize m_size;
    QColor m_color = Qt::white;
};
