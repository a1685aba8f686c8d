/*
 * Builds the frame shared by song list pages and fills its list page by page from the fetchPage()
 * a subclass supplies. _loadFirstPage() replaces the rows, _prefetch() then reads ahead without a
 * scroll, and _loadMore() takes over when the list nears its end or the footer's retry is clicked.
 * All three share m_load and check after the wait whether their request has gone stale, so a newer
 * first load wins over older answers. The view shows three joined models (two leading rows, the
 * songs, one footer row), which is why list rows and song rows differ by 2. A subclass runs
 * setUp() once the base is built and before anything can be played, as m_actions is null until
 * then.
 */
#include "screens/library/library_song_page.h"
#include "screens/library/library_index_tab.h"
#include "kit/widgets/common/content_column.h"

#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/list_more_footer.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/playing_song_repaint.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QConcatenateTablesProxyModel>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kMaxColumn = ContentColumn::kMaxWidth;
constexpr int kAppBarHeight = 48;
constexpr int kBarHeight = 52;
constexpr int kFooterHeight = 44;

// A round icon button painted from the theme.
class IconButton : public QAbstractButton {
public:
    IconButton(MusicIcons::Icon icon, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this))
            FocusFrame::paintDisc(painter, this, p.rowHover);
        // The 24 px icon sits centred in the 40 px button, with 8 px on each side.
        QRectF r(8, 8, 24, 24);
        if (layoutDirection() == Qt::RightToLeft && m_icon == MusicIcons::Icon::back) {
            // Together these map x to width - x. The box from 8 to 32 lands on 8 to 32 again, so
            // the back arrow turns round without moving.
            painter.translate(width(), 0);
            painter.scale(-1, 1);
        }
        MusicIcons::paint(painter, m_icon, r, p.isWhite ? QColor(Qt::black) : QColor(Qt::white));
    }

private:
    MusicIcons::Icon m_icon;
};

// The play-all control: a play disc and "Play All".
class PlayAllButton : public QAbstractButton {
public:
    explicit PlayAllButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        // The label is kept as the button's text, so the painting and the accessible name read the
        // same string.
        setText(S::of(this).playAll());
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kBarHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The 30 px disc stands 16 px from the leading edge and is centred in height: (52 - 30) /
        // 2 = 11. In a right-to-left row 400 px wide its left edge is at 400 - 16 - 30 = 354.
        const QRectF disc(rtl ? width() - 16 - 30 : 16, (height() - 30) / 2.0, 30, 30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(musicAccentColor());
        painter.drawEllipse(disc);
        // The uneven insets leave a box of 15 by 14 px whose middle lies half a pixel right of the
        // disc's middle.
        MusicIcons::paint(painter, MusicIcons::Icon::play, disc.adjusted(8, 8, -7, -8), Qt::white);
        QFont f = p.titleFont();
        painter.setFont(f);
        painter.setPen(underMouse() || FocusFrame::shows(this) ? musicAccentColor() : p.primaryText);
        // The text starts 56 px from the leading edge: the 16 px margin, the 30 px disc and a 10
        // px gap.
        const QRect text = rtl ? rect().adjusted(16, 0, -(16 + 30 + 10), 0) : rect().adjusted(16 + 30 + 10, 0, -16, 0);
        // The side is already chosen from rtl. AlignAbsolute stops Qt from swapping left and right
        // a second time in a right-to-left layout.
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), this->text());
    }
};

// A full-width row with the play-all button over a thin divider. The button it creates is handed
// back through the pointer argument, which has to be valid because it is written without a check.
class PlayAllBar : public QWidget {
public:
    PlayAllBar(QWidget *parent, QAbstractButton **button)
        : QWidget(parent)
    {
        setFixedHeight(kBarHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        *button = new PlayAllButton(this);
        row->addWidget(*button, 1);
    }
    // Set for the pinned bar, which lies over moving rows and must hide them. The bar inside the
    // list leaves it off and shows the page behind it.
    bool opaque = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        if (opaque)
            painter.fillRect(rect(), p.pageBackground);
        painter.fillRect(QRect(16, height() - 1, width() - 32, 1), p.divider);
    }
};

} // namespace

// ---- The page.

LibraryPageHeader::LibraryPageHeader(const QString &objectName, int height)
    : QWidget(nullptr)
{
    // The header starts without a parent; setUp() puts it into the list's viewport, which then
    // owns it. Row 0 takes its height from the number given to setUp(), so that number has to
    // match this one.
    setObjectName(objectName);
    setFixedHeight(height);
}

