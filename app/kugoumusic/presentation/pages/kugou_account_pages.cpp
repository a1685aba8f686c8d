/*
 * Builds and runs two pages: the sign-in by phone number and SMS code, and the membership purchase
 * page, which hands a checked address to the browser. Each is pushed by its static open, whose
 * task ends when the route closes; the sign-in's task yields true only for a successful login. The
 * sign-in page's state is its two texts, the countdown and two running flags, and refresh carries
 * that state to both buttons. Its requests are coroutines that can outlast the page, so they test
 * a shared alive flag after waiting. The purchase page keeps only the address it was given.
 */
#include "kugoumusic/presentation/pages/kugou_account_pages.h"

#include "core/utils/log_utils.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/platform/platform_plugins.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/kit_style.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/list_page_chrome.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegularExpressionValidator>
#include <QtNetwork/QHostAddress>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace {

constexpr QRgb kOrange = KugouColors::signInAccent;
constexpr QRgb kGrey = KugouColors::signInDisabled;
constexpr QRgb kFieldText = KugouColors::signInFieldText;
constexpr QRgb kFieldHint = KugouColors::signInFieldHint;
// As wide as a sheet at most: on a desktop window the code field shows its whole hint beside its
// label and button.
constexpr int kColumnWidth = 560;
// At most a push transition and its slack.
constexpr int kTransitionWaitMs = 1000;

QString t(const char *chinese) { return localizeHardcodedUiText(QString::fromUtf8(chinese)); }

KugouLoginPage::ServiceFactory &serviceFactory()
{
    // A function-local static is built on first use, and setServiceFactory and
    // KugouLoginPage::open share this one object. While it is empty, open makes a plain
    // KugouAuthService.
    static KugouLoginPage::ServiceFactory factory;
    return factory;
}

