/*
 * Provides the fixed parts of a list page: a bar with a back arrow, and a stack that shows one
 * page state at a time. A click on the arrow runs the callback given to the bar, or else asks the
 * navigator to pop. The stack makes its loading view and an empty error host itself; the page
 * hands over its own views with addView, names them with setViews, then switches with showState,
 * which refills the error host for each failure.
 */
#include "kit/widgets/music/list_page_chrome.h"

#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/music_icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

ListBackButton::ListBackButton(const QString &objectName, QWidget *parent, Ink ink, bool litOnFocus)
    : QAbstractButton(parent)
    , m_ink(ink)
    , m_litOnFocus(litOnFocus)
{
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // Has Qt repaint the button as the pointer enters or leaves; the underMouse() test in
    // paintEvent would otherwise show a stale state.
    setAttribute(Qt::WA_Hover);
    setObjectName(objectName);
    setAccessibleName(QStringLiteral("back"));
}

void ListBackButton::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || (m_litOnFocus && FocusFrame::shows(this))) {
        FocusFrame::paintDisc(painter, this, p.rowHover);
    }
    // Flips everything painted from here on: x becomes width - x, so with a width of 40 a point at
    // 10 lands at 30. The disc is painted before this and needs no flip.
    if (layoutDirection() == Qt::RightToLeft) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    const QColor ink = m_ink == Ink::primaryText ? p.primaryText : (p.isWhite ? QColor(Qt::black) : QColor(Qt::white));
    MusicIcons::paint(painter, MusicIcons::Icon::back, QRectF(8, 8, 24, 24), ink);
}

ListPageBar ListPageBar::build(QWidget *parent, ListBackButton *back, const QString &title, std::function<void()> onBack)
{
    ListPageBar made;
    made.bar = new QWidget(parent);
    made.bar->setFixedHeight(48);
    auto *row = new QHBoxLayout(made.bar);
    row->setContentsMargins(4, 4, 4, 4);
    back->setParent(made.bar);
    made.back = back;
    QWidget *bar = made.bar;
    // The bar is the connection's context, so the lambda cannot run after the bar is gone. The
    // navigator is looked up at the click, not here, so the bar may be placed in its page after
    // build returns.
    QObject::connect(back, &QAbstractButton::clicked, bar, [bar, onBack = std::move(onBack)] {
        if (onBack) {
            onBack();
            return;
        }
        if (Navigator *navigator = Navigator::of(bar))
            navigator->maybePop();
    });
    row->addWidget(back);
    made.title = new ThemedLabel(title, ThemedLabel::Role::title, made.bar);
    made.title->setAlignment(Qt::AlignCenter);
    row->addWidget(made.title, 1);
    row->addSpacing(40);
    return made;
}

ListStateStack::ListStateStack(QWidget *parent, const QString &loadingText)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_loadingView(new QWidget(this))
{
    auto *loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new GifLoadingWidget(45, ThemePalette::of(this).loadingIndicator, 800, m_loadingView), 0, Qt::AlignHCenter);
    if (!loadingText.isEmpty()) {
        auto *line = new ThemedLabel(loadingText, ThemedLabel::Role::secondary, m_loadingView);
        line->setAlignment(Qt::AlignCenter);
        loading->addWidget(line);
    }
    loading->addStretch(1);
    m_stack->addWidget(m_loadingView);
    m_errorHost = new QWidget(this);
    new QVBoxLayout(m_errorHost);
    m_errorHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_errorHost);
}

void ListStateStack::addView(QWidget *view)
{
    if (view->parentWidget() != this)
        view->setParent(this);
    m_stack->addWidget(view);
}

// Stores the pointers and nothing more. Both views must also go through addView, since
// QStackedLayout does not switch to a widget it does not hold.
void ListStateStack::setViews(QWidget *list, QWidget *empty)
{
    m_list = list;
    m_empty = empty;
}

void ListStateStack::showState(View view, const std::function<Error()> &error)
{
    switch (view) {
    case View::loading:
        m_stack->setCurrentWidget(m_loadingView);
        break;
    case View::error:
        // Without an error callback the view is built from empty texts and has no retry.
        showError(error ? error() : Error());
        break;
    case View::empty:
        m_stack->setCurrentWidget(m_empty ? m_empty : m_list);
        break;
    case View::list:
        m_stack->setCurrentWidget(m_list);
        break;
    }
}

void ListStateStack::showError(Error error)
{
    QLayout *layout = m_errorHost->layout();
    CommonStateWidgets::clearLayout(layout);
    // Read before the retry is moved away below; a moved-from std::function no longer tells
    // whether it held a target.
    const bool retries = bool(error.retry);
    QWidget *view = CommonStateWidgets::buildErrorState(m_errorHost, error.title, error.message, std::move(error.retry));
    if (!retries)
        if (QWidget *button = view->findChild<QWidget *>(QStringLiteral("stateRetry")))
            button->hide();
    layout->addWidget(view);
    m_stack->setCurrentWidget(m_errorHost);
}
