/*
 * Builds the policy page as an app bar above a body, both made afresh by _rebuild() from the load
 * flags each time the load state changes. A load first shows the loading view; a zero-delay timer
 * then switches the flags and rebuilds into the failure view, whose retry starts the same path
 * again. The two icon buttons and the cloud picture share one hand-written glyph painter that
 * scales to the rectangle it is given. Withdrawing the consent goes through a dialog, and a
 * confirmed answer withdraws first and requests the app's exit second.
 */
#include "screens/privacy/privacy_policy_screen.h"

#include "core/utils/log_utils.h"
#include "core/config/app_config.h"
#include "kit/navigation/navigator.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher_plugin.h"
#include "core/services/privacy_consent_service.h"
#include "kit/theme/theme_palette.h"
#include "generated/l10n/app_localizations.h"
#include "screens/privacy/privacy_consent_dialog.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

enum class Glyph { back, refresh, cloudOff };

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &r, const QColor &color)
{
    // The caller's pen, brush and render hints come back with restore(), so a button can go on
    // painting its label after the glyph. Coordinates below are fractions of `r`, which lets one
    // drawing serve every size.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the glyph but keeps a floor: a 56 pixel cloud gets 56 / 12 = 4.7,
    // while an 18 pixel refresh icon would get 1.5 and is raised to 1.6.
    QPen pen(color, qMax(1.6, r.width() / 12));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double w = r.width(), h = r.height();
    switch (glyph) {
    case Glyph::back: {
        QPainterPath p;
        p.moveTo(r.left() + w * 0.62, r.top() + h * 0.2);
        p.lineTo(r.left() + w * 0.32, r.top() + h * 0.5);
        p.lineTo(r.left() + w * 0.62, r.top() + h * 0.8);
        painter.drawPath(p);
        break;
    }
    case Glyph::refresh: {
        const QRectF arc = r.adjusted(w * 0.2, h * 0.2, -w * 0.2, -h * 0.2);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at 60 degrees and sweeps 290 to end at 350, which leaves a 70 degree gap
        // at the right for the arrow head.
        painter.drawArc(arc, 60 * 16, 290 * 16);
        // The tip sits on the arc's 60 degree start: cos 60 = 0.5 of the radius to the right of
        // the centre, and (1 - sin 60) / 2 = 0.067 of the height below the top. Changing the start
        // angle means recomputing both factors.
        const QPointF tip(arc.center().x() + arc.width() / 2 * 0.5, arc.top() + arc.height() * 0.067);
        painter.drawLine(tip, tip + QPointF(-w * 0.02, -h * 0.16));
        painter.drawLine(tip, tip + QPointF(-w * 0.17, h * 0.03));
        break;
    }
    case Glyph::cloudOff: {
        QPainterPath cloud;
        const QRectF c = r.adjusted(w * 0.08, h * 0.22, -w * 0.08, -h * 0.2);
        // The outline runs clockwise, hence the negative sweeps: the left bump from its bottom to
        // its top, the middle bump over the crown, the right bump down to the base. arcTo() joins
        // each arc to the previous end with a straight line, and closing the path draws the flat
        // bottom.
        cloud.moveTo(c.left() + c.width() * 0.22, c.bottom());
        cloud.arcTo(QRectF(c.left(), c.top() + c.height() * 0.4, c.width() * 0.44, c.height() * 0.6), 270, -180);
        cloud.arcTo(QRectF(c.left() + c.width() * 0.2, c.top(), c.width() * 0.5, c.height() * 0.7), 160, -150);
        cloud.arcTo(QRectF(c.left() + c.width() * 0.56, c.top() + c.height() * 0.3, c.width() * 0.44, c.height() * 0.7),
                    90, -180);
        cloud.closeSubpath();
        painter.drawPath(cloud);
        painter.drawLine(QPointF(r.left() + w * 0.12, r.top() + h * 0.12), QPointF(r.right() - w * 0.12, r.bottom() - h * 0.12));
        break;
    }
    }
    painter.restore();
}

// A round icon button of the app bar, with its text as tooltip and accessible name.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton(Glyph glyph, const QString &label, QWidget *parent)
        : QAbstractButton(parent)
        , m_glyph(glyph)
    {
        setToolTip(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ThemePalette p = ThemePalette::of(this);
        if (underMouse() || FocusFrame::shows(this)) {
            painter.setRenderHint(QPainter::Antialiasing);
            FocusFrame::paintDisc(painter, this, p.surfaceAlt);
        }
        // At the hinted 40 pixel size the inset of 10 leaves a 20 pixel glyph inside the hover
        // disc.
        paintGlyph(painter, m_glyph, QRectF(rect()).adjusted(10, 10, -10, -10), p.primaryText);
    }
    // paintEvent() reads underMouse(), so entering and leaving must ask for a repaint to switch
    // the disc on and off.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    Glyph m_glyph;
};

