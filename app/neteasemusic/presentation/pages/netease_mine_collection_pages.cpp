/*
 * Builds the grid pages for collected albums, followed artists and playlists on one shared base. A
 * subclass hands the base a set of functions (fetch, texts, detail page), then calls init() from
 * its own constructor, which draws the first state and starts load(). load() leaves its outcome in
 * the load state, the failure and the items, and redraw() turns these into the title, the state
 * view and the cards. Cards are made again only after a load that succeeded, which a dirty flag
 * records, so the other redraws leave them alone.
 */
#include "neteasemusic/presentation/pages/netease_mine_album_collection_page.h"
#include "neteasemusic/presentation/pages/netease_elided_label.h"
#include "neteasemusic/presentation/pages/netease_full_page.h"
#include "neteasemusic/presentation/pages/netease_grid_box.h"
#include "neteasemusic/presentation/pages/netease_mine_artist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_playlist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_page_title_bar.h"
#include "neteasemusic/presentation/pages/netease_tap_tile.h"
#include "kit/widgets/common/state_view.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_vinyl_disc.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/pull_to_refresh.h"

#include <QtWidgets/QVBoxLayout>

QString toString(NetEaseMinePlaylistCollectionType type)
{
    switch (type) {
    case NetEaseMinePlaylistCollectionType::created: return QStringLiteral("NetEaseMinePlaylistCollectionType.created");
    case NetEaseMinePlaylistCollectionType::collected: return QStringLiteral("NetEaseMinePlaylistCollectionType.collected");
    case NetEaseMinePlaylistCollectionType::recommend: return QStringLiteral("NetEaseMinePlaylistCollectionType.recommend");
    }
    // The switch has no default label, so a compiler can warn when an enumerator is added without
    // a text here; a value outside the enum gives a null string.
    return QString();
}

