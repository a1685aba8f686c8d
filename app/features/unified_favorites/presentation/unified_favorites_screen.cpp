/*
 * Runs the favourites hub: a tab for each source and, below the tabs, the chosen source's
 * sections, its recently played list, a panel for a source that cannot be shown, or a spinner. The
 * state lives in m_hub, whose changed signal leads to _updateContent(), which picks the view and
 * fills it from that state. _bindProviders() ties the page to the device, settings, theme and
 * music providers; the device's time zone decides which sources exist, and a new answer replaces
 * the hub and the playback coordinator together. Actions are coroutines that check through a
 * QPointer after a wait that the page is still there, and several end by reloading the section
 * they may have changed.
 */
#include "features/unified_favorites/presentation/unified_favorites_screen.h"
#include "data/services/library_client.h"
#include "data/services/library_edit_client.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/relink.h"
#include "kit/widgets/common/content_column.h"

#include "core/utils/log_utils.h"
#include "data/models/streaming_app_region_policy.h"
#include "data/models/streaming_apps_response.h"
#include "features/unified_favorites/application/favorite_navigation_coordinator.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/data/local_favorite_source_gateway.h"
#include "features/unified_favorites/data/recent_favorite_source_gateway.h"
#include "features/unified_favorites/data/apple_favorite_source_gateway.h"
#include "features/unified_favorites/data/kugou_favorite_source_gateway.h"
#include "features/unified_favorites/data/netease_favorite_source_gateway.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "features/unified_favorites/presentation/favorite_item_views.h"
#include "features/unified_favorites/presentation/favorite_view_texts.h"
#include "features/unified_favorites/presentation/favorite_sideways_scroll.h"
#include "features/unified_favorites/presentation/favorites_header.h"
#include "features/unified_favorites/presentation/unified_favorites_list_page.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "kit/widgets/music/recent_music_action_sheet.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QVariantAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

// Defined next to the list page. The two signatures must match, or the program does not link.
void paintFavoritesBackground(QPainter &painter, const QWidget *widget);

namespace {

constexpr int kMaxColumn = ContentColumn::kMaxWidth;

// One factory for the whole program, made on first use. While it is empty the hubs are built with
// defaultGateways().
UnifiedFavoritesScreen::GatewayFactory &gatewayFactory()
{
    static UnifiedFavoritesScreen::GatewayFactory factory;
    return factory;
}

UnifiedFavoritesScreen::SongSheet &songSheet()
{
    static UnifiedFavoritesScreen::SongSheet sheet;
    return sheet;
}

void showSongSheet(QWidget *context, const MusicModel &song, RecentMusicActionSheet::LocalAction onLocal, bool showFavorite,
                   std::function<void()> onRemove)
{
    if (songSheet()) {
        // The two sheets take their arguments in different orders: here showFavorite comes before
        // the callbacks, and the removal before the local action.
        songSheet()(context, song, showFavorite, std::move(onRemove), std::move(onLocal));
        return;
    }
    RecentMusicActionSheet::show(context, song, std::move(onLocal), std::move(onRemove), showFavorite);
}

// A gateway that keeps the availability service it reads alive as long as itself.
template <typename Gateway, typename... Args>
std::shared_ptr<FavoriteSourceGateway> holding(std::shared_ptr<DeviceFavoriteAvailabilityService> availability, Args &&...args)
{
    // The gateways get the service as a plain reference, so something has to own it for them. The
    // deleter's captured pointer does that: it is let go after the gateway has been deleted.
    // Deleting through the base pointer requires FavoriteSourceGateway to have a virtual
    // destructor.
    auto *gateway = new Gateway(std::forward<Args>(args)...);
    return std::shared_ptr<FavoriteSourceGateway>(gateway, [availability](FavoriteSourceGateway *g) { delete g; });
}

// A clickable painted area: the section headers, the tabs, the entry cards, the failure boxes.
class PaintedButton : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter &, const QRect &, bool hovered, const ThemePalette &)>;
    // The painter function runs anew on each paint and reads its owner's state at that moment.
    // After a change of state the owner just calls update(); nothing is cached here.
    PaintedButton(Painter painter, QWidget *parent)
        : QAbstractButton(parent)
        , m_painter(std::move(painter))
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_painter(painter, rect(), underMouse() && isEnabled(), ThemePalette::of(this));
    }

private:
    Painter m_painter;
};

// The back icon doubles as the forward chevron. Left to right it is turned by 180 degrees about
// the centre of its box, and right to left it already points the right way.
void paintChevron(QPainter &painter, const QRectF &box, const QColor &color, bool rtl)
{
    painter.save();
    if (!rtl) {
        // The centre is moved to the origin, the turn made and the centre moved back; rotating
        // alone would swing the icon about the painter's origin and out of its box.
        painter.translate(box.center());
        painter.rotate(180);
        painter.translate(-box.center());
    }
    MusicIcons::paint(painter, MusicIcons::Icon::back, box, color);
    painter.restore();
}

// Placeholder shapes while a section or the recent list first loads.
class SkeletonView : public QWidget {
public:
    SkeletonView(bool songs, int rows, QWidget *parent)
        : QWidget(parent)
        , m_songs(songs)
        , m_rows(rows)
    {
        // Three rows stand for a section's page of songs: 3 x 54 + 2 x 5 = 172 px. Other counts
        // use the recent list's gap of 20, so five rows make 5 x 54 + 4 x 20 = 350. Collections
        // take one strip of 116.
        if (songs)
            setFixedHeight(rows == 3 ? 3 * 54 + 2 * 5 : rows * 54 + (rows - 1) * 20);
        else
            setFixedHeight(116);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemePalette::of(this).favoriteSkeleton);
        if (m_songs) {
            // The gaps must agree with the height set in the constructor, or the last bar is cut
            // off.
            const int gap = m_rows == 3 ? 5 : 20;
            const int w = m_rows == 3 ? std::min(270, width()) : width();
            for (int i = 0; i < m_rows; ++i)
                painter.drawRoundedRect(QRectF(0, i * (54 + gap), w, 54), 6, 6);
            return;
        }
        // Two whole squares and a third cut off by the edge, 8 px apart: 0 to 116, 124 to 240 and
        // from 248 on. Under a width of 248 the third has no width.
        painter.drawRoundedRect(QRectF(0, 0, 116, 116), 6, 6);
        painter.drawRoundedRect(QRectF(124, 0, 116, 116), 6, 6);
        painter.drawRoundedRect(QRectF(248, 0, std::max(0, width() - 248), 116), 6, 6);
    }

private:
    bool m_songs;
    int m_rows;
};

// A failure box: an 18 px refresh mark and the message, at most two lines; a click retries.
PaintedButton *failureBox(QWidget *parent, std::function<QString()> text)
{
    // The message comes as a function, not a string, so each paint asks for the present one and
    // the owner needs only to call update().
    auto *box = new PaintedButton(
        [text](QPainter &painter, const QRect &r, bool hovered, const ThemePalette &p) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(hovered ? p.rowHover : p.favoriteSkeleton);
            painter.drawRoundedRect(QRectF(r), 6, 6);
            QFont f = painter.font();
            f.setPixelSize(13);
            painter.setFont(f);
            const QFontMetrics fm(f);
            const QString message = text();
            const int textWidth = std::min(r.width() - 60, fm.horizontalAdvance(message));
            // The mark, its gap and the text are centred as one group, with 24 px for the 18 px
            // mark and a gap of 6. In a box 300 px wide with 100 px of text, the mark starts at 87
            // and the text at 111.
            const int left = r.center().x() - (textWidth + 24) / 2;
            painter.setPen(QPen(p.accent, 2));
            // Qt counts arcs in sixteenths of a degree: the stroke starts at 60 degrees and sweeps
            // 300, which leaves the ring open by 60.
            painter.drawArc(QRectF(left, r.center().y() - 9, 18, 18), 60 * 16, 300 * 16);
            painter.setPen(p.accent);
            const QRect textRect(left + 24, r.top() + 8, textWidth + 1, r.height() - 16);
            QString shown = message;
            // The message may take twice the width of the text box before it is shortened. The cut
            // aims at one average character less than two lines, as wrapping at words does not
            // fill the first line to its end.
            if (fm.horizontalAdvance(message) > 2 * textRect.width())
                shown = fm.elidedText(message, Qt::ElideRight, 2 * textRect.width() - fm.averageCharWidth());
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, shown);
        },
        parent);
    box->setFixedHeight(72);
    return box;
}

