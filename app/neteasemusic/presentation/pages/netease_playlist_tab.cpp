/*
 * Shows playlist categories as a row of chips above a three-column grid of the chosen category's
 * playlists. The first show or a pull runs _loadInitialData, which reads the categories, picks one
 * and loads its first page; a tap on a chip or a scroll near the end starts the other reads. The
 * reads are coroutines that write their results into _playlists and m_load, then call redraw,
 * which derives the visible state from those members alone. After each wait they check that the
 * tab still exists and, for playlists, that their request is still the current one. Pages already
 * read are kept per category in _categoryCache together with their paging, so going back to a
 * category needs no new request.
 */
#include "neteasemusic/presentation/pages/netease_playlist_tab.h"
#include "kit/widgets/common/scroll_end_inset.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/service_result.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_elided_label.h"
#include "neteasemusic/presentation/pages/netease_grid_box.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_sideways_scroll.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/pages/netease_tap_tile.h"
#include "neteasemusic/presentation/pages/netease_underline_tab.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// A page with at least this many cards is taken to have another after it: 20 cards keep the paging
// open, 19 end it.
constexpr int kPageSize = 20;
// Pixels left below the view at which the next page is asked for.
constexpr int kLoadMoreDistance = 240;

// One playlist: the square cover and two lines of title.
class PlaylistGridCard : public NetEaseTapTile {
public:
    PlaylistGridCard(const NetEaseCard &card, QWidget *parent)
        : NetEaseTapTile(parent, 12)
    {
        setObjectName(QStringLiteral("netease-playlist-card"));
        setAccessibleName(card.title);
        m_cover = new NetEaseNativeImage(this);
        NetEaseNativeImage::Style style;
        style.radius = 12;
        style.background = NetEaseStyle::current().placeholder;
        style.iconSize = 24;
        style.icon = NetEaseNativeImage::Icon::musicNote;
        m_cover->setStyle(style);
        m_cover->setUrl(card.coverUrl);
        // The cover and the title let mouse events through, so a press on either lands on the tile
        // itself, which reports the tap.
        m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title = new NetEaseElidedLabel(card.title, 14, QFont::Normal, NetEaseStyle::current().primaryText, this, 2);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    }
    QString title() const { return m_title->fullText(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        NetEaseTapTile::resizeEvent(event);
        // The cell's width alone decides the layout: at 100 px the cover is 100 by 100 and the
        // title starts at 108. Whether the title is cut depends on that width too, so the tooltip
        // is decided again here, and is given only to a title that doesn't fit.
        const int side = width();
        m_cover->setGeometry(0, 0, side, side);
        m_cover->setLogicalSize(side, side);
        m_title->setGeometry(0, side + 8, width(), m_title->height());
        if (!m_title->fullText().isEmpty())
            setToolTip(m_title->isCut() ? m_title->fullText() : QString());
    }

private:
    NetEaseNativeImage *m_cover;
    NetEaseElidedLabel *m_title;
};

// Under the chips: the spinner, then the message in one box at least 160 px high, an error in
// light red and an empty category in grey.
StateViewLook bodyLook()
{
    // Builds a label factory for one colour. The colour is captured by value because the factory
    // runs after bodyLook has returned.
    const auto message = [](const QColor &colour) {
        return [colour](QWidget *parent) {
            QLabel *label = StreamingServicePage::label(QString(), 14, QFont::Normal, colour, parent);
            label->setObjectName(QStringLiteral("netease-playlist-message"));
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            label->setMinimumHeight(160);
            return label;
        };
    };
    StateViewLook look;
    look.stacked = true;
    look.loading.margins = QMargins(0, 60, 0, 60);
    look.loading.picture = [](QWidget *parent) { return NetEasePageKit::spinner(30, parent); };
    look.loading.pictureAlignment = Qt::AlignCenter;
    look.error.margins = look.empty.margins = QMargins();
    look.error.text = message(NetEasePageKit::errorRed());
    look.empty.text = message(NetEaseStyle::current().grey);
    look.error.words = look.empty.words = [](const QWidget *, const QString &text) { return text; };
    return look;
}

} // namespace