namespace {

using Kind = NetEaseMineCollectionPage::Kind;

struct GridLook {
    int columnGap;
    int rowGap;
    // Turns a cell's width into its row height: the square picture grows with the cell while the
    // gaps and texts below it keep their size.
    std::function<double(double)> rowHeight;
};

GridLook lookOf(Kind kind)
{
    switch (kind) {
    // A cell 160 wide gives a row of 160 + 8 + 16 + 10 = 194. The 8, like the 10 that follows the
    // width for artists, is the gap resizeEvent() leaves above the title, so change both places
    // together.
    case Kind::albums: return {10, 18, [](double w) { return w + 8 + 16 + 10; }};
    case Kind::artists: return {12, 24, [](double w) { return w + 10 + 16 + 14; }};
    case Kind::playlists: break;
    }
    // Playlists need room for two texts: a cell 160 wide gives 160 + 8 + 17.6 + 4 + 14.3 + 10 =
    // 213.9. The 8 and the 4 match the gaps above the title and above the second line in
    // resizeEvent().
    return {10, 12, [](double w) { return w + 8 + 17.6 + 4 + 14.3 + 10; }};
}

// One card of a collection grid: the picture (album cover over its vinyl, a round artist
// picture, a playlist cover) and its texts.
class CollectionCard : public NetEaseTapTile {
public:
    CollectionCard(Kind kind, const NetEaseCard &card, const QString &second, QWidget *parent)
        : NetEaseTapTile(parent, 12)
        , m_kind(kind)
    {
        setObjectName(QStringLiteral("netease-collection-card"));
        setAccessibleName(card.title);
        const NetEaseStyle &style = NetEaseStyle::current();
        m_cover = new NetEaseNativeImage(this);
        NetEaseNativeImage::Style look;
        look.background = style.placeholder;
        switch (kind) {
        case Kind::albums:
            look.radius = 12;
            look.icon = NetEaseNativeImage::Icon::album;
            look.iconSize = 24;
            break;
        case Kind::artists:
            // No radius is set for artists here, because a round picture needs half the card's
            // width, which is known only in resizeEvent().
            look.icon = NetEaseNativeImage::Icon::none;
            look.iconSize = 30;
            break;
        case Kind::playlists:
            look.radius = 14;
            look.iconSize = 22;
            break;
        }
        m_cover->setStyle(look);
        m_cover->setUrl(card.coverUrl);
        // The picture and the texts let mouse events through, so a press on them reaches the tile,
        // which reports the tap.
        m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title = new NetEaseElidedLabel(card.title, kind == Kind::playlists ? 16 : 14, QFont::Normal, style.primaryText, this);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (kind == Kind::artists)
            m_title->setAlignment(Qt::AlignCenter);
        // The second line exists for playlists alone. For the other kinds m_second stays null, and
        // resizeEvent() tests for that.
        if (kind == Kind::playlists) {
            m_second = new NetEaseElidedLabel(second, 12, QFont::Normal, style.grey, this);
            m_second->setObjectName(QStringLiteral("netease-collection-second"));
            m_second->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        NetEaseTapTile::resizeEvent(event);
        const int w = width();
        QRect cover(0, 0, w, w);
        if (m_kind == Kind::albums) {
            // The cover and the disc are both 84% of the card: at a width of 160 the side is 134
            // (134.4 cut to a whole number). The cover starts at 0 and the disc at 160 - 134 = 26,
            // so a strip of 26 of the disc shows beside the cover.
            const int side = int(w * 0.84);
            // The disc has a fixed size: made again when the card's width changes.
            if (!m_vinyl || m_vinyl->width() != side) {
                delete m_vinyl;
                m_vinyl = new NetEaseVinylDisc(side, this);
                // A child made after its parent is already visible stays hidden until it is shown
                // explicitly.
                m_vinyl->show();
            }
            // Mirrored right to left: the disc shows at the start side.
            const bool rtl = isRightToLeft();
            m_vinyl->move(rtl ? 0 : w - side, 0);
            // A new child is stacked above its siblings, so without this a disc made again would
            // lie over the cover and the texts.
            m_vinyl->lower();
            cover = QRect(rtl ? w - side : 0, 0, side, side);
        } else if (m_kind == Kind::artists) {
            NetEaseNativeImage::Style look = m_cover->style();
            // Half the width makes the square picture a circle, for example 80 on a card of 160;
            // it has to follow each resize.
            look.radius = w / 2.0;
            m_cover->setStyle(look);
        }
        m_cover->setGeometry(cover);
        m_cover->setLogicalSize(cover.width(), cover.height());
        // Measured from the card's width, not from the cover's side, to agree with lookOf(). On an
        // album card of 160 the cover ends at 134 and the title starts at 168.
        const int below = w + (m_kind == Kind::artists ? 10 : 8);
        m_title->setGeometry(0, below, w, m_title->height());
        if (m_second)
            m_second->setGeometry(0, below + m_title->height() + 4, w, m_second->height());
        // Asked after the title has its new width, since the same text may fit in a wide card and
        // be cut in a narrow one. An empty tooltip removes an earlier one.
        setToolTip(m_title->isCut() ? m_title->fullText() : QString());
    }

private:
    Kind m_kind;
    NetEaseVinylDisc *m_vinyl = nullptr;
    NetEaseNativeImage *m_cover;
    NetEaseElidedLabel *m_title;
    NetEaseElidedLabel *m_second = nullptr;
};

} // namespace

NetEaseMineCollectionPage::NetEaseMineCollectionPage(Kind kind, int count, Source source, QWidget *parent)
    : NetEaseFullPage(parent)
    , m_kind(kind)
    , m_source(std::move(source))
    , m_count(count)
    , m_service(std::make_shared<NetEaseMusicHomeService>())
{
    setObjectName(QStringLiteral("netEaseMineCollectionPage"));
    // Nothing loads until the page starts its read.
    m_load.reset(false);
    const ScrolledList list = addScrolledList(kind == Kind::playlists ? 12 : 16);
    m_bar = list.bar;
    const GridLook look = lookOf(kind);
    auto *gridHolder = new QWidget(list.inner);
    m_grid = new NetEaseGridBox(2, look.columnGap, look.rowGap, look.rowHeight, gridHolder);
    m_grid->setObjectName(QStringLiteral("netease-collection-grid"));
    auto *gridColumn = new QVBoxLayout(gridHolder);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(m_grid);
    // Takes up the spare height, so a short grid stays at the top of the holder.
    gridColumn->addStretch(1);
    m_state = new StateView(NetEasePageKit::stateLook(120, QStringLiteral("netease-collection")), gridHolder, StateView::Shown::spinner, list.inner);
    m_state->setFailureText([this](const ServiceFailure &failure) { return failureText(NetEasePageKit::userErrorText(failure)); });
    connect(m_state, &StateView::retryTapped, this, [this] { runDetached(load(), QStringLiteral("[NetEaseMineCollectionPage] retry")); });
    list.layout->addWidget(m_state);
    endScrolledList(list);
    if (kind != Kind::playlists)
        addPullToReload(list.scroll, [this] { return load(); }, QStringLiteral("[NetEaseMineCollectionPage] refresh"));
}

NetEaseMineCollectionPage::~NetEaseMineCollectionPage() = default;

void NetEaseMineCollectionPage::init()
{
    redraw();
    // A QCoro task starts running when it is called, so load() gets as far as its wait for the
    // service within this call, and the page is already marked as loading when the constructor
    // returns.
    runDetached(load(), QStringLiteral("[NetEaseMineCollectionPage] load"));
}

// Passes both the count the opener gave and the number of cards loaded; before the first
// successful load the second is 0.
QString NetEaseMineCollectionPage::title() const { return NetEasePageKit::titleWithCount(m_source.name(S::of(this)), m_count, int(m_items.size())); }

QString NetEaseMineCollectionPage::failureText(const QString &error) const { return m_source.failureText(S::of(this), error); }

QCoro::Task<> NetEaseMineCollectionPage::load()
{
    // The page may be closed while the service answers. The guarded pointer lives in the
    // coroutine's frame and turns null when the page is destroyed.
    QPointer<NetEaseMineCollectionPage> self(this);
    // The fetch functions get a bare reference to the service, so this copy keeps it alive for the
    // whole wait even if the page and its own pointer go.
    std::shared_ptr<NetEaseMusicHomeService> service = m_service;
    // Loads may overlap (a retry or a refresh while one runs): only the newest is applied.
    const PagedLoader::Request request = m_load.startFirst();
    m_load.showLoading();
    m_failure.reset();
    redraw();
    const ServiceResult<Cards> cards = co_await m_source.fetch(*service);
    // The page is tested first, because m_load belongs to it and must not be touched once it is
    // gone. An outdated load leaves without changing the state, which by then belongs to the newer
    // one.
    if (!self || m_load.isStale(request))
        co_return;
    if (!cards) {
        const QString failure = NetEasePageKit::userErrorText(cards.failure());
        LogUtils::w(QStringLiteral("[NetEaseMineCollectionPage] load failed: ") + failure);
        m_load.setError(failureText(failure));
        // The failure is kept next to the error text: error() returns the text, while redraw()
        // passes the failure itself to the state view, which words it through the function set in
        // the constructor.
        m_failure = cards.failure();
    } else {
        // Only a success replaces the items. After a failed refresh the old ones remain, and with
        // them the grid.
        m_items = cards.value();
        m_gridDirty = true;
    }
    // The load is closed before redraw(), which reads isLoading() and would otherwise still see
    // this load as running.
    m_load.release(request);
    m_load.showLoaded();
    redraw();
}

QWidget *NetEaseMineCollectionPage::makeCard(const NetEaseCard &card)
{
    const QString second = m_kind == Kind::playlists ? NetEaseMinePlaylistCollectionPage::secondLine(card, S::of(this)) : QString();
    auto *cell = new CollectionCard(m_kind, card, second, m_grid);
    // The card is captured by value: a later load replaces m_items, and a reference into it would
    // then dangle.
    connect(cell, &NetEaseTapTile::tapped, this, [this, card] {
        // The page function and the card are copied into the builder, so it needs nothing of this
        // page whenever the navigator runs it.
        AppNavigator::push(this, [page = m_source.page, card] { return page(card); });
    });
    return cell;
}

void NetEaseMineCollectionPage::redraw()
{
    m_bar->setTitle(title());
    const bool empty = m_items.isEmpty();
    // Items win over loading, loading over a failure, and empty is what remains. So a refresh that
    // fails with 20 albums loaded still shows "grid", and "error" appears only when there is
    // nothing to show.
    m_shown = !empty ? QStringLiteral("grid") : m_load.isLoading() ? QStringLiteral("loading") : m_failure ? QStringLiteral("error") : QStringLiteral("empty");
    m_state->showLoad(!empty, m_load.isLoading(), m_failure, m_source.emptyText(S::of(this)));
    if (m_gridDirty) {
        // The flag is cleared as the cards are made, so a redraw for loading or for a failure
        // keeps the present ones. A successful load with no items also passes here and removes the
        // old cards.
        m_gridDirty = false;
        m_grid->clear();
        for (const NetEaseCard &card : m_items)
            m_grid->addCell(makeCard(card));
    }
}

// Albums

NetEaseMineAlbumCollectionPage::NetEaseMineAlbumCollectionPage(int count, QWidget *parent)
    : NetEaseMineCollectionPage(Kind::albums, count,
                                {[](NetEaseMusicHomeService &service) { return service.getMineCollectedAlbums(100, 0); },
                                 [](const S &s, const QString &error) { return s.getAlbumListException(error); },
                                 [](const S &s) { return s.neteaseMineCollectedAlbums(); }, [](const S &s) { return s.noFavoriteAlbums(); },
                                 [](const NetEaseCard &card) -> QWidget * { return new NetEaseAlbumDetailPage(card, false); }},
                                parent)
{
    // Replaces the object name given by the base constructor, so that a lookup or a style rule can
    // tell this page from the other kinds.
    setObjectName(QStringLiteral("netEaseMineAlbumCollectionPage"));
    init();
}

// Artists

NetEaseMineArtistCollectionPage::NetEaseMineArtistCollectionPage(int count, QWidget *parent)
    : NetEaseMineCollectionPage(Kind::artists, count,
                                {[](NetEaseMusicHomeService &service) { return service.getMineCollectedArtists(100, 0); },
                                 [](const S &s, const QString &error) { return s.getArtistListException(error); },
                                 [](const S &s) { return s.neteaseMineFollowedArtists(); }, [](const S &s) { return s.noFavoriteArtists(); },
                                 [](const NetEaseCard &card) -> QWidget * { return new NetEaseArtistDetailPage(card); }},
                                parent)
{
    setObjectName(QStringLiteral("netEaseMineArtistCollectionPage"));
    init();
}

// Playlists

NetEaseMinePlaylistCollectionPage::NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType type, int count, QWidget *parent)
    : NetEaseMineCollectionPage(Kind::playlists, count, sourceOf(type), parent)
    , m_type(type)
{
    setObjectName(QStringLiteral("netEaseMinePlaylistCollectionPage"));
    init();
}