QListView *horizontalStrip(QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    // By default the view would jump from item to item, and a song page is one item nearly as wide
    // as the strip.
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows scroll with Shift and the wheel, a sideways wheel and the keyboard; no bar under the cards.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The view may then measure one item and take the rest to be the same, so the delegate has to
    // give them one size.
    list->setUniformItemSizes(true);
    return list;
}

} // namespace

// ---- A section preview.

FavoriteSectionView::FavoriteSectionView(FavoriteSectionDefinition definition, bool canCreate, QPointer<FavoritePlaybackCoordinator> playback,
                                         QWidget *parent)
    : QWidget(parent)
    , m_definition(std::move(definition))
    , m_canCreate(canCreate)
{
    setObjectName(QStringLiteral("favoritesSection:") + m_definition.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const FavoriteSectionDefinition def = m_definition;
    m_header = new PaintedButton(
        [this, def](QPainter &painter, const QRect &r, bool hovered, const ThemePalette &p) {
            QFont f = pixelFont(painter.font(), 16, QFont::Medium);
            painter.setFont(f);
            // The title takes the accent colour under the pointer only if a click would lead
            // somewhere.
            painter.setPen(hovered && headerOpens() ? p.accent : p.primaryText);
            const QString title = favoriteSectionTitle(S::of(this), def);
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // 24 px stay free for the chevron, which is 21 wide and sits right after the title. A
            // longer title is elided to the same limit, so the two do not meet.
            const int w = std::min(r.width() - 24, painter.fontMetrics().horizontalAdvance(title) + 2);
            const QRect titleRect(rtl ? r.right() + 1 - w : r.left(), r.top(), w, r.height());
            painter.drawText(titleRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                             painter.fontMetrics().elidedText(title, Qt::ElideRight, r.width() - 24));
            if (headerOpens())
                paintChevron(painter, QRectF(rtl ? titleRect.left() - 21 : titleRect.right() + 1, r.center().y() - 10.5, 21, 21),
                             p.secondaryText, rtl);
        },
        this);
    m_header->setObjectName(QStringLiteral("favoritesSectionHeader:") + m_definition.id);
    m_header->setFixedHeight(24);
    // The button stays clickable even when there is nothing to open, so the click is filtered here
    // by the rule that also decides on the chevron.
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        if (headerOpens())
            Q_EMIT headerClicked();
    });
    column->addWidget(m_header);

    m_stack = new QStackedWidget(this);
    m_skeleton = new SkeletonView(m_definition.resourceType == FavoriteResourceType::song, 3, m_stack);
    m_stack->addWidget(m_skeleton);
    // failureText() is asked at each paint, so the box follows m_state without being given a new
    // text.
    m_failure = failureBox(m_stack, [this] { return failureText(); });
    m_failure->setObjectName(QStringLiteral("favoritesSectionFailure:") + m_definition.id);
    connect(m_failure, &QAbstractButton::clicked, this, &FavoriteSectionView::retryClicked);
    m_stack->addWidget(m_failure);
    m_empty = new ThemedLabel(S::of(parent).unifiedFavoritesNoContent(), ThemedLabel::Role::secondary, m_stack);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFixedHeight(72);
    setPixelFont(m_empty, 13);
    m_stack->addWidget(m_empty);

    const bool songs = m_definition.resourceType == FavoriteResourceType::song;
    const bool artists = m_definition.resourceType == FavoriteResourceType::artist;
    // Songs are grouped in pages of three, and a page is one row of the model; collections have
    // one entry to a row.
    m_model = new FavoriteItemsModel(songs ? 3 : 1, this);
    m_delegate = new FavoriteItemsDelegate(m_model, songs ? FavoriteItemsDelegate::Kind::songPages : FavoriteItemsDelegate::Kind::collections, this);
    // The cell heights, 143 for artists and 165 for other collections, come back in the strip's
    // fixed height below and in setState(). Change them together.
    m_delegate->setCellGeometry(artists ? 112 : 116, artists ? 143 : 165, 8, 13, 11);
    m_delegate->setFooterLabel(S::of(parent).unifiedFavoritesNewPlaylist());
    m_list = horizontalStrip(m_stack);
    m_list->setObjectName(QStringLiteral("favoritesSectionStrip:") + m_definition.id);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFixedHeight(songs ? 174 : (artists ? 143 : 165));
    new FavoriteSidewaysScroll(m_list);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack);
    connect(m_delegate, &FavoriteItemsDelegate::itemClicked, this, &FavoriteSectionView::itemClicked);
    connect(m_delegate, &FavoriteItemsDelegate::menuClicked, this, &FavoriteSectionView::menuClicked);
    connect(m_delegate, &FavoriteItemsDelegate::footerClicked, this, &FavoriteSectionView::createClicked);
    // Enter plays or opens the focused card (a song page's first song).
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        // The row after the entries can be the "new playlist" card, which has no item and so needs
        // its own signal.
        if (m_model->isFooterRow(index.row())) {
            Q_EMIT createClicked();
            return;
        }
        const QList<FavoriteItem> items = m_model->itemsOfRow(index.row());
        // A song still being prepared is left alone, so pressing Enter again does not start it a
        // second time.
        if (!items.isEmpty() && m_model->stateOf(items.first()) != FavoritePlaybackState::preparing)
            Q_EMIT itemClicked(items.first());
    });
    if (playback) {
        // The coordinator is captured once for the life of this view. The screen discards its
        // section views when it replaces the coordinator, so a view does not have to switch over.
        m_model->setStateOf([this, playback](const FavoriteItem &item) {
            const MusicProvider *music = AppScope::find<MusicProvider>(this);
            if (!playback || !music)
                return FavoritePlaybackState::idle;
            return playback->stateFor(item, *music);
        });
    }
}

QWidget *FavoriteSectionView::strip() const
{
    return m_list;
}

// A section in which lists can be created opens even when it is empty; the others need at least
// one entry.
bool FavoriteSectionView::headerOpens() const
{
    return !m_state.items.isEmpty() || m_canCreate;
}

QString FavoriteSectionView::failureText() const
{
    return m_state.errorMessage.isEmpty() ? S::of(this).unifiedFavoritesLoadRetry() : favoriteUiMessage(S::of(this), m_state.errorMessage);
}

void FavoriteSectionView::refreshStates()
{
    m_model->refreshStates();
}

// The width of a song page follows from the column's width. The view keeps its measured sizes, so
// it is laid out again at once.
void FavoriteSectionView::setColumnWidth(int width)
{
    m_delegate->setPageWidth(favoriteSongPageWidth(width));
    m_list->doItemsLayout();
}

// Maps the section's state to one of the stack's pages and resizes the section to fit. It may be
// called as often as the hub signals; an unchanged list is not handed to the model again.
void FavoriteSectionView::setState(const FavoriteSectionState &state)
{
    m_state = state;
    const bool empty = state.items.isEmpty();
    // Status counts only while there are no entries: a section that reloads or fails with entries
    // keeps showing them. An empty section that allows creating falls through to the collections,
    // where the create card stands alone.
    if ((state.status == FavoriteSectionStatus::loading || state.status == FavoriteSectionStatus::initial) && empty)
        m_body = Body::skeleton;
    else if (state.status == FavoriteSectionStatus::error && empty)
        m_body = Body::failure;
    else if (empty && !m_canCreate)
        m_body = Body::empty;
    else if (m_definition.resourceType == FavoriteResourceType::song)
        m_body = Body::songs;
    else
        m_body = Body::collections;
    switch (m_body) {
    case Body::skeleton: m_stack->setCurrentWidget(m_skeleton); break;
    case Body::failure: m_stack->setCurrentWidget(m_failure); break;
    case Body::empty: m_stack->setCurrentWidget(m_empty); break;
    case Body::songs:
    case Body::collections: {
        const QList<FavoriteItem> items = state.items.toList();
        // Compared entry by entry and in order. Title and subtitle count as well as the key, since
        // a renamed list can keep its key and still has to be drawn again.
        bool same = items.size() == m_model->items().size();
        for (qsizetype i = 0; same && i < items.size(); ++i)
            same = items.at(i).stableKey() == m_model->items().at(i).stableKey() && items.at(i).title == m_model->items().at(i).title
                   && items.at(i).subtitle == m_model->items().at(i).subtitle;
        if (!same)
            m_model->setItems(items);
        m_model->setFooter(m_canCreate ? FavoriteItemsModel::Footer::create : FavoriteItemsModel::Footer::none);
        m_stack->setCurrentWidget(m_list);
        break;
    }
    }
    // A stacked widget asks for the height of its tallest page, so without a fixed height an empty
    // section would be as tall as its strip. Songs take 174, artists 143, other collections 165,
    // the skeleton its own height (172 or 116), and the failure and empty pages 72.
    m_stack->setFixedHeight(m_body == Body::songs ? 174
                            : m_body == Body::collections
                                ? (m_definition.resourceType == FavoriteResourceType::artist ? 143 : 165)
                            : m_body == Body::skeleton ? m_skeleton->height()
                                                       : 72);
    // Both are painted from m_state, which they are not told about; without these calls the old
    // title colour, chevron or message could stay on show.
    m_header->update();
    m_failure->update();
}

