/*
 * Runs one favourites section as a page of its own. refresh() and loadMore() read pages through
 * the gateway and write the shared state (m_items, m_cursor, m_total and m_load); _update() then
 * brings the title, the model's footer and the visible view in line with it. Both coroutines check
 * after their wait that the page still exists and that their request is still current before they
 * touch a member. The scroll bar's signals and a finished refresh lead to _handleScroll(), which
 * asks for the next page near the end of the list. Taps go to the playback coordinator for songs
 * and to the navigation coordinator for the rest.
 */
#include "features/unified_favorites/presentation/unified_favorites_list_page.h"
#include "kit/widgets/common/content_column.h"

#include "core/utils/log_utils.h"
#include "features/unified_favorites/application/favorite_navigation_coordinator.h"
#include "features/unified_favorites/domain/favorite_gateway_failure.h"
#include "features/unified_favorites/presentation/favorite_item_views.h"
#include "features/unified_favorites/presentation/favorite_view_texts.h"
#include "features/unified_favorites/presentation/favorites_header.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxColumn = ContentColumn::kMaxWidth;

} // namespace

// The themed background picture of the favourites pages, full-bleed; a soft gradient of the
// theme where the picture is not bundled.
void paintFavoritesBackground(QPainter &painter, const QWidget *widget)
{
    const ThemePalette p = ThemePalette::of(widget);
    // The page colour goes down first because the gradient below is translucent and fades out to
    // nothing.
    painter.fillRect(widget->rect(), p.pageBackground);
    const QString picture = ThemeProvider::pageBackgroundPictureFor(p.theme);
    const QPixmap background = AppAssets::pixmap(picture, widget->size(), widget->devicePixelRatioF());
    if (!background.isNull()) {
        painter.drawPixmap(widget->rect(), background);
        return;
    }
    // The accent fades from the top edge down to 45 % of the height, so on a page 800 px high it
    // ends at 360. Its alpha of 46 out of 255 is about 18 %; a white theme gets 28, about 11 %.
    QLinearGradient glow(0, 0, 0, widget->height());
    QColor top = p.accent;
    top.setAlpha(p.isWhite ? 28 : 46);
    glow.setColorAt(0, top);
    glow.setColorAt(0.45, Qt::transparent);
    painter.fillRect(widget->rect(), glow);
}

// Rethrows the stored exception so that the catch clauses can sort it by type. A null error, or a
// thrown object of some other type, leaves the text empty and so ends in the fallback, as does a
// message of nothing but spaces.
QString UnifiedFavoritesListPage::messageOf(const std::exception_ptr &error, const QString &fallback)
{
    QString text;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const FavoriteGatewayFailure &failure) {
        text = failure.message();
    } catch (const std::exception &other) {
        text = QString::fromUtf8(other.what());
        // The prefix is 11 characters long and is cut out where it first occurs, even in mid-text:
        // "Read Exception: timeout" becomes "Read timeout". What stands before it is kept.
        const qsizetype at = text.indexOf(QLatin1String("Exception: "));
        if (at >= 0)
            text.remove(at, 11);
    } catch (...) {
    }
    text = text.trimmed();
    return text.isEmpty() ? fallback : text;
}

