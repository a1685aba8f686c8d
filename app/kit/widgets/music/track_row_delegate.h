#pragma once

#include "kit/widgets/common/painted_list_delegate.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPersistentModelIndex>

#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;

// The pressed look of a row that fades and shrinks: pressed for at least 120 ms after a press,
// released at once after a longer press, each change eased over 90 ms. One per list: it follows
// the row pressed.
class TrackRowPressFade : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumPressedMs = 120;
    static constexpr int kAnimationMs = 90;
    static constexpr double kPressedOpacity = 0.72;
    static constexpr double kPressedScale = 0.98;

    explicit TrackRowPressFade(QObject *parent = nullptr);
    ~TrackRowPressFade() override;

    void press(const QPersistentModelIndex &row);
    void release();
    void cancel();
    bool isPressed() const { return m_isPressed; }
    QPersistentModelIndex row() const { return m_row; }
    // 0 released, 1 pressed, eased in between.
    double amount(const QModelIndex &row) const;

Q_SIGNALS:
    void changed();

private:
    void _setPressed(bool pressed);

    bool m_isPressed = false;
    std::optional<QElapsedTimer> _pressedAt;
    QTimer *_releaseTimer;
    QVariantAnimation *m_animation;
    QPersistentModelIndex m_row;
};

// The delegate of the track lists: it reads a row from the TrackListModel roles, asks the artwork
// resolver for the cover and paints it with its TrackRowPainter. A list may put rows of its own
// before the tracks (a header, a bar: fixed heights, painted by their index widgets) and after
// them (rows without track roles: a footer of the given height). Taps name the track's row.
class TrackRowDelegate : public PaintedListDelegate {
    Q_OBJECT
public:
    explicit TrackRowDelegate(TrackRowPainter painter, QObject *parent = nullptr);

    const TrackRowPainter &painter() const { return m_painter; }
    void setShowFavorite(bool show) { m_showFavorite = show; }
    void setLeadingHeights(QList<int> heights) { m_leading = std::move(heights); }
    void setTrailingHeight(int height) { m_trailingHeight = height; }
    // A busy row repaints its view until it is no longer busy (lists without a ticker of their own).
    void setAnimatesBusy(bool animates) { m_animatesBusy = animates; }
    // The width rows ask for: the view's (320 while it has none) by default, the view's as it is
    // (kViewWidth), or a fixed one.
    static constexpr int kViewWidth = -1;
    void setHintWidth(int width) { m_hintWidth = width; }
    // A service's rows that only open something show no more button.
    void setShowsMore(bool shows) { m_showsMore = shows; }
    // Taps taken at the release alone, the press left to the view: a right-button release, or
    // one on the "more", is the row's more; a release on the footer is footerTapped.
    void setTapsOnRelease(bool onRelease) { m_tapsOnRelease = onRelease; }
    // The footer's drawing (the rows after the tracks).
    using FooterPainter = std::function<void(QPainter &, const RowPaintContext &)>;
    void setFooterPainter(FooterPainter paint) { m_footer = std::move(paint); }
    // What a list draws over a track's cover once the row is painted (a mark of the song's origin).
    using CoverBadge = std::function<void(QPainter &, const QRect &cover, const RowPaintContext &, int row)>;
    void setCoverBadge(CoverBadge badge) { m_coverBadge = std::move(badge); }

    // Lists whose view acts on its own clicks (or filters its own events) take no taps here.
    void setTakesTaps(bool takes) { m_takesTaps = takes; }
    // Where a service's rows take their covers, asked at the size the look paints them in device
    // pixels; without it a service paints its covers itself (TrackRowLook::paintCover).
    using CoverSource = std::function<QImage(const QModelIndex &, const QSize &devicePixels)>;
    void setCoverSource(CoverSource source) { m_coverSource = std::move(source); }

    // A list's songs (the rows without a kind) that fade and shrink while pressed; the press of
    // a tap is the fade's (it repaints the view as it changes).
    void setPressFade(TrackRowPressFade *fade) { m_pressFade = fade; }
    // Taps that need the left button's press and release on the same row, the part taken at the
    // press (a row's "more" only where it offers one); the right button does nothing, and the
    // rows of the look's header kind take no taps.
    void setTapsSameRow(bool sameRow) { m_tapsSameRow = sameRow; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The row as the model describes it, with its cover resolved for the view when asked.
    static TrackRow rowAt(const QModelIndex &index, const QWidget *view, qreal devicePixelRatio, bool withCover);

Q_SIGNALS:
    void tapped(int row);
    void favoriteTapped(int row);
    void moreTapped(int row);
    void closeTapped(int row);
    void footerTapped();

protected:
    void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const override;

private:
    // The track's row of a list index, or -1 for the list's own rows.
    int trackRowOf(const QModelIndex &index) const;
    bool isTrack(const QModelIndex &index) const;
    bool isHeader(const QModelIndex &index) const;
    bool sameRowTap(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    TrackRowPainter m_painter;
    bool m_showsPress;
    bool m_showFavorite = false;
    bool m_animatesBusy = false;
    QList<int> m_leading;
    int m_trailingHeight = 0;
    int m_hintWidth = 0;
    bool m_showsMore = true;
    bool m_tapsOnRelease = false;
    FooterPainter m_footer;
    CoverBadge m_coverBadge;
    bool m_takesTaps = true;
    CoverSource m_coverSource;
    QPersistentModelIndex m_pressed;
    TrackRowPainter::Part m_pressedPart = TrackRowPainter::Part::none;
    TrackRowPressFade *m_pressFade = nullptr;
    bool m_tapsSameRow = false;
};