// ---- The screen.

void UnifiedFavoritesScreen::setGatewayFactoryForTesting(GatewayFactory factory)
{
    // Read when a hub is built, so a hub that already exists keeps its gateways.
    gatewayFactory() = std::move(factory);
}

void UnifiedFavoritesScreen::setSongSheetForTesting(SongSheet sheet)
{
    songSheet() = std::move(sheet);
}

// Local, recent and Apple Music are offered in both regions, NetEase and Kugou only when isChina
// is set. The recent gateway takes the shared pointer itself and so can do without holding().
FavoriteHubController::Gateways UnifiedFavoritesScreen::defaultGateways(LibraryClient &library, LibraryEditClient &edits, bool isChina,
                                                                        std::shared_ptr<DeviceFavoriteAvailabilityService> availability)
{
    FavoriteHubController::Gateways gateways;
    gateways.emplace_back(FavoriteSource::local, holding<LocalFavoriteSourceGateway>(availability, library, *availability));
    gateways.emplace_back(FavoriteSource::recent,
                          std::make_shared<RecentFavoriteSourceGateway>(library, edits, availability, std::optional<bool>(isChina)));
    if (isChina)
        gateways.emplace_back(FavoriteSource::netease, holding<NetEaseFavoriteSourceGateway>(availability, *availability));
    gateways.emplace_back(FavoriteSource::appleMusic, holding<AppleFavoriteSourceGateway>(availability, *availability));
    if (isChina)
        gateways.emplace_back(FavoriteSource::kugou, holding<KugouFavoriteSourceGateway>(availability, *availability));
    return gateways;
}

UnifiedFavoritesScreen::UnifiedFavoritesScreen(QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    setObjectName(QStringLiteral("unifiedFavoritesScreen"));
    setFocusPolicy(Qt::StrongFocus);
    const S &s = S::of(parent);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new FavoritesHeaderTitle;
    m_title->label()->setText(s.unifiedFavoritesTitle());
    // The hub does not exist yet at this point and may be replaced later, so the action looks up
    // m_hub when it is clicked.
    m_header = new FavoritesHeader(m_title, 56, [this] {
        if (m_hub)
            QCoro::connect(FavoriteNavigationCoordinator::openSearch(this, m_hub->selectedSource()), this, [] {});
    }, m_column);
    column->addWidget(m_header);

    m_tabScroll = new QScrollArea(m_column);
    m_tabScroll->setObjectName(QStringLiteral("favoritesTabs"));
    m_tabScroll->setFixedHeight(40);
    m_tabScroll->setFrameShape(QFrame::NoFrame);
    m_tabScroll->setWidgetResizable(true);
    m_tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the content widget inside the viewport. Both have to be
    // transparent for the page's painted background to show through.
    m_tabScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_tabStrip = new QWidget;
    auto *tabs = new QHBoxLayout(m_tabStrip);
    tabs->setContentsMargins(16, 0, 16, 0);
    tabs->setSpacing(5);
    m_tabScroll->setWidget(m_tabStrip);
    m_tabScrolling = new FavoriteSidewaysScroll(m_tabScroll);
    column->addWidget(m_tabScroll);

    m_content = new QStackedWidget(m_column);
    m_spinner = new FavoriteSpinner(m_content);
    m_content->addWidget(m_spinner);

    // The panel of a source that cannot be shown.
    m_panel = new QWidget(m_content);
    m_panel->setObjectName(QStringLiteral("favoritesAvailabilityPanel"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(40, 0, 40, 0);
    panel->addStretch(1);
    m_panelMessage = new ThemedLabel(QString(), ThemedLabel::Role::primary, m_panel);
    m_panelMessage->setObjectName(QStringLiteral("favoritesPanelMessage"));
    m_panelMessage->setAlignment(Qt::AlignCenter);
    m_panelMessage->setWordWrap(true);
    setPixelFont(m_panelMessage, 16);
    panel->addWidget(m_panelMessage);
    panel->addSpacing(8);
    m_panelHint = new ThemedLabel(QString(), ThemedLabel::Role::secondary, m_panel);
    m_panelHint->setObjectName(QStringLiteral("favoritesPanelHint"));
    m_panelHint->setAlignment(Qt::AlignCenter);
    m_panelHint->setWordWrap(true);
    setPixelFont(m_panelHint, 13);
    panel->addWidget(m_panelHint);
    panel->addSpacing(20);
    m_panelButton = new AppButton(s.unifiedFavoritesRetryCheck(), AppButton::Kind::primary, m_panel);
    m_panelButton->setObjectName(QStringLiteral("favoritesPanelButton"));
    // One button with two jobs. m_panelSignIn, which _updatePanel() sets together with the
    // button's text, decides between signing in and checking the source again.
    connect(m_panelButton, &AppButton::clicked, this, [this] {
        if (!m_hub)
            return;
        const FavoriteSource source = m_hub->selectedSource();
        if (m_panelSignIn)
            QCoro::connect(openSource(source, true), this, [] {});
        else
            QCoro::connect(m_hub->loadSource(source, true), this, [] {});
    });
    panel->addWidget(m_panelButton, 0, Qt::AlignHCenter);
    panel->addStretch(1);
    m_content->addWidget(m_panel);

    // The sections of a source.
    m_sectionsScroll = new QScrollArea(m_content);
    m_sectionsScroll->setObjectName(QStringLiteral("favoritesSections"));
    m_sectionsScroll->setFrameShape(QFrame::NoFrame);
    m_sectionsScroll->setWidgetResizable(true);
    m_sectionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sectionsScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_sectionsHost = new QWidget;
    m_sectionsLayout = new QVBoxLayout(m_sectionsHost);
    m_sectionsLayout->setContentsMargins(20, 4, 20, 24);
    m_sectionsLayout->setSpacing(18);
    // The stretch keeps the sections at the top when they do not fill the height;
    // _updateSections() adds it again after a rebuild.
    m_sectionsLayout->addStretch(1);
    m_sectionsScroll->setWidget(m_sectionsHost);
    m_content->addWidget(m_sectionsScroll);
    // Pulling either list refreshes the source shown; its spinner stops when the refresh ends.
    const auto refreshOnPull = [this](PullToRefresh *pull) {
        // Without a hub there is nothing to wait for, so the mark is stopped at once. Otherwise it
        // stops when the hub's refresh has ended.
        connect(pull, &PullToRefresh::refreshRequested, this, [this, pull] {
            if (!m_hub)
                return pull->setRefreshing(false);
            QCoro::connect(m_hub->refreshCurrentSource(), this, [pull] { pull->setRefreshing(false); });
        });
    };
    m_sectionsPull = new PullToRefresh(m_sectionsScroll);
    refreshOnPull(m_sectionsPull);

    // The recently played list.
    m_recentStack = new QStackedWidget(m_content);
    auto *skeletonHost = new QWidget(m_recentStack);
    auto *skeletonColumn = new QVBoxLayout(skeletonHost);
    skeletonColumn->setContentsMargins(20, 19, 20, 24);
    m_recentSkeleton = new SkeletonView(true, 5, skeletonHost);
    skeletonColumn->addWidget(m_recentSkeleton);
    skeletonColumn->addStretch(1);
    // Added first, so it has index 0 in this stack; _updateRecent() selects it by that number.
    m_recentStack->addWidget(skeletonHost);
    auto *failureHost = new QWidget(m_recentStack);
    auto *failureColumn = new QVBoxLayout(failureHost);
    failureColumn->setContentsMargins(20, 19, 20, 24);
    // This label is hidden for good and just holds the message: _updateRecent() writes it and the
    // failure box's painter reads it.
    m_recentFailureText = new QLabel(failureHost);
    m_recentFailureText->hide();
    auto *recentFailure = failureBox(failureHost, [this] { return m_recentFailureText->text(); });
    recentFailure->setObjectName(QStringLiteral("favoritesRecentFailure"));
    connect(recentFailure, &QAbstractButton::clicked, this, [this] {
        // A click retries the first section of the recent source, the one the paging below also
        // uses.
        if (m_hub)
            QCoro::connect(m_hub->retrySection(FavoriteSource::recent, FavoriteSections::of(FavoriteSource::recent).constFirst()), this, [] {});
    });
    failureColumn->addWidget(recentFailure);
    failureColumn->addStretch(1);
    m_recentFailure = failureHost;
    m_recentStack->addWidget(m_recentFailure);
    auto *recentEmpty = new ThemedLabel(s.unifiedFavoritesNoContent(), ThemedLabel::Role::secondary, m_recentStack);
    recentEmpty->setAlignment(Qt::AlignCenter);
    recentEmpty->setFont(m_panelHint->font());
    m_recentEmpty = recentEmpty;
    m_recentStack->addWidget(m_recentEmpty);
    m_recentModel = new FavoriteItemsModel(1, this);
    m_recentDelegate = new FavoriteItemsDelegate(m_recentModel, FavoriteItemsDelegate::Kind::songs, this);
    m_recentDelegate->setSongStyle(FavoriteSongRowStyle::recent);
    m_recentDelegate->setRowSpacing(20);
    m_recentDelegate->setFooterLabel(s.retry());
    m_recentList = new SmoothListView(m_recentStack);
    m_recentList->setObjectName(QStringLiteral("favoritesRecentList"));
    m_recentList->setModel(m_recentModel);
    m_recentList->setItemDelegate(m_recentDelegate);
    m_recentList->setMouseTracking(true);
    m_recentList->viewport()->setAttribute(Qt::WA_Hover);
    m_recentList->setListMargins(20, 19, 20, 24);
    m_recentList->setFrameShape(QFrame::NoFrame);
    m_recentList->setStyleSheet(QStringLiteral("background: transparent;"));
    m_recentStack->addWidget(m_recentList);
    m_content->addWidget(m_recentStack);
    m_recentPull = new PullToRefresh(m_recentList);
    refreshOnPull(m_recentPull);
    const auto recentPaging = [this] {
        // The list keeps its scroll bar while another tab is shown, so signals that arrive then
        // are ignored.
        if (!m_hub || m_hub->selectedSource() != FavoriteSource::recent)
            return;
        QScrollBar *bar = m_recentList->verticalScrollBar();
        // Held in a local because the section pointer taken from it below points into this state.
        const FavoriteSourceState state = m_hub->stateFor(FavoriteSource::recent);
        const FavoriteSectionDefinition section = FavoriteSections::of(FavoriteSource::recent).constFirst();
        const FavoriteSectionState *recent = state.section(section.id);
        // After a failed page the scroll bar no longer asks. Otherwise each small movement would
        // repeat the failing read; the user retries with the footer instead.
        if (!recent || !recent->nextCursor || recent->isLoadingMore || !recent->loadMoreErrorMessage.isEmpty())
            return;
        // Paging starts 240 px before the end. A list that does not scroll has a distance of 0 and
        // so asks for more at once.
        if (std::max(0, bar->maximum() - bar->value()) <= 240)
            QCoro::connect(m_hub->loadMoreSection(FavoriteSource::recent, section), this, [] {});
    };
    connect(m_recentList->verticalScrollBar(), &QScrollBar::valueChanged, this, recentPaging);
    connect(m_recentList->verticalScrollBar(), &QScrollBar::rangeChanged, this, recentPaging);
    // The footer's label is the retry text, and a click on it asks for the page again without the
    // check for an earlier error.
    connect(m_recentDelegate, &FavoriteItemsDelegate::footerClicked, this, [this] {
        if (m_hub)
            QCoro::connect(m_hub->loadMoreSection(FavoriteSource::recent, FavoriteSections::of(FavoriteSource::recent).constFirst()), this, [] {});
    });
    connect(m_recentDelegate, &FavoriteItemsDelegate::itemClicked, this, [this](const FavoriteItem &item) {
        QCoro::connect(openItem(FavoriteSections::of(FavoriteSource::recent).constFirst(), item), this, [] {});
    });
    connect(m_recentDelegate, &FavoriteItemsDelegate::menuClicked, this, [this](const FavoriteItem &item) {
        QCoro::connect(showRecentSongActions(this, item), this, [] {});
    });
    connect(m_recentList, &SmoothListView::activatedRow, this, [this](int row) {
        const QList<FavoriteItem> items = m_recentModel->itemsOfRow(row);
        if (!items.isEmpty())
            QCoro::connect(openItem(FavoriteSections::of(FavoriteSource::recent).constFirst(), items.first()), this, [] {});
    });
    column->addWidget(m_content, 1);

    // The notifier is global and outlives the page. With the page as the receiver, Qt drops the
    // connection when the page is destroyed.
    connect(&NetEaseMusicHomeService::deviceAuthExpiredNotifier(), &NetEaseDeviceAuthExpiredNotifier::changed, this,
            &UnifiedFavoritesScreen::_handleNetEaseExpiry);
    // The app-wide state objects are found once the page is in the window.
    if (parent) {
        _bindProviders();
        _build();
    }
    _applyTheme();
}

UnifiedFavoritesScreen::~UnifiedFavoritesScreen()
{
    // Set before anything is torn down, so that _build(), _updateContent() and a queued
    // environment update return at once if a signal still reaches the page.
    m_closing = true;
    if (m_hub) {
        // The hub and the coordinator are created without a parent, so Qt does not delete them
        // with the page.
        m_hub->dispose();
        delete m_hub.data();
    }
    if (m_playback) {
        m_playback->dispose();
        delete m_playback.data();
    }
}

void UnifiedFavoritesScreen::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new UnifiedFavoritesScreen; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::fixed)
                           .withSettings(RouteSettings{QStringLiteral("/unified_favorites"), {}}));
}

