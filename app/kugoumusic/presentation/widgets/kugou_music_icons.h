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

// The white service logo, size × size.
class KugouMusicLogoWhiteIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicLogoWhiteIcon(int size, QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::logoWhite, QSize(size, size), parent) {}
};

// The play-all button: width = size, height = size × 66 / 76.
class KugouMusicPlayAllIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicPlayAllIcon(int size, QWidget *parent = nullptr)
        : KugouMusicIconView(KugouIcon::playAll, QSize(size, heightFor(size)), parent)
    {
    }
    static int heightFor(int size) { return qRound(size * 66.0 / 76.0); }
};

// The collect mark, size × size.
class KugouMusicCollectionIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicCollectionIcon(int size, QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::collection, QSize(size, size), parent) {}
};

// A row's "more", 20 × 20.
class KugouMusicMoreIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicMoreIcon(QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::more, QSize(20, 20), parent) {}
};

// A playlist header's "more", 18 × 18.
class KugouMusicPlaylistMoreIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicPlaylistMoreIcon(QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::playlistMore, QSize(18, 18), parent) {}
};

// Play in order, 18 × 18.
class KugouMusicSequenceIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicSequenceIcon(QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::sequence, QSize(18, 18), parent) {}
};
