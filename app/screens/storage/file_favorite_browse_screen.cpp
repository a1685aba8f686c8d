/*
 * Lists the folders and files of one favourite a page at a time and plays a tapped file. Folder
 * taps, refreshes, retries and steps up each become a target for _navigate, which replaces rows,
 * node reference and breadcrumb together once the first page succeeds. Later pages go through
 * _loadMore, started by scrolling, the footer or its retry button, and are merged without
 * duplicates. Both paths share one loader, whose request token decides whether a reply still
 * counts. A reply can arrive after the page is gone, so the waiting code checks a QPointer and
 * m_closing before it touches members.
 */
#include "screens/storage/file_favorite_browse_screen.h"

#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"
#include "screens/storage/storage_file_rules.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/list_page_chrome.h"
#include "kit/widgets/music/smooth_list_view.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Fixed, so the list above keeps its height when the footer swaps its spinner for the retry
// button.
constexpr int kFooterHeight = 56;

// The route of the browser: a user's back request below the top level goes up one level instead.
class FavoriteBrowseRoute : public AppPageRoute {
public:
    using AppPageRoute::AppPageRoute;
    // Returning false keeps the route. The step up is only started here and finishes later, when
    // its folder has loaded. With two locations in the history the pop is refused, with one it
    // goes through.
    bool willPop() override
    {
        auto *screen = qobject_cast<FileFavoriteBrowseScreen *>(page());
        if (!screen || screen->allowsDirectPop())
            return true;
        screen->backRefused();
        return false;
    }
};

} // namespace

// The base class is built first, so it reads favorite.displayName before the favourite is moved
// into m_favorite. From then on the parameter is spent, and the first history entry takes its
// label from the member, which is declared ahead of _history.
FileFavoriteBrowseScreen::FileFavoriteBrowseScreen(FileFavorite favorite, bool playSupported, QWidget *parent)
    : StoragePageFrame(favorite.displayName, parent)
    , m_favorite(std::move(favorite))
    , m_playSupported(playSupported)
    , _history{_BrowseLocation{m_favorite.displayName, std::nullopt}}
    , m_crumbs(new StorageBreadcrumbBar(column()))
{
    setObjectName(QStringLiteral("fileFavoriteBrowseScreen"));
    // Without a focus policy the page could not take keyboard focus, and keyPressEvent handles
    // Backspace.
    setFocusPolicy(Qt::StrongFocus);
    titleLabel()->setText(titleLabel()->fontMetrics().elidedText(m_favorite.displayName, Qt::ElideRight, 280));
    const S &s = S::of(this);
    bodyLayout()->addWidget(m_crumbs);
    auto *body = new ListStateStack(column());
    m_states = body;

    m_listPage = new QWidget(body);
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_list = new StorageFileListView(m_listPage);
    setInsetList(m_list->view());
    listColumn->addWidget(m_list, 1);
    m_footer = new QWidget(m_listPage);
    m_footer->setObjectName(QStringLiteral("file-favorite-load-more-footer"));
    m_footer->setFixedHeight(kFooterHeight);
    auto *footerRow = new QVBoxLayout(m_footer);
    m_footerSpinner = new GifLoadingWidget(22, ThemePalette::of(this).loadingIndicator, 800, m_footer);
    m_footerSpinner->setObjectName(QStringLiteral("file-favorite-load-more-progress"));
    footerRow->addWidget(m_footerSpinner, 0, Qt::AlignCenter);
    m_footerRetry = new AppButton(s.retry(), AppButton::Kind::text, m_footer);
    m_footerRetry->setObjectName(QStringLiteral("file-favorite-load-more-retry"));
    footerRow->addWidget(m_footerRetry, 0, Qt::AlignCenter);
    connect(m_footerRetry, &QAbstractButton::clicked, this, [this] { QCoro::connect(_loadMore(), this, [] {}); });
    listColumn->addWidget(m_footer);
    // With no entries the page holds one message, over the list so it can still be pulled.
    m_emptyMessage = CommonStateWidgets::buildEmptyState(m_list->view()->viewport(), s.favoriteFolderEmpty(), QString());
    // The message lies over the viewport, so it lets mouse events through and a pull still reaches
    // the list.
    m_emptyMessage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *overlay = new QVBoxLayout(m_list->view()->viewport());
    // The message gets about 52 parts of the height and the empty stretch 48, so in a viewport
    // 1000 pixels high it fills roughly the top 520.
    overlay->addWidget(m_emptyMessage, 52);
    overlay->addStretch(48);
    body->addView(m_listPage);
    body->setViews(m_listPage);
    bodyLayout()->addWidget(body, 1);

    connect(m_list, &StorageFileListView::rowTapped, this, &FileFavoriteBrowseScreen::_runRowTap);
    connect(m_list, &StorageFileListView::refreshRequested, this, [this] {
        // A refresh is a navigation to the folder already shown with an unchanged history, which
        // makes _navigate keep the scroll position. The indicator is cleared whatever the result,
        // so a failed refresh does not leave it spinning.
        QCoro::connect(_navigate(_BrowseNavigation{m_currentNodeRef, _history}), this, [this](bool) { m_list->refresher()->setRefreshing(false); });
    });
    connect(m_list->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, &FileFavoriteBrowseScreen::_maybeLoadMoreFromScroll);
    // New rows change the range without moving the value, so the distance to the end is checked on
    // both signals.
    connect(m_list->view()->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FileFavoriteBrowseScreen::_maybeLoadMoreFromScroll);
    // The bar shows the root label ahead of the history, so bar position p is history index p - 1.
    // With three locations the positions run from 0 to 3: 0 leaves the page, 1 and 2 go to indexes
    // 0 and 1, and 3, the folder on screen, is ignored.
    connect(m_crumbs, &StorageBreadcrumbBar::crumbTapped, this, [this](int position) {
        if (position == 0) {
            _close();
            return;
        }
        if (position < _history.size())
            QCoro::connect(_goToBreadcrumb(position - 1), this, [](bool) {});
    });

    // Must follow the creation of every widget above, since it updates the breadcrumb, the state
    // stack, the empty message and the footer.
    _updateView();
    QCoro::connect(_navigate(_BrowseNavigation{std::nullopt, _history}), this, [](bool) {});
}

