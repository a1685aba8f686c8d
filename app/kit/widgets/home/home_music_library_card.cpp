/*
 * Builds and paints a clickable card with a second button inside it. The constructor decides the
 * mode from the cover list: with covers it makes two backdrops, a clipped cover and a play button,
 * otherwise a disc and an add button. resizeEvent() then places those children from the card's
 * width and sets their stacking, while paintEvent() draws the background, outline, focus ring and
 * two lines of text beneath them. Positions are worked out for left-to-right and mirrored for
 * right-to-left. The small classes at the top are mostly painters that let the mouse through;
 * PrimaryButton takes its own clicks.
 */
#include "kit/widgets/home/home_music_library_card.h"

#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/visible_ticker.h"
#include "kit/widgets/home/home_card_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr int kBoxWidth = 154;

class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves 4 px free at the left and bottom, so the shadow, shifted about 2 px that way, is
        // not cut by the widget's edge. The card's resizeEvent() adds the same 4 px to the
        // geometry, so change both together.
        const QRectF r = QRectF(rect()).adjusted(4, 0, 0, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 64));
        p.drawRoundedRect(r.translated(-2.05, 2.05), 14, 14);
        p.setBrush(QColor(255, 255, 255, 26));
        p.drawRoundedRect(r, 14, 14);
    }
};

class CoverClip : public QWidget {
public:
    explicit CoverClip(QWidget *cover, QWidget *parent)
        : QWidget(parent)
        , m_cover(cover)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Reparenting makes this widget the owner of the cover. Qt also hides a widget when its
        // parent changes, hence the show() below.
        cover->setParent(this);
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover->show();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_cover->setGeometry(rect());
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        // The cover is a child that paints itself, so a painter clip here would not round it; a
        // widget mask cuts children too. The mask follows the size and is rebuilt on each resize.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

private:
    QWidget *m_cover;
};

class Disc : public QWidget {
public:
    explicit Disc(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("home_music_library_empty_disc"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(134, 127);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        HomeCardStyle::paintIcon(p, this, QStringLiteral("assets/images/svg/home_music_library_empty_disc.svg"), QRectF(rect()));
    }
};

class PrimaryButton : public QAbstractButton {
public:
    PrimaryButton(bool play, bool busy, QWidget *parent)
        : QAbstractButton(parent)
        , m_play(play)
        , m_busy(busy)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        if (busy) {
            auto *ticker = new VisibleTicker(this, 80, [this] {
                // Twelve ticks make one turn: 0, 30, up to 330, then 360 wraps to 0.
                m_angle = (m_angle + 30) % 360;
                update();
            });
            ticker->setActive(true);
        }
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(HomeCardStyle::font(this, 16));
        // Padding, icon, gap, text, 4 px to spare, padding. A play button with a 60 px text asks
        // for 11 + 26 + 4 + 60 + 4 + 11 = 116 px. paintEvent() uses the same numbers, so they have
        // to change together.
        return {11 + (m_play ? 26 : 25) + 4 + fm.horizontalAdvance(text()) + 4 + 11, 38};
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // While busy it takes no taps.
        if (m_busy)
            return;
        QAbstractButton::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys need their own check, because QAbstractButton also turns Space into a click.
        if (m_busy)
            return;
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const HomeCardStyle s = HomeCardStyle::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Its white mark and label need a dark ground: on the light theme both pills are accent.
        QColor fill = m_play || s.light ? s.accent : QColor(255, 255, 255, 26);
        if (!m_busy && (underMouse() || isDown()))
            fill = fill.lighter(112);
        p.setPen(FocusFrame::shows(this) ? QPen(Qt::white, 1.5) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 19, 19);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int icon = m_play ? 26 : 25;
        const QRectF iconRect(rtl ? width() - 11 - icon : 11, (height() - icon) / 2.0, icon, icon);
        if (m_busy) {
            const QRectF spin(iconRect.center().x() - 9, iconRect.center().y() - 9, 18, 18);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
            // makes the 270 degree arc turn clockwise.
            p.drawArc(spin.adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            if (m_play) {
                const QPointF c = iconRect.center();
                QPainterPath tri;
                tri.moveTo(c.x() - 4.5, c.y() - 7);
                tri.lineTo(c.x() + 7, c.y());
                tri.lineTo(c.x() - 4.5, c.y() + 7);
                tri.closeSubpath();
                p.drawPath(tri);
            } else {
                const QPointF c = iconRect.center();
                p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() + 7, c.y()));
                p.drawLine(QPointF(c.x(), c.y() - 7), QPointF(c.x(), c.y() + 7));
            }
        }
        p.setPen(Qt::white);
        p.setFont(HomeCardStyle::font(this, 16));
        const int textStart = 11 + icon + 4;
        // Both directions give the text the same width, with only the side changed. At the 116 px
        // of the size hint that is 116 - 41 - 11 = 64 px: the 60 px text and the 4 px to spare.
        const QRect label = rtl ? QRect(11, 0, width() - textStart - 11, height()) : QRect(textStart, 0, width() - textStart - 11, height());
        // AlignAbsolute stops Qt from swapping left and right again for right-to-left, which the
        // code has already done itself.
        p.drawText(label, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
    }

private:
    bool m_play;
    bool m_busy;
    int m_angle = 0;
};

} // namespace