// A text field of the sign-in boxes: borderless on the white box. The number field takes digits
// and blanks only, and a pasted number loses the blanks around it.
class BoxField : public QLineEdit {
public:
    BoxField(const QString &hint, const QString &allowed, QWidget *parent)
        : QLineEdit(parent)
    {
        // Dark text and a grey hint on the white box, whatever the theme's colours are.
        setProperty(KitStyle::ownPaletteProperty, true);
        setPlaceholderText(hint);
        setFrame(false);
        // The pattern has to match the whole text, so it limits the length as well as the
        // characters: "[0-9]{0,8}" refuses a ninth digit. QLineEdit does not take ownership of a
        // validator, hence the parent.
        setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), this));
        setFont(pixelFont(font(), 15));
        QPalette p = palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, QColor::fromRgba(kFieldText));
        p.setColor(QPalette::PlaceholderText, QColor::fromRgba(kFieldHint));
        setPalette(p);
        // Dark text on the white box whatever the theme's text colour is.
        setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #1F1F1F; border: none; font-size: 15px;"
                                     " selection-background-color: #FFC48F; selection-color: #1F1F1F; }"));
        // Keeps macOS from drawing its own focus ring around the borderless field inside the
        // rounded box.
        setAttribute(Qt::WA_MacShowFocusRect, false);
        // Numbers keep their left-to-right order in every language, so the field itself stays
        // left-to-right; in a right-to-left page it sits at the start side, beside its prefix.
        setLayoutDirection(Qt::LeftToRight);
    }

    void followPageDirection(Qt::LayoutDirection direction)
    {
        // AlignAbsolute stops Qt from swapping left and right by the field's own direction, which
        // is fixed; the side comes from the page's direction alone.
        setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }
    // The box around the field tells the page's direction.
    void followBox(QWidget *box)
    {
        box->installEventFilter(this);
        followPageDirection(box->layoutDirection());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show is handled as well as a change of direction, so the side is read again each time
        // the box appears.
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Show)
            followPageDirection(static_cast<QWidget *>(watched)->layoutDirection());
        // The event is only observed and goes on to the box as usual.
        return QLineEdit::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // An ordinary paste is refused whole when the validator rejects the resulting text. Here
        // the characters are tested one by one and the rejected ones dropped, so "12-34" pasted
        // into the empty code field arrives as "1234".
        if (event->matches(QKeySequence::Paste)) {
            const QString pasted = QGuiApplication::clipboard()->text().trimmed();
            QString kept;
            for (const QChar c : pasted) {
                const QString one(c);
                int at = 0;
                // Each character is tried behind the text before the cursor and the characters
                // kept so far, so the length limit counts too: behind 7 digits in the code field
                // only one more is kept.
                QString probe = text().left(cursorPosition()) + kept + one;
                if (validator()->validate(probe, at) != QValidator::Invalid)
                    kept += c;
            }
            insert(kept);
            // Returning here keeps the base class from pasting the clipboard a second time.
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// The white rounded box around a field: a fixed text, a thin divider, the field and, for the
// code, the code button.
QWidget *fieldBox(QWidget *parent, const QString &prefix, QLineEdit *field, QWidget *trailing, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground, true);
    // The rule selects by object name, so the white background and the round corners stay on the
    // box and do not reach the label, divider and field inside it. The name therefore has to be
    // usable as a style sheet id.
    box->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(name));
    box->setFixedHeight(52);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 10, 0);
    row->setSpacing(12);
    auto *label = new QLabel(prefix, box);
    // A dialling prefix reads "+86" in every language.
    if (prefix.startsWith(QLatin1Char('+')))
        label->setLayoutDirection(Qt::LeftToRight);
    label->setFont(pixelFont(label->font(), 15, QFont::Medium));
    setTextColour(label, QColor::fromRgba(kFieldText));
    row->addWidget(label);
    auto *divider = new QWidget(box);
    divider->setFixedSize(1, 20);
    divider->setAttribute(Qt::WA_StyledBackground, true);
    divider->setStyleSheet(QStringLiteral("background: #DDDDDD;"));
    row->addWidget(divider);
    // The caller makes the field without a parent; from here the box owns it. The trailing button
    // is adopted the same way below.
    field->setParent(box);
    // Only a BoxField knows how to follow the page's direction; another line edit would keep its
    // own alignment.
    if (auto *boxField = dynamic_cast<BoxField *>(field))
        boxField->followBox(box);
    // The stretch gives the field all the width that the label, divider and button leave over.
    row->addWidget(field, 1);
    if (trailing) {
        trailing->setParent(box);
        row->addWidget(trailing);
    }
    return box;
}

