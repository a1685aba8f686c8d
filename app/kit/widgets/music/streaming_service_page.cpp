/*
 * Builds the shared parts of a streaming service's main page: free helpers for the column, labels,
 * buttons and tab stack, then the top bar, the tab strip, the tab host and the access gate. The
 * strip takes clicks and arrow keys through one setter, which tells the subclass, asks for a
 * repaint and then signals. The gate works from flags: beginCheck and settle set them, view()
 * derives which of three views they mean, and showView brings the widgets into line, building the
 * signed-in view when it is first needed.
 */
#include "kit/widgets/music/streaming_service_page.h"
#include "kit/widgets/music/streaming_access_gate.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace StreamingServicePage {

QWidget *centreColumn(QWidget *page, QWidget *column, const QString &objectName)
{
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    column->setObjectName(objectName);
    column->setMaximumWidth(ContentColumn::kMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The side stretches weigh 1 each against the column's 100: a page 1020 px wide gives the
    // column about 1000 and each side 10, as long as the column's maximum allows it. Past that
    // maximum the rest is split evenly, which centres the column.
    outer->addWidget(column, 100);
    outer->addStretch(1);
    return column;
}

QLabel *label(const QString &text, int pixels, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Left to itself, QLabel would detect markup and render a title holding tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(QFont(), pixels, weight));
    setTextColour(label, color);
    return label;
}

QToolButton *barButton(QWidget *parent, const QString &asset, int iconSize, const QString &objectName, const QColor &tint, const QColor &hover,
                       const QString &hoverRule)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(48, 48);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setIcon(AppAssets::pixmap(asset, QSize(iconSize, iconSize), parent->devicePixelRatioF(), tint));
    // The radius is half the 48 px side, so the lit background is a circle. HexArgb keeps the
    // hover colour's alpha, which the default name() drops.
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 24px; }"
                                         "%1 { background: %2; }")
                              .arg(hoverRule, hover.name(QColor::HexArgb)));
    return button;
}

void leave(QWidget *from)
{
    // Without a navigator around the widget the call does nothing.
    if (Navigator *navigator = Navigator::of(from))
        navigator->maybePop();
}

void addShortcut(QWidget *page, const QKeySequence &keys, std::function<void()> action)
{
    auto *shortcut = new QShortcut(keys, page);
    // The keys act only while the focus is in the page or one of its descendants; the default
    // context would answer anywhere in the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // The page is also the connection's context, so the action cannot run once the page is
    // destroyed.
    QObject::connect(shortcut, &QShortcut::activated, page, std::move(action));
}

SwipePageView *stackTabs(QVBoxLayout *column, QWidget *bar, int barGap, QWidget *strip)
{
    column->addWidget(bar);
    column->addSpacing(barGap);
    column->addWidget(strip);
    column->addSpacing(12);
    // The pages are made on the widget that owns the layout, so column must already be installed
    // on its host; placeTabs does that by constructing it with this.
    auto *pages = new SwipePageView(column->parentWidget());
    column->addWidget(pages, 1);
    return pages;
}

} // namespace StreamingServicePage

// Top bar

StreamingTopBar::StreamingTopBar(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setFixedHeight(54);
}

// Call it once per bar: it installs the bar's layout, and a widget takes only one.
void StreamingTopBar::arrange(QWidget *back, const QList<QWidget *> &mark, int markGap, QWidget *action)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    row->addWidget(back);
    row->addStretch(1);
    for (QWidget *part : mark) {
        // The gap goes before each part but the first, so three parts get two gaps.
        if (part != mark.first())
            row->addSpacing(markGap);
        row->addWidget(part);
    }
    row->addStretch(1);
    if (action)
        row->addWidget(action);
    else
        row->addSpacing(48);
}

// Tab strip