// Looks up the providers above the page and follows their changes. It runs in the constructor if
// there is a parent and again at each showing, because the page may by then have a different place
// in the widget tree.
void UnifiedFavoritesScreen::_bindProviders()
{
    MdnsDeviceProvider *devices = AppScope::find<MdnsDeviceProvider>(this);
    relink(m_devices, devices, &MdnsDeviceProvider::changed, this, &UnifiedFavoritesScreen::_build);
    DeviceSettingsProvider *settings = AppScope::find<DeviceSettingsProvider>(this);
    relink(m_settings, settings, &DeviceSettingsProvider::changed, this, &UnifiedFavoritesScreen::_handleDeviceSettingsChanged);
    ThemeProvider *theme = ThemePalette::providerOf(this);
    relink(m_theme, theme, &ThemeProvider::changed, this, [this] {
        _applyTheme();
        _build();
    });
    MusicProvider *music = AppScope::find<MusicProvider>(this);
    // Only the rows whose playing state changed repaint.
    relink(m_music, music, &MusicProvider::changed, this, [this] {
        for (FavoriteSectionView *view : std::as_const(m_sectionViews))
            view->refreshStates();
        m_recentModel->refreshStates();
    });
    // Comes last because it reads m_devices and m_settings, which the lines above have just set.
    _synchronizeSourcesForRegion();
}

// Has three answers: true, false, and nothing when the settings are missing or the time zone is
// not resolved yet. Callers must not take nothing for false, as it means that the settings have to
// be asked.
std::optional<bool> UnifiedFavoritesScreen::_regionDecision() const
{
    if (!m_settings)
        return std::nullopt;
    const std::optional<QString> name = m_settings->deviceTimeZone();
    const std::optional<QString> id = m_settings->deviceTimeZoneId();
    if (!StreamingAppRegionPolicy::hasResolvedDeviceTimeZone(name, id))
        return std::nullopt;
    return StreamingAppRegionPolicy::isGreaterChinaTimeZone(name, id);
}

void UnifiedFavoritesScreen::_synchronizeSourcesForRegion()
{
    const std::optional<bool> region = _regionDecision();
    // While the region is unknown the page does not wait: it starts with the sources for outside
    // China and asks for the settings. If the answer turns out otherwise,
    // _handleDeviceSettingsChanged() swaps the sources.
    if (!region) {
        _rebuildSourcesForRegion(false);
        _requestRegionRefresh();
        return;
    }
    _rebuildSourcesForRegion(*region);
}

void UnifiedFavoritesScreen::_requestRegionRefresh()
{
    // One request at a time. The settings' change signal calls back into this path, and without
    // the flag an unresolved zone could start a new request while the last one is still waiting.
    if (m_regionRefreshRunning || !m_settings || m_settings->isLoading())
        return;
    m_regionRefreshRunning = true;
    ++m_regionRefreshRequests;
    QPointer<UnifiedFavoritesScreen> self(this);
    QPointer<DeviceSettingsProvider> settings = m_settings;
    // The lambda captures nothing and gets its pointers as parameters, which a coroutine copies
    // into its own frame. Captures would live in the lambda object, which is gone once this method
    // returns.
    auto run = [](QPointer<UnifiedFavoritesScreen> self, QPointer<DeviceSettingsProvider> settings) -> QCoro::Task<> {
        try {
            if (settings)
                co_await settings->refreshSettings(QStringLiteral("统一收藏地区判断"));
        } catch (const std::exception &error) {
            LogUtils::w(QStringLiteral("[UnifiedFavorites] 地区判断刷新失败: ") + QString::fromUtf8(error.what()));
        }
        // The flag is cleared after a failure too, so a later signal may ask again.
        if (self)
            self->m_regionRefreshRunning = false;
    };
    QCoro::connect(run(self, settings), this, [] {});
}

