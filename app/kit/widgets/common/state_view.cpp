/*
 * Switches one place on a page between a spinner, an error, an empty text and the content. The
 * constructor builds a box for each state whose look has a part and keeps the pieces in m_parts,
 * indexed by state. Showing a state stores it with its text as given, writes the label and then
 * switches, by stack page or by visibility. Because the text is kept as given, a change of
 * language can put it into words again.
 */
#include "kit/widgets/common/state_view.h"

#include "kit/widgets/common/ui_text.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {
// The content state is left out: it has no box, and its value 3 lies past the end of m_parts.
constexpr StateView::Shown kStates[] = {StateView::Shown::spinner, StateView::Shown::error, StateView::Shown::empty};
}

StateView::StateView(StateViewLook look, QWidget *content, Shown initial, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_content(content)
    , m_shown(initial)
{
    setObjectName(m_look.objectName);
    if (m_look.height > 0)
        setFixedHeight(m_look.height);
    int used = 0;
    for (Shown state : kStates)
        used += boxLook(state).used() ? 1 : 0;
    QLayout *layout = nullptr;
    // The layout stays null here, and build() below gets the view itself as the box to fill.
    if (!m_content && used == 1) {
        // One state alone: the view is its box.
    } else if (m_look.stacked) {
        layout = m_stack = new QStackedLayout(this);
    } else {
        // A box that draws nothing: a list growing inside it paints only its new part.
        setAttribute(Qt::WA_StaticContents);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        layout = column;
    }
    for (Shown state : kStates) {
        if (boxLook(state).used())
            build(state, layout ? nullptr : this);
        if (layout && m_parts[int(state)].box)
            layout->addWidget(m_parts[int(state)].box);
    }
    // The layout is not null here, since the single-box case above requires that there is no
    // content.
    if (m_content) {
        m_content->setParent(this);
        layout->addWidget(m_content);
    }
    // Works on the layouts that build() has stored, so it has to come after the loop.
    mirrorMargins();
    switchTo(m_shown);
}

const StateViewLook::Box &StateView::boxLook(Shown state) const
{
    // Any state but spinner and error gives the empty box, so callers rule out content first.
    return state == Shown::spinner ? m_look.loading : state == Shown::error ? m_look.error : m_look.empty;
}

void StateView::build(Shown state, QWidget *host)
{
    const StateViewLook::Box &b = boxLook(state);
    Parts &parts = m_parts[int(state)];
    QWidget *box = parts.box = host ? host : new QWidget(this);
    if (b.height > 0)
        box->setFixedHeight(b.height);
    QBoxLayout *outer = b.row ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    parts.layout = outer;
    if (b.margins)
        outer->setContentsMargins(*b.margins);
    QBoxLayout *column = outer;
    // The parts go into a column of their own between the stretches, so spacing and alignment
    // below apply to that column and not to the outer layout.
    if (b.place == StateViewLook::Box::Place::middle) {
        outer->addStretch(1);
        outer->addLayout(column = new QVBoxLayout);
        outer->addStretch(1);
    } else if (b.place == StateViewLook::Box::Place::packed) {
        outer->setAlignment(Qt::AlignCenter);
    }
    if (b.spacing >= 0)
        column->setSpacing(b.spacing);
    if (b.picture) {
        column->addWidget(b.picture(box), 0, b.pictureAlignment);
        if (b.pictureGap > 0)
            column->addSpacing(b.pictureGap);
    }
    if (b.title)
        column->addWidget(b.title(box));
    if (b.text)
        column->addWidget(parts.text = b.text(box), b.textStretch, b.textAlignment);
    if (b.retry) {
        if (b.retryGap > 0)
            column->addSpacing(b.retryGap);
        parts.retry = b.retry(box);
        // The signal goes out before the callback. m_onRetry is read at the click, so it can be
        // set or replaced after the view is built.
        connect(parts.retry, &QAbstractButton::clicked, this, [this] {
            Q_EMIT retryTapped();
            if (m_onRetry)
                m_onRetry();
        });
        column->addWidget(parts.retry, 0, b.retryAlignment);
    }
    if (b.place == StateViewLook::Box::Place::top)
        column->addStretch(1);
}

void StateView::show(Shown state, const QString &text)
{
    // Comes first because applyText() picks the label by the shown state. The switch comes last,
    // so the box appears with its new words.
    m_shown = state;
    m_text = text;
    applyText();
    switchTo(state);
}

void StateView::switchTo(Shown state)
{
    if (m_stack) {
        // In a stack, a state without a box leaves the former page showing; without a stack,
        // everything is hidden.
        if (QWidget *page = state == Shown::content ? m_content : m_parts[int(state)].box)
            m_stack->setCurrentWidget(page);
        return;
    }
    // A box that is the view itself is passed over, or a change of state would hide the whole
    // view.
    for (Shown each : kStates)
        if (QWidget *box = m_parts[int(each)].box; box && box != this)
            box->setVisible(each == state);
    if (m_content)
        m_content->setVisible(state == Shown::content);
}

void StateView::applyText()
{
    QLabel *label = m_shown == Shown::content ? nullptr : m_parts[int(m_shown)].text;
    // A spinner shown without a text keeps the label its look made, while an error or empty state
    // is written even when the text is empty.
    if (!label || (m_text.isEmpty() && m_shown == Shown::spinner))
        return;
    const StateViewLook::Box &b = boxLook(m_shown);
    label->setText(b.words ? b.words(this, m_text) : localizedUiText(this, m_text));
    if (m_look.namedByText)
        setAccessibleName(label->text());
}

void StateView::showLoadFailure(const ServiceFailure &failure) { showError(failureText(failure)); }

void StateView::showLoad(bool hasRows, bool loading, const std::optional<ServiceFailure> &failure, const QString &emptyText)
{
    // Rows win over loading and failure, so a list that has rows stays visible during a reload and
    // after a failed one.
    if (hasRows)
        showContent();
    else if (loading)
        showSpinner();
    else if (failure)
        ServiceFailureRoute::showLoadFailure(this, *failure);
    else
        showEmpty(emptyText);
}

QString StateView::shownText() const
{
    if (m_shown != Shown::error && m_shown != Shown::empty)
        return QString();
    QLabel *label = m_parts[int(m_shown)].text;
    return label ? label->text() : QString();
}

void StateView::mirrorMargins()
{
    // A box's margins are given for a left-to-right page; a right-to-left one swaps their sides.
    for (Shown state : kStates) {
        const std::optional<QMargins> &m = boxLook(state).margins;
        // Reads the look's margins and not the layout's, so repeated calls do not swap them back.
        // Left 24 and right 8 become left 8 and right 24; equal sides stay as build() set them.
        if (QLayout *layout = m_parts[int(state)].layout; layout && m && m->left() != m->right())
            layout->setContentsMargins(isRightToLeft() ? QMargins(m->right(), m->top(), m->left(), m->bottom()) : *m);
    }
}

void StateView::paintEvent(QPaintEvent *)
{
    if (m_look.backdrop) {
        QPainter painter(this);
        m_look.backdrop(painter, this);
    }
}

void StateView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        mirrorMargins();
    if (event->type() == QEvent::LanguageChange && m_look.retranslates) {
        // Only the error box's retry button gets its text again.
        if (QAbstractButton *retry = retryButton(); retry && m_look.error.retryText)
            retry->setText(m_look.error.retryText(this));
        // An empty text is not applied again, which would blank a label the look has filled.
        if (!m_text.isEmpty())
            applyText();
    }
    QWidget::changeEvent(event);
}