// The code button: orange text while a code may be asked for, grey while counting down.
class CodeButton : public QAbstractButton {
public:
    explicit CodeButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("kugouLoginCodeButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(pixelFont(font(), 14, QFont::Medium));
        // Measured with the font paintEvent draws with, and never narrower than "60s" needs; the
        // 16 pixels are the room beside the text, 8 on each side.
        return QSize(std::max(fm.horizontalAdvance(text()), fm.horizontalAdvance(QStringLiteral("60s"))) + 16, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (FocusFrame::shows(this)) {
            p.setPen(QPen(QColor::fromRgba(kOrange), 1));
            // Inset by half a pixel so that the one-pixel outline falls inside the widget and is
            // not cut at its edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        p.setFont(pixelFont(font(), 14, QFont::Medium));
        p.setPen(QColor::fromRgba(isEnabled() ? kOrange : kGrey));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    void changeEvent(QEvent *event) override
    {
        // The cursor follows the enabled state from here, so refresh only has to enable or disable
        // the button.
        if (event->type() == QEvent::EnabledChange)
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QAbstractButton::changeEvent(event);
    }
};

// The full-width sign-in button: faded until the input is valid, a small spinner while signing in.
class LoginButton : public QAbstractButton {
public:
    explicit LoginButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("kugouLoginButton"));
        setFixedHeight(48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_spin.setInterval(16);
        QObject::connect(&m_spin, &QTimer::timeout, this, [this] {
            // 8 degrees every 16 ms is a full turn in 45 ticks, about 0.7 seconds.
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }
    // Changes the look only: the button stays enabled and still emits clicked when faded or busy.
    // The click handler in the page's constructor is what tests canLogin.
    void setState(bool usable, bool busy)
    {
        m_usable = usable;
        m_busy = busy;
        // refresh calls this on every edit, and starting a running timer again would begin its
        // interval afresh and make the spinner stutter.
        if (busy && !m_spin.isActive())
            m_spin.start();
        if (!busy)
            m_spin.stop();
        setCursor(usable && !busy ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    bool busy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A busy button keeps full strength even if the input is edited to something invalid while
        // the request runs.
        p.setOpacity(m_usable || m_busy ? 1.0 : 0.45);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kOrange));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        if (FocusFrame::shows(this)) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 2));
            p.setBrush(Qt::NoBrush);
            // The ring lies 2 pixels inside the button, so its radius is 2 smaller and the two
            // curves stay parallel.
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), height() / 2.0 - 2, height() / 2.0 - 2);
        }
        if (m_busy) {
            const QRectF ring(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
            p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree and counter-clockwise, so the negated
            // start angle turns the spinner clockwise. The arc spans 270 degrees and leaves a
            // quarter open.
            p.drawArc(ring, -m_angle * 16, 270 * 16);
            // The spinner takes the place of the label.
            return;
        }
        p.setFont(pixelFont(font(), 16, QFont::DemiBold));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QTimer m_spin;
    int m_angle = 0;
    bool m_usable = false;
    bool m_busy = false;
};

// The back arrow on the dark page: always white, turned for right-to-left.
class WhiteBackButton : public QAbstractButton {
public:
    explicit WhiteBackButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("kugouLoginBack"));
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // Reached with Tab but not focused by a click, so pressing it with the mouse does not take
        // the focus from a field.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this))
            FocusFrame::paintDisc(p, this, QColor(255, 255, 255, 36));
        // The sign mirrors the arrow about its centre: the tip lies 3 pixels left of it in a
        // left-to-right page and 3 pixels right in a right-to-left one.
        const double dir = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        const QPointF c(width() / 2.0, height() / 2.0);
        QPainterPath arrow;
        arrow.moveTo(c + QPointF(5 * dir, -8));
        arrow.lineTo(c + QPointF(-3 * dir, 0));
        arrow.lineTo(c + QPointF(5 * dir, 8));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
    }
    // The hover disc is drawn from underMouse in paintEvent, so entering and leaving both have to
    // ask for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

// Our own word mark over the page.
QLabel *wordMark(QWidget *parent)
{
    auto *mark = new QLabel(QStringLiteral("KUGOU"), parent);
    mark->setObjectName(QStringLiteral("kugouLoginWordMark"));
    QFont f = pixelFont(mark->font(), 34, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    mark->setFont(f);
    setTextColour(mark, Qt::white);
    mark->setAlignment(Qt::AlignCenter);
    return mark;
}

} // namespace

// ---- Sign-in.

void KugouLoginPage::setServiceFactory(ServiceFactory factory) { serviceFactory() = std::move(factory); }

// Shows the page and waits until its route has closed. The answer is the value the page was popped
// with, as passed to close.
QCoro::Task<bool> KugouLoginPage::open(QWidget *context)
{
    RouteFuture closed = AppNavigator::push(
        context,
        [] {
            std::unique_ptr<KugouAuthService> service = serviceFactory() ? serviceFactory()() : std::make_unique<KugouAuthService>();
            return new KugouLoginPage(std::move(service));
        },
        AppPushOptions()
            .withBottomBarBehavior(BottomBarBehavior::hidden)
            .withSettings(RouteSettings{QStringLiteral("kugou_login"), {}}));
    const QVariant answer = co_await closed;
    // The type is tested first because QVariant's toBool would also turn a non-zero number into
    // true; an answer that is not a bool counts as not signed in.
    co_return answer.metaType() == QMetaType::fromType<bool>() && answer.toBool();
}