void UnifiedFavoritesScreen::_handleDeviceSettingsChanged()
{
    if (m_closing)
        return;
    const std::optional<bool> region = _regionDecision();
    if (!region) {
        _requestRegionRefresh();
        return;
    }
    // Settings change for many reasons; the sources are replaced only if the region really
    // differs. An unresolved region above leaves the present sources standing.
    if (region != m_regionFlag) {
        _rebuildSourcesForRegion(*region);
        _build();
    }
}

// Replaces the hub, the playback coordinator and what hangs on them. Calling it with the region
// already in use does nothing, which lets _bindProviders() call it at each showing.
void UnifiedFavoritesScreen::_rebuildSourcesForRegion(bool isChina)
{
    if (m_hub && m_regionFlag == isChina)
        return;
    if (m_hub) {
        // dispose() takes effect now and the deletion waits for the event loop, so code further up
        // the stack can still finish with the old object.
        m_hub->dispose();
        m_hub->deleteLater();
    }
    if (m_playback) {
        m_playback->dispose();
        m_playback->deleteLater();
    }
    // The new hub knows nothing of the device. If the keys stayed, _synchronizeEnvironment() would
    // find the environment unchanged and not pass it on.
    m_appliedKey.clear();
    m_pendingKey.clear();
    m_regionFlag = isChina;
    // One service is shared by the gateways that need it, and it lives until the last of them has
    // let go.
    auto availability = std::make_shared<DeviceFavoriteAvailabilityService>(m_devices.data());
    const DeviceScope &devices = DeviceScope::of(this);
    FavoriteHubController::Gateways gateways = gatewayFactory() ? gatewayFactory()(isChina, availability)
                                                                : defaultGateways(devices.library(), devices.libraryEdits(), isChina, availability);
    m_hub = new FavoriteHubController(std::move(gateways));
    m_playback = new FavoritePlaybackCoordinator(m_devices.data(), AppScope::find<MusicProvider>(this));
    ++m_hubBuilds;
    connect(m_hub, &FavoriteHubController::changed, this, &UnifiedFavoritesScreen::_updateContent);
    connect(m_playback, &FavoritePlaybackCoordinator::changed, this, [this] {
        for (FavoriteSectionView *view : std::as_const(m_sectionViews))
            view->refreshStates();
        m_recentModel->refreshStates();
    });
    QPointer<FavoritePlaybackCoordinator> playback = m_playback;
    // The recent model outlives the coordinator, so it is given a new lookup here. The section
    // views are simply made again.
    m_recentModel->setStateOf([this, playback](const FavoriteItem &item) {
        const MusicProvider *music = AppScope::find<MusicProvider>(this);
        if (!playback || !music)
            return FavoritePlaybackState::idle;
        return playback->stateFor(item, *music);
    });
    // The old sections belong to the old controller.
    for (FavoriteSectionView *view : std::as_const(m_sectionViews))
        view->deleteLater();
    m_sectionViews.clear();
    m_sectionIds.clear();
    // With the source and the ids forgotten, the next _updateSections() takes its rebuild path
    // even if the same source is selected.
    m_sectionsSource.reset();
    _rebuildTabs();
    _updateContent();
}

void UnifiedFavoritesScreen::_handleNetEaseExpiry()
{
    // Where the hub has no NetEase source there is nothing to invalidate, and the recent list is
    // left alone too.
    if (m_closing || !m_hub || !m_hub->enabledSources().contains(FavoriteSource::netease))
        return;
    QCoro::connect(m_hub->invalidateSource(FavoriteSource::netease), this, [] {});
    QCoro::connect(m_hub->invalidateSource(FavoriteSource::recent), this, [] {});
}

// Boils down to one string what the sources depend on: connection, serial number, address, the
// installed apps and the expired sign-in. Equal strings mean that nothing has to be loaded again.
// With no device and a valid sign-in it is "false||||false".
QString UnifiedFavoritesScreen::environmentKey() const
{
    QString sn;
    QString address;
    bool connected = false;
    QStringList apps;
    if (m_devices) {
        if (const std::optional<ServiceInfo> &device = m_devices->currentDevice()) {
            sn = device->sn.value_or(QString()).trimmed();
            address = device->address.trimmed();
        }
        connected = m_devices->isHttpMainPathUsable();
        if (const std::optional<StreamingAppsResponse> &library = m_devices->remoteCommands().streamingAppsLibrary())
            for (const StreamingApp &app : library->vlmMusicApp)
                apps.append(app.appName.trimmed() + u':' + app.install.trimmed());
    }
    // Sorted, so that the same apps reported in another order give the same key.
    std::sort(apps.begin(), apps.end());
    const bool expired = NetEaseMusicHomeService::deviceAuthExpiredNotifier().value();
    return QStringList{connected ? QStringLiteral("true") : QStringLiteral("false"), sn, address, apps.join(u','),
                       expired ? QStringLiteral("true") : QStringLiteral("false")}
        .join(u'|');
}

void UnifiedFavoritesScreen::_synchronizeEnvironment()
{
    if (m_devices) {
        const std::optional<ServiceInfo> &device = m_devices->currentDevice();
        const QString sn = device ? device->sn.value_or(QString()).trimmed() : QString();
        const QString address = device ? device->address.trimmed() : QString();
        // Passed on at each call, even when the key below turns out unchanged. Without a current
        // device the identity is a bare "|".
        NetEaseMusicHomeService::bindControlDeviceIdentity(sn + u'|' + address);
    }
    const QString key = environmentKey();
    // A key that is in force or already waiting needs no second update. Provider changes can come
    // in quick succession, and most leave the key as it was.
    if (key == m_appliedKey || key == m_pendingKey)
        return;
    m_pendingKey = key;
    // Put off to the event loop, so the hub does not start loading in the middle of a provider's
    // signal. If key A is waiting and B arrives, A's call finds m_pendingKey changed and returns,
    // and B alone is applied.
    QTimer::singleShot(0, this, [this, key] {
        if (m_closing || m_pendingKey != key || !m_hub)
            return;
        m_appliedKey = key;
        QCoro::connect(m_hub->synchronizeEnvironment(key), this, [] {});
    });
}

void UnifiedFavoritesScreen::_build()
{
    if (m_closing)
        return;
    _synchronizeEnvironment();
    _updateContent();
}

QList<FavoriteSource> UnifiedFavoritesScreen::tabSources() const
{
    return m_hub ? m_hub->enabledSources() : QList<FavoriteSource>();
}

void UnifiedFavoritesScreen::_rebuildTabs()
{
    auto *row = static_cast<QHBoxLayout *>(m_tabStrip->layout());
    // The widgets go first; the loop after that removes what the layout still holds, such as the
    // closing stretch.
    for (QWidget *tab : std::as_const(m_tabs))
        delete tab;
    m_tabs.clear();
    while (QLayoutItem *item = row->takeAt(0))
        delete item;
    if (!m_hub)
        return;
    for (const FavoriteSource source : m_hub->enabledSources()) {
        auto *tab = new PaintedButton(
            [this, source](QPainter &painter, const QRect &r, bool hovered, const ThemePalette &p) {
                const bool selected = m_hub && m_hub->selectedSource() == source;
                // The pill fades over to the new tab.
                double pill = selected ? m_tabProgress : 0.0;
                if (!selected && m_previousTab == source)
                    pill = 1.0 - m_tabProgress;
                if (pill > 0) {
                    QColor fill = p.favoriteTabPill;
                    fill.setAlphaF(fill.alphaF() * pill);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(fill);
                    // The tab is 40 px high and the pill inset by 6 at top and bottom, so it is 28
                    // high with a radius of 14, which makes its ends round.
                    painter.drawRoundedRect(QRectF(r).adjusted(0, 6, 0, -6), (r.height() - 12) / 2.0, (r.height() - 12) / 2.0);
                }
                QFont f = pixelFont(painter.font(), 13, selected ? QFont::Medium : QFont::Normal);
                painter.setFont(f);
                painter.setPen(selected ? p.favoriteTabText : (hovered ? p.primaryText : p.secondaryText));
                painter.drawText(r, Qt::AlignCenter, favoriteSourceTitle(S::of(this), source));
            },
            m_tabStrip);
        tab->setObjectName(QStringLiteral("favoritesTab:") + favoriteValueName(source));
        // Measured in the weight of the selected tab, so a tab keeps its width when it is chosen
        // and the strip does not shift. The 28 px are 14 on either side.
        QFont f = pixelFont(tab->font(), 13, QFont::Medium);
        tab->setFixedSize(QFontMetrics(f).horizontalAdvance(favoriteSourceTitle(S::of(this), source)) + 28, 40);
        connect(tab, &QAbstractButton::clicked, this, [this, source] { QCoro::connect(selectSource(source), this, [] {}); });
        m_tabScrolling->watch(tab);
        row->addWidget(tab);
        tab->show();
        m_tabs.insert(int(source), tab);
    }
    row->addStretch(1);
}

