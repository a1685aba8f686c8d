/*
 * Asks for consent to the privacy policy and turns the answer into whether the app's start may go
 * on. runPrivacyConsentStep() asks the service whether the dialog is due, then awaits
 * showPrivacyConsentDialog(), which pushes a route on the root navigator and resumes when that
 * route has closed. The route builds the card and hands it two callbacks, one to decline and one
 * to lay the page out again. Agreement is recorded in the service; anything else counts as a
 * decline and goes to AppExitRequests.
 */
#include "screens/privacy/privacy_consent_dialog.h"

#include "kit/navigation/navigator.h"
#include "core/services/privacy_consent_service.h"
#include "kit/navigation/page_route.h"
#include "kit/theme/theme_palette.h"
#include "generated/l10n/app_localizations.h"
#include "screens/privacy/privacy_policy_screen.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// buildCard() uses this for the content's margins and again when it works out the room for the
// buttons.
constexpr int kCardPadding = 24;
// The dialog card's limits, as every app dialog has them.
constexpr int kDialogMaxWidth = 560;
constexpr int kDialogMargin = 24;

// The dialog's card: its content scrolls when the window is too short for it, and Tab stays inside.
class PrivacyConsentCard : public AppDialogCard {
public:
    // The content must already have its layout, because heightForWidth() reads it, and both
    // callbacks must be callable. The scroll area becomes the content's owner.
    PrivacyConsentCard(QWidget *content, std::function<void()> onBack, std::function<void()> relayout)
        : m_content(content)
        , m_onBack(std::move(onBack))
        , m_relayout(std::move(relayout))
    {
        setObjectName(QStringLiteral("privacyConsentDialog"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setAttribute(Qt::WA_TranslucentBackground);
        m_scroll->viewport()->setAutoFillBackground(false);
        content->setAttribute(Qt::WA_TranslucentBackground);
        m_scroll->setWidget(content);
        // The scroll area fills its widget with the window colour; the card paints the background.
        content->setAutoFillBackground(false);
        content->installEventFilter(this);
        outer->addWidget(m_scroll);
    }

    // A scroll area does not pass on its content's height for a width, so the card asks the
    // content's layout directly.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return m_content->layout()->totalHeightForWidth(width);
    }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        AppDialogCard::resizeEvent(event);
        // A scroll bar only when the window is too short; one left from an earlier, smaller height
        // would narrow the text and keep itself needed.
        m_scroll->setVerticalScrollBarPolicy(heightForWidth(width()) <= height() ? Qt::ScrollBarAlwaysOff
                                                                                : Qt::ScrollBarAsNeeded);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Texts take their theme fonts when first shown, which changes the card's height.
        if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_relayoutQueued) {
            // Several layout requests in one turn lead to a single relayout. The flag is cleared
            // before the callback runs, so a request made during it can queue the next one.
            m_relayoutQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_relayoutQueued = false;
                m_relayout();
            });
        }
        return AppDialogCard::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // The back request ends the dialog as a decline.
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
            event->accept();
            m_onBack();
            return;
        }
        AppDialogCard::keyPressEvent(event);
    }
    bool focusNextPrevChild(bool next) override
    {
        // Keyboard focus cycles inside the dialog instead of reaching the page beneath.
        const QList<QWidget *> chain = focusable();
        if (chain.isEmpty())
            return false;
        // Without a focused widget in the chain the index is -1, and focus starts at the first
        // entry in either direction.
        const qsizetype at = chain.indexOf(focusWidget());
        const qsizetype count = chain.size();
        // Going back adds count - 1 so the sum never turns negative: with three entries, back from
        // 0 gives 2 % 3 = 2, and forward from 2 gives 3 % 3 = 0.
        const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
        chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    // Collected afresh for each Tab, so widgets that are hidden or disabled by then are skipped.
    QList<QWidget *> focusable() const
    {
        QList<QWidget *> chain;
        const QList<QWidget *> children = m_content->findChildren<QWidget *>();
        for (QWidget *w : children)
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_content) && w->isEnabled())
                chain << w;
        return chain;
    }

    QWidget *m_content;
    std::function<void()> m_onBack;
    std::function<void()> m_relayout;
    QScrollArea *m_scroll;
    bool m_relayoutQueued = false;
};

// The consent dialog's route: a tap on the barrier does nothing, and the back request ends it as a decline.
class PrivacyConsentRoute : public DialogRoute {
public:
    PrivacyConsentRoute()
        : DialogRoute(nullptr, false, RouteSettings{QStringLiteral("privacy_consent"), {}})
    {
        setBuilder([this] { return buildCard(); });
    }

    // Lets the back request through. A pop that carries no value still ends as a decline, since
    // agreedFrom() accepts nothing but a true bool.
    bool willPop() override { return true; }

private:
    // Pops only while this route is on top; a second tap during closing would otherwise take away
    // the page beneath.
    void close(bool agreed)
    {
        if (Navigator *nav = navigator(); nav && isCurrent())
            nav->pop(agreed);
    }

    QWidget *buildCard()
    {
        auto *content = new QWidget;
        const S &s = S::of(navigator());
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, 20);
        column->setSpacing(12);