void LibraryPageHeader::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Subclasses draw through this hook and find the render hints already set, as paintEvent()
    // itself is final.
    paintHeader(painter, p);
}

LibrarySongPage::LibrarySongPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_songs(new TrackListModel(this))
    , m_column(new QWidget(this))
    , m_leadingModel(new QStandardItemModel(2, 1, this))
    , m_footerModel(new QStandardItemModel(1, 1, this))
    , m_rows(new QConcatenateTablesProxyModel(this))
    , m_delegate(new TrackRowDelegate(TrackRowPainter(TrackRowPainter::Style::indexed), this))
{
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *appBar = new QWidget(m_column);
    appBar->setFixedHeight(kAppBarHeight);
    auto *bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(4, 4, 4, 4);
    auto *back = new IconButton(MusicIcons::Icon::back, appBar);
    back->setObjectName(QStringLiteral("librarySongPageBack"));
    back->setAccessibleName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, when the page is in its place in the widget tree. Without a
        // navigator the click does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    bar->addWidget(back);
    auto *titleLabel = new ThemedLabel(title, ThemedLabel::Role::title, appBar);
    titleLabel->setObjectName(QStringLiteral("librarySongPageTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(titleLabel, 1);
    // As wide as the back button, so the title is centred on the whole bar. addAppBarAction()
    // swaps this space for a button of the same width.
    bar->addSpacing(40);
    m_appBar = bar;
    column->addWidget(appBar);

    auto *body = new QWidget(m_column);
    m_stack = new QStackedLayout(body);
    m_loadingView = new QWidget(body);
    auto *loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new GifLoadingWidget(45, ThemePalette::of(this).loadingIndicator, 800, m_loadingView), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_stack->addWidget(m_loadingView);
    m_errorView = addStateHost(m_stack, body);
    m_emptyView = addStateHost(m_stack, body);

    m_contentView = new QWidget(body);
    auto *content = new QVBoxLayout(m_contentView);
    content->setContentsMargins(0, 0, 0, 0);
    m_list = new SmoothListView(m_contentView);
    m_list->setObjectName(QStringLiteral("librarySongList"));
    // The header, the bar, the songs and the footer differ in height. With uniform sizes Qt would
    // measure one row and use it for all of them.
    m_list->setUniformItemSizes(false);
    // The order of these three calls fixes the row numbers used elsewhere: 0 is the header, 1 the
    // play-all bar, songs start at 2 and the footer is last. With three songs, they are rows 2 to
    // 4 and the footer is row 5.
    m_rows->addSourceModel(m_leadingModel);
    m_rows->addSourceModel(m_songs);
    m_rows->addSourceModel(m_footerModel);
    m_list->setModel(m_rows);
    // Both leading rows stay flat until setUp() knows the header's height.
    m_delegate->setLeadingHeights({0, 0});
    m_delegate->setTrailingHeight(kFooterHeight);
    m_songs->setSubtitle(TrackListModel::Subtitle::artist);
    m_list->setItemDelegate(m_delegate);
    content->addWidget(m_list);
    m_stack->addWidget(m_contentView);
    column->addWidget(body, 1);
    m_pull = new PullToRefresh(m_list);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        // The pull indicator stays until the subclass's refresh has finished, whatever its result
        // was.
        QCoro::connect(pullRefresh(), this, [this] { m_pull->setRefreshing(false); });
    });

    // The play-all bar: one in the list, one pinned over it once the header has gone.
    auto *inList = new PlayAllBar(m_list->viewport(), &m_playAll);
    // This bar lives in the viewport and becomes the widget of row 1 in setUp(), so it scrolls
    // with the songs.
    m_bar = inList;
    // The second bar is a child of the content view and in no layout, so it stands still while the
    // list scrolls. layoutPinned() gives it its place and shows or hides it.
    auto *pinned = new PlayAllBar(m_contentView, &m_pinnedPlayAll);
    pinned->opaque = true;
    m_pinnedBar = pinned;
    m_pinnedBar->hide();
    m_playAll->setObjectName(QStringLiteral("playAllButton"));
    m_pinnedPlayAll->setObjectName(QStringLiteral("pinnedPlayAllButton"));
    // Both buttons go through the virtual playAll(), so a subclass that overrides it changes both.
    connect(m_playAll, &QAbstractButton::clicked, this, [this] { playAll(); });
    connect(m_pinnedPlayAll, &QAbstractButton::clicked, this, [this] { playAll(); });

    m_footer = new ListMoreFooter(QStringLiteral("librarySongFooter"), m_list->viewport());
    connect(m_footer->addRetry(QStringLiteral("librarySongRetry")), &QAbstractButton::clicked, this, [this] { QCoro::connect(_loadMore(), this, [] {}); });
    // The footer is the last row of the joined model, which is row 2 while there are no songs.
    m_list->setIndexWidget(m_rows->index(m_rows->rowCount() - 1, 0), m_footer);
    // Rows from the delegate are passed on as song rows, while the list's activatedRow below
    // counts the two leading rows as well.
    connect(m_delegate, &TrackRowDelegate::tapped, this, [this](int row) { playSong(row); });
    connect(m_delegate, &TrackRowDelegate::moreTapped, this, [this](int row) { showSongOptions(row); });
    connect(m_list, &SmoothListView::activatedRow, this, [this](int row) {
        // With ten songs, rows 2 to 11 play songs 0 to 9. Rows 0 and 1 and the footer at row 12
        // are ignored.
        if (row >= 2 && row - 2 < m_songs->rowCount())
            playSong(row - 2);
    });
    connect(m_list, &SmoothListView::nearEnd, this, [this] {
        // nearEnd may come while a read is under way. Checking here avoids starting a coroutine
        // that _loadMore() would end at once.
        if (!m_load.isLoadingMore() && !m_isPrefetching && m_load.hasMore())
            QCoro::connect(_loadMore(), this, [] {});
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutPinned(); });
}