// Switches the page to another tab: the pill's fade, the strip's slide and the new content start
// at once, and the load is waited for at the end. Choosing the current tab again skips the fade
// and keeps the scroll position.
QCoro::Task<> UnifiedFavoritesScreen::selectSource(FavoriteSource source)
{
    if (!m_hub)
        co_return;
    QPointer<FavoriteHubController> hub = m_hub;
    // Compared, and the old source noted, before the hub is told below; afterwards
    // selectedSource() names the new one.
    const bool changed = hub->selectedSource() != source;
    if (changed) {
        m_previousTab = hub->selectedSource();
        auto *fade = new QVariantAnimation(this);
        fade->setDuration(160);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_tabProgress = value.toDouble();
            for (QWidget *tab : std::as_const(m_tabs))
                tab->update();
        });
        // Back to 0 before the fade starts, or the new pill could flash at full strength for a
        // frame.
        m_tabProgress = 0.0;
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The task runs up to its first wait as soon as it is made, so the hub can switch over here
    // while the page goes on. The result is awaited in the last line, after the page has been
    // updated.
    auto selection = hub->selectSource(source);
    for (QWidget *tab : std::as_const(m_tabs))
        tab->update();
    // The tapped tab moves to the middle of the strip.
    if (QWidget *tab = m_tabs.value(int(source))) {
        QScrollBar *bar = m_tabScroll->horizontalScrollBar();
        // A tab centred at x = 300 in a strip showing 400 px gives an offset of 100. The clamp
        // keeps the tabs near either end from scrolling past it.
        const int target = std::clamp(tab->geometry().center().x() - m_tabScroll->viewport()->width() / 2, bar->minimum(), bar->maximum());
        // No start value is set, so the slide begins at the bar's present position, even in the
        // middle of an earlier one.
        auto *slide = new QPropertyAnimation(bar, "value", bar);
        slide->setDuration(180);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setEndValue(target);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    _updateContent();
    // Another source opens at its top, not at the offset the previous one was left at.
    if (changed) {
        m_sectionsScroll->verticalScrollBar()->setValue(0);
        m_recentList->verticalScrollBar()->setValue(0);
    }
    // No member is used after this wait, so no check is needed that the page is still there.
    co_await std::move(selection);
}

// Read back from the widget on show and not kept separately, so the answer cannot disagree with
// the screen.
UnifiedFavoritesScreen::Content UnifiedFavoritesScreen::shownContent() const
{
    QWidget *current = m_content->currentWidget();
    if (current == m_panel)
        return Content::panel;
    if (current == m_sectionsScroll)
        return Content::sections;
    if (current == m_recentStack)
        return Content::recent;
    return Content::spinner;
}

QStringList UnifiedFavoritesScreen::visibleSectionIds() const
{
    return shownContent() == Content::sections ? m_sectionIds : QStringList();
}

FavoriteSectionView *UnifiedFavoritesScreen::sectionView(const QString &id) const
{
    return m_sectionViews.value(id);
}

// Availability decides first and the source second. Each branch fills its view before bringing it
// to the front, so old content does not flash up.
void UnifiedFavoritesScreen::_updateContent()
{
    if (m_closing || !m_hub)
        return;
    for (QWidget *tab : std::as_const(m_tabs))
        tab->update();
    const FavoriteSource source = m_hub->selectedSource();
    const FavoriteSourceState state = m_hub->currentState();
    const FavoriteAvailabilityStatus status = state.availability.status;
    // The full spinner is for a first check with no sections to go by.
    if (status == FavoriteAvailabilityStatus::checking && state.sections.empty()) {
        m_content->setCurrentWidget(m_spinner);
        return;
    }
    if (status != FavoriteAvailabilityStatus::available) {
        _updatePanel(state.availability);
        m_content->setCurrentWidget(m_panel);
        return;
    }
    if (source == FavoriteSource::recent) {
        _updateRecent(state);
        m_content->setCurrentWidget(m_recentStack);
        return;
    }
    _updateSections(source, state);
    m_content->setCurrentWidget(m_sectionsScroll);
}

void UnifiedFavoritesScreen::_updatePanel(const FavoriteAvailability &availability)
{
    const S &s = S::of(this);
    // The flag also tells the button's click handler what to do, so the text and the action change
    // together here.
    m_panelSignIn = availability.status == FavoriteAvailabilityStatus::unauthenticated;
    m_panelMessage->setText(availability.message.isEmpty() ? s.unifiedFavoritesSourceUnavailable() : favoriteUiMessage(s, availability.message));
    m_panelHint->setText(m_panelSignIn ? s.unifiedFavoritesLoginHint() : s.unifiedFavoritesRetryHint());
    m_panelButton->setText(m_panelSignIn ? s.unifiedFavoritesGoToLogin() : s.unifiedFavoritesRetryCheck());
    // The two button texts differ in length, so the layout has to ask for the button's size again.
    m_panelButton->updateGeometry();
}

void UnifiedFavoritesScreen::_updateRecent(const FavoriteSourceState &state)
{
    const QList<FavoriteSectionDefinition> definitions = m_hub->gatewayFor(FavoriteSource::recent).sections();
    if (definitions.isEmpty())
        return;
    FavoriteSectionState section;
    // A section the hub does not hold yet counts as loading, which leads to the skeleton.
    section.status = FavoriteSectionStatus::loading;
    if (const FavoriteSectionState *held = state.section(definitions.first().id))
        section = *held;
    const bool empty = section.items.isEmpty();
    if ((section.status == FavoriteSectionStatus::loading || section.status == FavoriteSectionStatus::initial) && empty) {
        m_recentStack->setCurrentIndex(0);
        return;
    }
    if (section.status == FavoriteSectionStatus::error && empty) {
        // The text is set before the page is repainted, because the failure box reads it from this
        // label as it paints.
        m_recentFailureText->setText(section.errorMessage.isEmpty() ? S::of(this).unifiedFavoritesLoadRetry()
                                                                    : favoriteUiMessage(S::of(this), section.errorMessage));
        m_recentStack->setCurrentWidget(m_recentFailure);
        m_recentFailure->update();
        return;
    }
    if (empty) {
        m_recentStack->setCurrentWidget(m_recentEmpty);
        return;
    }
    const QList<FavoriteItem> items = section.items.toList();
    // Keys are compared in order, so a song that moved to the top counts as a change. An identical
    // list leaves the model alone.
    bool same = items.size() == m_recentModel->items().size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = items.at(i).stableKey() == m_recentModel->items().at(i).stableKey();
    if (!same)
        m_recentModel->setItems(items);
    FavoriteItemsModel::Footer footer = FavoriteItemsModel::Footer::none;
    // A cursor means that there is more to come: the footer then shows the spinner, or the retry
    // text if the last attempt failed. Without a cursor the list ends with no footer.
    if (section.nextCursor)
        footer = section.loadMoreErrorMessage.isEmpty() ? FavoriteItemsModel::Footer::spinner : FavoriteItemsModel::Footer::retry;
    m_recentModel->setFooter(footer);
    m_recentStack->setCurrentWidget(m_recentList);
}