// The card takes over every cover passed in, so the caller must not use those pointers afterwards.
// A non-empty list needs a real widget as its first entry. The mode and the busy state are fixed
// here, and the title and button texts are read once.
HomeMusicLibraryCard::HomeMusicLibraryCard(const QList<QWidget *> &covers, std::function<void()> onCard,
                                           std::function<void()> onButton, bool busy, QWidget *parent)
    : QAbstractButton(parent)
    , m_busy(busy)
{
    setObjectName(QStringLiteral("home_music_library_card"));
    const S &s = S::of(parent);
    setText(s.musicLibrary());
    setAccessibleName(s.musicLibrary());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kHeight);
    connect(this, &QAbstractButton::clicked, this, [onCard] {
        if (onCard)
            onCard();
    });
    const bool withCovers = !covers.isEmpty();
    if (withCovers) {
        // Counts down so that the rearmost square, number 2, comes first in m_backdrops.
        // resizeEvent() relies on this order both for the distances and for the stacking.
        for (int i = 2; i >= 1; --i) {
            auto *back = new Backdrop(this);
            back->setObjectName(QStringLiteral("home_music_library_cover_back_") + QString::number(i));
            m_backdrops.append(back);
        }
        m_cover = new CoverClip(covers.first(), this);
        m_cover->setObjectName(QStringLiteral("home_music_library_cover_0"));
        // Covers after the first are never shown, so they are deleted at once rather than left
        // without an owner.
        for (qsizetype i = 1; i < covers.size(); ++i)
            delete covers.at(i);
    } else {
        m_disc = new Disc(this);
    }
    m_button = new PrimaryButton(withCovers, busy, this);
    m_button->setObjectName(withCovers ? QStringLiteral("home_music_library_play_all_button") : QStringLiteral("home_music_library_add_button"));
    m_button->setText(withCovers ? s.playAll() : s.homeGoAdd());
    m_button->setAccessibleName(m_button->text());
    connect(m_button, &QAbstractButton::clicked, this, [onButton] {
        if (onButton)
            onButton();
    });
}

void HomeMusicLibraryCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // QRect::right() is left + width - 1, which is why 1 is taken off again. In a 360 px card a
    // rect at 15, 100 px wide, has right() 114 and moves to 245, again 15 px from the edge.
    auto mirror = [&](QRect r) { return rtl ? QRect(width() - r.right() - 1, r.top(), r.width(), r.height()) : r; };
    const int c = coverSizeFor(width());
    // For a 360 px card the box starts at 199 and ends at 353. The cover, 126 px at that width,
    // then lands at x = 353 - 15 - 126 = 212 and y = 159 - 22 - 126 = 11.
    const QRect box(width() - 7 - kBoxWidth, 0, kBoxWidth, kHeight);
    // Right and bottom distances inside the box: back square 5/12, middle 10/17, cover 15/22.
    const int distances[3][2] = {{5, 12}, {10, 17}, {15, 22}};
    for (int i = 0; i < m_backdrops.size(); ++i) {
        const QRect r(box.right() + 1 - distances[i][0] - c, box.bottom() + 1 - distances[i][1] - c, c + 4, c + 4);
        // The two adjustments together move the rect 4 px left without changing its size, so the
        // square that Backdrop paints inside its margin lands on the intended spot. At 360 px the
        // rear widget is 130 px wide at x = 218 and its square is 126 px wide at 222.
        m_backdrops[i]->setGeometry(mirror(r.adjusted(-4, 0, 0, 0).adjusted(0, 0, -4, 0)));
    }
    if (m_cover)
        m_cover->setGeometry(mirror(QRect(box.right() + 1 - distances[2][0] - c, box.bottom() + 1 - distances[2][1] - c, c, c)));
    if (m_disc)
        m_disc->move(mirror(QRect(width() + 8 - m_disc->width(), kHeight - m_disc->height(), m_disc->width(), m_disc->height())).topLeft());
    // A 360 px card allows 360 - 15 - 7 - 15 - 126 - 8 = 189 px, which keeps the button clear of
    // the cover. The floor of 60 stops a very narrow card from giving a tiny or negative width.
    const int maxWidth = std::max(60, buttonMaxWidthFor(width()));
    const int w = std::min(maxWidth, m_button->sizeHint().width());
    m_button->setGeometry(mirror(QRect(15, kHeight - 19 - 38, w, 38)));
    // Raising from back to front gives the order rear square, middle square, cover, button. The
    // button comes last so that nothing covers it where they overlap.
    for (QWidget *back : std::as_const(m_backdrops))
        back->raise();
    if (m_cover)
        m_cover->raise();
    m_button->raise();
}

void HomeMusicLibraryCard::paintEvent(QPaintEvent *)
{
    const HomeCardStyle st = HomeCardStyle::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 22, 22);
    // The clip rounds the plain rectangle fills below and stays on for the rest of the painting.
    p.setClipPath(clip);
    if (m_cover) {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, st.libraryTop);
        g.setColorAt(1, st.libraryBottom);
        p.fillRect(rect(), g);
        if (!st.light)
            p.fillRect(rect(), QColor(255, 255, 255, 26));
    } else {
        // Off the light theme this fill is translucent, so what lies behind the card shows
        // through.
        p.fillRect(rect(), st.light ? st.surface : QColor(255, 255, 255, 31));
    }
    if (st.light) {
        p.setPen(QPen(st.outline, 1));
        p.setBrush(Qt::NoBrush);
        // The half pixel inset centres the 1 px pen inside the widget; on the bare rect half of
        // the line would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    }
    if (FocusFrame::shows(this)) {
        p.setPen(QPen(st.accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 21, 21);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Keeps 145 px free on the trailing side for the artwork, so at 360 px the text has 199 px
    // before it is elided.
    const QRect heading = rtl ? QRect(145, 20, width() - 145 - 16, 60) : QRect(16, 20, width() - 16 - 145, 60);
    const Qt::Alignment align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    p.setPen(st.text);
    p.setFont(HomeCardStyle::font(this, 20, QFont::Medium));
    const QFontMetrics titleMetrics = p.fontMetrics();
    p.drawText(heading, align, titleMetrics.elidedText(text(), Qt::ElideRight, heading.width()));
    p.setPen(st.secondaryText);
    p.setFont(HomeCardStyle::font(this, 14));
    // Starts one title line plus 3 px further down, so a larger title font pushes the subtitle
    // along with it.
    const QRect subtitle = heading.adjusted(0, titleMetrics.height() + 3, 0, 0);
    p.drawText(subtitle, align, p.fontMetrics().elidedText(S::of(this).homeMusicLibrarySubtitle(), Qt::ElideRight, subtitle.width()));
}