NetEasePlaylistTab::NetEasePlaylistTab(QWidget *parent, std::shared_ptr<NetEaseMusicHomeService> service)
    : NetEaseRefreshableTab(parent)
    , _homeService(service ? std::move(service) : std::make_shared<NetEaseMusicHomeService>())
{
    setObjectName(QStringLiteral("netease-playlist-tab"));
    m_load.reset(false);
    m_load.end();
    m_scroll = NetEaseTabSupport::verticalScroll(this);
    ScrollEndInset::followScrollArea(this, m_scroll);
    // The spinner fills the tab while its categories load.
    m_tabState = NetEaseTabSupport::spinnerOrList(this, m_scroll);
    auto *inner = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(inner);
    // The last row ends at the top of the bottom chrome.
    column->setContentsMargins(0, 4, 0, ScrollEndInset::of(this));
    column->setSpacing(12);

    m_chipScroll = new NetEaseSidewaysScroll(inner);
    m_chipScroll->setFixedHeight(36);
    m_chips = new QWidget(m_chipScroll);
    m_chips->setObjectName(QStringLiteral("netease-category-chips"));
    m_chipLine = new QHBoxLayout(m_chips);
    m_chipLine->setContentsMargins(20, 0, 20, 0);
    m_chipLine->setSpacing(28);
    m_chipScroll->setWidget(m_chips);
    m_chips->setAutoFillBackground(false);
    column->addWidget(m_chipScroll);

    m_gridHolder = new QWidget(inner);
    auto *gridColumn = new QVBoxLayout(m_gridHolder);
    gridColumn->setContentsMargins(20, 0, 20, 0);
    gridColumn->setSpacing(12);
    // The height function must agree with cellHeight below: a square cover as wide as the cell, 8
    // px of gap, 33.6 for the title and 12 more.
    m_grid = new NetEaseGridBox(3, 12, 20, [](double cell) { return cell + 8 + 33.6 + 12; }, m_gridHolder);
    m_grid->setObjectName(QStringLiteral("netease-playlist-grid"));
    gridColumn->addWidget(m_grid);
    // The small spinner shares the holder with the grid, so it comes and goes with it when the
    // body changes to another state.
    m_moreSpinner = NetEasePageKit::spinner(22, m_gridHolder);
    m_moreSpinner->setObjectName(QStringLiteral("netease-playlist-more"));
    gridColumn->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    m_bodyState = new StateView(bodyLook(), m_gridHolder, StateView::Shown::spinner, inner);
    column->addWidget(m_bodyState);
    NetEaseTabSupport::endList(m_scroll, inner, column);

    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &NetEasePlaylistTab::refresh);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });
    // Comes last because redraw uses the chips, the grid, both state views and the small spinner,
    // which must all exist by then.
    redraw();
}

NetEasePlaylistTab::~NetEasePlaylistTab() = default;

// The 40 is the grid's left and right margins, the 24 its two gaps between three columns. A screen
// 390 wide leaves 350, so a cell is 326 / 3, about 108.7 wide, and 162.3 high.
double NetEasePlaylistTab::cellHeight(double screenWidth)
{
    const double w = screenWidth > 40 ? screenWidth - 40 : 0;
    return (w - 24) / 3 + 8 + 33.6 + 12;
}

NetEasePlaylistTab::Cards NetEasePlaylistTab::_mergePlaylists(const Cards &existing, const Cards &page)
{
    if (page.isEmpty())
        return existing;
    Cards merged = existing;
    // Ids are added as the page is walked, so a card repeated within the page is dropped too:
    // existing 1, 2 and page 2, 3, 3 give 1, 2, 3. Callers compare the sizes before and after to
    // learn whether the page brought anything new.
    QSet<QString> ids;
    for (const NetEaseCard &card : existing)
        ids.insert(card.id);
    for (const NetEaseCard &card : page) {
        if (ids.contains(card.id))
            continue;
        ids.insert(card.id);
        merged.append(card);
    }
    return merged;
}

void NetEasePlaylistTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set before the timer runs, so hiding and showing the tab again can't queue a second load. A
    // refresh sets it as well, and the first show after that loads nothing.
    m_started = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { runDetached(_loadInitialData(), QStringLiteral("[NetEasePlaylistTab] load")); });
}

void NetEasePlaylistTab::refresh()
{
    m_started = true;
    NetEaseTabSupport::reloadWithRing(m_pull, [this] { return _loadInitialData(); }, QStringLiteral("[NetEasePlaylistTab] refresh"));
}

QCoro::Task<> NetEasePlaylistTab::_loadInitialData()
{
    // The tab may be destroyed during a wait. The guarded pointer tells whether it was, and the
    // local copy of the service pointer keeps the service alive until the read ends.
    QPointer<NetEasePlaylistTab> self(this);
    std::shared_ptr<NetEaseMusicHomeService> service = _homeService;
    m_categoryLoad.showLoading();
    m_load.reset(false);
    m_load.end();
    _playlists.clear();
    redraw();
    QStringList names;
    if (const ServiceResult<QStringList> fetched = co_await service->getPlaylistSquareCategories())
        names = fetched.value();
    else
        LogUtils::w(QStringLiteral("[NetEasePlaylistTab] categories failed: ") + NetEasePageKit::userErrorText(fetched.failure()));
    if (!self)
        co_return;
    // A reload keeps the chosen category if the service still offers it and otherwise takes the
    // first. With no names, as after a failed read, the selection becomes empty and no playlists
    // are asked for.
    QString selection;
    if (!_selectedCategory.isEmpty() && names.contains(_selectedCategory))
        selection = _selectedCategory;
    else if (!names.isEmpty())
        selection = names.first();
    _categories = names;
    _selectedCategory = selection;
    m_categoryLoad.showLoaded();
    m_load.setError(names.isEmpty() ? std::optional<QString>(S::of(this).neteaseNoDisplayContentRetry()) : std::nullopt);
    rebuildChips();
    redraw();
    if (!names.isEmpty()) {
        // Awaited, not detached, so the task handed to reloadWithRing ends only after the
        // playlists' read as well. The forced load drops the selected category's cache entry;
        // other categories keep theirs.
        auto load = _loadPlaylistsForSelected(true);
        co_await std::move(load);
    }
}

void NetEasePlaylistTab::_onCategoryTap(const QString &name)
{
    // A tap on the chosen chip does nothing; reading the same category again takes a pull.
    if (name == _selectedCategory)
        return;
    _selectedCategory = name;
    for (QObject *child : m_chips->children())
        if (auto *chip = qobject_cast<NetEaseUnderlineTab *>(child))
            chip->setSelected(chip->name() == name);
    redraw();
    runDetached(_loadPlaylistsForSelected(false), QStringLiteral("[NetEasePlaylistTab] category"));
}

