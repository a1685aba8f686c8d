/*
 * Keeps the load state of a paged track list and builds a detail page around one scrolling column.
 * For paging, begin hands out a request, and land, landAt or fail settles it. The page's content
 * is set up first; placeContent then puts it in the scroll area and starts following the scroll
 * position. Showing and resizing lay out the scroll area, pinned bar, mini player and overlays
 * again.
 */
#include "kit/widgets/music/streaming_detail_page.h"

#include "core/utils/task_utils.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/player/floating_mini_player.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

// A refresh starts over even while a load runs, and its request replaces the remembered one.
// Without a value, the caller has no request to send.
std::optional<TrackListPaging::Request> TrackListPaging::begin(bool refresh)
{
    if (refresh) {
        m_running = m_load.startFirst();
        m_load.showLoading();
        return m_running;
    }
    if (m_load.isLoading())
        return std::nullopt;
    std::optional<Request> more = m_load.startMore();
    if (!more)
        return std::nullopt;
    m_running = more;
    m_load.setError(std::nullopt);
    return more;
}

// Differs from fail in ending the load and in leaving the remembered request as it is.
void TrackListPaging::refuse(const QString &text)
{
    m_load.showLoaded();
    m_load.end();
    m_load.setError(text);
}

// Takes no request: it releases the one begin remembered, if there is one.
void TrackListPaging::fail(const QString &text)
{
    if (m_running)
        m_load.release(*m_running);
    m_running.reset();
    m_load.showLoaded();
    m_load.setError(text);
}

void TrackListPaging::land(const Request &request, qsizetype count, bool more)
{
    m_load.arrived(request, count, count, more);
    landed(request);
}

void TrackListPaging::landAt(const Request &request, qsizetype count, int advance, bool more)
{
    m_load.arrivedAt(request, count, advance, more);
    landed(request);
}

// A late answer must not clear a newer request: if A runs and a refresh starts B, landing A leaves
// B remembered, so fail can still release it.
void TrackListPaging::landed(const Request &request)
{
    m_load.release(request);
    if (m_running && m_running->token.state() == request.token.state())
        m_running.reset();
    m_load.setError(std::nullopt);
}

// A new bar is shown explicitly, because Qt leaves a child added to a visible parent hidden. If
// create gives none, the next call tries again.
void FloatingMiniPlayerPlace::show()
{
    if (!m_bar) {
        m_bar = FloatingMiniPlayer::create(m_page);
        if (m_bar)
            m_bar->show();
    }
    place();
}

QWidget *FloatingMiniPlayerPlace::make()
{
    if (!m_bar)
        m_bar = FloatingMiniPlayer::create(m_page);
    place();
    return m_bar;
}

void FloatingMiniPlayerPlace::place()
{
    if (!m_bar)
        return;
    FloatingMiniPlayer::place(m_bar, m_page);
    m_bar->raise();
}

StreamingDetailPage::StreamingDetailPage(const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    setFocusPolicy(Qt::StrongFocus);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(m_look.scrollStyleSheet);
    m_content = new QWidget(m_scroll);
    m_outer = new QVBoxLayout(m_content);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    auto *columnLine = new QHBoxLayout;
    columnLine->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(m_content);
    m_column->setMaximumWidth(m_look.columnMaxWidth);
    columnLine->addWidget(m_column);
    m_outer->addLayout(columnLine, 1);
}

StreamingDetailPage::~StreamingDetailPage() = default;

void StreamingDetailPage::placeContent()
{
    // m_pull also marks the content as placed, so a second call connects nothing twice.
    if (m_pull)
        return;
    m_scroll->setWidget(m_content);
    // The scroll area fills its widget; the page's backdrop shows through instead.
    m_content->setAutoFillBackground(false);

    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] { pulled(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        checkNearEnd();
        updatePinnedHeaderVisibility();
    });
}

// The page may be destroyed during the wait, hence the guarded pointer. It is a parameter and not
// a capture because the coroutine's frame keeps parameters, while captures would go with the
// lambda.
void StreamingDetailPage::pulled()
{
    runDetached([](QPointer<StreamingDetailPage> page) -> QCoro::Task<> {
        auto refresh = page->refreshContent();
        co_await std::move(refresh);
        if (page)
            page->m_pull->setRefreshing(false);
    }(QPointer<StreamingDetailPage>(this)), m_look.logTag + QStringLiteral(" refresh"));
}

// Runs at each scroll change, so scrolledNearEnd must bear repeated calls. With a maximum of 2000
// and nearEndPx at 300, it is called from 1700 on.
void StreamingDetailPage::checkNearEnd()
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->value() >= bar->maximum() - m_look.nearEndPx)
        scrolledNearEnd();
}

// The band must come without a layout, since it gets one here.
QWidget *StreamingDetailPage::setBand(QWidget *band)
{
    auto *line = new QHBoxLayout(band);
    line->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(band);
    column->setMaximumWidth(m_look.columnMaxWidth);
    line->addWidget(column);
    m_outer->insertWidget(0, band);
    return column;
}

void StreamingDetailPage::setPinnedBar(QWidget *bar) { m_bar = bar; }

void StreamingDetailPage::setPinnedTitle(QWidget *title) { m_title = title; }

void StreamingDetailPage::updatePinnedHeaderVisibility()
{
    // A hidden or unsized title has no usable position, so the last pinned state stays.
    if (!m_title || !m_title->isVisible() || m_title->size().isEmpty())
        return;
    const bool pinned = pinnedForTitleTop(m_title->mapTo(this, QPoint(0, 0)).y(), 0);
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    pinnedChanged(pinned);
}

// The order sets the stacking: the mini player is raised after the bar and so lies over it. A bar
// held to a 600 px column on a page 1000 wide starts at 200.
void StreamingDetailPage::layoutColumns()
{
    m_scroll->setGeometry(rect().adjusted(0, m_look.scrollTop, 0, 0));
    if (m_bar) {
        const int column = m_look.barSpansPage ? width() : qMin(width(), m_look.columnMaxWidth);
        m_bar->setGeometry((width() - column) / 2, 0, column, m_bar->height());
        m_bar->raise();
    }
    m_miniPlayer.place();
    layoutOverlays();
}

void StreamingDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
}

void StreamingDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_miniPlayer.show();
    layoutColumns();
    // Runs firstExposed at most once, from the event loop after this show is handled, and not if
    // the page is hidden by then.
    if (!m_exposed) {
        m_exposed = true;
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                firstExposed();
        });
    }
}

void StreamingDetailPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_look.background);
}

// Escape is used up here; other keys go to QWidget, which lets them travel on to the parent.
void StreamingDetailPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closePage();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StreamingDetailPage::closePage()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}
