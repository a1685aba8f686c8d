/*
 * Lays out the black list page with its top bar, scrolling body and floating mini player, and
 * holds the small helpers that page needs: the eliding label, the pull to refresh and the grid
 * page built on the frame. Subclasses append to the body layout, which sits above the bottom
 * inset. Paging is driven from here: scroll bar changes and wheel events both lead to
 * loadMoreIfNearEnd, which runs the callback given to loadMoreNearEnd. The grid page puts its grid
 * inside a state block and leaves the loading itself to its subclasses.
 */
#include "applemusic/presentation/pages/apple_music_collection_frame.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_state_looks.h"
#include "applemusic/presentation/pages/apple_music_elided_label.h"
#include "applemusic/presentation/pages/apple_music_pull_refresh.h"

#include "applemusic/presentation/widgets/apple_music_spinner.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kSideMargin = 16;

} // namespace

// Elided label

void AppleMusicElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    // The cut is made at paint time for the present width, so text() keeps the whole title and
    // shownTitle returns it uncut.
    painter.drawText(contentsRect(), int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
}

// Pull to refresh

AppleMusicPullRefresh::AppleMusicPullRefresh(QAbstractScrollArea *area, std::function<QCoro::Task<>()> load)
    : PullToRefresh(area)
    , m_load(std::move(load))
{
    connect(this, &PullToRefresh::refreshRequested, this, &AppleMusicPullRefresh::refresh);
}

// Reached both from the pull gesture and from code. m_running drops a second request while a load
// is under way, so the indicator is taken down once, by the load that put it up.
void AppleMusicPullRefresh::refresh()
{
    if (m_running)
        return;
    // Set before m_load() is called: a load that finishes at once may run the callback straight
    // away, and setting the flags after it would leave the page refreshing for good.
    m_running = true;
    setRefreshing(true);
    // With this as the context the callback is not run once the object is gone, so the load may
    // outlive the page.
    QCoro::connect(m_load(), this, [this] {
        m_running = false;
        setRefreshing(false);
    });
}

// Frame

AppleMusicCollectionFrame::AppleMusicCollectionFrame(const QString &title, int bottomInset, QWidget *parent)
    : QWidget(parent)
{
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    // The paint event fills the whole frame with its opaque black, so nothing beneath it is drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addStretch(1);
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("apple-collection-column"));
    column->setMaximumWidth(kColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With stretches of 1, 100 and 1 the column takes nearly the whole width until kColumnWidth
    // caps it; beyond that the two equal stretches share the rest and keep it centred.
    outer->addWidget(column, 100);
    outer->addStretch(1);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *bar = new QWidget(column);
    bar->setObjectName(QStringLiteral("apple-collection-bar"));
    bar->setFixedHeight(54);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    QToolButton *back = makeBackButton(this, bar, QStringLiteral("apple-collection-back"), 48);
    row->addWidget(back);
    m_title = new AppleMusicElidedLabel(bar);
    m_title->setObjectName(QStringLiteral("apple-collection-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(AppleMusicStyle::font(18, QFont::Bold));
    // The ignored width hint keeps a long title from widening the bar; the label takes what is
    // left and elides.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextColour(m_title, s.primaryText);
    const QString shown = localizedUiText(this, title);
    m_title->setAccessibleName(shown);
    m_title->setText(shown);
    row->addWidget(m_title, 1);
    // A blank as wide as the back button keeps the title centred.
    row->addSpacing(48);
    stack->addWidget(bar);

    m_scroll = new QScrollArea(column);
    m_scroll->setObjectName(QStringLiteral("apple-collection-list"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame's black shows through the list: neither the list nor its viewport fills itself
    // (no style sheet either, which would send every card and row inside through the style sheet
    // machinery on each paint).
    m_scroll->setAutoFillBackground(false);
    AppleMusicStyle::setUpScrollBar(m_scroll);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("apple-collection-content"));
    // Nothing of its own is drawn and nothing inside keeps to its bottom edge: when the list
    // grows only the new part is painted.
    content->setAttribute(Qt::WA_StaticContents);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(kSideMargin, 4, kSideMargin, 0);
    contentColumn->setSpacing(0);
    // A layout of its own, so that widgets added later still land above the inset and the stretch
    // that follow it.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    contentColumn->addLayout(m_body);
    contentColumn->addSpacing(bottomInset);
    contentColumn->addStretch(1);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    stack->addWidget(m_scroll, 1);

    m_miniPlayer.make();
}

QToolButton *AppleMusicCollectionFrame::makeBackButton(QWidget *page, QWidget *bar, const QString &name, int side)
{
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    auto *back = new QToolButton(bar);
    back->setObjectName(name);
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setFixedSize(side, side);
    back->setIconSize(QSize(20, 20));
    QPixmap arrow = AppAssets::pixmap(QStringLiteral("assets/images/applemusic/back.svg"), QSize(20, 20), page->devicePixelRatioF(), s.primaryText);
    // Either direction is enough to mirror the arrow: the page's own or the application's.
    if (page->layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft)
        arrow = arrow.transformed(QTransform().scale(-1, 1));
    back->setIcon(arrow);
    back->setAccessibleName(localizedUiText(page, QStringLiteral("返回")));
    // The radius is half the side, 24 for a side of 48, which makes the hover fill a circle.
    // HexArgb keeps the alpha of the hover colour.
    back->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: %1px; }"
                                       "QToolButton:hover { background: %2; }")
                            .arg(side / 2)
                            .arg(s.cardHover.name(QColor::HexArgb)));
    QObject::connect(back, &QToolButton::clicked, page, [page] { StreamingServicePage::leave(page); });
    return back;
}