StreamingTabStrip::StreamingTabStrip(const QStringList &labels, const QString &objectName, int height, bool pointerOverLabels, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
    , m_pointerOverLabels(pointerOverLabels)
{
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    // Telling names from gaps needs move events while no button is held, which Qt sends only with
    // mouse tracking on. One cursor for the whole strip needs none of that.
    if (pointerOverLabels)
        setMouseTracking(true);
    else
        setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
}

void StreamingTabStrip::setCurrentIndex(int index)
{
    // Ignoring the current index means currentChanged reports only real moves, and a slot that
    // sets the same index back does not loop.
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    // Stored before the hook and the signal, so that both find the new selection in
    // currentIndex().
    m_current = index;
    selectionMoved(index);
    update();
    Q_EMIT currentChanged(index);
}

// Widths 40, 60 and 50 with a gap of 10 total 170. In a strip 370 wide they start at x = 100, so
// index 1 stands at x = 150, 60 wide; mirrored, it moves to 370 - 150 - 60 = 160. An index outside
// the widths gives a null rectangle.
QRect StreamingTabStrip::centredSlot(const QList<int> &widths, int gap, int index, int top, int height) const
{
    int total = 0;
    for (int w : widths)
        total += w;
    // The lower bound keeps an empty list from counting minus one gap.
    total += gap * int(qMax<qsizetype>(0, widths.size() - 1));
    // Names wider than the strip start at its leading edge instead of at a negative x.
    int x = qMax(0, (width() - total) / 2);
    for (int i = 0; i < widths.size(); ++i) {
        if (i == index) {
            QRect r(x, top, widths[i], height);
            if (isRightToLeft())
                r.moveLeft(width() - x - widths[i]);
            return r;
        }
        x += widths[i] + gap;
    }
    return QRect();
}

// Hit testing goes through the subclass's labelRect, so that rectangle must match where the name
// is painted. A point between the names gives -1.
int StreamingTabStrip::labelAt(const QPoint &point) const
{
    for (int i = 0; i < m_labels.size(); ++i)
        if (labelRect(i).contains(point))
            return i;
    return -1;
}

void StreamingTabStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (const int index = labelAt(event->position().toPoint()); index >= 0)
        setCurrentIndex(index);
}

void StreamingTabStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pointerOverLabels) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    setCursor(labelAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StreamingTabStrip::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // The inequality swaps the keys right to left: there Left gives false != true, which is
        // forward.
        const bool forward = (event->key() == Qt::Key_Right) != isRightToLeft();
        // At either end the bound yields the current index, which setCurrentIndex ignores; the key
        // is still consumed.
        setCurrentIndex(qBound(0, m_current + (forward ? 1 : -1), int(m_labels.size()) - 1));
        return;
    }
    QWidget::keyPressEvent(event);
}

// Tab host

void StreamingTabHost::placeTabs(QWidget *bar, int barGap, QWidget *strip)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = StreamingServicePage::stackTabs(column, bar, barGap, strip);
}

void StreamingTabHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mini player lies over the tabs rather than in their layout, so each resize has to place
    // it again.
    m_miniPlayer.place();
}

// Access gate

StreamingAccessGate::StreamingAccessGate(Look look, QWidget *parent)
    : StreamingAccessGate(std::move(look), new QWidget, parent)
{
}

// The base needs the signed-in place before any member exists, so the public constructor makes it
// and delegates here. Bases are also initialised before members, which lets stateLook read look
// before m_look takes it over.
StreamingAccessGate::StreamingAccessGate(Look look, QWidget *signedInPlace, QWidget *parent)
    : StateView(stateLook(look), signedInPlace, Shown::spinner, parent)
    , m_look(std::move(look))
    , m_signedInPlace(signedInPlace)
{
    auto *place = new QVBoxLayout(m_signedInPlace);
    place->setContentsMargins(0, 0, 0, 0);
    place->setSpacing(0);
}