QCoro::Task<> NetEasePlaylistTab::_loadPlaylistsForSelected(bool forceRefresh)
{
    QPointer<NetEasePlaylistTab> self(this);
    std::shared_ptr<NetEaseMusicHomeService> service = _homeService;
    // The trimmed name is both the cache key and the tag sent to the service. _selectedCategory
    // stays untrimmed, because the chips are matched against it.
    const QString key = _selectedCategory.trimmed();
    if (forceRefresh)
        _categoryCache.remove(key);
    // Any read still running for the category shown before is outdated from here.
    const PagedLoader::Request request = m_load.startFirst();
    // An empty key is handled here too and never reaches the service; it shows the empty-category
    // message.
    if (auto cached = _categoryCache.constFind(key); key.isEmpty() || cached != _categoryCache.constEnd()) {
        // Nothing to ask: a category without a name, or one read before, whose paging goes on.
        const bool known = !key.isEmpty();
        _playlists = known ? cached->playlists : Cards();
        // The cached paging is restored along with the cards: after two full pages of 20, the next
        // scroll at the end asks from offset 40 and not from the start.
        m_load.arrivedAt(request, _playlists.size(), known ? cached->paging.nextOffset() : 0, known && cached->paging.hasMore());
        m_load.release(request);
        m_load.setError(known ? std::nullopt : std::optional<QString>(S::of(this).neteaseCategoryEmpty()));
        redraw();
        co_return;
    }
    m_load.showLoading();
    redraw();
    std::optional<QString> failure;
    Cards page;
    if (const ServiceResult<Cards> fetched = co_await service->getPlaylistsByTag(0, key))
        page = fetched.value();
    else
        failure = NetEasePageKit::userErrorText(fetched.failure());
    // The tab is checked first, since m_load belongs to it. If another category was chosen
    // meanwhile, finish refuses the older request and its late page can't replace the newer
    // category's cards.
    if (!self || !m_load.finish(request))
        co_return;
    // Until here the former category's cards stayed in the grid. After a failure the page is
    // empty, which clears them and lets redraw reach its error message.
    _playlists = page;
    m_load.arrivedAt(request, page.size(), int(page.size()), !failure && page.size() >= kPageSize);
    // Only a successful page is cached, so a failed category is asked for again when it is next
    // selected. The copy of m_load is taken after arrivedAt, so it holds the paging that follows
    // this page.
    if (failure)
        m_load.setError(S::of(this).neteasePlaylistLoadFailed(*failure));
    else
        _categoryCache.insert(key, CategoryCache{page, m_load});
    if (!failure && page.isEmpty())
        m_load.setError(S::of(this).neteaseNoContentForCurrentCategory());
    redraw();
}

void NetEasePlaylistTab::_onScroll()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // With a maximum of 1000, values from 760 on ask for more. This runs at each scroll step
    // there; the checks at the start of the load turn the repeats away.
    if (bar->value() >= bar->maximum() - kLoadMoreDistance)
        runDetached(_loadMorePlaylistsForSelected(), QStringLiteral("[NetEasePlaylistTab] more"));
}

QCoro::Task<> NetEasePlaylistTab::_loadMorePlaylistsForSelected()
{
    QPointer<NetEasePlaylistTab> self(this);
    std::shared_ptr<NetEaseMusicHomeService> service = _homeService;
    const QString key = _selectedCategory.trimmed();
    // The loading check matters after a change of category: _playlists may still hold the former
    // category's cards while the key is already the new one, and a page read then would be merged
    // into the wrong list.
    if (key.isEmpty() || m_load.isLoading() || _playlists.isEmpty())
        co_return;
    const std::optional<PagedLoader::Request> request = m_load.startMore();
    if (!request)
        co_return;
    m_load.setError(std::nullopt);
    redraw();
    std::optional<QString> failure;
    Cards page;
    if (const ServiceResult<Cards> fetched = co_await service->getPlaylistsByTag(m_load.nextOffset(), key))
        page = fetched.value();
    else
        failure = NetEasePageKit::userErrorText(fetched.failure());
    // A change of category or a reload during the wait outdates this request, so its page is
    // neither merged nor cached.
    if (!self || !m_load.finish(*request))
        co_return;
    // The cards already shown stay, and arrivedAt isn't called, so the paging doesn't move past
    // the page that failed.
    if (failure) {
        // The next scroll at the end asks for the same page again.
        m_load.showLoaded();
        if (_playlists.isEmpty())
            m_load.setError(S::of(this).neteasePlaylistLoadFailed(*failure));
        redraw();
        co_return;
    }
    const Cards merged = _mergePlaylists(_playlists, page);
    // The count of new cards and the page's full size are passed separately, as known cards still
    // take up places in the service's list. A page of 20 with 5 known adds 15 and paging goes on;
    // a full page with nothing new ends it, otherwise the end of the list could ask for ever.
    m_load.arrivedAt(*request, merged.size() - _playlists.size(), int(page.size()), page.size() >= kPageSize && merged.size() > _playlists.size());
    _categoryCache.insert(key, CategoryCache{merged, m_load});
    _playlists = merged;
    if (!merged.isEmpty())
        m_load.setError(std::nullopt);
    redraw();
}

