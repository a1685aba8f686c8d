#pragma once

#include "kugoumusic/presentation/providers/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_entry_badge.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "presentation/widgets/common/cover_label_layout.h"
#include "presentation/widgets/common/playing_marks.h"
#include "presentation/widgets/music/track_row_painter.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;


// One of the app's own bundled Kugou pictures by the name a reply or a record gives ("assets/…"),
// looked up in one fixed map. Nothing outside the map is ever opened: "..", absolute paths and
// unknown names give a null pixmap.
QPixmap kugouBundledImage(const QString &name, const QSize &logicalSize, qreal devicePixelRatio);
bool isKugouNetworkImage(const QString &address);

// The picture of a quality label, or none: an exact match (after trimming) on four labels.
std::optional<QString> resolveKugouQualityIconAsset(const QString &label);

// The quality badge: a lettered chip of the given height; it takes no space without a picture.
class KugouMusicQualityIcon : public QWidget {
    Q_OBJECT
public:
    KugouMusicQualityIcon(const QString &label, int height, QWidget *parent = nullptr);
    bool hasBadge() const { return m_text.has_value(); }
    QSize sizeHint() const override;
    static void paintBadge(QPainter &painter, const QRectF &rect, const QString &label);
    static double badgeWidth(const QString &label, double height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_text;
    int m_height;
};

// A generated cover: the item's picture when it has one, else drawn artwork with its label.
struct KugouCoverSpec {
    QString title;
    QString imageSource;
    std::optional<QString> label;
    quint32 startColor = KugouColors::fallbackTop;
    quint32 endColor = KugouColors::fallbackMiddle;
    quint32 labelColor = KugouColors::labelColor;
    double radius = 10;
    double labelInset = 10;
    bool disc = false;
    bool glow = false;
};

namespace KugouMusicGeneratedCover {
// The label's font size for a cover whose shorter side is s: 0.28 s held to 18..56.
double labelFontSize(double s);
// The text drawn: the label when given (even empty), else the title; trimmed.
QString drawnText(const KugouCoverSpec &spec);
// A label whose widest word does not fit at the label's size shrinks, to half its size at most and
// never below this size.
inline constexpr double kSmallestLabelFontSize = 10;
// The label's lines for a cover of the size: two at most, broken between words.
CoverLabelLayout labelLayout(const KugouCoverSpec &spec, const QSize &size);
// The drawn artwork, cached as a pixmap by title, label, address, size and flags.
QPixmap artwork(const KugouCoverSpec &spec, const QSize &size, qreal dpr);
int artworkCacheMisses();
void clearArtworkCache();
// Paints the cover into rect: the loaded picture when given, else the drawn artwork.
void paint(QPainter &painter, const QRectF &rect, const KugouCoverSpec &spec, const QImage &picture, qreal dpr);
} // namespace KugouMusicGeneratedCover

// The four colours of a detail header's backdrop.
QList<QColor> kugouPaletteGradientColors(std::optional<QColor> base, const QList<QColor> &palette);

// Loads covers for a widget through the one cover cache and repaints it when one arrives.
class KugouCoverLoader {
public:
    explicit KugouCoverLoader(QWidget *owner) : m_owner(owner) {}
    // The picture at the size, or null while it loads, when it failed or for a non-network source.
    QImage image(const QString &address, const QSize &logicalSize);

private:
    QWidget *m_owner;
};

// The playing mark over a cover: a scrim with the gold bars centred.
class KugouPlayingCoverOverlay : public QWidget {
    Q_OBJECT
public:
    KugouPlayingCoverOverlay(int indicatorSize, QWidget *parent = nullptr);
    PlayingBarsIndicator *indicator() const { return m_bars; }
    // The same gold bars, `side` across, painted centred in a frame whose veil the caller drew
    // (for painted rows); the frame of the bars follows the clock.
    static void paintMark(QPainter &painter, const QRectF &frame, double side, qint64 nowMs);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PlayingBarsIndicator *m_bars;
};

// The Kugou bars in the gold colour, `size` across.
class KugouPlayingEqIndicator : public PlayingBarsIndicator {
    Q_OBJECT
public:
    explicit KugouPlayingEqIndicator(int size, QWidget *parent = nullptr);
};

// The gold progress ring of a first load.
class KugouProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit KugouProgressRing(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_spin;
    double m_angle = 0;
};

// A section title, with an optional action label and chevron; it reacts to no taps.
class KugouMusicSectionHeader : public QWidget {
    Q_OBJECT
public:
    KugouMusicSectionHeader(const QString &title, const QString &actionLabel = QString(), QWidget *parent = nullptr);
};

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

// The hot new album card: the 188-wide design scaled by width / 188.
class KugouMusicHorizontalCard : public KugouCardBase {
    Q_OBJECT
public:
    KugouMusicHorizontalCard(const KugouCollectionItem &item, int width, QWidget *parent = nullptr);
    static int heightForCardWidth(int width) { return qRound(258.0 * width / 188.0); }
    static QString _formatPublishTime(const std::optional<QString> &text);
    static std::optional<QString> _resolveQualityLabel(const KugouCollectionItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KugouCollectionItem m_item;
};

// The large editors' pick and playlist card (aspect 1.1); its play button runs only the play action.
class KugouMusicVerticalFeatureCard : public KugouCardBase {
    Q_OBJECT
public:
    explicit KugouMusicVerticalFeatureCard(const KugouCollectionItem &item, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qRound(width / 1.1); }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    QRectF playRect() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KugouCollectionItem m_item;
};

// The curated album card, 300 × 268.
class KugouMusicSelectedAlbumCard : public KugouCardBase {
    Q_OBJECT
public:
    explicit KugouMusicSelectedAlbumCard(const KugouCollectionItem &item, QWidget *parent = nullptr);
    static QString _resolveIntroText(const KugouCollectionItem &item);
    QRectF playRect() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KugouCollectionItem m_item;
};

// A recommended playlist with up to five preview tracks; the first playing track carries the mark.
class KugouMusicPlaylistShowcase : public KugouCardBase {
    Q_OBJECT
public:
    // A preview track's mark, asked on every refresh.
    using Marker = std::function<TrackMark(const KugouTrackPreview &)>;
    KugouMusicPlaylistShowcase(const KugouPlaylistShowcase &showcase, Marker marker, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    // Re-reads which track plays.
    void refreshPlaying();
    int playingRow() const { return m_playingRow; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF coverRect(int row) const;
    KugouPlaylistShowcase m_showcase;
    Marker m_marker;
    int m_playingRow = -1;
    KugouPlayingCoverOverlay *m_mark = nullptr;
};

// The banner strip: pages by itself every 4 s with two or more banners, dots below, swipes,
// drags and arrow buttons page by hand without restarting the timer.
class KugouMusicBannerCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 236;
    static constexpr int kInterval = 4000;
    explicit KugouMusicBannerCarousel(QWidget *parent = nullptr);

    void setBanners(const QList<KugouBannerItem> &banners);
    int currentIndex() const { return m_index; }
    bool timerActive() const;
    // The auto-advance tick (the timer's); tests call it directly.
    void tick();
    // A user's page step (swipe, drag or arrow), animated.
    void stepBy(int delta);
    void animateTo(int index);
    QSize sizeHint() const override { return QSize(402, m_banners.isEmpty() ? 0 : kHeight); }

Q_SIGNALS:
    void bannerTapped(const KugouBannerItem &banner);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _startAutoScroll();
    void _restartAutoScroll();
    QRectF pageRect(double offsetPages) const;
    QRectF arrowRect(bool next) const;
    QList<KugouBannerItem> m_banners;
    int m_index = 0;
    double m_position = 0;  // the page shown, fractional while animating or dragging
    QTimer *m_timer;
    QVariantAnimation *m_animation;
    QVariantAnimation *m_dots;
    double m_dotProgress = 1;
    int m_previousIndex = 0;
    bool m_hovered = false;
    std::optional<QPointF> m_pressAt;
    double m_pressPosition = 0;
    bool m_dragged = false;
    KugouCoverLoader m_covers{this};
};
