/*
 * Turns a list of titled card modules into a scrolling page of up to five sections and answers
 * taps on the cards. A load fetches the modules, sorts them by title keywords, position codes and
 * leftover order into one state value, and swaps that value in before the view is built again. The
 * view is never patched: a new state or another guess tab leads to a rebuild that makes new
 * widgets from the state. A tapped card opens its page or plays, and a played song looks itself up
 * in the same state to find its queue and source. Overlapping loads are told apart by a request
 * token, so state and view change only for the newest.
 */
#include "neteasemusic/presentation/pages/netease_hifi_tab.h"
#include "kit/widgets/common/scroll_end_inset.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/service_result.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_elided_label.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_sideways_scroll.h"
#include "neteasemusic/presentation/pages/netease_song_row_list.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/pages/netease_tap_tile.h"
#include "neteasemusic/presentation/widgets/netease_more_icon.h"
#include "neteasemusic/presentation/widgets/netease_vinyl_disc.h"
#include "neteasemusic/presentation/pages/netease_song_routes.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using Module = NetEaseHifiModule;
using Cards = NetEaseHiFiTab::Cards;
using GuessTab = NetEaseHiFiTab::GuessTab;

namespace {

bool sameCard(const NetEaseCard &a, const NetEaseCard &b) { return a == b; }

// Looks for an equal card by comparing whole card values, not ids. A card standing in two sections
// is found in both, so callers settle ties by the order in which they search.
bool holds(const Cards &cards, const NetEaseCard &card)
{
    return std::any_of(cards.begin(), cards.end(), [&card](const NetEaseCard &c) { return sameCard(c, card); });
}

// Takes the first module whose lower-cased title holds one of the keywords.
std::optional<Module> takeByTitleKeywords(QList<Module> &pool, const QStringList &keywords)
{
    // The pool is the outer loop, so the earliest module that matches wins, whichever keyword it
    // matched. Taking it out of the pool keeps one module from filling two sections.
    for (int i = 0; i < pool.size(); ++i) {
        const QString title = pool.at(i).title.toLower();
        for (const QString &keyword : keywords) {
            // An empty keyword must be skipped: every string contains the empty string, so it
            // would take the first module whatever its title.
            if (!keyword.isEmpty() && title.contains(keyword.toLower()))
                return pool.takeAt(i);
        }
    }
    return std::nullopt;
}

// Fallback for a section no keyword matched: hands out the leftover modules in the order they
// arrived, or nothing once the pool is empty.
std::optional<Module> pollFirst(QList<Module> &pool)
{
    if (pool.isEmpty())
        return std::nullopt;
    return pool.takeFirst();
}

// The priority is the rank given by _guessPriority, so these cases must keep the order of its
// marks; rank 3 goes through the default.
QString titleForPriority(int priority, const S &s)
{
    switch (priority) {
    case 0: return s.neteaseHifiHiResTab();
    case 1: return s.neteaseQualityImmersive();
    case 2: return s.neteaseQualityMaster();
    default: return s.neteaseQualityHiFi();
    }
}

// The card's cover at the tile's top corner, a square of the side; the tile takes its taps.
NetEaseNativeImage *tileCover(QWidget *tile, const QString &url, double radius, int side, NetEaseNativeImage::Icon icon)
{
    auto *cover = new NetEaseNativeImage(tile);
    NetEaseNativeImage::Style look;
    look.radius = radius;
    look.background = NetEaseStyle::current().placeholder;
    look.icon = icon;
    cover->setStyle(look);
    cover->setGeometry(0, 0, side, side);
    cover->setLogicalSize(side, side);
    cover->setUrl(url);
    // The cover lies over the tile, so without this it would receive the presses meant for the
    // tile.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cover;
}

// A square cover with its title under it, in a sideways row.
class SquareCard : public NetEaseTapTile {
public:
    SquareCard(const NetEaseCard &card, int side, QWidget *parent)
        : NetEaseTapTile(parent, 12)
    {
        setObjectName(QStringLiteral("netease-hifi-square"));
        setAccessibleName(card.title);
        // Cover, an 8 px gap and 22 px for the title: a side of 152 gives a tile 182 high.
        setFixedSize(side, side + 8 + 22);
        tileCover(this, card.coverUrl, 12, side, NetEaseNativeImage::Icon::musicNote);
        auto *title = new NetEaseElidedLabel(card.title, 14, QFont::Normal, NetEaseStyle::current().primaryText, this);
        title->setGeometry(0, side + 8, side, title->height());
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The label lets the mouse through and so gets no hover of its own; the tile has to carry
        // the tooltip.
        if (title->isCut())
            setToolTip(card.title);
    }
};

// An album cover with the vinyl showing behind its right edge, the title and the artist.
class AlbumCard : public NetEaseTapTile {
public:
    AlbumCard(const NetEaseCard &card, QWidget *parent)
        : NetEaseTapTile(parent, 12)
    {
        setObjectName(QStringLiteral("netease-hifi-album"));
        setAccessibleName(card.title);
        setFixedSize(160, 120 + 8 + 40);
        // Made before the cover, so the cover stacks above it. The disc spans x 36 to 156 and the
        // cover 0 to 120, which leaves 36 px of vinyl in view.
        auto *vinyl = new NetEaseVinylDisc(120, this);
        vinyl->setGeometry(36, 0, 120, 120);
        vinyl->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileCover(this, card.coverUrl, 10, 120, NetEaseNativeImage::Icon::album);
        auto *title = new NetEaseElidedLabel(card.title, 14, QFont::Normal, NetEaseStyle::current().primaryText, this);
        title->setGeometry(0, 128, 150, title->height());
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The artist stands in only when the subtitle is absent. A subtitle that is present but
        // blank trims to nothing, and the card then has no second line.
        const QString subtitle = card.subtitle.value_or(card.artist.value_or(QString())).trimmed();
        if (!subtitle.isEmpty()) {
            auto *second = new NetEaseElidedLabel(subtitle, 12, QFont::Normal, NetEaseStyle::current().grey, this);
            second->setGeometry(0, 128 + title->height(), 150, second->height());
            second->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
};

// A sideways row of fixed-size children.
NetEaseSidewaysScroll *shelf(const QList<QWidget *> &children, int spacing, QWidget *parent)
{
    // Children must have their final size before they come here, because the row's height is read
    // from them and not from a layout pass. The tiles and song columns have fixed sizes; the tab
    // buttons are adjusted first.
    auto *scroll = new NetEaseSidewaysScroll(parent);
    auto *row = new QWidget(scroll);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    int height = 0;
    for (QWidget *child : children) {
        child->setParent(row);
        line->addWidget(child, 0, Qt::AlignTop);
        // The tallest child sets the height of the shelf; shorter ones stay at the top through the
        // alignment above.
        height = std::max(height, child->height());
    }
    row->adjustSize();
    scroll->setWidget(row);
    row->setAutoFillBackground(false);
    scroll->setFixedHeight(height + 2);
    return scroll;
}

} // namespace

bool NetEaseHiFiTab::Mapped::hasData() const
{
    // Only the selected guess tab counts, as it is the one the page would show. The empty check
    // has to come first: with no tabs the clamp's upper bound would be -1, below its lower bound.
    const Cards guess = guessTabs.isEmpty() ? Cards() : guessTabs.at(std::clamp(selectedGuessIndex, 0, int(guessTabs.size()) - 1)).cards;
    return !hiResCards.isEmpty() || !masterCards.isEmpty() || !guess.isEmpty() || !albumCards.isEmpty() || !testDiscCards.isEmpty();
}

NetEaseHiFiTab::NetEaseHiFiTab(bool isDolby, QWidget *parent, std::shared_ptr<NetEaseMusicHomeService> service)
    : NetEaseRefreshableTab(parent)
    , m_isDolby(isDolby)
    , _homeService(service ? std::move(service) : std::make_shared<NetEaseMusicHomeService>())
{
    setObjectName(isDolby ? QStringLiteral("netease-dolby-tab") : QStringLiteral("netease-hifi-tab"));
    // Nothing loads until the tab starts its read.
    m_load.reset(false);
    m_scroll = NetEaseTabSupport::verticalScroll(this);
    ScrollEndInset::followScrollArea(this, m_scroll);
    m_stateView = NetEaseTabSupport::spinnerOrList(this, m_scroll);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &NetEaseHiFiTab::refresh);
    // Stays last in the constructor. The coroutine runs at once up to its first suspension and on
    // the way calls rebuild(), which needs the state view to exist already.
    runDetached(_loadHifiModules(), QStringLiteral("[NetEaseHiFiTab] load"));
}

NetEaseHiFiTab::~NetEaseHiFiTab() = default;

// Rules

std::optional<int> NetEaseHiFiTab::_guessPriority(const QString &positionCode)
{
    // Matching ignores case and surrounding spaces and accepts a mark anywhere in the code: "
    // Page_SKMusicPos " becomes "page_skmusicpos", holds the second mark and gives 1. No mark
    // gives no rank, and the module then makes no guess tab by this route.
    const QString code = positionCode.trimmed().toLower();
    if (code.isEmpty())
        return std::nullopt;
    // The position in this array is the rank, which fixes both the order and the titles of the
    // guess tabs. The marks are compared with a lower-cased code, so they must be lower case
    // themselves.
    const char *const marks[] = {"hiresmusicpos", "skmusicpos", "jymastermusicpos", "jyeffectmusicpos"};
    for (int i = 0; i < 4; ++i)
        if (code.contains(QLatin1String(marks[i])))
            return i;
    return std::nullopt;
}

// Makes one tab for each rank found. Modules without cards are passed over before the rank is
// claimed, so an empty module can't block a later one of the same rank. With ranks arriving as 2,
// 0, 2 the second 2 is dropped, and the tabs come out as rank 0, then rank 2.
QList<GuessTab> NetEaseHiFiTab::_buildGuessTabsFromModules(const Modules &modules, const S &messages)
{
    QList<std::pair<int, Module>> matches;
    QSet<int> taken;
    for (const Module &module : modules) {
        if (module.cards.isEmpty())
            continue;
        const std::optional<int> priority = _guessPriority(module.positionCode.value_or(QString()));
        if (!priority || taken.contains(*priority))
            continue;
        taken.insert(*priority);
        matches.append({*priority, module});
    }
    std::stable_sort(matches.begin(), matches.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<GuessTab> tabs;
    for (const auto &match : std::as_const(matches)) {
        if (tabs.size() >= 4)
            break;
        tabs.append(GuessTab{titleForPriority(match.first, messages), match.second.cards});
    }
    return tabs;
}

QString NetEaseHiFiTab::_resolveGuessTabTitle(const QString &key, int index, const S &messages)
{
    // The key is tested before the index, and the first hit decides: "recommend_songs" is titled
    // as songs because that test runs before the one for recommendations.
    const QString lower = key.trimmed().toLower();
    if (lower.contains(QLatin1String("artist")) || key.contains(QStringLiteral("艺人")))
        return messages.neteaseSearchTabArtists();
    if (lower.contains(QLatin1String("song")) || lower.contains(QLatin1String("track")) || key.contains(QStringLiteral("歌曲")))
        return messages.neteaseSearchTabSongs();
    if (lower.contains(QLatin1String("recommend")) || lower.contains(QLatin1String("rec")) || key.contains(QStringLiteral("推荐")))
        return messages.neteaseTabRecommend();
    // A key that says nothing falls back on the group's position: 1 is artists, 2 is songs,
    // anything else is recommendations.
    if (index == 1)
        return messages.neteaseSearchTabArtists();
    if (index == 2)
        return messages.neteaseSearchTabSongs();
    return messages.neteaseTabRecommend();
}

// The second way to get guess tabs, from the resource groups of a single module, used when no
// module had a known position code.
QList<GuessTab> NetEaseHiFiTab::_buildGuessTabs(const std::optional<Module> &module, const S &messages)
{
    QList<GuessTab> tabs;
    if (!module)
        return tabs;
    QList<NetEaseHifiResourceGroup> groups = module->resourceGroups;
    // A module without groups is treated as one group holding all its cards, which gives a single
    // recommendations tab.
    if (groups.isEmpty())
        groups.append(NetEaseHifiResourceGroup{QStringLiteral("recommend"), module->cards});
    for (int i = 0; i < groups.size(); ++i) {
        if (groups.at(i).cards.isEmpty())
            continue;
        // The index passed is the group's place in the module, not in the tabs. With three groups
        // of unknown key and the middle one empty, the tabs get indexes 0 and 2, so
        // recommendations and songs.
        tabs.append(GuessTab{_resolveGuessTabTitle(groups.at(i).key, i, messages), groups.at(i).cards});
        if (tabs.size() >= 3)
            break;
    }
    return tabs;
}

// Keeps the user's tab across a reload where it can. A previous index of 3 with two tabs left
// becomes 1; if that tab has no cards, the first tab with cards is taken. The result is 0 when
// there is none, so users of the index still check for an empty list.
int NetEaseHiFiTab::_resolveSelectedGuessIndex(const QList<GuessTab> &tabs, int previous)
{
    if (tabs.isEmpty())
        return 0;
    const int clamped = std::clamp(previous, 0, int(tabs.size()) - 1);
    if (!tabs.at(clamped).cards.isEmpty())
        return clamped;
    for (int i = 0; i < tabs.size(); ++i)
        if (!tabs.at(i).cards.isEmpty())
            return i;
    return 0;
}

// Fills the sections one after another from a shrinking pool, so the order of the fill calls
// decides who gets a leftover. Modules titled "X", "Master tapes" and "Y" go to hi-res (no keyword
// match, so the first in the pool), master (by keyword) and guess (leftover); albums and test
// discs then find the pool empty and stay without cards.
NetEaseHiFiTab::Mapped NetEaseHiFiTab::_mapModulesToState(const Modules &modules, int previousSelectedIndex, const S &s)
{
    QList<Module> pool;
    // Modules without cards are left out here, so a section can't be given an empty one while a
    // full one waits.
    for (const Module &module : modules)
        if (!module.cards.isEmpty())
            pool.append(module);
    Mapped mapped;
    auto fill = [&pool](Cards &cards, std::optional<QString> &title, const QStringList &keywords, bool preferGroups) -> std::optional<Module> {
        std::optional<Module> picked = takeByTitleKeywords(pool, keywords);
        // Before settling for any leftover, the guess section prefers a module with several
        // resource groups, since each group can become a tab.
        if (!picked && preferGroups) {
            for (int i = 0; i < pool.size(); ++i) {
                if (pool.at(i).resourceGroups.size() > 1) {
                    picked = pool.takeAt(i);
                    break;
                }
            }
        }
        if (!picked)
            picked = pollFirst(pool);
        // With nothing picked, the cards stay empty and the title stays unset; the view then
        // leaves the section out.
        if (picked) {
            cards = picked->cards;
            title = picked->title;
        }
        return picked;
    };
    fill(mapped.hiResCards, mapped.hiResTitle,
         {QStringLiteral("hi-res"), QStringLiteral("hi res"), QStringLiteral("hires"), QStringLiteral("高解析"), s.neteaseHifiHiResExclusive()}, false);
    fill(mapped.masterCards, mapped.masterTitle, {QStringLiteral("master"), QStringLiteral("母带"), s.neteaseQualityMaster()}, false);
    // These cards are not kept: the tabs are built from the returned module. The fill call still
    // matters, as it takes that module out of the pool before albums and test discs choose.
    Cards guessCards;
    const std::optional<Module> guess =
        fill(guessCards, mapped.guessTitle, {QStringLiteral("guess"), s.neteaseHifiGuessSection(), QStringLiteral("for you")}, true);
    fill(mapped.albumCards, mapped.albumTitle, {QStringLiteral("album"), QStringLiteral("专辑"), s.neteaseHifiAlbumRecommendations()}, false);
    fill(mapped.testDiscCards, mapped.testDiscTitle, {QStringLiteral("test"), QStringLiteral("试音"), s.neteaseHifiTestDisc()}, false);
    // Reads the full module list, not the pool, so a module with a known position code can supply
    // a guess tab and also fill a section of its own.
    mapped.guessTabs = _buildGuessTabsFromModules(modules, s);
    if (mapped.guessTabs.isEmpty())
        mapped.guessTabs = _buildGuessTabs(guess, s);
    mapped.selectedGuessIndex = _resolveSelectedGuessIndex(mapped.guessTabs, previousSelectedIndex);
    return mapped;
}

Cards NetEaseHiFiTab::currentGuessCards() const
{
    if (m_state.guessTabs.isEmpty())
        return {};
    return m_state.guessTabs.at(std::clamp(m_state.selectedGuessIndex, 0, int(m_state.guessTabs.size()) - 1)).cards;
}

bool NetEaseHiFiTab::hasAnyData() const { return m_state.hasData(); }

std::optional<QString> NetEaseHiFiTab::_resolveHifiSongSourceCategory(const NetEaseCard &card) const
{
    // No category means the song is played singly, without a queue.
    if (m_isDolby)
        return std::nullopt;
    // A known category on the card itself wins over the section it is shown in. After that the
    // hi-res section is asked before master, so a card in both counts as hi-res.
    const QString category = card.category.value_or(QString()).trimmed();
    static const QStringList known{QStringLiteral("hires"), QStringLiteral("surround_sound"), QStringLiteral("master_quality"),
                                   QStringLiteral("high_def_audio")};
    if (known.contains(category))
        return category;
    if (holds(m_state.hiResCards, card))
        return QStringLiteral("hires");
    if (holds(m_state.masterCards, card))
        return QStringLiteral("master_quality");
    if (holds(currentGuessCards(), card)) {
        switch (m_state.selectedGuessIndex) {
        case 0: return QStringLiteral("hires");
        case 1: return QStringLiteral("surround_sound");
        case 2: return QStringLiteral("master_quality");
        case 3: return QStringLiteral("high_def_audio");
        default: break;
        }
    }
    return std::nullopt;
}

Cards NetEaseHiFiTab::_resolveVisibleHifiSongList(const NetEaseCard &card) const
{
    // The selected guess tab is searched first, so a song that is also in hi-res queues the guess
    // tab's cards. Album cards are not searched. An empty result makes the caller play the song
    // alone.
    for (const Cards &list : {currentGuessCards(), m_state.hiResCards, m_state.masterCards, m_state.testDiscCards})
        if (holds(list, card))
            return list;
    return {};
}

QString NetEaseHiFiTab::_resolveHifiSongSourceTitle(const QString &category) const
{
    // Takes the categories that _resolveHifiSongSourceCategory can return; any other text gets the
    // guess section's title.
    const S &s = S::of(this);
    if (category == QLatin1String("hires"))
        return s.neteaseHifiHiResExclusive();
    if (category == QLatin1String("surround_sound"))
        return s.neteaseQualityImmersive();
    if (category == QLatin1String("master_quality"))
        return s.neteaseQualityMaster();
    if (category == QLatin1String("high_def_audio"))
        return s.neteaseQualityHiFi();
    return s.neteaseHifiGuessSection();
}

QStringList NetEaseHiFiTab::sectionTitles() const
{
    // Position matters: rebuild() reads the titles by index 0 to 4, so both branches must return
    // five entries in the same section order. The HiFi titles are fixed, while the Dolby ones come
    // from the modules.
    const S &s = S::of(this);
    if (!m_isDolby)
        return {s.neteaseHifiHiResExclusive(), s.neteaseQualityMaster(), s.neteaseHifiGuessSection(), s.neteaseHifiAlbumRecommendations(),
                s.neteaseHifiTestDisc()};
    auto dolby = [](const std::optional<QString> &title, const QString &fallback) {
        // A title of spaces counts as missing and gets the fallback.
        const QString trimmed = title.value_or(QString()).trimmed();
        return trimmed.isEmpty() ? fallback : trimmed;
    };
    return {dolby(m_state.hiResTitle, s.neteaseDolbyFeatured()), dolby(m_state.masterTitle, s.neteaseDolbyPlaylists()),
            dolby(m_state.guessTitle, s.neteaseDolbyFeatured()), dolby(m_state.albumTitle, s.neteaseDolbyAlbums()),
            dolby(m_state.testDiscTitle, s.neteaseDolbyMusic())};
}

// Loading and actions

void NetEaseHiFiTab::refresh()
{
    NetEaseTabSupport::reloadWithRing(m_pull, [this] { return _loadHifiModules(); }, QStringLiteral("[NetEaseHiFiTab] refresh"));
}

QCoro::Task<> NetEaseHiFiTab::_loadHifiModules()
{
    // The tab can be deleted while the request is pending; this pointer turns null then, and the
    // coroutine must not touch a member before checking it.
    QPointer<NetEaseHiFiTab> self(this);
    // This copy lives in the coroutine, so the service outlasts the await even if the tab and its
    // own reference are gone.
    std::shared_ptr<NetEaseMusicHomeService> service = _homeService;
    // Overlapping loads (a refresh while one runs): only the newest is applied.
    const PagedLoader::Request request = m_load.startFirst();
    m_load.showLoading();
    // Shows the spinner on a first load. On a refresh with data the old sections stay in view
    // until the answer arrives.
    rebuild();
    std::optional<Mapped> mapped;
    const ServiceResult<Modules> modules = co_await (m_isDolby ? service->getDolbyModules() : service->getHifiModules());
    if (!self)
        co_return;
    // The selected index is read after the await, so a guess tab picked during the load is the one
    // carried over.
    if (modules)
        mapped = _mapModulesToState(modules.value(), m_state.selectedGuessIndex, S::of(this));
    else
        LogUtils::w(QStringLiteral("[NetEaseHiFiTab] load failed: ") + NetEasePageKit::userErrorText(modules.failure()));
    // An outdated load leaves here before it changes state, error or view; the newer load does
    // that when it finishes.
    if (!self || m_load.isStale(request))
        co_return;
    m_load.release(request);
    m_load.showLoaded();
    if (mapped) {
        m_state = *mapped;
        // An answer that leaves no visible section is shown as a message, although the request
        // itself succeeded.
        m_load.setError(m_state.hasData() ? std::nullopt
                                          : std::optional<QString>(m_isDolby ? S::of(this).neteaseDolbyEmptyContent() : S::of(this).neteaseNoDisplayContent()));
    } else {
        // A failed refresh keeps the old sections and sets no error; the failure message is for a
        // tab with nothing to show.
        m_load.setError(hasAnyData() ? std::nullopt : std::optional<QString>(S::of(this).loadFailed()));
    }
    rebuild();
}

void NetEaseHiFiTab::_onGuessTabSelected(int index)
{
    // Choosing the selected tab again does nothing, which spares a full rebuild.
    if (index < 0 || index >= m_state.guessTabs.size() || index == m_state.selectedGuessIndex)
        return;
    m_state.selectedGuessIndex = index;
    rebuild();
}

void NetEaseHiFiTab::_onCardTap(const NetEaseCard &card)
{
    // The named kinds are tested first, so an album card that also carries a song id opens the
    // album. A card of any other kind plays if it has a song id and is ignored if it has none.
    const QString kind = card.resourceType.trimmed().toLower();
    if (kind == QLatin1String("artist")) {
        AppNavigator::push(this, [card] { return new NetEaseArtistDetailPage(card); });
    } else if (kind == QLatin1String("album")) {
        AppNavigator::push(this, [card] { return new NetEaseAlbumDetailPage(card, false); });
    } else if (kind == QLatin1String("playlist") || kind == QLatin1String("toplist") || kind == QLatin1String("radar")) {
        AppNavigator::push(this, [card] { return new NetEasePlaylistDetailPage(card, std::nullopt, false); });
    } else if (kind == QLatin1String("song") || kind == QLatin1String("songs") || kind == QLatin1String("track") || kind == QLatin1String("tracks")
               || !card.extSongId.value_or(QString()).trimmed().isEmpty()) {
        runDetached(_playSongInternal(card), QStringLiteral("[NetEaseHiFiTab] play"));
    }
}

QCoro::Task<> NetEaseHiFiTab::_playSongInternal(NetEaseCard card)
{
    // The card is a by-value parameter on purpose to keep: it is copied into the coroutine, while
    // a reference could point to a card that is gone by the time the play call answers.
    const QString songId = NetEaseMusicDeviceControlService::resolveSongIdFromCard(card);
    LogUtils::d(QStringLiteral("[NetEaseHiFiTab] guess song tap -> title=") + card.title + QStringLiteral(", resourceType=") + card.resourceType
                + QStringLiteral(", cardId=") + card.id + QStringLiteral(", extSongId=") + card.extSongId.value_or(QString())
                + QStringLiteral(", resolvedSongId=") + songId);
    // Without a song id there is nothing to ask the device for, so the user gets a message and no
    // play call is made.
    if (songId.isEmpty()) {
        LogUtils::d(QStringLiteral("[NetEaseHiFiTab] skip play: empty songId for title=") + card.title);
        ToastUtils::show(this, S::of(this).neteaseSongIdMissingCannotPlay());
        co_return;
    }
    // Category and list are both taken before the play call suspends, so they describe the
    // sections as they were at the tap and a later reload can't change the queue.
    const std::optional<QString> category = _resolveHifiSongSourceCategory(card);
    const Cards list = _resolveVisibleHifiSongList(card);
    NetEaseMusicDeviceControlService::SingleOptions legacy;
    legacy.forceLegacy = true;
    NetEaseMusicDeviceControlService &device = NetEaseMusicDeviceControlService::instance();
    // A failure of the play call itself is logged and answered like a refusal.
    co_await NetEasePageKit::tellPlayAnswer(
        this,
        !category || list.isEmpty() ? device.playSingleFromCard(card, legacy)
                                    : device.playHifiSongFromSnapshot(card, list, *category, _resolveHifiSongSourceTitle(*category)),
        true, [](const QString &error) { LogUtils::e(QStringLiteral("[NetEaseHiFiTab] play failed: ") + NetEaseDetailRules::stripException(error)); },
        QStringLiteral("[NetEaseHiFiTab] guess song play response -> "));
}

void NetEaseHiFiTab::_showSongMore(const NetEaseCard &card)
{
    // The artist goes before the subtitle, and the external song id before the card's own id, in
    // the same order as the song rows use.
    NetEaseSongRoutes::showSongSheet(this, card.title, (card.artist ? *card.artist : card.subtitle.value_or(QString())).trimmed(), card.coverUrl,
                                     card.extSongId.value_or(card.id));
}

// Views

void NetEaseHiFiTab::rebuild()
{
    // The spinner is only for a tab without data. Returning here leaves the earlier content widget
    // in place behind it.
    if (m_load.isLoading() && !hasAnyData()) {
        m_shown = QStringLiteral("loading");
        m_stateView->showSpinner();
        return;
    }
    m_stateView->showContent();
    // Noted before the content is replaced, so that switching a guess tab or refreshing does not
    // throw the reader back to the top.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    const NetEaseStyle &style = NetEaseStyle::current();
    const S &s = S::of(this);
    auto *content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    // The last section ends at the top of the bottom chrome.
    column->setContentsMargins(16, 4, 16, ScrollEndInset::of(this));
    column->setSpacing(0);
    const QStringList titles = sectionTitles();
    bool first = true;
    auto header = [&](const QString &title, bool moreIcon) {
        // The gap belongs between sections. The header runs only for a section that has cards, so
        // a skipped one leaves no gap, and the first one shown starts at the top margin.
        if (!first)
            column->addSpacing(20);
        first = false;
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        QLabel *label = StreamingServicePage::label(localizedUiText(this, title), 20, QFont::Medium, style.primaryText, content);
        label->setObjectName(QStringLiteral("netease-hifi-section-title"));
        row->addWidget(label);
        if (moreIcon)
            row->addWidget(new NetEaseMoreIcon(16, QStringLiteral("assets/images/svg/icon_neatese.more.svg"), false, content));
        row->addStretch(1);
        column->addLayout(row);
        column->addSpacing(12);
    };
    // A titled shelf of tiles, one a card, each opening its card.
    auto tiles = [&](const Cards &cards, const QString &title, bool moreIcon, auto make) {
        if (cards.isEmpty())
            return;
        header(title, moreIcon);
        QList<QWidget *> row;
        for (const NetEaseCard &card : cards) {
            NetEaseTapTile *tile = make(card);
            // Captures the card by value, since the handler runs long after the loop's reference
            // has ended.
            connect(tile, &NetEaseTapTile::tapped, this, [this, card] { _onCardTap(card); });
            row.append(tile);
        }
        column->addWidget(shelf(row, 12, content));
    };
    const auto square = [content](const NetEaseCard &card) { return new SquareCard(card, 152, content); };
    tiles(m_state.hiResCards, titles.at(0), true, square);
    tiles(m_state.masterCards, titles.at(1), false, square);
    // With no cards in the selected tab the whole section is left out, tab buttons included.
    const Cards guess = currentGuessCards();
    if (!guess.isEmpty()) {
        header(titles.at(2), false);
        QList<QWidget *> labels;
        for (int i = 0; i < m_state.guessTabs.size(); ++i) {
            auto *tab = new QPushButton(localizedUiText(this, m_state.guessTabs.at(i).title), content);
            tab->setObjectName(QStringLiteral("netease-hifi-guess-tab"));
            tab->setCursor(Qt::PointingHandCursor);
            const bool selected = i == m_state.selectedGuessIndex;
            tab->setProperty("selected", selected);
            tab->setStyleSheet(selected ? QStringLiteral("QPushButton { color: #EEC170; background: #26EEC170; border: none; border-radius: 4px; padding: 4px 10px; font-size: 13px; }")
                                        : QStringLiteral("QPushButton { color: #8D8E91; background: transparent; border: none; border-radius: 4px; padding: 4px 10px; font-size: 13px; }"
                                                         "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { color: #DFEAF0; }"));
            // The shelf reads each button's height to size itself, so the button needs its natural
            // size now, before any layout has run.
            tab->adjustSize();
            connect(tab, &QPushButton::clicked, this, [this, i] { _onGuessTabSelected(i); });
            labels.append(tab);
        }
        column->addWidget(shelf(labels, 8, content));
        column->addSpacing(10);
        // Columns of three songs, each a little narrower than the column so the next one shows.
        const int columnWidth = std::max(200, std::min(width(), 720) - 32 - 47);
        QList<QWidget *> columns;
        // Eight songs give columns of 3, 3 and 2.
        for (int start = 0; start < guess.size(); start += 3) {
            auto *box = new QWidget(content);
            auto *rows = new QVBoxLayout(box);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(10);
            const Cards cards = guess.mid(start, 3);
            NetEaseSongRowLook look;
            look.height = 56;
            look.cover = 54;
            look.coverRadius = 6;
            look.titlePixels = 15;
            look.idleTitle = style.primaryText;
            look.activeTitle = NetEasePageKit::chipBar();
            look.moreSize = 18;
            QList<NetEaseSongRowList::Song> songs;
            for (const NetEaseCard &card : cards) {
                // The first value present is used, in the order artist, subtitle, category,
                // section title; one that is present but empty still ends the search.
                QString subtitle = card.artist ? *card.artist : card.subtitle ? *card.subtitle : card.category ? *card.category : s.neteaseHifiGuessSection();
                subtitle = localizedUiText(this, subtitle.trimmed());
                songs.append({card.extSongId.value_or(card.id), card.title, subtitle, card.coverUrl, card.vipPlayFlag});
            }
            auto *list = new NetEaseSongRowList(look, 10, box);
            list->setObjectName(QStringLiteral("netease-hifi-songs"));
            list->setSongs(songs);
            // The row number counts within this column, so the handlers capture the column's own
            // slice of up to three cards and not the full list.
            connect(list, &NetEaseSongRowList::activated, this, [this, cards](int row) { _onCardTap(cards.at(row)); });
            connect(list, &NetEaseSongRowList::menuRequested, this, [this, cards](int row) { _showSongMore(cards.at(row)); });
            rows->addWidget(list);
            rows->addStretch(1);
            // Room for three rows of 56 and two gaps of 10, so 188 px, even in a shorter last
            // column; the stretch above keeps its rows at the top.
            box->setFixedSize(columnWidth, 3 * 56 + 2 * 10);
            columns.append(box);
        }
        column->addWidget(shelf(columns, 12, content));
    }
    tiles(m_state.albumCards, titles.at(3), false, [content](const NetEaseCard &card) { return new AlbumCard(card, content); });
    tiles(m_state.testDiscCards, titles.at(4), false, square);
    // Reached with no data only after loading has ended, as the spinner case returned earlier. The
    // message takes the place of the sections, none of which was added.
    if (!hasAnyData()) {
        m_shown = m_load.error() ? QStringLiteral("error") : QStringLiteral("empty");
        if (m_load.error()) {
            QLabel *message = StreamingServicePage::label(*m_load.error(), 14, QFont::Normal, NetEasePageKit::errorRed(), content);
            message->setObjectName(QStringLiteral("netease-hifi-error"));
            message->setAlignment(Qt::AlignCenter);
            message->setMinimumHeight(200);
            column->addWidget(message);
        }
    } else {
        m_shown = QStringLiteral("sections");
    }
    m_content = content;
    NetEaseTabSupport::endList(m_scroll, content, column);
    // Comes after the new content is installed: a scroll bar clamps its value to its current
    // range, so the old position can only be kept once there is content to scroll.
    m_scroll->verticalScrollBar()->setValue(scrollValue);
}