void NetEasePlaylistTab::rebuildChips()
{
    while (QLayoutItem *item = m_chipLine->takeAt(0)) {
        // takeAt hands over the layout item but not the widget it holds, so both are deleted.
        delete item->widget();
        delete item;
    }
    for (const QString &name : _categories) {
        // Category names are the service's; the known ones read in the active language.
        auto *chip = new NetEaseUnderlineTab(name, localizedUiText(this, name), name == _selectedCategory, m_chips);
        chip->setObjectName(QStringLiteral("netease-category-chip"));
        connect(chip, &NetEaseUnderlineTab::tapped, this, [this, name] { _onCategoryTap(name); });
        m_chipLine->addWidget(chip);
    }
    m_chips->adjustSize();
}

void NetEasePlaylistTab::rebuildGrid()
{
    // Only the cards that changed are made again: a further page appends to the grid.
    const QList<QWidget *> cells = m_grid->cells();
    // The grid is kept only if its cards are the start of the new list, by id and title. From a, b
    // to a, b, c just c is made; from a, b to a, c, or to a shorter list, everything is made anew.
    bool prefix = m_gridCards.size() <= _playlists.size();
    for (int i = 0; prefix && i < m_gridCards.size(); ++i)
        prefix = m_gridCards.at(i).id == _playlists.at(i).id && m_gridCards.at(i).title == _playlists.at(i).title;
    if (!prefix) {
        m_grid->clear();
        m_gridCards.clear();
    }
    for (int i = int(m_gridCards.size()); i < _playlists.size(); ++i) {
        auto *card = new PlaylistGridCard(_playlists.at(i), m_grid);
        // The captured index stays right for a kept card, because a card is kept only while its
        // place in _playlists holds the same id.
        connect(card, &NetEaseTapTile::tapped, this, [this, i] { openPlaylist(i); });
        m_grid->addCell(card);
    }
    m_gridCards = _playlists;
}

void NetEasePlaylistTab::redraw()
{
    // Only a load without earlier categories covers the whole tab. The return leaves the chips and
    // the grid untouched until a later redraw.
    if (m_categoryLoad.isLoading() && _categories.isEmpty()) {
        m_shown = QStringLiteral("loading");
        m_tabState->showSpinner();
        return;
    }
    m_tabState->showContent();
    for (QObject *child : m_chips->children())
        if (auto *chip = qobject_cast<NetEaseUnderlineTab *>(child))
            chip->setSelected(chip->name() == _selectedCategory);
    // Cards on hand win over every message: loading, error and empty are shown only while
    // _playlists is empty, in that order of precedence. A failed further page therefore leaves the
    // grid in view.
    if (m_load.isLoading() && _playlists.isEmpty()) {
        m_shown = QStringLiteral("spinner");
        m_bodyState->showSpinner();
    } else if (m_load.error() && _playlists.isEmpty()) {
        m_shown = QStringLiteral("error");
        m_bodyState->showError(*m_load.error());
    } else if (_playlists.isEmpty()) {
        m_shown = QStringLiteral("empty");
        m_bodyState->showEmpty(S::of(this).neteaseNoDisplayContent());
    } else {
        m_shown = QStringLiteral("grid");
        m_bodyState->showContent();
    }
    rebuildGrid();
    m_moreSpinner->setVisible(!_playlists.isEmpty() && m_load.isLoadingMore());
}

void NetEasePlaylistTab::openPlaylist(int index)
{
    if (index < 0 || index >= _playlists.size())
        return;
    // The lambda captures its own copy of the card, so the detail page doesn't depend on
    // _playlists, which a reload may replace. The collected state isn't known here and is passed
    // as nullopt.
    const NetEaseCard card = _playlists.at(index);
    AppNavigator::push(this, [card] { return new NetEasePlaylistDetailPage(card, std::nullopt, false); });
}