// The failure view's filled retry button: a refresh icon before its label.
class RetryButton : public QAbstractButton {
public:
    RetryButton(const QString &label, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override
    {
        const ThemePalette p = ThemePalette::of(this);
        const int textWidth = QFontMetrics(p.buttonFont()).horizontalAdvance(text());
        // Left padding 20, icon 18, gap 8, the text and right padding 24: a 60 pixel label gives
        // 130. paintEvent() places the icon and the text with the same numbers, so a change here
        // must be made there too, or the label is cut off or sits off balance.
        return QSize(20 + 18 + 8 + textWidth + 24, p.buttonHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = p.accent;
        // Pressed is tested first because a pressed button is normally under the mouse as well,
        // and the hover tint would hide the press.
        if (isDown())
            fill = fill.darker(112);
        else if (underMouse() || FocusFrame::shows(this))
            fill = fill.lighter(108);
        painter.setBrush(fill);
        const QRectF r(rect());
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QRectF icon(20, (r.height() - 18) / 2, 18, 18);
        paintGlyph(painter, Glyph::refresh, icon, p.onAccent);
        painter.setPen(p.onAccent);
        painter.setFont(p.buttonFont());
        painter.drawText(r.adjusted(icon.right() + 8, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

class CloudOffIcon : public QWidget {
public:
    explicit CloudOffIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintGlyph(painter, Glyph::cloudOff, QRectF(rect()).adjusted(4, 4, -4, -4), ThemePalette::of(this).iconSecondary);
    }
};

} // namespace

PrivacyPolicyScreen::PrivacyPolicyScreen(bool showWithdrawConsent, QWidget *parent)
    : QWidget(parent)
    , m_showWithdrawConsent(showWithdrawConsent)
{
    setObjectName(QStringLiteral("privacyPolicyScreen"));
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The column has to exist by now, since the load rebuilds the page into it at once. That first
    // rebuild emits loadStateChanged() while the object is still being constructed, so an outside
    // listener hears only later changes and must read the initial state from isLoading().
    _loadOnlinePolicy();
}

QUrl PrivacyPolicyScreen::policyUrl()
{
    return QUrl(AppConfig::value(ConfigKeys::privacyPolicyUrl));
}

void PrivacyPolicyScreen::_loadOnlinePolicy()
{
    // The flags are set before _rebuild(), which reads m_loadFailed to choose the body and to
    // decide on the refresh button.
    m_loading = true;
    m_loadFailed = false;
    _rebuild();
    // Without an embedded web view the page cannot be shown here; the load ends as failed on the next turn.
    const quint64 generation = ++m_loadGeneration;
    // The timer is bound to the page, so the callback is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this, generation] {
        // A newer load makes this one stale: if load 1 is still waiting when a retry starts load
        // 2, the callback holding 1 returns here and only the one holding 2 ends the loading
        // state.
        if (generation != m_loadGeneration)
            return;
        m_loading = false;
        m_loadFailed = true;
        _rebuild();
    });
}

void PrivacyPolicyScreen::_retryOnlinePolicy()
{
    _loadOnlinePolicy();
}

void PrivacyPolicyScreen::_openInBrowser()
{
    const QUrl url = policyUrl();
    // An invalid address, which includes an empty setting, skips the launcher and falls through to
    // the same log entry and toast as a launch that fails.
    if (url.isValid() && PlatformPlugins::urlLauncher().launch(url))
        return;
    LogUtils::e(QStringLiteral("[PrivacyPolicy] ") + S::of(this).errorCannotOpenUrl(url.toString()));
    ToastUtils::show(this, S::of(this).errorCannotOpenBrowser());
}

void PrivacyPolicyScreen::_rebuild()
{
    const S &s = S::of(this);
    delete m_appBar;
    delete m_body;

    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("privacyPolicyAppBar"));
    m_appBar->setFixedHeight(52);
    auto *bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(4, 6, 8, 6);
    bar->setSpacing(4);
    auto *back = new GlyphButton(Glyph::back, s.remoteControlBack(), m_appBar);
    back->setObjectName(QStringLiteral("privacyPolicyBack"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this); nav && nav->canPop())
            nav->maybePop();
    });
    bar->addWidget(back);
    auto *title = new ThemedLabel(s.privacyPolicy(), ThemedLabel::Role::title, m_appBar);
    title->setObjectName(QStringLiteral("privacyPolicyTitle"));
    bar->addWidget(title, 1);
    // The bar's refresh exists only in the failed state, as does the retry button in the body, so
    // neither can be clicked while the loading view is up.
    if (m_loadFailed) {
        auto *refresh = new GlyphButton(Glyph::refresh, s.privacyPolicyRetryOnline(), m_appBar);
        refresh->setObjectName(QStringLiteral("privacyPolicyRefresh"));
        connect(refresh, &QAbstractButton::clicked, this, &PrivacyPolicyScreen::_retryOnlinePolicy);
        bar->addWidget(refresh);
    }
    if (m_showWithdrawConsent) {
        auto *withdraw = new AppButton(s.privacyConsentWithdraw(), AppButton::Kind::text, m_appBar);
        withdraw->setObjectName(QStringLiteral("privacyPolicyWithdraw"));
        connect(withdraw, &QAbstractButton::clicked, this, &PrivacyPolicyScreen::_withdrawConsent);
        bar->addWidget(withdraw);
    }
    m_column->addWidget(m_appBar);

    m_body = m_loadFailed ? _buildLoadFailure() : CommonStateWidgets::buildLoadingState(this);
    // The stretch gives the body the whole height left under the fixed 52 pixel bar.
    m_column->addWidget(m_body, 1);
    // A child created while its parent is already visible starts out hidden, so a rebuild after
    // the page has opened shows both parts explicitly.
    m_appBar->show();
    m_body->show();
    // Emitted last, so that a listener finds the flags and the new widgets already in agreement.
    Q_EMIT loadStateChanged();
}