// The box goes to the end of the body as it is at the time of the call, so call this after adding
// the list. While hidden it takes no room in the layout.
QWidget *AppleMusicCollectionFrame::addMoreSpinner(const QString &name)
{
    auto *box = new QWidget(this);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(new AppleMusicSpinner(22, box), 0, Qt::AlignHCenter);
    box->hide();
    m_body->addWidget(box);
    return box;
}

// Call it once per page: the scroll bar connection is added anew by each call, which would run the
// callback more than once per scroll step.
void AppleMusicCollectionFrame::loadMoreNearEnd(int extent, std::function<void()> more)
{
    m_moreExtent = extent;
    m_more = std::move(more);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &AppleMusicCollectionFrame::loadMoreIfNearEnd);
    m_scroll->viewport()->installEventFilter(this);
}

// With a maximum of 1000, a value of 700 and an extent of 400, 300 px are left and a page is asked
// for. A list too short to scroll has a maximum of 0, so nothing is left and it qualifies as well.
// The callback runs again on every step within the extent, so it has to cope with calls made while
// a page is loading.
void AppleMusicCollectionFrame::loadMoreIfNearEnd()
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (m_more && qMax(0, bar->maximum() - bar->value()) <= m_moreExtent)
        m_more();
}

bool AppleMusicCollectionFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A list too short to scroll still hears the gesture: the wheel counts as a scroll.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel)
        loadMoreIfNearEnd();
    // The filter only listens; the wheel event goes on to the viewport and still scrolls the list.
    return QWidget::eventFilter(watched, event);
}

QString AppleMusicCollectionFrame::shownTitle() const { return m_title->text(); }

void AppleMusicCollectionFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opaque paint attribute means Qt does not clear the area first, so the whole rectangle
    // has to be covered here or old pixels would stay.
    painter.fillRect(rect(), AppleMusicStyle::dark().background);
}

void AppleMusicCollectionFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mini player floats outside the layouts, so nothing else moves it when the frame changes
    // size.
    m_miniPlayer.place();
}

// Grid collection page

AppleMusicGridCollectionPage::AppleMusicGridCollectionPage(const QString &title, const AppleMusicGridLook &look, const QString &gridName,
                                                           int spinnerHeight, const QString &failurePrefix, std::function<void()> retry,
                                                           QWidget *parent)
    : AppleMusicCollectionFrame(title, 92, parent)
    , m_service(std::make_shared<AppleMusicService>())
{
    m_load.reset(false);
    m_grid = new AppleMusicGridView(look, this);
    m_grid->setObjectName(gridName);
    connect(m_grid, &AppleMusicGridView::itemActivated, this, &AppleMusicGridCollectionPage::_handleItemTap);
    // The state block takes the grid as its content and is the one widget added to the body; it
    // starts on the content, so no spinner shows before a load begins.
    m_states = new StateView(AppleMusicStates::list(spinnerHeight, 260), m_grid, StateView::Shown::content, this);
    // The prefix is captured by value because the function is kept after the constructor has
    // returned.
    m_states->setFailureText([failurePrefix](const ServiceFailure &failure) { return failurePrefix + failure.message; });
    m_states->setOnRetry(std::move(retry));
    body()->addWidget(m_states);
}

AppleMusicGridCollectionPage::~AppleMusicGridCollectionPage() = default;

// Asks the state block for the wording, so the returned text carries the same prefix as the one on
// the page; empty when the last load left no failure.
std::optional<QString> AppleMusicGridCollectionPage::errorMessage() const
{
    return m_failure ? std::optional<QString>(m_states->failureText(*m_failure)) : std::nullopt;
}

void AppleMusicGridCollectionPage::_handleItemTap(const AppleMusicItem &item) { AppleMusicItemRoutes::handleItemTap(this, item); }