KugouLoginPage::KugouLoginPage(std::unique_ptr<KugouAuthService> authService, QWidget *parent)
    : QWidget(parent)
    , m_authService(std::move(authService))
{
    setObjectName(QStringLiteral("kugouLoginPage"));
    setFocusPolicy(Qt::StrongFocus);
    m_countdownTimer.setInterval(1000);
    connect(&m_countdownTimer, &QTimer::timeout, this, &KugouLoginPage::_onCountdownTick);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto *top = new QHBoxLayout;
    auto *back = new WhiteBackButton(this);
    back->setAccessibleName(S::of(this).remoteControlBack());
    // The arrow answers false outright, while Escape and the mouse's back button pass no answer
    // and go through maybePop.
    connect(back, &QAbstractButton::clicked, this, [this] { close(false); });
    top->addWidget(back);
    top->addStretch(1);
    outer->addLayout(top);

    m_column = new QWidget(this);
    m_column->setMaximumWidth(kColumnWidth);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(wordMark(m_column));
    column->addSpacing(28);

    // Made without a parent because fieldBox puts the field into its box; the same holds for the
    // code field and its button below.
    m_phone = new BoxField(t("请输入手机号"), QStringLiteral("[0-9 ]{0,20}"), nullptr);
    m_phone->setObjectName(QStringLiteral("kugouLoginPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(fieldBox(m_column, QStringLiteral("+86"), m_phone, nullptr, QStringLiteral("kugouLoginPhoneBox")));

    m_code = new BoxField(t("请输入验证码"), QStringLiteral("[0-9]{0,8}"), nullptr);
    m_code->setObjectName(QStringLiteral("kugouLoginCode"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *codeButton = new CodeButton(nullptr);
    m_codeButton = codeButton;
    column->addWidget(fieldBox(m_column, t("验证码"), m_code, codeButton, QStringLiteral("kugouLoginCodeBox")));
    column->addSpacing(12);

    auto *login = new LoginButton(m_column);
    m_loginButton = login;
    column->addWidget(login);

    outer->addStretch(2);
    outer->addWidget(m_column, 0, Qt::AlignHCenter);
    outer->addStretch(3);

    // Connected only after both buttons exist, since refresh touches the two of them.
    connect(m_phone, &QLineEdit::textChanged, this, &KugouLoginPage::refresh);
    connect(m_code, &QLineEdit::textChanged, this, &KugouLoginPage::refresh);
    // Enter in the code field signs in like the button. With incomplete input it does nothing and
    // shows no toast.
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        if (canLogin())
            _login();
    });
    connect(m_codeButton, &QAbstractButton::clicked, this, [this] { _sendCode(); });
    connect(m_loginButton, &QAbstractButton::clicked, this, [this] {
        if (canLogin())
            _login();
    });
    // Tab goes from the number to the code, then to sign-in, the code button and the back arrow.
    // Sign-in comes before the code button although that one sits beside the code field.
    setTabOrder(m_phone, m_code);
    setTabOrder(m_code, m_loginButton);
    setTabOrder(m_loginButton, m_codeButton);
    setTabOrder(m_codeButton, back);
    refresh();
    m_phone->setFocus();
}

// The flag is shared with the running request coroutines, which hold their own copy of the
// pointer. Setting it to false tells them that the page's members are gone.
KugouLoginPage::~KugouLoginPage()
{
    *m_alive = false;
    m_countdownTimer.stop();
}

bool KugouLoginPage::_isValidPhone(const QString &text)
{
    // Eleven digits starting with 1, with blanks anywhere between them: "100 0000 0000" passes and
    // "1000000000", one digit short, does not.
    static const QRegularExpression pattern(QStringLiteral("^1\\d{10}$"));
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    return pattern.match(digits).hasMatch();
}

// Guards the click and the Enter key. Unlike the state given to the button in refresh, it also
// requires that no login is running.
bool KugouLoginPage::canLogin() const
{
    return !m_isLoggingIn && _isValidPhone(m_phone->text().trimmed()) && !m_code->text().trimmed().isEmpty();
}

// Call this after any change to the countdown, the running flags or the input. It derives both
// buttons from them and changes none of them itself, so calling it again is harmless.
void KugouLoginPage::refresh()
{
    m_codeButton->setText(m_countdownSeconds < 1 ? t("获取验证码") : QString::number(m_countdownSeconds) + QStringLiteral("s"));
    m_codeButton->setEnabled(canSendCode());
    // The code button's width hint depends on its text, so the layout has to be told that the text
    // changed.
    m_codeButton->updateGeometry();
    m_loginButton->setText(t("登录"));
    // The cast holds because the constructor puts nothing but a LoginButton into this member.
    // Valid input and running are passed apart, so that a running login shows a spinner instead of
    // a faded button.
    static_cast<LoginButton *>(m_loginButton)
        ->setState(_isValidPhone(m_phone->text().trimmed()) && !m_code->text().trimmed().isEmpty(), m_isLoggingIn);
}

QCoro::Task<> KugouLoginPage::_sendCode()
{
    // One request at a time, and none while the countdown from the last sent code runs.
    if (m_isSendingCode || m_countdownSeconds > 0)
        co_return;
    const QString mobile = m_phone->text().trimmed();
    if (!_isValidPhone(mobile)) {
        ToastUtils::show(this, QStringLiteral("请输入正确的手机号"));
        co_return;
    }
    // Both locals live in the coroutine's frame, so they can still be read after the wait when the
    // page may have been destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<KugouLoginPage> self(this);
    // Set before the first wait, so a second click during the request returns at the guard above.
    m_isSendingCode = true;
    refresh();
    const ServiceResult<void> sent = co_await m_authService->requestSmsCode(mobile);
    // Nothing may touch a member before this test; with the page gone there is no flag left to
    // reset and no widget to show a toast on.
    if (!*alive || !self)
        co_return;
    if (!sent) {
        ServiceFailureRoute::showActionFailure(this, sent.failure(),
                                               KugouMineLists::normalizeError(sent.failure(), QStringLiteral("验证码发送失败")));
    } else {
        ToastUtils::show(this, QStringLiteral("验证码已发送"));
        // Only a sent code starts the countdown, so after a failure the user can ask again at
        // once.
        _startCountdown();
    }
    // Reset on success and failure alike; left set, it would block every later request from this
    // page.
    m_isSendingCode = false;
    refresh();
}

void KugouLoginPage::_startCountdown()
{
    // The count is set and shown before the timer starts, so "60s" stands for a full second before
    // the first tick.
    m_countdownTimer.stop();
    m_countdownSeconds = 60;
    refresh();
    m_countdownTimer.start();
}

void KugouLoginPage::_onCountdownTick()
{
    // From 60 the first 59 ticks count down to 1, and the 60th stops the timer and sets 0, which
    // brings the request text back on the button.
    if (m_countdownSeconds > 1) {
        --m_countdownSeconds;
    } else {
        m_countdownTimer.stop();
        m_countdownSeconds = 0;
    }
    refresh();
}

QCoro::Task<> KugouLoginPage::_login()
{
    if (m_isLoggingIn)
        co_return;
    const QString mobile = m_phone->text().trimmed();
    const QString code = m_code->text().trimmed();
    // Checked here as well as in canLogin, so the method holds its own preconditions and can say
    // which input is wrong.
    if (!_isValidPhone(mobile)) {
        ToastUtils::show(this, QStringLiteral("请输入正确的手机号"));
        co_return;
    }
    if (code.isEmpty()) {
        ToastUtils::show(this, QStringLiteral("请输入验证码"));
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<KugouLoginPage> self(this);
    // Set before the wait, so a second Enter or click meets a running login and does nothing.
    m_isLoggingIn = true;
    refresh();
    const ServiceResult<KugouAuthState> login = co_await m_authService->loginWithSmsCode(mobile, code);
    if (!*alive || !self)
        co_return;
    if (login) {
        ToastUtils::show(this, QStringLiteral("登录成功"));
        // The flag is reset before close, because popping the route can end the page; after that
        // call the coroutine returns without touching a member.
        m_isLoggingIn = false;
        close(true);
        co_return;
    }
    ServiceFailureRoute::showActionFailure(this, login.failure(), KugouMineLists::normalizeError(login.failure(), QStringLiteral("登录失败")));
    // The page stays open with both texts kept, so the user can correct the code and try again.
    m_isLoggingIn = false;
    refresh();
}

void KugouLoginPage::close(std::optional<bool> answer)
{
    m_countdownTimer.stop();
    Navigator *nav = Navigator::of(this);
    // Without a navigator, or with no route that may be popped, the page stays where it is.
    if (!nav || !nav->canPop())
        return;
    // An answer is handed to the route and comes out of open's wait. Without one the navigator's
    // maybePop takes over and no value is passed.
    if (answer)
        nav->pop(QVariant(*answer));
    else
        nav->maybePop();
}

void KugouLoginPage::paintEvent(QPaintEvent *)
{
    // Our own soft dark gradient in place of a picture, darker towards the bottom.
    QPainter p(this);
    // The end point lies 30 percent of the width to the right, which tilts the gradient slightly
    // off the vertical.
    QLinearGradient fill(0, 0, width() * 0.3, height());
    fill.setColorAt(0, QColor(0x2B, 0x3A, 0x5C));
    fill.setColorAt(0.55, QColor(0x1A, 0x22, 0x38));
    fill.setColorAt(1, QColor(0x0B, 0x0E, 0x18));
    p.fillRect(rect(), fill);
    // A faint orange light over the gradient, fading to full transparency at its rim. On a page of
    // 1000 by 800 its centre is at (780, 96) and its radius is 500.
    QRadialGradient glow(QPointF(width() * 0.78, height() * 0.12), std::max(width(), height()) * 0.5);
    glow.setColorAt(0, QColor(255, 138, 31, 46));
    glow.setColorAt(1, QColor(255, 138, 31, 0));
    p.fillRect(rect(), glow);
}

void KugouLoginPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close(std::nullopt);
        // Accepted so that the key does not travel on to a parent widget, which could act on it as
        // well.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouLoginPage::mousePressEvent(QMouseEvent *event)
{
    // The mouse's back button leaves the same way as Escape, without an answer.
    if (event->button() == Qt::BackButton) {
        close(std::nullopt);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void KugouLoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Leaves 48 pixels beside the column and keeps it between 200 and 560 wide: a page of 400
    // gives 352, one of 220 gives 200 and one of 1000 gives 560.
    m_column->setFixedWidth(std::min(kColumnWidth, std::max(200, width() - 48)));
}

// ---- Membership purchase.

std::optional<QUrl> KugouVipCashierPage::_checkedAddress(const QString &address)
{
    // Strict mode rejects a malformed address instead of repairing it, so what is opened later is
    // what was given, apart from the blanks around it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // An address without a scheme or a host, such as "/pay" or "mailto:a", is refused before the
    // scheme is looked at.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme == QLatin1String("http")) {
        const QHostAddress host(url.host());
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || (!host.isNull() && host.isLoopback()))
            return url;
    }
    return std::nullopt;
}

QCoro::Task<> KugouVipCashierPage::open(QWidget *context, QString url)
{
    const std::optional<QUrl> address = _checkedAddress(url);
    if (!address) {
        if (context)
            ToastUtils::show(context, QStringLiteral("收银台地址无效"));
        co_return;
    }
    const QUrl checked = *address;
    // The purchase page often follows the sign-in page at once; a navigator still running that
    // page's transition would refuse the push, so it waits for the transition to end.
    QPointer<QWidget> guard(context);
    // Polls every 20 ms for at most 50 rounds, then pushes even if the navigator is still locked.
    // The guard is tested first in each round because the context can be destroyed while the loop
    // sleeps.
    for (int waited = 0; guard && waited < kTransitionWaitMs && AppNavigator::isTransitionLocked(Navigator::of(guard)); waited += 20)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (!guard)
        co_return;
    // The builder captures the address by value, so it does not depend on this coroutine's locals.
    RouteFuture closed = AppNavigator::push(context, [checked] { return new KugouVipCashierPage(checked, QStringLiteral("收银台")); },
                                            AppPushOptions()
                                                .withBottomBarBehavior(BottomBarBehavior::hidden)
                                                .withSettings(RouteSettings{QStringLiteral("kugou_vip_cashier"), {}}));
    co_await closed;
}

// Expects an address that _checkedAddress has accepted, as open passes it; the page does not check
// it again.
KugouVipCashierPage::KugouVipCashierPage(QUrl address, QString title, QWidget *parent)
    : QWidget(parent)
    , m_address(std::move(address))
{
    setObjectName(QStringLiteral("kugouVipCashierPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S &s = S::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ListPageBar bar =
        ListPageBar::build(m_column, new ListBackButton(QStringLiteral("kugouVipCashierBack"), m_column), localizeHardcodedUiText(title));
    bar.bar->setObjectName(QStringLiteral("kugouVipCashierAppBar"));
    column->addWidget(bar.bar);

    auto *body = new QWidget(m_column);
    auto *lines = new QVBoxLayout(body);
    lines->setContentsMargins(32, 48, 32, 48);
    lines->setSpacing(16);
    auto *note = new ThemedLabel(s.kugouCashierBrowserNote(), ThemedLabel::Role::primary, body);
    note->setObjectName(QStringLiteral("kugouVipCashierNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    lines->addWidget(note);
    // Shows the user which host the button leads to; the full address is in the button's tooltip.
    auto *host = new ThemedLabel(m_address.host(), ThemedLabel::Role::secondary, body);
    host->setObjectName(QStringLiteral("kugouVipCashierHost"));
    host->setAlignment(Qt::AlignCenter);
    lines->addWidget(host);
    lines->addSpacing(8);
    auto *open = new AppButton(s.kugouCashierOpenInBrowser(), AppButton::Kind::primary, body);
    open->setObjectName(QStringLiteral("kugouVipCashierOpenInBrowser"));
    open->setToolTip(m_address.toString());
    connect(open, &QAbstractButton::clicked, this, &KugouVipCashierPage::_openInBrowser);
    lines->addWidget(open, 0, Qt::AlignHCenter);
    lines->addStretch(1);
    column->addWidget(body, 1);
    outer->addWidget(m_column);
    // Focus starts on the page's main action, so it can be reached from the keyboard without
    // tabbing past the back button.
    open->setFocus();
}

void KugouVipCashierPage::_openInBrowser()
{
    // The page stays open whether or not the launch worked, so the user can come back from the
    // browser or try again.
    if (PlatformPlugins::urlLauncher().launch(m_address))
        return;
    LogUtils::e(QStringLiteral("[KugouVipCashierPage] ") + S::of(this).errorCannotOpenUrl(m_address.toString()));
    ToastUtils::show(this, S::of(this).errorCannotOpenBrowser());
}

void KugouVipCashierPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
}

void KugouVipCashierPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        AppNavigator::maybePopNestedNavigator(Navigator::of(this));
        // Accepted whether or not a route was popped, so the key does not reach a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouVipCashierPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Centres the content at a width of at most 720: a page 1000 wide gets 140 on each side, and
    // one narrower than 720 gets no margin instead of a negative one.
    const int side = qMax(0, (width() - 720) / 2);
    layout()->setContentsMargins(side, 0, side, 0);
}