void LibrarySongPage::setUp(SongListActions::Config actions, const QString &objectName, QWidget *header, int headerHeight)
{
    m_actions = new SongListActions(this, std::move(actions));
    m_actions->bindModel(m_songs);
    setObjectName(objectName);
    m_header = header;
    m_headerHeight = headerHeight;
    // The viewport becomes the header's parent, so the header scrolls with the list and is deleted
    // with it.
    header->setParent(m_list->viewport());
    m_delegate->setLeadingHeights({headerHeight, kBarHeight});
    m_list->setIndexWidget(m_rows->index(0, 0), m_header);
    m_list->setIndexWidget(m_rows->index(1, 0), m_bar);
    // Lays the rows out again so that rows 0 and 1 grow from the zero heights of the constructor
    // to the ones just set.
    m_list->doItemsLayout();
}

QAbstractButton *LibrarySongPage::addAppBarAction(int icon, const QString &name)
{
    // The last item is the balancing space the constructor left there. takeAt() hands over its
    // ownership, so it is deleted here. This fits a single action per page.
    if (QLayoutItem *spacer = m_appBar->takeAt(m_appBar->count() - 1))
        delete spacer;
    auto *button = new IconButton(MusicIcons::Icon(icon), m_appBar->parentWidget());
    button->setObjectName(name);
    button->setAccessibleName(name);
    m_appBar->addWidget(button);
    return button;
}

void LibrarySongPage::layoutPinned()
{
    // The switch comes when the in-list bar touches the top. With a 200 px header the pinned bar
    // is hidden at offset 199 and shown at 200. Outside the content view it stays hidden whatever
    // the offset.
    const bool pinned = m_list->verticalScrollBar()->value() >= m_headerHeight && m_view == View::content;
    m_pinnedBar->setGeometry(0, 0, m_contentView->width(), kBarHeight);
    m_pinnedBar->setVisible(pinned);
    if (pinned)
        m_pinnedBar->raise();
}

QString LibrarySongPage::footerText() const
{
    return m_footer->text();
}

void LibrarySongPage::updateFooter()
{
    // The order is a ranking: a running read hides an earlier failure, and a failure hides the
    // closing text. The footer is blank while more pages wait or when there are no songs.
    if (m_load.isLoadingMore())
        m_footer->showLoading();
    else if (m_loadMoreFailed)
        m_footer->showText(S::of(this).loadFailed(), true);
    else if (!m_load.hasMore() && m_songs->rowCount() > 0)
        m_footer->showText(completeFooterText());
    else
        m_footer->showText(QString());
}

void LibrarySongPage::showContentOrEmpty()
{
    // The row count alone decides, so call this after the model has been changed.
    setView(m_songs->rowCount() > 0 ? View::content : View::empty);
    updateFooter();
}

