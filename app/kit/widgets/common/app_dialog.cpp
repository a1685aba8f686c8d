/*
 * Shows dialogs as routes pushed on a Navigator. showAppDialog turns a spec into a card of labels
 * and buttons, while showAppDialogWith takes a builder for the content; both hand a DialogRoute to
 * push and return the future it gives. The route makes the page through its builder, centres it in
 * the frame and paints the fade and zoom from a snapshot. A button of the spec's card ends the
 * dialog by popping the navigator with its action's value.
 */
#include "kit/widgets/common/app_dialog.h"

#include "kit/navigation/animation_controller.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace {
constexpr int kDialogMaxWidth = 560;
constexpr int kDialogMargin = 24;
} // namespace

// With barrierDismissible false, both barrierDismissible() and willPop() answer false, since they
// read the same flag.
DialogRoute::DialogRoute(Builder builder, bool barrierDismissible, RouteSettings settings)
    : PopupRoute(std::move(settings))
    , m_builder(std::move(builder))
    , m_dismissible(barrierDismissible)
{
}

QColor DialogRoute::barrierColor() const
{
    return ThemePalette::of(navigator()).scrim;
}

QWidget *DialogRoute::buildPage()
{
    // An empty builder gives a blank widget, so a route made before its builder is set never calls
    // an empty std::function.
    return m_builder ? m_builder() : new QWidget;
}

void DialogRoute::layoutPage(const QRect &frameRect, double, bool)
{
    QWidget *p = page();
    if (!p)
        return;
    // The card keeps a 24 px margin on both sides and grows no wider than 560: a 400 px frame
    // allows 352, a 1000 px frame 560. The outer max keeps a frame under 48 px from giving a
    // negative width.
    const int maxWidth = std::max(0, std::min(kDialogMaxWidth, frameRect.width() - 2 * kDialogMargin));
    // At least 320 wide where that fits, otherwise all that is allowed. With 352 allowed, a hint
    // of 200 gives 320 and a hint of 500 gives 352; with 252 allowed, the width is 252.
    const int width = std::min(maxWidth, std::max(p->sizeHint().width(), std::min(maxWidth, 320)));
    // The height depends on the width chosen above, because word-wrapped labels grow taller as the
    // card narrows.
    const int height = std::min(frameRect.height() - 2 * kDialogMargin,
                                p->hasHeightForWidth() ? p->heightForWidth(width) : p->sizeHint().height());
    p->setGeometry((frameRect.width() - width) / 2, (frameRect.height() - height) / 2, width, height);
}

void DialogRoute::paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                                  bool, bool) const
{
    // The scrim fades through its own alpha and is filled before the painter's opacity changes, so
    // value is not applied to it twice.
    QColor barrier = barrierColor();
    barrier.setAlphaF(barrier.alphaF() * value);
    painter.fillRect(frameRect, barrier);
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(value);
    // The card grows from 92 % to full size. At value 0.5 the OutCubic curve gives 0.875, so the
    // scale is already 0.99, while the opacity follows value directly and is still 0.5.
    const double scale = 0.92 + 0.08 * eased;
    painter.save();
    painter.setOpacity(value);
    // Moving the origin to the frame's centre and back makes the scaling work around the centre;
    // without it the card would drift from the top left corner.
    painter.translate(frameRect.center());
    painter.scale(scale, scale);
    painter.translate(-frameRect.center());
    painter.drawPixmap(frameRect.topLeft(), snapshot);
    painter.restore();
}

AppDialogCard::AppDialogCard(QWidget *parent)
    : QWidget(parent)
{
    // The corners outside the rounded rectangle are left unpainted, so what lies beneath must show
    // through there.
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppDialogCard::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.card);
    painter.drawRoundedRect(QRectF(rect()), p.dialogRadius, p.dialogRadius);
}