void UnifiedFavoritesScreen::_updateSections(FavoriteSource source, const FavoriteSourceState &state)
{
    const QList<FavoriteSectionDefinition> definitions = m_hub->gatewayFor(source).sections();
    QList<FavoriteSectionDefinition> visible;
    for (const FavoriteSectionDefinition &definition : definitions) {
        const FavoriteSectionState *held = state.section(definition.id);
        // Local sections vanish once they are known to be empty, but not while they load. The
        // playlists stay in any case, because their strip holds the card for making a new one.
        const bool hideable = source == FavoriteSource::local && definition.id != u"local_playlists";
        if (hideable && held && held->status == FavoriteSectionStatus::empty && held->items.isEmpty())
            continue;
        visible.append(definition);
    }
    QStringList ids;
    for (const FavoriteSectionDefinition &definition : std::as_const(visible))
        ids.append(definition.id);
    // The views are made again only if the source or the set of visible sections has changed.
    // Otherwise they stay, with their scroll positions, and just receive the new state below.
    if (m_sectionsSource != source || ids != m_sectionIds) {
        for (FavoriteSectionView *view : std::as_const(m_sectionViews))
            delete view;
        m_sectionViews.clear();
        delete m_entryCard;
        m_entryCard = nullptr;
        // The views and the card are already deleted, so what is left to take out is mostly
        // spacers and the stretch.
        while (m_sectionsLayout->count() > 0)
            delete m_sectionsLayout->takeAt(0);
        m_sectionsSource = source;
        m_sectionIds = ids;
        // The streaming sources get a card on top that leads into the source itself; the local one
        // has no such place to go.
        if (source == FavoriteSource::netease || source == FavoriteSource::appleMusic || source == FavoriteSource::kugou) {
            auto *card = new PaintedButton(
                [this, source](QPainter &painter, const QRect &r, bool hovered, const ThemePalette &p) {
                    const bool rtl = layoutDirection() == Qt::RightToLeft;
                    QColor tint = favoritePlaybackAccentColor(source, p);
                    // The source's colour serves as a faint wash, about 10 % at rest and 18 %
                    // under the pointer.
                    tint.setAlpha(hovered ? 46 : 26);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(tint);
                    painter.drawRoundedRect(QRectF(r), 12, 12);
                    // The brand: a round mark in the source's colour with its initial, then its name.
                    const QRectF mark(rtl ? r.right() - 12 - 20 : r.left() + 12, r.center().y() - 10, 20, 20);
                    painter.setBrush(favoritePlaybackAccentColor(source, p));
                    painter.drawEllipse(mark);
                    QFont f = pixelFont(painter.font(), 11, QFont::Bold);
                    painter.setFont(f);
                    painter.setPen(p.onAccent);
                    const QString title = favoriteSourceTitle(S::of(this), source);
                    painter.drawText(mark, Qt::AlignCenter, title.left(1).toUpper());
                    f.setPixelSize(13);
                    painter.setFont(f);
                    painter.setPen(p.primaryText);
                    const QRect name(rtl ? r.left() : int(mark.right()) + 7, r.top(), r.width() / 2 - 20, r.height());
                    // The name starts 7 px beyond the mark. Right to left the same width is laid
                    // out on the other side, ending 7 px before it.
                    painter.drawText(rtl ? QRect(int(mark.left()) - 7 - name.width(), r.top(), name.width(), r.height()) : name,
                                     Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, title);
                    f = pixelFont(f, 14, QFont::Medium);
                    painter.setFont(f);
                    painter.setPen(p.secondaryText);
                    const QString enter = S::of(this).unifiedFavoritesEnter();
                    const int w = QFontMetrics(f).horizontalAdvance(enter);
                    const QRectF chevron(rtl ? r.left() + 10 : r.right() - 10 - 16, r.center().y() - 8, 16, 16);
                    // The word is placed from the chevron inwards, 4 px away, using its measured
                    // width.
                    painter.drawText(QRectF(rtl ? chevron.right() + 4 : chevron.left() - 4 - w, r.top(), w, r.height()), Qt::AlignVCenter, enter);
                    paintChevron(painter, chevron, p.secondaryText, rtl);
                },
                m_sectionsHost);
            card->setObjectName(QStringLiteral("favoritesEntryCard:") + favoriteValueName(source));
            card->setFixedHeight(52);
            connect(card, &QAbstractButton::clicked, this, [this, source] { QCoro::connect(openSource(source), this, [] {}); });
            m_entryCard = card;
            m_sectionsLayout->addWidget(card);
            card->show();
            // The layout adds its usual 18 px between the card and the first section. The negative
            // spacer takes 8 off, which leaves 10.
            m_sectionsLayout->addSpacing(10 - 18);
        }
        for (const FavoriteSectionDefinition &definition : std::as_const(visible)) {
            const bool canCreate = definition.id == u"local_playlists";
            auto *view = new FavoriteSectionView(definition, canCreate, m_playback, m_sectionsHost);
            // A view made now has missed the last resize, and the next may not come for long, so
            // it gets the column's width here.
            view->setColumnWidth(m_column->width());
            // The definition is captured by value, since the list it comes from ends with this
            // method.
            connect(view, &FavoriteSectionView::retryClicked, this, [this, definition] {
                if (m_hub)
                    QCoro::connect(m_hub->retrySection(definition.source, definition), this, [] {});
            });
            connect(view, &FavoriteSectionView::headerClicked, this, [this, definition] {
                QCoro::connect(openFullList(definition), this, [] {});
            });
            connect(view, &FavoriteSectionView::itemClicked, this, [this, definition](const FavoriteItem &item) {
                QCoro::connect(openItem(definition, item), this, [] {});
            });
            connect(view, &FavoriteSectionView::menuClicked, this, [this](const FavoriteItem &item) { showFavoriteSongActions(this, item); });
            if (canCreate)
                connect(view, &FavoriteSectionView::createClicked, this, [this] { QCoro::connect(createLocalPlaylist(), this, [] {}); });
            m_sectionViews.insert(definition.id, view);
            m_sectionsLayout->addWidget(view);
            view->show();
        }
        m_sectionsLayout->addStretch(1);
    }
    for (const FavoriteSectionDefinition &definition : std::as_const(visible)) {
        // Until the hub holds a state for the section, it is shown as loading.
        FavoriteSectionState section;
        section.status = FavoriteSectionStatus::loading;
        if (const FavoriteSectionState *held = state.section(definition.id))
            section = *held;
        if (FavoriteSectionView *view = m_sectionViews.value(definition.id))
            view->setState(section);
    }
}

// Plays a song or opens a collection's page. Both arguments are copies, because the coroutine
// outlives the signal that brought them.
QCoro::Task<> UnifiedFavoritesScreen::openItem(FavoriteSectionDefinition section, FavoriteItem item)
{
    QPointer<UnifiedFavoritesScreen> self(this);
    // A playlist known to be empty is not opened; a message says so. If the count is missing it is
    // opened as usual.
    if (section.id == u"local_playlists" && item.count && *item.count == 0) {
        showFavoriteSnackBar(this, S::of(this).playlistNoSongs());
        co_return;
    }
    if (!m_hub)
        co_return;
    if (item.resourceType == FavoriteResourceType::song) {
        // The song alone is the fallback. If the hub holds the section, its loaded entries replace
        // it, so that playback knows the neighbours.
        QList<FavoriteItem> list{item};
        const FavoriteSourceState state = m_hub->stateFor(section.source);
        if (const FavoriteSectionState *held = state.section(section.id))
            list = held->items.toList();
        QPointer<FavoritePlaybackCoordinator> playback = m_playback;
        if (!playback)
            co_return;
        const FavoritePlaybackResult result = co_await playback->play(item, list, section);
        if (self && !result.success)
            showFavoriteSnackBar(this, result.message);
        co_return;
    }
    co_await FavoriteNavigationCoordinator::openItem(this, item);
    // The collection's page may have changed the section, so it is reloaded on return. The hub is
    // looked up again, as it can have been replaced during the visit.
    if (self && self->m_hub)
        co_await self->m_hub->retrySection(section.source, section);
}

// Opens a section's full list, waits until that page is closed and then reloads the section here.
// The local playlists have a page of their own and skip the generic list.
QCoro::Task<> UnifiedFavoritesScreen::openFullList(FavoriteSectionDefinition section)
{
    QPointer<UnifiedFavoritesScreen> self(this);
    if (!m_hub)
        co_return;
    if (section.id == u"local_playlists") {
        co_await FavoriteNavigationCoordinator::openLocalPlaylists(this);
        if (self && self->m_hub)
            co_await self->m_hub->retrySection(section.source, section);
        co_return;
    }
    UnifiedFavoritesListPage::Params params;
    params.definition = section;
    // The list page gets a share in the gateway, so it can go on reading even if this hub is
    // replaced while the page is open.
    params.gateway = m_hub->sharedGatewayFor(section.source);
    params.playback = m_playback;
    const FavoriteSourceState state = m_hub->stateFor(section.source);
    // What is already loaded goes along, so the page has entries to show before its first read
    // answers.
    if (const FavoriteSectionState *held = state.section(section.id)) {
        params.firstItems = held->items.toList();
        params.firstTotal = held->total;
    }
    // Recent songs get the sheet that can offer removal; the other sections get the one that
    // offers the favourite action. Both run on this screen, so they do nothing once it is gone.
    if (section.source == FavoriteSource::recent)
        params.songMenu = [self](QWidget *context, const FavoriteItem &item) {
            if (self)
                QCoro::connect(self->showRecentSongActions(context, item), context, [] {});
        };
    else
        params.songMenu = [self](QWidget *context, const FavoriteItem &item) {
            if (self)
                self->showFavoriteSongActions(context, item);
        };
    co_await UnifiedFavoritesListPage::open(this, std::move(params));
    if (self && self->m_hub)
        co_await self->m_hub->retrySection(section.source, section);
}