std::pair<std::optional<bool>, bool> NetEaseMinePlaylistCollectionPage::detailFlags(NetEaseMinePlaylistCollectionType type)
{
    switch (type) {
    case NetEaseMinePlaylistCollectionType::created: return {false, true};
    case NetEaseMinePlaylistCollectionType::collected: return {true, false};
    case NetEaseMinePlaylistCollectionType::recommend: break;
    }
    // A recommendation does not tell whether the user has already collected the playlist, so that
    // flag is left without a value.
    return {std::nullopt, false};
}

QString NetEaseMinePlaylistCollectionPage::secondLine(const NetEaseCard &card, const S &messages)
{
    // Playlist cards carry their track-count text in the artist field. A missing text and one of
    // blanks both end up empty and give the text for 0 songs.
    const QString tracks = card.artist.value_or(QString()).trimmed();
    return tracks.isEmpty() ? messages.songsCount(0) : tracks;
}

// Static and given the type as an argument, because it runs while the base is being constructed,
// before m_type has its value. The functions capture the type by value for the same reason.
NetEaseMineCollectionPage::Source NetEaseMinePlaylistCollectionPage::sourceOf(NetEaseMinePlaylistCollectionType type)
{
    Source source;
    source.fetch = [type](NetEaseMusicHomeService &service) {
        switch (type) {
        case NetEaseMinePlaylistCollectionType::created: return service.getMineCreatedPlaylists(100, 0);
        case NetEaseMinePlaylistCollectionType::collected: return service.getMineCollectedPlaylists(100, 0);
        case NetEaseMinePlaylistCollectionType::recommend: break;
        }
        return service.getRecommendPlaylistGridCards();
    };
    source.failureText = [](const S &s, const QString &error) { return s.neteasePlaylistLoadFailed(error); };
    source.name = [type](const S &s) {
        switch (type) {
        case NetEaseMinePlaylistCollectionType::created: return s.neteaseMineCreatedPlaylists();
        case NetEaseMinePlaylistCollectionType::collected: return s.neteaseMineCollectedPlaylists();
        case NetEaseMinePlaylistCollectionType::recommend: break;
        }
        return s.neteaseSectionRecommendedPlaylists();
    };
    source.emptyText = [type](const S &s) {
        return type == NetEaseMinePlaylistCollectionType::created ? s.noPlaylistsAvailable() : s.playlistNoSongs();
    };
    source.page = [type](const NetEaseCard &card) -> QWidget * {
        const auto [collected, own] = detailFlags(type);
        return new NetEasePlaylistDetailPage(card, collected, own);
    };
    return source;
}