// The later initialisers read m_params and not params, which has been moved from by then. This
// relies on m_params being declared before them in the class.
UnifiedFavoritesListPage::UnifiedFavoritesListPage(Params params, QWidget *parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_songListDesign(favoriteUsesSongListDesign(m_params.definition))
    , m_items(m_params.firstItems)
    , m_total(m_params.firstTotal)
    , m_column(new QWidget(this))
{
    setObjectName(QStringLiteral("unifiedFavoritesListPage"));
    setFocusPolicy(Qt::StrongFocus);
    const ThemePalette p = ThemePalette::of(parent);
    const bool songs = m_params.definition.resourceType == FavoriteResourceType::song;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made without a parent; the header adopts it a few lines down.
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("favoritesListTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    setPixelFont(m_title, 20, m_songListDesign ? QFont::Medium : QFont::DemiBold);
    const QColor foreground = m_songListDesign ? p.favoriteSongListText : (p.isWhite ? QColor(Qt::black) : QColor(Qt::white));
    setTextColour(m_title, foreground);
    // The empty braces stand for no search action, so this header has an arrow and no search
    // button.
    m_header = new FavoritesHeader(m_title, m_songListDesign ? 62 : 70, {}, m_column);
    m_header->setForeground(foreground);
    column->addWidget(m_header);

    m_stack = new QStackedWidget(m_column);
    m_spinner = new FavoriteSpinner(m_stack);
    m_stack->addWidget(m_spinner);
    m_failure = new QWidget(m_stack);
    m_failure->setObjectName(QStringLiteral("favoritesListFailure"));
    auto *failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(24, 24, 24, 24);
    failure->addStretch(1);
    m_failureText = new ThemedLabel(QString(), ThemedLabel::Role::primary, m_failure);
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setWordWrap(true);
    failure->addWidget(m_failureText);
    failure->addSpacing(16);
    auto *retry = new AppButton(S::of(parent).retry(), AppButton::Kind::primary, m_failure);
    retry->setObjectName(QStringLiteral("favoritesListRetry"));
    // refresh() returns at once while another refresh runs, so repeated clicks do not stack up
    // reads.
    connect(retry, &AppButton::clicked, this, [this] { QCoro::connect(refresh(), this, [] {}); });
    failure->addWidget(retry, 0, Qt::AlignHCenter);
    failure->addStretch(1);
    m_stack->addWidget(m_failure);
    auto *empty = new ThemedLabel(S::of(parent).unifiedFavoritesNoFavoriteContent(), ThemedLabel::Role::secondary, m_stack);
    empty->setObjectName(QStringLiteral("favoritesListEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_empty = empty;
    m_stack->addWidget(m_empty);

    // The first argument is the number of entries in a row: one song, or two collections side by
    // side.
    m_model = new FavoriteItemsModel(songs ? 1 : 2, this);
    m_delegate = new FavoriteItemsDelegate(m_model, songs ? FavoriteItemsDelegate::Kind::songs : FavoriteItemsDelegate::Kind::collections, this);
    if (songs) {
        m_delegate->setSongStyle(m_songListDesign ? FavoriteSongRowStyle::songList : FavoriteSongRowStyle::listCard);
        m_delegate->setRowSpacing(m_songListDesign ? 20 : 8);
    } else {
        m_delegate->setRowSpacing(12);
    }
    m_list = new SmoothListView(m_stack);
    m_list->setObjectName(QStringLiteral("favoritesList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setListMargins(songs ? 20 : 14, songs ? (m_songListDesign ? 12 : 20) : 20, songs ? 20 : 14, 24);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("background: transparent;"));
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);

    m_pull = new PullToRefresh(m_list);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        // The mark stops when the task ends, whether the read worked or not, because refresh()
        // catches what the gateway throws.
        QCoro::connect(refresh(), this, [this] { m_pull->setRefreshing(false); });
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _handleScroll(); });
    // The range changes when rows are added or the window is resized. Without this, a list too
    // short to scroll would have no way to ask for its next page, since its value stays at 0.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _handleScroll(); });
    connect(m_delegate, &FavoriteItemsDelegate::itemClicked, this, [this](const FavoriteItem &item) {
        QCoro::connect(handleItemTap(item), this, [] {});
    });
    connect(m_delegate, &FavoriteItemsDelegate::menuClicked, this, [this](const FavoriteItem &item) {
        if (m_params.songMenu)
            m_params.songMenu(this, item);
    });
    // Activation from the list names a row, not an entry, so in the two-column grid it opens the
    // row's first collection. A row without entries does nothing.
    connect(m_list, &SmoothListView::activatedRow, this, [this](int row) {
        const QList<FavoriteItem> items = m_model->itemsOfRow(row);
        if (!items.isEmpty())
            QCoro::connect(handleItemTap(items.first()), this, [] {});
    });
    if (m_params.playback) {
        // The hub can replace its coordinator while this page is open. The QPointer then turns
        // null and the rows read as idle.
        QPointer<FavoritePlaybackCoordinator> playback = m_params.playback;
        const auto stateOf = [this, playback](const FavoriteItem &item) {
            const MusicProvider *music = AppScope::find<MusicProvider>(this);
            if (!playback || !music)
                return FavoritePlaybackState::idle;
            return playback->stateFor(item, *music);
        };
        m_model->setStateOf(stateOf);
        connect(m_params.playback, &FavoritePlaybackCoordinator::changed, m_model, &FavoriteItemsModel::refreshStates);
    }
    if (MusicProvider *music = AppScope::find<MusicProvider>(parent))
        connect(music, &MusicProvider::changed, m_model, &FavoriteItemsModel::refreshStates);

    // The entries handed over are shown before the read starts. refresh() runs up to its first
    // wait straight away and updates again, so a page opened without entries begins with the
    // spinner.
    _update();
    QCoro::connect(refresh(), this, [] {});
}

UnifiedFavoritesListPage::~UnifiedFavoritesListPage()
{
    m_load.cancel(QStringLiteral("favourites list closed"));
}

RouteFuture UnifiedFavoritesListPage::open(QWidget *context, Params params)
{
    // The factory copies the parameters out of the shared block when it builds the page, so it
    // stays copyable and can be run more than once.
    auto shared = std::make_shared<Params>(std::move(params));
    return AppNavigator::push(context, [shared] { return new UnifiedFavoritesListPage(*shared); },
                              AppPushOptions().withBottomBarBehavior(BottomBarBehavior::fixed));
}

QString UnifiedFavoritesListPage::pageTitle() const
{
    return favoriteListPageTitle(S::of(this), m_params.definition, m_total, m_loaded, m_cursor.has_value(), m_items.size());
}

// Entries win over the other states: with any in m_items the list stays on show through a refresh
// and after a failure. For an empty page the order of the tests matters, as a read under way comes
// before an error and an error before the empty text.
UnifiedFavoritesListPage::View UnifiedFavoritesListPage::shownView() const
{
    if (isRefreshing() && m_items.isEmpty())
        return View::spinner;
    if (!errorText().isEmpty() && m_items.isEmpty())
        return View::failure;
    if (m_items.isEmpty())
        return View::empty;
    return View::list;
}

void UnifiedFavoritesListPage::_update()
{
    m_title->setText(pageTitle());
    m_failureText->setText(favoriteUiMessage(S::of(this), errorText()));
    // A cheap test that compares the sizes and the first entry's key. It misses a change further
    // down a list of the same length, which is why refresh() and loadMore() call setItems()
    // themselves before they come here.
    if (m_model->items().size() != m_items.size() || m_model->items().isEmpty() != m_items.isEmpty()
        || (!m_items.isEmpty() && m_model->items().constFirst().stableKey() != m_items.constFirst().stableKey()))
        m_model->setItems(m_items);
    const bool songs = m_params.definition.resourceType == FavoriteResourceType::song;
    m_model->setFooter(isLoadingMore() ? FavoriteItemsModel::Footer::spinner : FavoriteItemsModel::Footer::none);
    if (!songs && isLoadingMore())
        m_model->setFooter(FavoriteItemsModel::Footer::spinner);
    switch (shownView()) {
    case View::spinner: m_stack->setCurrentWidget(m_spinner); break;
    case View::failure: m_stack->setCurrentWidget(m_failure); break;
    case View::empty: m_stack->setCurrentWidget(m_empty); break;
    case View::list: m_stack->setCurrentWidget(m_list); break;
    }
}

// Fits the two-column grid to the column's present width. Songs need none of this and return at
// once.
void UnifiedFavoritesListPage::_layoutGrid()
{
    if (m_params.definition.resourceType == FavoriteResourceType::song)
        return;
    const bool artist = m_params.definition.resourceType == FavoriteResourceType::artist;
    const FavoriteCollectionGridLayout layout = FavoriteCollectionGridLayout::fromWidth(artist, 1.0, m_column->width());
    // The width is cut to a whole pixel so that the tiles still fit side by side, and the height
    // is rounded up so that nothing is clipped: 170.7 x 201.2 becomes 170 x 202.
    m_delegate->setCellGeometry(int(layout.tileWidth), int(std::ceil(layout.rowExtent)), 10, 16, 14);
    // The view keeps the sizes it has measured, so it must be told to lay out again after the cell
    // size changes.
    m_list->doItemsLayout();
}

// With a maximum of 1000 and a value of 700 there are 300 px left, under the 320 of
// kPagingDistance, so the next page is asked for. This runs on each scroll step; loadMore() turns
// down the calls that come without a cursor or that m_load will not start.
void UnifiedFavoritesListPage::_handleScroll()
{
    QScrollBar *bar = m_list->verticalScrollBar();
    if (bar->maximum() - bar->value() < kPagingDistance)
        QCoro::connect(loadMore(), this, [] {});
}

// Reads the first page again and swaps it in whole. The entries on show stay until the answer, and
// a failed read puts back the state noted at the start.
QCoro::Task<> UnifiedFavoritesListPage::refresh()
{
    if (isRefreshing())
        co_return;
    QPointer<UnifiedFavoritesListPage> self(this);
    const QList<FavoriteItem> snapshotItems = m_items;
    const std::optional<FavoritePageCursor> snapshotCursor = m_cursor;
    const std::optional<qint64> snapshotTotal = m_total;
    const bool snapshotLoaded = m_loaded;
    const PagedLoader::Request request = m_load.startFirst();
    // An old error is cleared before _update(), so a retry shows the spinner in place of the
    // failure text.
    m_load.setError(std::nullopt);
    _update();
    // Local copies keep the gateway and the definition alive through the wait even if the page is
    // destroyed meanwhile.
    std::shared_ptr<FavoriteSourceGateway> gateway = m_params.gateway;
    const FavoriteSectionDefinition definition = m_params.definition;
    std::exception_ptr failure;
    std::optional<FavoritePage> page;
    // Without a gateway both page and failure stay empty, and the code below treats that as a
    // failed read with the fallback text.
    if (gateway) {
        try {
            page = co_await gateway->loadSection(definition, kPageSize);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // self is tested first because m_load is a member of the page. A stale request leaves
    // everything alone, since the state now belongs to a newer one.
    if (!self || m_load.isStale(request))
        co_return;
    m_load.release(request);
    if (page) {
        m_load.arrived(request, page->items.size(), kPageSize, page->nextCursor.has_value());
        m_items = page->items;
        m_cursor = page->nextCursor;
        m_total = page->total;
        m_loaded = true;
    } else {
        m_items = snapshotItems;
        m_cursor = snapshotCursor;
        m_total = snapshotTotal;
        m_loaded = snapshotLoaded;
        // The failure view needs an empty list as well, so this text comes on show when there were
        // no entries to go back to.
        m_load.setError(messageOf(failure, S::of(this).unifiedFavoritesLoadRetry()));
    }
    m_model->setItems(m_items);
    _update();
    // The first page may not fill the window, in which case the next one is asked for without any
    // scrolling.
    _handleScroll();
}

// Appends the page that m_cursor points to. The cursor is copied before the wait and compared
// after it, so a page that no longer continues the list is not added.
QCoro::Task<> UnifiedFavoritesListPage::loadMore()
{
    if (!m_cursor || !m_params.gateway)
        co_return;
    const std::optional<PagedLoader::Request> started = m_load.startMore();
    if (!started)
        co_return;
    const PagedLoader::Request request = *started;
    QPointer<UnifiedFavoritesListPage> self(this);
    const FavoritePageCursor cursor = *m_cursor;
    _update();
    std::shared_ptr<FavoriteSourceGateway> gateway = m_params.gateway;
    const FavoriteSectionDefinition definition = m_params.definition;
    std::exception_ptr failure;
    std::optional<FavoritePage> page;
    try {
        page = co_await gateway->loadSection(definition, kPageSize, cursor);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_load.isStale(request))
        co_return;
    m_load.release(request);
    if (!m_cursor || !(*m_cursor == cursor) || !page) {
        // Another cursor came meanwhile (its page is dropped), or the page failed.
        m_load.showLoaded();
        // The same cursor means that it was the read that failed, so the user is told. m_cursor is
        // left as it was, and a later scroll can try the same page again.
        if (m_cursor && *m_cursor == cursor)
            showFavoriteSnackBar(this, messageOf(failure, S::of(this).unifiedFavoritesLoadRetry()));
        _update();
        co_return;
    }
    // Entries can shift between two reads and turn up on both pages. With a and b on show, a page
    // of b, c, c adds a single c, as the set also takes in the keys just added.
    QSet<QString> keys;
    for (const FavoriteItem &item : std::as_const(m_items))
        keys.insert(item.stableKey());
    QList<FavoriteItem> added;
    for (const FavoriteItem &item : std::as_const(page->items)) {
        const QString key = item.stableKey();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        added.append(item);
    }
    m_items.append(added);
    m_cursor = page->nextCursor;
    // A page without a total leaves the known one standing.
    if (page->total)
        m_total = page->total;
    m_load.arrived(request, added.size(), kPageSize, m_cursor.has_value());
    m_model->setItems(m_items);
    _update();
}

// The item is taken by value because the coroutine goes on after the signal that carried the
// reference has returned.
QCoro::Task<> UnifiedFavoritesListPage::handleItemTap(FavoriteItem item)
{
    QPointer<UnifiedFavoritesListPage> self(this);
    if (item.resourceType == FavoriteResourceType::song) {
        QPointer<FavoritePlaybackCoordinator> playback = m_params.playback;
        if (!playback)
            co_return;
        // The whole loaded list and the section go along with the song, so the coordinator knows
        // what surrounds it.
        const FavoritePlaybackResult result = co_await playback->play(item, m_items, m_params.definition);
        if (self && !result.success)
            showFavoriteSnackBar(this, result.message);
        co_return;
    }
    co_await FavoriteNavigationCoordinator::openItem(this, item);
    // The page just closed may have changed the favourites, so the section is read afresh on
    // return.
    if (self)
        co_await self->refresh();
}

void UnifiedFavoritesListPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_songListDesign)
        painter.fillRect(rect(), ThemePalette::of(this).favoriteSongListBackground);
    else
        paintFavoritesBackground(painter, this);
}

void UnifiedFavoritesListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), kMaxColumn);
    // The column is centred and no wider than kMaxColumn. _layoutGrid() reads its width and so has
    // to come after this.
    m_column->setGeometry((width() - w) / 2, 0, w, height());
    _layoutGrid();
}

void UnifiedFavoritesListPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        QCoro::connect(refresh(), this, [] {});
        return;
    }
    QWidget::keyPressEvent(event);
}
