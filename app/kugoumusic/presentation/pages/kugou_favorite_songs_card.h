#pragma once

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

// The favourite-songs card: its title and count, and up to five covers fanned along its bottom
// edge, clipped by the card, the first one on top.
class KugouFavoriteSongsCard : public QWidget {
    Q_OBJECT
public:
    struct Placement {
        QRectF rect;
        double angle = 0;  // radians, about the cover's centre
    };
    // 660:160 without songs, 660:320 with some.
    static double aspectFor(qint64 count) { return count < 1 ? 660.0 / 160.0 : 660.0 / 320.0; }
    // Where cover i of k sits in a card of the size.
    static QList<Placement> fan(const QSizeF &card, int k);

    explicit KugouFavoriteSongsCard(QWidget *parent = nullptr);
    void setContent(qint64 count, const QStringList &covers);
    int shownCovers() const { return int(m_covers.size()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qRound(width / aspectFor(m_count)); }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qint64 m_count = 0;
    QStringList m_covers;
};