bool LibrarySongPage::_bringsOnlyKnownRows(const QList<MusicModel> &page) const
{
    // Paging stops on a page of rows already shown, so a device that ignores the page cannot loop.
    if (page.isEmpty())
        return false;
    // With songs A and B shown, a page of B and A gives true, while B and C gives false at C. One
    // new song is enough to keep paging.
    QSet<QString> known;
    for (const MusicModel &song : m_songs->songs())
        known.insert(song.playbackIdentity());
    for (const MusicModel &song : page)
        if (!known.contains(song.playbackIdentity()))
            return false;
    return true;
}

QCoro::Task<> LibrarySongPage::_loadFirstPage(bool showLoading)
{
    // The page can be deleted while the coroutine waits. This pointer lives in the coroutine and
    // is checked before a member is touched again.
    QPointer<LibrarySongPage> self(this);
    const PagedLoader::Request request = m_load.startFirst();
    m_load.setError(std::nullopt);
    // A prefetch that finds itself stale returns without clearing this flag, so the new first load
    // clears it. Otherwise _loadMore() would stay blocked.
    m_isPrefetching = false;
    m_loadMoreFailed = false;
    m_total.reset();
    // A quiet reload (showLoading false) keeps the old rows on screen until the answer is in.
    if (showLoading) {
        m_songs->replaceAll({});
        setView(View::loading);
    }
    const CollectListResponse reply = co_await fetchPage(0);
    if (!self)
        co_return;
    // Runs before the stale check, so an answered request is released whether or not it still
    // counts.
    m_load.release(request);
    if (m_load.isStale(request)) {
        LogUtils::i(logName() + QStringLiteral(": 忽略已过期的歌曲响应"));
        co_return;
    }
    // Codes 1 and 200 both mean success here and in the later reads.
    if ((reply.code != 1 && reply.code != 200) && firstPageFailureIsEmpty()) {
        // The reason is only logged: the page shows that it has nothing.
        LogUtils::w(logName() + QStringLiteral(": 加载失败 - ") + reply.message);
        m_songs->replaceAll({});
        m_load.arrived(request, 0, kPageSize, false);
        showContentOrEmpty();
        co_return;
    }
    if (reply.code != 1 && reply.code != 200) {
        const QString message = firstPageError(reply);
        m_load.setError(message);
        // Passes false where a failed later page passes true: the way on from here is the retry
        // button, which runs a whole first load again.
        m_load.stop(false);
        LogUtils::w(logName() + QStringLiteral(": 加载失败 - ") + message);
        setErrorView(message, S::of(this).retry(), [this] { QCoro::connect(_loadFirstPage(true), this, [] {}); });
        setView(View::error);
        co_return;
    }
    // A total below 1 is taken as unknown, and m_total stays unset.
    if (reply.total >= 1)
        m_total = reply.total;
    m_songs->replaceAll(reply.data);
    // Worked out after replaceAll(), because moreAfter() is given the new row count. An empty page
    // ends the paging without asking moreAfter().
    const bool more = !reply.data.isEmpty() && moreAfter(reply, m_songs->rowCount(), int(reply.data.size()));
    m_load.arrived(request, reply.data.size(), kPageSize, more);
    listChanged();
    showContentOrEmpty();
    // Pages count from 0, so with a limit of 5 the prefetch covers pages 1 to 4, up to 1000 songs
    // with the first page. It is not awaited: this load is done once the first page shows.
    if (m_load.hasMore() && m_load.nextPage() < kPrefetchUntilPage)
        QCoro::connect(_prefetch(), this, [] {});
}