FileFavoriteBrowseScreen::~FileFavoriteBrowseScreen()
{
    // QPointers to this page are still set while this body runs, so the flag is raised before the
    // cancel: code that resumes from here on sees it and stops.
    m_closing = true;
    m_load.cancel(QStringLiteral("page closed"));
}

void FileFavoriteBrowseScreen::open(QWidget *context, const FileFavorite &favorite, bool playSupported)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator || !AppNavigator::_tryLockTransition(navigator, AppRouteMotion::standard))
        return;
    // The factory captures copies, so it does not depend on the caller's favourite still existing
    // when it runs.
    navigator->push(new FavoriteBrowseRoute([favorite, playSupported] { return new FileFavoriteBrowseScreen(favorite, playSupported); },
                                            AppRouteChrome::standard, AppRouteMotion::standard, BottomBarBehavior::hideOnScroll,
                                            RouteSettings{QStringLiteral("/file_favorite_browse"), {}}));
}

FileFavoriteBrowseScreen::View FileFavoriteBrowseScreen::shownView() const
{
    // Loading is tested before the error, so a retry shows the loading view even if an error is
    // still stored.
    if (m_load.isLoading())
        return View::loading;
    if (m_load.error())
        return View::error;
    return View::list;
}

bool FileFavoriteBrowseScreen::footerShown() const
{
    // A failed later page keeps the footer visible, because the retry button sits in it.
    return m_load.hasMore() || m_load.isLoadingMore() || m_loadMoreError.has_value();
}

bool FileFavoriteBrowseScreen::showsEmptyMessage() const
{
    // A first page without entries but with more to follow does not count as empty; the footer
    // shows instead and the next page is fetched.
    return shownView() == View::list && m_folders.isEmpty() && m_files.isEmpty() && !footerShown();
}