StateViewLook StreamingAccessGate::stateLook(const Look &look)
{
    // Each view a page of one stack, its box carrying its name: the loading view is the bar over
    // the spinner, the sign-in view the bar, the picture and the text.
    StateViewLook states;
    states.stacked = true;
    states.loading.margins = QMargins();
    // The lambdas hold their own copies of look: m_look does not exist yet while the base is being
    // constructed, and the argument is gone afterwards.
    states.loading.picture = [look](QWidget *box) {
        box->setObjectName(look.name + QStringLiteral("-loading"));
        auto *view = new QWidget(box);
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(look.bar(view, false));
        column->addWidget(look.spinner(view), 1, look.spinnerAlignment);
        return view;
    };
    states.error.place = StateViewLook::Box::Place::top;
    states.error.margins = QMargins();
    states.error.spacing = 0;
    states.error.picture = [look](QWidget *box) {
        box->setObjectName(look.name + QStringLiteral("-need-login"));
        auto *top = new QWidget(box);
        auto *column = new QVBoxLayout(top);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(look.bar(top, true));
        column->addSpacing(190);
        column->addWidget(look.picture(top), 0, Qt::AlignHCenter);
        return top;
    };
    states.error.pictureGap = 14;
    states.error.text = [look](QWidget *parent) {
        QLabel *text = StreamingServicePage::label(QString(), 20, QFont::Medium, look.textColor, parent);
        text->setObjectName(look.name + QStringLiteral("-need-login-text"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setContentsMargins(24, 0, 24, 0);
        // Preferred is already a label's own vertical policy, so only another value has to be set.
        if (look.textHeight != QSizePolicy::Preferred)
            text->setSizePolicy(QSizePolicy::Preferred, look.textHeight);
        return text;
    };
    // The gate gives the text in the active language already.
    states.error.words = [](const QWidget *, const QString &text) { return text; };
    return states;
}

StreamingAccessGate::View StreamingAccessGate::view() const
{
    // A running check outranks access granted earlier, so checking again covers the signed-in view
    // until settle is called.
    if (m_checking)
        return View::loading;
    return m_hasAccess ? View::signedIn : View::needLogin;
}

QString StreamingAccessGate::needLoginText() const { return errorLabel() ? errorLabel()->text() : QString(); }

bool StreamingAccessGate::beginCheck()
{
    // A false result tells the caller that a check is already running. The count lets the very
    // first call through even if m_checking is already set before any check has started.
    if (m_checking && m_checksStarted > 0)
        return false;
    m_checking = true;
    m_timedOut = false;
    showView();
    ++m_checksStarted;
    return true;
}

void StreamingAccessGate::settle(bool granted, bool timedOut)
{
    // All flags must be set before showView, which derives the view and its text from them.
    m_hasAccess = granted;
    m_checking = false;
    // A timeout only selects the sign-in text, so it means nothing once access is granted.
    m_timedOut = granted ? false : timedOut;
    showView();
}

void StreamingAccessGate::showView()
{
    switch (view()) {
    case View::loading:
        showSpinner();
        break;
    case View::needLogin:
        showError(m_timedOut ? S::of(this).pleaseCheckDeviceSide() : S::of(this).neteaseAuthorizeOnDevice());
        // A look that does not drop the signed-in view keeps it, and the next grant shows the same
        // widget again.
        if (m_signedIn && m_look.dropsSignedIn) {
            // Hidden too, so that a sign-in before it is deleted shows only the new one.
            m_signedInPlace->layout()->removeWidget(m_signedIn);
            m_signedIn->hide();
            // Deletion waits for the event loop, since the call may have come from inside the
            // signed-in view. The null pointer set next makes a later grant build a new one.
            m_signedIn->deleteLater();
            m_signedIn = nullptr;
        }
        break;
    case View::signedIn:
        if (!m_signedIn) {
            m_signedIn = m_look.signedIn(m_signedInPlace);
            m_signedInPlace->layout()->addWidget(m_signedIn);
        }
        showContent();
        break;
    }
}

void StreamingAccessGate::changeEvent(QEvent *event)
{
    // The sign-in text reaches the label as a finished string that words passes through unchanged,
    // so a language change has to produce it anew.
    if (event->type() == QEvent::LanguageChange && view() == View::needLogin)
        showView();
    StateView::changeEvent(event);
}