        auto *title = new ThemedLabel(s.privacyConsentTitle(), ThemedLabel::Role::title, content);
        title->setObjectName(QStringLiteral("privacyConsentTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        column->addWidget(title);

        auto *welcome = new ThemedLabel(s.privacyConsentWelcome(), ThemedLabel::Role::primary, content);
        welcome->setAlignment(Qt::AlignCenter);
        welcome->setWordWrap(true);
        column->addWidget(welcome);

        auto *viewPolicy = new AppButton(s.privacyConsentViewPolicy(), AppButton::Kind::text, content);
        viewPolicy->setObjectName(QStringLiteral("privacyConsentViewPolicy"));
        QObject::connect(viewPolicy, &QAbstractButton::clicked, content, [this] {
            // The dialog stays open beneath the policy page and keeps waiting for an answer.
            if (Navigator *nav = navigator())
                nav->push(new PageRoute([] { return new PrivacyPolicyScreen(false); },
                                        RouteSettings{QStringLiteral("privacy_policy"), {}}));
        });
        column->addWidget(viewPolicy, 0, Qt::AlignHCenter);

        auto *usage = new ThemedLabel(s.privacyConsentUsageDescription(), ThemedLabel::Role::secondary, content);
        usage->setAlignment(Qt::AlignCenter);
        usage->setWordWrap(true);
        column->addWidget(usage);
        column->addSpacing(8);

        auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
        row->setSpacing(12);
        auto *decline = new AppButton(s.privacyConsentDeclineAndExit(), AppButton::Kind::secondary, content);
        decline->setObjectName(QStringLiteral("privacyConsentDecline"));
        auto *agree = new AppButton(s.privacyConsentAgreeAndContinue(), AppButton::Kind::primary, content);
        agree->setObjectName(QStringLiteral("privacyConsentAgree"));
        for (AppButton *b : {decline, agree}) {
            // Ignoring the label widths lets the row split evenly; sizeHint() still gives the
            // natural width for the test below.
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            row->addWidget(b, 1);
        }
        // Side by side in equal halves while both labels fit; stacked otherwise, never cut.
        const int frameWidth = navigator() ? navigator()->width() : kDialogMaxWidth;
        // Half of the card's inner width after the gap. A frame 400 wide gives (352 - 48 - 12) / 2
        // = 146; from 608 upwards it stays at 250.
        const int half = (std::min(kDialogMaxWidth, frameWidth - 2 * kDialogMargin) - 2 * kCardPadding - row->spacing()) / 2;
        if (decline->sizeHint().width() > half || agree->sizeHint().width() > half)
            row->setDirection(QBoxLayout::TopToBottom);
        QObject::connect(decline, &QAbstractButton::clicked, content, [this] { close(false); });
        QObject::connect(agree, &QAbstractButton::clicked, content, [this] { close(true); });
        column->addLayout(row);

        // The card's height can change after it was placed, so the callback places it again within
        // the current frame, if there is one.
        auto *card = new PrivacyConsentCard(content, [this] { close(false); }, [this] {
            if (QWidget *f = frame())
                layoutPage(f->rect(), 1.0, false);
        });
        // The card has no parent yet, so focus waits for the event loop; it is dropped if the
        // button goes first.
        QTimer::singleShot(0, agree, [agree] { agree->setFocus(Qt::OtherFocusReason); });
        return card;
    }
};

// The route's result, delivered once its closing transition has ended (or it is gone).
RouteFuture resultAfterClose(Route *route, const RouteFuture &popped)
{
    // The copies captured below complete the future that is returned, so copies must share one
    // state. Both disposed and destroyed may fire, so complete() has to accept repeated calls.
    RouteFuture done;
    popped.then(route, [route, popped, done](const QVariant &) {
        QObject::connect(route, &Route::disposed, route, [popped, done] { done.complete(popped.result()); });
        QObject::connect(route, &QObject::destroyed, [popped, done] { done.complete(popped.result()); });
    });
    // Covers a route destroyed without a pop, which would leave the awaiting coroutine suspended.
    // The handler uses the futures alone, as the route is already being torn down.
    QObject::connect(route, &QObject::destroyed, [popped, done] { done.complete(popped.result()); });
    return done;
}

// The type is checked first because toBool() would also turn a number such as 1 into true.
bool agreedFrom(const QVariant &result)
{
    return result.metaType() == QMetaType::fromType<bool>() && result.toBool();
}

} // namespace

QCoro::Task<bool> showPrivacyConsentDialog(QWidget *context)
{
    Navigator *root = Navigator::rootOf(context);
    // Without a navigator nothing can be asked, and the caller gets the same answer as for a
    // decline.
    if (!root)
        co_return false;
    Route *route = new PrivacyConsentRoute;
    const RouteFuture popped = root->push(route);
    const RouteFuture closed = resultAfterClose(route, popped);
    const QVariant result = co_await closed;
    co_return agreedFrom(result);
}

// True means the start may go on, also when no dialog was due; false means the exit has been
// requested. The service is held by reference across the wait, so it must outlive the dialog.
QCoro::Task<bool> runPrivacyConsentStep(QWidget *context, bool isInitialDeviceSetup, PrivacyConsentService &service)
{
    if (!service.shouldShowForInitialDeviceSetup(isInitialDeviceSetup))
        co_return true;
    const bool agreed = co_await showPrivacyConsentDialog(context);
    if (agreed) {
        service.acceptCurrentPolicy();
        co_return true;
    }
    AppExitRequests::instance().request();
    co_return false;
}

AppExitRequests &AppExitRequests::instance()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static AppExitRequests *requests = new AppExitRequests;
    return *requests;
}

void AppExitRequests::request()
{
    // A connected listener takes over the exit completely; the application is not told to quit
    // here as well.
    if (isSignalConnected(QMetaMethod::fromSignal(&AppExitRequests::exitRequested))) {
        Q_EMIT exitRequested();
        return;
    }
    // Nobody owns the exit: let the running event loop end on its own turn.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
}