void FileFavoriteBrowseScreen::_updateView()
{
    QStringList labels{S::of(this).rootDirectory()};
    for (const _BrowseLocation &location : std::as_const(_history))
        labels.append(location.label);
    m_crumbs->setCrumbs(labels);
    QPointer<FileFavoriteBrowseScreen> self(this);
    // The builder captures locals by reference, so it has to run before this function returns. It
    // also dereferences the loader's error, which is set whenever the view is the error view.
    m_states->showState(shownView(), [&] {
        std::function<void()> retry;
        if (m_failedNavigation) {
            // The retry is kept for a later click, so it holds the guarded pointer by value and
            // reads m_failedNavigation again then. It repeats the target that failed, not the
            // folder the breadcrumb still shows.
            retry = [self] {
                if (self && self->m_failedNavigation)
                    QCoro::connect(self->_navigate(*self->m_failedNavigation), self.data(), [](bool) {});
            };
        }
        return ListStateStack::Error{S::of(this).favoriteFolderLoadFailed(), *m_load.error(), retry};
    });
    m_emptyMessage->setVisible(showsEmptyMessage());
    _updateFooter();
}

void FileFavoriteBrowseScreen::_updateFooter()
{
    m_footer->setVisible(footerShown());
    m_footerSpinner->setVisible(!m_loadMoreError);
    m_footerRetry->setVisible(m_loadMoreError.has_value());
    // A footer showing its spinner asks for the next page after the frame, so a page too short
    // to scroll still leads to the next one.
    if (footerShown() && !m_loadMoreError && !m_loadMoreScheduled) {
        // Several updates before the timer fires share one request. The flag is dropped before
        // _loadMore runs, because that call updates the footer again.
        m_loadMoreScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_loadMoreScheduled = false;
            QCoro::connect(_loadMore(), this, [] {});
        });
    }
}

void FileFavoriteBrowseScreen::_updateRows(bool keepScroll)
{
    QList<StorageFileRow> rows;
    // Folders come before files, and _runRowTap relies on this order to turn a row number back
    // into a node.
    for (const QList<FileFavoriteNode> *group : {&m_folders, &m_files}) {
        const bool folder = group == &m_folders;
        for (const FileFavoriteNode &node : *group) {
            StorageFileRow row;
            row.name = node.name;
            // The node reference serves as the row's path, so setBusyPath in _playFile can find
            // the row by it.
            row.path = node.nodeRef;
            row.isFolder = folder;
            row.icon = folder ? StorageFileIcon::folder : StorageFileRules::iconFor(node.name.toLower(), QStringLiteral("file"));
            rows.append(row);
        }
    }
    m_list->setRows(rows, keepScroll);
}

void FileFavoriteBrowseScreen::_maybeLoadMoreFromScroll()
{
    QScrollBar *bar = m_list->view()->verticalScrollBar();
    // With a maximum of 1000, a value of 850 leaves 150 and asks for the next page, while 800
    // leaves exactly 200 and does not. A list too short to scroll leaves 0.
    const int remaining = std::max(0, bar->maximum() - bar->value());
    if (remaining < kLoadMoreDistancePx && m_load.hasMore())
        QCoro::connect(_loadMore(), this, [] {});
}

QCoro::Task<FileFavoriteBrowseResponse> FileFavoriteBrowseScreen::_loadPage(std::optional<QString> nodeRef, std::optional<QString> cursor)
{
    // An empty reference or cursor is treated as absent, meaning the top folder or the first page.
    const std::optional<QString> node = nodeRef && !nodeRef->isEmpty() ? nodeRef : std::nullopt;
    const std::optional<QString> at = cursor && !cursor->isEmpty() ? cursor : std::nullopt;
    FileFavoriteBrowseResponse reply = co_await DeviceScope::of(this).storage().browseFileFavorite(at, m_favorite.id, node);
    co_return reply;
}

