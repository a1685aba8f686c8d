#pragma once

#include "kugoumusic/presentation/state/kugou_banner_item.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

#include <optional>

class QTimer;
class QVariantAnimation;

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