QCoro::Task<> LibrarySongPage::_prefetch()
{
    QPointer<LibrarySongPage> self(this);
    if (m_isPrefetching || m_load.nextPage() >= kPrefetchUntilPage)
        co_return;
    // Set before the first wait, so a scroll in the meantime cannot start a second read through
    // _loadMore().
    m_isPrefetching = true;
    std::optional<PagedLoader::Request> request = m_load.startMore();
    updateFooter();
    while (request) {
        const int page = request->page;
        LogUtils::i(logName() + QStringLiteral(": 后台预取歌曲 page=") + QString::number(page) + QStringLiteral("/4, pageSize=200"));
        const CollectListResponse reply = co_await fetchPage(page);
        if (!self)
            co_return;
        m_load.release(*request);
        // Leaves the flag and the views alone, since they now belong to the newer load.
        if (m_load.isStale(*request))
            co_return;
        if (reply.code != 1 && reply.code != 200) {
            // As with a failed load-more: the list is not complete, the row offers a retry.
            LogUtils::w(logName() + QStringLiteral(": 后台预取失败 - ") + reply.message);
            m_loadMoreFailed = true;
            m_load.stop(true);
            break;
        }
        if (reply.data.isEmpty()) {
            // An empty page 3 keeps the first 3 * 200 = 600 rows and drops whatever lies beyond
            // them.
            m_songs->truncate(page * kPageSize);
            m_load.arrived(*request, 0, kPageSize, false);
            LogUtils::i(logName() + QStringLiteral(": 后台预取返回空列表，停止预取"));
            break;
        }
        if (_bringsOnlyKnownRows(reply.data)) {
            // Nothing new: the page is not counted as read.
            m_load.arrived(*request, 0, kPageSize, false);
            break;
        }
        if (reply.total >= 1)
            m_total = reply.total;
        // The last argument is true for a short page, such as 150 rows of 200.
        m_songs->applyPage(page, reply.data, reply.data.size() < kPageSize);
        m_load.arrived(*request, reply.data.size(), kPageSize, moreAfter(reply, m_songs->rowCount(), int(reply.data.size())));
        listChanged();
        // Once page 4 has arrived the next page is 5, so no request is started and the loop ends.
        // Further pages come from scrolling.
        request = m_load.nextPage() < kPrefetchUntilPage ? m_load.startMore() : std::nullopt;
    }
    m_isPrefetching = false;
    LogUtils::i(logName() + QStringLiteral(": 后台预取结束，当前共 ") + QString::number(m_songs->rowCount()));
    // Each break above ends up here, so the footer also shows a failure or the end of the list.
    showContentOrEmpty();
}

QCoro::Task<> LibrarySongPage::_loadMore()
{
    QPointer<LibrarySongPage> self(this);
    if (m_isPrefetching)
        co_return;
    // No request means the loader has nothing to start, and the footer is left as it is.
    const std::optional<PagedLoader::Request> request = m_load.startMore();
    if (!request)
        co_return;
    // Cleared before the footer is updated, and set again only if this try fails too.
    m_loadMoreFailed = false;
    updateFooter();
    const CollectListResponse reply = co_await fetchPage(request->page);
    if (!self)
        co_return;
    m_load.release(*request);
    if (m_load.isStale(*request)) {
        LogUtils::i(logName() + QStringLiteral(": 忽略已过期的加载更多响应"));
        co_return;
    }
    if (reply.code != 1 && reply.code != 200) {
        // A failed page is no end of the list: the row offers a retry and scrolling tries again.
        m_load.stop(true);
        m_loadMoreFailed = true;
        updateFooter();
        co_return;
    }
    if (reply.data.isEmpty() || _bringsOnlyKnownRows(reply.data)) {
        m_load.arrived(*request, 0, kPageSize, false);
        updateFooter();
        co_return;
    }
    if (reply.total >= 1)
        m_total = reply.total;
    m_songs->appendSongs(reply.data);
    // The row count is read after the append: 1000 rows and a page of 200 give moreAfter() 1200.
    m_load.arrived(*request, reply.data.size(), kPageSize, moreAfter(reply, m_songs->rowCount(), int(reply.data.size())));
    listChanged();
    updateFooter();
}

void LibrarySongPage::setView(View view)
{
    m_view = view;
    switch (view) {
    case View::loading:
        m_stack->setCurrentWidget(m_loadingView);
        break;
    case View::error:
        m_stack->setCurrentWidget(m_errorView);
        break;
    case View::empty:
        m_stack->setCurrentWidget(m_emptyView);
        break;
    case View::content:
        m_stack->setCurrentWidget(m_contentView);
        break;
    }
    // The pinned bar depends on m_view, so it is worked out after the view has changed.
    layoutPinned();
}

void LibrarySongPage::setErrorView(const QString &message, const QString &buttonLabel, std::function<void()> retry)
{
    Q_UNUSED(buttonLabel)
    QLayout *layout = m_errorView->layout();
    // Removes the state shown before; repeated errors would otherwise pile up in the layout.
    CommonStateWidgets::clearLayout(layout);
    layout->addWidget(CommonStateWidgets::buildErrorState(m_errorView, S::of(this).loadFailed(), message, std::move(retry)));
}