// The widget that content returns becomes the page as it is; no AppDialogCard is put around it
// here. Without a navigator nothing is shown and the caller gets an already completed future.
RouteFuture showAppDialogWith(QWidget *context, std::function<QWidget *()> content, bool barrierDismissible,
                              RouteSettings settings, bool rootNavigator)
{
    Navigator *navigator = rootNavigator ? Navigator::rootOf(context) : Navigator::of(context);
    if (!navigator)
        return RouteFuture::completed();
    return navigator->push(new DialogRoute(std::move(content), barrierDismissible, std::move(settings)));
}

RouteFuture showAppDialog(QWidget *context, const AppDialogSpec &spec)
{
    Navigator *navigator = spec.rootNavigator ? Navigator::rootOf(context) : Navigator::of(context);
    if (!navigator)
        return RouteFuture::completed();
    // The buttons' handlers hold guarded pointers, since a click may come after the navigator or
    // the route has been destroyed.
    QPointer<Navigator> nav(navigator);
    auto *route = new DialogRoute(nullptr, spec.barrierDismissible, spec.settings);
    QPointer<DialogRoute> routeGuard(route);
    // The spec is captured by value: the builder is stored in the route and may run after the
    // caller's spec has gone.
    auto build = [spec, nav, routeGuard]() -> QWidget * {
        auto *card = new AppDialogCard;
        card->setObjectName(QStringLiteral("appDialog"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        if (!spec.title.isEmpty()) {
            auto *title = new ThemedLabel(spec.title, ThemedLabel::Role::title, card);
            title->setWordWrap(true);
            title->setAlignment(Qt::AlignCenter);
            column->addWidget(title);
        }
        if (!spec.message.isEmpty()) {
            auto *message = new ThemedLabel(spec.message, ThemedLabel::Role::secondary, card);
            message->setWordWrap(true);
            message->setAlignment(Qt::AlignCenter);
            column->addWidget(message);
        }
        if (!spec.actions.isEmpty()) {
            column->addSpacing(8);
            auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
            row->setSpacing(12);
            int needed = 0;
            for (const AppDialogAction &action : spec.actions) {
                // Whatever is neither primary nor destructive, including an action with the
                // default kind, becomes a secondary button.
                const AppButton::Kind kind = action.kind == AppDialogAction::Kind::primary
                        ? AppButton::Kind::primary
                        : (action.kind == AppDialogAction::Kind::destructive ? AppButton::Kind::destructive
                                                                            : AppButton::Kind::secondary);
                auto *button = new AppButton(action.label, kind, card);
                // Expanding lets the buttons share the row's width, or fill the column when
                // stacked, while their height stays at the hint.
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                const QVariant value = action.value;
                // pop takes no route, so the isCurrent test keeps a late or repeated click from
                // closing some other route. Using card as the context drops the connection along
                // with the card.
                QObject::connect(button, &QAbstractButton::clicked, card, [nav, routeGuard, value] {
                    if (nav && routeGuard && routeGuard->isCurrent())
                        nav->pop(value);
                });
                row->addWidget(button);
                // Spacing is counted before every button but the first: hints of 120 and 140 need
                // 120 + 12 + 140 = 272.
                needed += button->sizeHint().width() + (needed > 0 ? row->spacing() : 0);
            }
            // Buttons stand side by side while their texts fit in the widest card the window allows;
            // long labels (and more than two actions) stack instead of being cut.
            const int frameWidth = nav ? nav->width() : kDialogMaxWidth;
            const QMargins margins = column->contentsMargins();
            // This is the widest card layoutPage would allow, less the column's side margins: a
            // 400 px navigator leaves 352 - 48 = 304 for the buttons. The two calculations must
            // stay in step.
            const int available = std::min(kDialogMaxWidth, frameWidth - 2 * kDialogMargin) - margins.left() - margins.right();
            if (spec.actions.size() > 2 || needed > available)
                row->setDirection(QBoxLayout::TopToBottom);
            column->addLayout(row);
        }
        return card;
    };
    // The builder needs the route it belongs to, so it is set after the route exists.
    route->setBuilder(std::move(build));
    // The push comes last, with the builder in place; a page built earlier would be the blank
    // widget from buildPage.
    return navigator->push(route);
}