// Returns true only when the new folder has been applied. Until then the current node reference,
// entries and history stay as they were, so after a failed step from a two-level history, back
// still leads to the first level. The target is taken by value because it must outlive the wait.
QCoro::Task<bool> FileFavoriteBrowseScreen::_navigate(_BrowseNavigation navigation)
{
    if (m_closing)
        co_return false;
    QPointer<FileFavoriteBrowseScreen> self(this);
    const PagedLoader::Request request = m_load.startReload();
    m_load.showLoading();
    m_loadMoreError.reset();
    _updateView();
    const FileFavoriteBrowseResponse reply = co_await _loadPage(navigation.nodeRef, std::nullopt);
    // The pointer is tested first, since the other two checks read members. A reply whose request
    // the loader no longer accepts is dropped without changing anything.
    if (!self || m_closing || !m_load.finish(request))
        co_return false;
    if (!reply.isSuccess) {
        m_load.answered(request, 0, false);
        // Without a cursor _loadMore returns at once, so the old folder cannot go on paging behind
        // the error.
        m_nextCursor.reset();
        m_load.setError(reply.message.trimmed().isEmpty() ? S::of(this).favoriteFolderLoadFailed() : reply.message);
        m_failedNavigation = navigation;
        _updateView();
        co_return false;
    }
    // Compared before the members are overwritten. The depth counts too: a refresh at depth 2
    // matches and keeps the scroll position, while opening a subfolder goes to depth 3 and does
    // not.
    const bool sameFolder = navigation.nodeRef == m_currentNodeRef && navigation.locations.size() == _history.size();
    // Merging into an empty list also removes duplicates within the first page itself.
    m_folders = _appendUnique({}, reply.folders);
    m_files = _appendUnique({}, reply.files);
    // A reference named by the reply wins over the requested one; later pages and refreshes then
    // use it.
    m_currentNodeRef = reply.currentNodeRef.isEmpty() ? navigation.nodeRef : std::optional<QString>(reply.currentNodeRef);
    m_nextCursor = reply.nextCursor;
    m_load.answered(request, m_folders.size() + m_files.size(), reply.hasMore && m_nextCursor && !m_nextCursor->isEmpty());
    _history = navigation.locations;
    m_failedNavigation.reset();
    _updateRows(sameFolder);
    _updateView();
    co_return true;
}

QCoro::Task<> FileFavoriteBrowseScreen::_loadMore()
{
    if (m_load.isLoading() || !m_nextCursor || m_closing)
        co_return;
    const std::optional<PagedLoader::Request> request = m_load.startMore();
    if (!request)
        co_return;
    QPointer<FileFavoriteBrowseScreen> self(this);
    // Copied because m_nextCursor is replaced by the reply and the old value is still needed for
    // the comparison below.
    const QString cursor = *m_nextCursor;
    m_loadMoreError.reset();
    _updateFooter();
    const FileFavoriteBrowseResponse reply = co_await _loadPage(m_currentNodeRef, cursor);
    if (!self || m_closing || !m_load.finish(*request))
        co_return;
    if (reply.isSuccess) {
        // With 100 entries held and a page of 50 of which 30 are known, the total becomes 120 and
        // 20 are reported as new. If all 50 are known, nothing grew and paging ends.
        const qsizetype before = m_folders.size() + m_files.size();
        m_folders = _appendUnique(m_folders, reply.folders);
        m_files = _appendUnique(m_files, reply.files);
        m_nextCursor = reply.nextCursor;
        // A page that brings nothing new, or names the cursor just used again, ends the paging:
        // a device that repeats a cursor cannot make the list loop.
        const bool grew = m_folders.size() + m_files.size() > before;
        m_load.answered(*request, m_folders.size() + m_files.size() - before,
                        reply.hasMore && m_nextCursor && !m_nextCursor->isEmpty() && *m_nextCursor != cursor && grew);
        _updateRows(true);
    } else {
        // The rows and the cursor are kept, so a retry asks for the same page again.
        m_load.showLoaded();
        m_loadMoreError = reply.message.trimmed().isEmpty() ? S::of(this).favoriteFolderLoadFailed() : reply.message;
    }
    _updateView();
}

QString FileFavoriteBrowseScreen::_nodeIdentity(const FileFavoriteNode &node)
{
    if (!node.nodeRef.isEmpty())
        return node.nodeRef;
    // The null character keeps the two parts apart: "ab" with "c" and "a" with "bc" would
    // otherwise give the same identity.
    return node.name + QChar(u'\0') + node.displayPath;
}

QList<FileFavoriteNode> FileFavoriteBrowseScreen::_appendUnique(const QList<FileFavoriteNode> &existing,
                                                                const QList<FileFavoriteNode> &incoming)
{
    // The first occurrence wins and the order is kept. Folders and files are merged in separate
    // calls, so a folder never hides a file with the same identity.
    QSet<QString> seen;
    seen.reserve(existing.size() + incoming.size());
    for (const FileFavoriteNode &node : existing)
        seen.insert(_nodeIdentity(node));
    QList<FileFavoriteNode> out = existing;
    for (const FileFavoriteNode &node : incoming) {
        const QString identity = _nodeIdentity(node);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        out.append(node);
    }
    return out;
}