void LibrarySongPage::setEmptyView(const QString &title, const QString &subtitle, const QString &buttonLabel, std::function<void()> action)
{
    QLayout *layout = m_emptyView->layout();
    CommonStateWidgets::clearLayout(layout);
    auto *host = new QWidget(m_emptyView);
    auto *column = new QVBoxLayout(host);
    column->addWidget(CommonStateWidgets::buildEmptyState(host, title, subtitle), 1);
    // The button needs both a label and an action. With either missing only the texts are shown.
    if (!buttonLabel.isEmpty() && action) {
        auto *button = new AppButton(buttonLabel, AppButton::Kind::secondary, host);
        button->setObjectName(QStringLiteral("librarySongReload"));
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addSpacing(48);
    }
    layout->addWidget(host);
}

MdnsDeviceProvider *LibrarySongPage::mdns()
{
    AppScope::findIfUnset(this, m_mdns);
    return m_mdns;
}

MusicProvider *LibrarySongPage::music()
{
    if (!m_music) {
        m_music = AppScope::find<MusicProvider>(this);
        if (m_music) {
            // Done once, when the provider is first found, so later calls do not connect the
            // repaint again.
            repaintOnPlayingSongChange(m_music, m_list->viewport());
            // The check is stored in the model and may be asked after the provider is gone. It
            // then answers that the song is not playing.
            QPointer<MusicProvider> provider = m_music;
            m_songs->setPlayingCheck([provider](const MusicModel &song) { return provider && provider->isMusicPlaying(song); });
        }
    }
    return m_music;
}

LibrarySongPage::~LibrarySongPage()
{
    if (!m_reloadsOnLibraryChange)
        return;
    // The provider can outlive the page, so the callback is taken out here. A page that never
    // asked for reloads does not touch it.
    if (MdnsDeviceProvider *provider = mdns())
        provider->onLibraryDataChanged = nullptr;
}

void LibrarySongPage::reloadOnLibraryChange(std::function<void()> reload)
{
    m_reloadsOnLibraryChange = true;
    QPointer<LibrarySongPage> self(this);
    // The zero timer waits for the event loop, when the page under construction has its parents
    // and the provider can be found. The timer is bound to the page and does not fire after its
    // deletion.
    QTimer::singleShot(0, this, [self, reload] {
        if (MdnsDeviceProvider *provider = self->mdns())
            provider->onLibraryDataChanged = [self, reload] {
                if (self)
                    reload();
            };
    });
}

SongListActions::Config LibrarySongPage::libraryActions(MusicDetailBottomSheet::Variant variant, std::function<bool()> offersLibraryActions)
{
    QPointer<LibrarySongPage> self(this);
    SongListActions::Config config;
    // The refresh after a removal holds the page weakly and does nothing once the page has closed.
    config.offerLibrarySheet(this, variant, [self]() -> QCoro::Task<> {
        if (self)
            co_await self->pullRefresh();
    }, std::move(offersLibraryActions));
    return config;
}

void LibrarySongPage::playAll()
{
    QCoro::connect(_playAll(), this, [] {});
}

QCoro::Task<> LibrarySongPage::_playAll()
{
    co_await m_actions->playAll();
}

void LibrarySongPage::playSong(int row)
{
    // A row without a song gives null and is ignored.
    if (const MusicModel *song = m_songs->songAt(row))
        QCoro::connect(_playSong(*song), this, [] {});
}

// The song is taken by value, so the coroutine keeps its own copy if the list is replaced while it
// waits.
QCoro::Task<> LibrarySongPage::_playSong(MusicModel song)
{
    co_await m_actions->playFromRow(song);
}

void LibrarySongPage::showSongOptions(int row)
{
    if (const MusicModel *song = m_songs->songAt(row))
        m_actions->showOptions(*song);
}

bool LibrarySongPage::mainPathUsable()
{
    MdnsDeviceProvider *provider = mdns();
    return provider && provider->isHttpMainPathUsable();
}

void LibrarySongPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Both lookups need the page in the widget tree, which it is once shown. The call to music()
    // also installs the playing check of the rows.
    mdns();
    music();
    m_list->setBottomInset(BottomChromeScope::contentBottomInsetOf(this));
    MainTabView::watchScrollArea(m_list);
}

void LibrarySongPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), kMaxColumn);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
    // Comes after the column's geometry, as the bar takes its width from a view inside the column.
    layoutPinned();
}

void LibrarySongPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Paints the full page, so the strips beside a centred column have the same colour.
    painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
}
