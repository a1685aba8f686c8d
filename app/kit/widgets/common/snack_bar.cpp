/*
 * Shows a short message over the window and takes it away again. show() puts a bar into the
 * overlay layer, runs its animation forward and starts a timer. The timer, a tap on the action and
 * a newer bar each lead to dismiss(), which plays the animation backwards; the bar leaves the
 * overlay once that has finished. Painting takes both the fade and the slide from the animation's
 * current value.
 */
#include "kit/widgets/common/snack_bar.h"

#include "kit/navigation/animation_controller.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/overlay_layer.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {
constexpr int kHeight = 52;
constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;
} // namespace

SnackBar::SnackBar(const QString &message, const QString &actionLabel, std::function<void()> action)
    : m_message(message)
    , m_actionLabel(actionLabel)
    , m_action(std::move(action))
    , m_animation(new AnimationController(220, 180, this))
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(message);
    if (!m_actionLabel.isEmpty())
        setCursor(Qt::PointingHandCursor);
    connect(m_animation, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // The m_dismissing test keeps a dismissed status that comes before any call to dismiss() from
    // removing the bar.
    connect(m_animation, &AnimationController::statusChanged, this, [this](AnimationController::Status s) {
        if (s == AnimationController::Status::dismissed && m_dismissing)
            if (auto *overlay = OverlayLayer::of(this))
                overlay->remove(this);
    });
}

SnackBar *SnackBar::show(QWidget *context, const QString &message, const QString &actionLabel,
                         std::function<void()> action, int durationMs)
{
    OverlayLayer *overlay = OverlayLayer::of(context);
    if (!overlay)
        return nullptr;
    // One snack bar at a time: a new one replaces the one shown.
    for (QWidget *entry : overlay->entries())
        if (auto *old = qobject_cast<SnackBar *>(entry))
            old->dismiss();
    // A replaced bar has only been told to dismiss, so it can still be fading out while this one
    // comes in.
    auto *bar = new SnackBar(message, actionLabel, std::move(action));
    // In a window 400 wide and 800 high the bar is min(560, 400 - 32) = 368 wide, with its top at
    // 800 - 16 - 52 = 732.
    overlay->insert(bar, [](const QRect &window, const QWidget *) {
        const int w = std::min(kMaxWidth, window.width() - 2 * kMargin);
        return QRect(window.center().x() - w / 2, window.height() - kMargin - kHeight, w, kHeight);
    });
    bar->m_animation->forward();
    // With the bar as context, Qt drops the call if the bar is destroyed first; if it is already
    // on its way out, dismiss() returns at once.
    QTimer::singleShot(durationMs, bar, &SnackBar::dismiss);
    return bar;
}

void SnackBar::dismiss()
{
    if (m_dismissing)
        return;
    // Set before reversing, so that a status reported from inside reverse() already finds it.
    m_dismissing = true;
    m_animation->reverse();
}

QSize SnackBar::sizeHint() const
{
    return QSize(kMaxWidth, kHeight);
}

QRect SnackBar::actionRect() const
{
    // The null rectangle means no action: it contains no point, and paintEvent tests for it.
    if (m_actionLabel.isEmpty())
        return QRect();
    // Must be the font paintEvent draws the label in. The 32 is 16 pixels of padding on each side,
    // which also belongs to the area that can be tapped.
    const QFontMetrics fm(ThemePalette::of(this).buttonFont());
    const int w = fm.horizontalAdvance(m_actionLabel) + 32;
    // The action sits at the trailing end.
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(0, 0, w, height());
    return QRect(width() - w, 0, w, height());
}

void SnackBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Taps elsewhere do nothing. While the bar fades out it can still be hit, and the last test
    // keeps the action from running twice.
    if (!m_actionLabel.isEmpty() && actionRect().contains(event->position().toPoint()) && !m_dismissing) {
        if (m_action)
            m_action();
        dismiss();
    }
}

void SnackBar::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the slide is eased, the fade is linear: at 0.5 the curve gives 0.875, so the bar is 3
    // pixels below its place at half opacity.
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_animation->value());
    painter.setOpacity(m_animation->value());
    painter.translate(0, (1.0 - t) * 24);
    painter.setPen(Qt::NoPen);
    // An error bar (the "error" property) is red; a "background" colour property wins over both.
    const QColor background = property("background").value<QColor>();
    painter.setBrush(background.isValid() ? background
                                          : property("error").toBool() ? p.destructive
                                                                       : (p.isWhite ? QColor::fromRgba(0xFF2B2D31) : p.card.lighter(130)));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    painter.setFont(p.bodyFont());
    painter.setPen(Qt::white);
    const QRect action = actionRect();
    // The action's width already holds its padding, so the message needs a margin of its own only
    // where there is no action.
    const int reserved = action.isNull() ? 16 : action.width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect text = rtl ? rect().adjusted(reserved, 0, -16, 0) : rect().adjusted(16, 0, -reserved, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                     QFontMetrics(p.bodyFont()).elidedText(m_message, Qt::ElideRight, text.width()));
    if (!action.isNull()) {
        painter.setFont(p.buttonFont());
        painter.setPen(p.accent);
        painter.drawText(action, Qt::AlignCenter, m_actionLabel);
    }
}