// Opens the source or its sign-in page and, once the user is back, loads the source again, since
// the visit may have changed its sign-in or its contents.
QCoro::Task<> UnifiedFavoritesScreen::openSource(FavoriteSource source, bool signIn)
{
    QPointer<UnifiedFavoritesScreen> self(this);
    if (signIn)
        co_await FavoriteNavigationCoordinator::openAuthentication(this, source);
    else
        co_await FavoriteNavigationCoordinator::openSource(this, source);
    if (!self || !self->m_hub)
        co_return;
    co_await self->m_hub->loadSource(source, true);
    // A visit to a streaming source makes the recent list out of date as well, the same pairing as
    // in _handleNetEaseExpiry().
    if (self && self->m_hub && source != FavoriteSource::local && source != FavoriteSource::recent)
        co_await self->m_hub->invalidateSource(FavoriteSource::recent);
}

QCoro::Task<> UnifiedFavoritesScreen::createLocalPlaylist()
{
    QPointer<UnifiedFavoritesScreen> self(this);
    const bool created = co_await LocalPlaylistCreator::show(this);
    if (!created || !self || !self->m_hub)
        co_return;
    // Reloads the first of the local sections, so the order of FavoriteSections matters here.
    co_await self->m_hub->retrySection(FavoriteSource::local, FavoriteSections::of(FavoriteSource::local).constFirst());
}

void UnifiedFavoritesScreen::_handleRecentLocalOption(QWidget *context, const QString &key, const MusicModel &song)
{
    QPointer<UnifiedFavoritesScreen> self(this);
    // The sheet may have been opened from the full list page. Messages should appear there, and on
    // this screen if no context was given.
    QPointer<QWidget> where(context ? context : this);
    // The confirmations and failures are said in the favourites' snack bar.
    const auto say = [self, where](const QString &text) {
        // The target is chosen when the message comes: the page that asked if it still exists,
        // else this screen, else the message is dropped.
        if (QWidget *target = where ? where.data() : self.data())
            showFavoriteSnackBar(target, text);
    };
    RecentMusicLocalActionHandler handler(where, [self](const MusicModel &, bool) {
        // The device confirmed the favourite: the sections show it afresh.
        if (self && self->m_hub)
            QCoro::connect(self->m_hub->refreshCurrentSource(), self.data(), [] {});
    }, say);
    handler.handle(key, song);
}

void UnifiedFavoritesScreen::showFavoriteSongActions(QWidget *context, const FavoriteItem &item)
{
    const std::optional<MusicModel> model = FavoriteSongActionAdapter::toMusic(item);
    // An entry without enough data for a song gets a message in place of the sheet.
    if (!model) {
        showFavoriteSnackBar(context ? context : this, S::of(this).unifiedFavoritesSongInfoMissing());
        return;
    }
    QPointer<UnifiedFavoritesScreen> self(this);
    QPointer<QWidget> where(context ? context : this);
    // The favourite action is on and the removal left empty, the opposite of what
    // showRecentSongActions() may pass.
    showSongSheet(where, *model, [self, where](const QString &key, const MusicModel &song) {
        if (self)
            self->_handleRecentLocalOption(where, key, song);
    }, true, {});
}

// Finds out first whether the song can be removed and then opens the sheet, because the removal
// entry has to be settled when the sheet is built.
QCoro::Task<> UnifiedFavoritesScreen::showRecentSongActions(QWidget *context, FavoriteItem item)
{
    QPointer<UnifiedFavoritesScreen> self(this);
    QPointer<QWidget> where(context ? context : this);
    const std::optional<MusicModel> model = FavoriteSongActionAdapter::toMusic(item);
    if (!model) {
        showFavoriteSnackBar(where, S::of(this).unifiedFavoritesSongInfoMissing());
        co_return;
    }
    // A song whose removal is still running opens no sheet, so it cannot be removed twice.
    if (m_removingKeys.contains(item.stableKey()) || !m_hub)
        co_return;
    bool allowed = false;
    // Points into item, which is the coroutine's own copy and so stays valid through the wait.
    const RecentSongFavoriteRef *ref = std::get_if<RecentSongFavoriteRef>(&item.ref);
    std::shared_ptr<FavoriteSourceGateway> gateway = m_hub->sharedGatewayFor(FavoriteSource::recent);
    // The removal pointer is borrowed from gateway. The shared pointer has to stay in scope
    // through the wait, as the hub may drop its own.
    auto *removal = dynamic_cast<FavoriteItemRemovalGateway *>(gateway.get());
    if (removal && ref && ref->isRemovable) {
        try {
            // If the check fails, allowed stays false and the sheet opens without the removal; the
            // other actions do not depend on it.
            allowed = co_await removal->checkItemRemovalAvailability();
        } catch (...) {
        }
    }
    if (!self || !where)
        co_return;
    // An empty function tells the sheet that there is no removal to offer.
    std::function<void()> onRemove;
    if (allowed)
        onRemove = [self, item] {
            if (self)
                QCoro::connect(self->removeRecentItem(item), self.data(), [] {});
        };
    showSongSheet(where, *model, [self, where](const QString &key, const MusicModel &song) {
        if (self)
            self->_handleRecentLocalOption(where, key, song);
    }, false, onRemove);
}

// Removes one song from the recent list and reloads that list if it worked. m_removingKeys marks
// the song for as long as the request runs.
QCoro::Task<> UnifiedFavoritesScreen::removeRecentItem(FavoriteItem item)
{
    QPointer<UnifiedFavoritesScreen> self(this);
    const QString key = item.stableKey();
    if (m_removingKeys.contains(key) || !m_hub)
        co_return;
    std::shared_ptr<FavoriteSourceGateway> gateway = m_hub->sharedGatewayFor(FavoriteSource::recent);
    auto *removal = dynamic_cast<FavoriteItemRemovalGateway *>(gateway.get());
    if (!removal)
        co_return;
    // Marked after the last early return, so a key cannot stay behind without a request to clear
    // it. The same song again is turned away until then, while other songs can be removed
    // alongside.
    m_removingKeys.insert(key);
    FavoriteItemRemovalResult result;
    try {
        result = co_await removal->removeItem(item);
    } catch (...) {
        // A thrown error becomes an ordinary failed result, so the key is cleared and the user
        // told by the same lines as usual.
        result = FavoriteItemRemovalResult{false, QStringLiteral("最近播放移除失败")};
    }
    if (!self)
        co_return;
    m_removingKeys.remove(key);
    const S &s = S::of(this);
    // The gateway's own message comes first; if it is blank, a general text for success or failure
    // stands in.
    const QString text = !result.message.trimmed().isEmpty() ? result.message : (result.success ? s.deleteSuccess() : s.removeFailed());
    showFavoriteSnackBar(this, text);
    if (result.success && m_hub)
        co_await m_hub->retrySection(FavoriteSource::recent, FavoriteSections::of(FavoriteSource::recent).constFirst());
}

void UnifiedFavoritesScreen::_applyTheme()
{
    const ThemePalette p = ThemePalette::of(this);
    // The same choice of black or white as on the list page, so the two headers match.
    const QColor foreground = p.isWhite ? QColor(Qt::black) : QColor(Qt::white);
    m_header->setForeground(foreground);
    m_title->setForeground(foreground);
}

void UnifiedFavoritesScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFavoritesBackground(painter, this);
}

void UnifiedFavoritesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), kMaxColumn);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
    // The section views work out their song pages from the column's width and are not told of it
    // by the layout.
    for (FavoriteSectionView *view : std::as_const(m_sectionViews))
        view->setColumnWidth(w);
}

void UnifiedFavoritesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page may have been built without a parent, and then this is where it first finds its
    // providers. Later showings change little: the sources stay if the region does, and the hub
    // hears of the environment only if its key differs.
    _bindProviders();
    _applyTheme();
    _build();
}

void UnifiedFavoritesScreen::keyPressEvent(QKeyEvent *event)
{
    // Without a hub the key is passed on like any other.
    if (event->key() == Qt::Key_F5 && m_hub) {
        QCoro::connect(m_hub->refreshCurrentSource(), this, [] {});
        return;
    }
    QWidget::keyPressEvent(event);
}