QWidget *PrivacyPolicyScreen::_buildLoadFailure()
{
    const S &s = S::of(this);
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("privacyPolicyLoadFailure"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 24, 32, 48);
    column->setSpacing(16);
    // One part of the spare height goes above the group and two parts below it: with 300 spare
    // pixels it starts 100 down, a little above the middle.
    column->addStretch(1);
    column->addWidget(new CloudOffIcon(view), 0, Qt::AlignHCenter);
    auto *message = new ThemedLabel(s.privacyPolicyLoadFailed(), ThemedLabel::Role::secondary, view);
    message->setObjectName(QStringLiteral("privacyPolicyLoadFailed"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *retry = new RetryButton(s.retry(), view);
    retry->setObjectName(QStringLiteral("privacyPolicyRetry"));
    connect(retry, &QAbstractButton::clicked, this, &PrivacyPolicyScreen::_retryOnlinePolicy);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    // The desktop's way to read the page: the system browser.
    auto *open = new AppButton(s.privacyPolicyOpenInBrowser(), AppButton::Kind::text, view);
    open->setObjectName(QStringLiteral("privacyPolicyOpenInBrowser"));
    open->setToolTip(policyUrl().toString());
    connect(open, &QAbstractButton::clicked, this, &PrivacyPolicyScreen::_openInBrowser);
    column->addWidget(open, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return view;
}

void PrivacyPolicyScreen::_withdrawConsent()
{
    const S &s = S::of(this);
    const RouteFuture answer = showAppDialog(
            this, {.title = s.privacyConsentWithdrawTitle(),
                   .message = s.privacyConsentWithdrawMessage(),
                   .actions = {{s.cancel(), false, AppDialogAction::Kind::secondary},
                               {s.privacyConsentConfirmWithdraw(), true, AppDialogAction::Kind::primary}},
                   .barrierDismissible = false,
                   .settings = RouteSettings{QStringLiteral("privacy_withdraw_consent"), {}},
                   .rootNavigator = true});
    answer.then(this, [](const QVariant &result) {
        // Only a real bool of true counts. The type is checked first because QVariant::toBool()
        // also converts other types, such as a non-zero number; a dialog that ends with an empty
        // result stops here as well.
        if (result.metaType() != QMetaType::fromType<bool>() || !result.toBool())
            return;
        // The consent is withdrawn before the exit is requested, because the request may start the
        // shutdown straight away.
        PrivacyConsentService().withdrawConsent();
        AppExitRequests::instance().request();
    });
}

void PrivacyPolicyScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
}

void PrivacyPolicyScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The page keeps to its content column, centred in a wide window.
    const int side = qMax(0, (width() - 720) / 2);
    // A 1000 pixel window gets (1000 - 720) / 2 = 140 on each side. At 600 the result would be
    // -60, which the lower bound turns into no margin.
    m_column->setContentsMargins(side, 0, side, 0);
}

void PrivacyPolicyScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (Navigator *nav = Navigator::of(this); nav && nav->canPop())
            nav->maybePop();
        // Accepted even when there was nothing to pop, so the key does not travel on to a parent
        // widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