void FileFavoriteBrowseScreen::_runRowTap(int row)
{
    if (row < 0)
        return;
    if (row < m_folders.size()) {
        QCoro::connect(_openFolder(m_folders.at(row)), this, [] {});
        return;
    }
    // With three folders, row 2 is the last folder and row 3 becomes file 0. A row past the last
    // file is ignored.
    const int file = row - int(m_folders.size());
    if (file < m_files.size())
        QCoro::connect(_playFile(m_files.at(file)), this, [] {});
}

QCoro::Task<> FileFavoriteBrowseScreen::_openFolder(FileFavoriteNode node)
{
    // The step is added to a copy, so _history changes only on success. Two quick taps from the
    // top folder both aim at depth 2 instead of stacking.
    QList<_BrowseLocation> locations = _history;
    locations.append(_BrowseLocation{node.name, node.nodeRef});
    const _BrowseNavigation target{node.nodeRef, locations};
    co_await _navigate(target);
}

QCoro::Task<> FileFavoriteBrowseScreen::_playFile(FileFavoriteNode node)
{
    if (!m_playSupported) {
        ToastUtils::show(this, S::of(this).fileFavoritesPlayUnsupported());
        co_return;
    }
    // One play request runs at a time: further taps are ignored until the reply clears
    // m_playingNodeRef. A node without a reference cannot be requested.
    if (m_playingNodeRef || node.nodeRef.isEmpty())
        co_return;
    QPointer<FileFavoriteBrowseScreen> self(this);
    m_playingNodeRef = node.nodeRef;
    m_list->model()->setBusyPath(m_playingNodeRef);
    const FileFavoritePlayResponse reply = co_await DeviceScope::of(this).storage().playFileFavorite(m_favorite.id, node.nodeRef);
    if (!self || m_closing)
        co_return;
    // Cleared before the result is looked at, so a failed request also frees the row and allows
    // the next tap.
    m_playingNodeRef.reset();
    m_list->model()->setBusyPath(std::nullopt);
    if (!reply.isSuccess)
        ToastUtils::show(this, reply.message.trimmed().isEmpty() ? S::of(this).playFailedRetry() : reply.message);
}

QCoro::Task<bool> FileFavoriteBrowseScreen::_goToBreadcrumb(int index)
{
    // The last index is the folder on screen and is refused, as is the -1 that _goBack passes at
    // the top folder.
    if (index < 0 || index >= _history.size() - 1)
        co_return false;
    // Keeps the target as the last entry: index 1 of four locations leaves the first two.
    const QList<_BrowseLocation> locations = _history.mid(0, index + 1);
    const _BrowseNavigation target{locations.last().nodeRef, locations};
    const bool ok = co_await _navigate(target);
    co_return ok;
}

QCoro::Task<bool> FileFavoriteBrowseScreen::_goBack()
{
    // One level up is the crumb before the last; nothing above the favourite's top folder.
    return _goToBreadcrumb(int(_history.size()) - 2);
}

QCoro::Task<> FileFavoriteBrowseScreen::_handleLeadingBack()
{
    QPointer<FileFavoriteBrowseScreen> self(this);
    // At the top folder _goBack returns false without loading anything, and the page closes.
    const bool wentUp = co_await _goBack();
    if (!wentUp && self && !self->m_closing)
        self->_close();
}

void FileFavoriteBrowseScreen::_close()
{
    if (Navigator *navigator = Navigator::of(this)) {
        if (navigator->canPop())
            navigator->pop();
    }
}

void FileFavoriteBrowseScreen::backTapped()
{
    QCoro::connect(_handleLeadingBack(), this, [] {});
}

void FileFavoriteBrowseScreen::backRefused()
{
    // The result is ignored, so this path never closes the page, unlike the back button's.
    QCoro::connect(_goBack(), this, [](bool) {});
}

void FileFavoriteBrowseScreen::keyPressEvent(QKeyEvent *event)
{
    // The same condition under which the route refuses to pop; at the top folder the key goes to
    // the base class.
    if (event->key() == Qt::Key_Backspace && _history.size() > 1) {
        event->accept();
        backRefused();
        return;
    }
    StoragePageFrame::keyPressEvent(event);
}

