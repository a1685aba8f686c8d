/*
 * Shows a short message in a box centred over the window. ToastUtils::show() finds the overlay of
 * the context, translates the message, inserts a _ToastWidget and starts one timer that removes
 * it. The widget fades itself in through its animation controller, whose value is the opacity of
 * each paint. Without an overlay the call does nothing.
 */
#include "kit/widgets/common/toast_utils.h"

#include "kit/navigation/animation_controller.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/overlay_layer.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>

namespace {
constexpr int kMaxToastWidth = 320;
constexpr int kPaddingH = 20;
constexpr int kPaddingV = 12;
} // namespace

_ToastWidget::_ToastWidget(const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , _controller(new AnimationController(300, 300, this))
{
    setObjectName(QStringLiteral("toast"));
    // Clicks pass through the toast to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(message);
    connect(_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    _controller->animateTo(1.0, 300, QEasingCurve::InOutQuad);
}

double _ToastWidget::opacity() const
{
    return _controller->value();
}

QSize _ToastWidget::sizeHint() const
{
    const QFontMetrics fm(ThemePalette::of(this).bodyFont());
    // The text wraps at 320 - 2 * 20 = 280 px; the 1000 is only a generous height to measure in.
    const QRect text = fm.boundingRect(QRect(0, 0, kMaxToastWidth - 2 * kPaddingH, 1000),
                                       Qt::TextWordWrap | Qt::AlignCenter, m_message);
    return QSize(text.width() + 2 * kPaddingH, text.height() + 2 * kPaddingV);
}

void _ToastWidget::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the box and its text fade in together.
    painter.setOpacity(_controller->value());
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.toastBackground);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    painter.setPen(p.toastText);
    painter.setFont(p.bodyFont());
    painter.drawText(rect().adjusted(kPaddingH, kPaddingV, -kPaddingH, -kPaddingV), Qt::TextWordWrap | Qt::AlignCenter,
                     m_message);
}

void ToastUtils::show(QWidget *context, const QString &message, int durationMs)
{
    OverlayLayer *overlay = OverlayLayer::of(context);
    if (!overlay)
        return;
    auto *toast = new _ToastWidget(localizedUiText(context, message));
    overlay->insert(toast, [](const QRect &window, const QWidget *entry) {
        const QSize size = entry->sizeHint();
        // The box is placed by its own size hint: a 200 px wide toast around a centre at x = 400
        // starts at 300.
        return QRect(window.center().x() - size.width() / 2, window.center().y() - size.height() / 2, size.width(),
                     size.height());
    });
    // Each toast lives exactly its duration and goes without fading out.
    QPointer<OverlayLayer> layer(overlay);
    // The toast is the timer's context, so the callback is dropped if the toast is destroyed
    // first. The guarded pointer covers the overlay going away before the time is up.
    QTimer::singleShot(durationMs, toast, [toast, layer] {
        if (layer)
            layer->remove(toast);
    });
}
