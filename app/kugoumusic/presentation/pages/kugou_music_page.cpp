/*
 * Builds the Kugou page: a centred column with a top bar, a tab strip and swipeable tab pages, all
 * given one KugouMusicHomeProvider. The provider's changed signal makes the recommend tab drop its
 * sections and build new ones from the provider's lists. A tapped card or banner is resolved by id
 * and resource type, then opens a detail page or sends a play command whose reply a detached
 * coroutine awaits. Strip and pages keep each other on the same index, and m_lastTabIndex stops a
 * change from being reported twice. The order of tabIds() ties labels, pages and usage events
 * together.
 */
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_tab.h"
#include "kugoumusic/presentation/pages/kugou_recommend_tab.h"
#include "kugoumusic/presentation/pages/kugou_search_page.h"
#include "kugoumusic/presentation/state/kugou_banner_item.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_playlist_showcase.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/content_column.h"

#include "core/platform/lifecycle_source.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/services/kugou_bi_report_service.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_category_library_tab.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_selected_albums_tab.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_card_base.h"
#include "kugoumusic/presentation/widgets/kugou_card_row.h"
#include "kugoumusic/presentation/widgets/kugou_music_banner_carousel.h"
#include "kugoumusic/presentation/widgets/kugou_music_horizontal_card.h"
#include "kugoumusic/presentation/widgets/kugou_music_playlist_showcase.h"
#include "kugoumusic/presentation/widgets/kugou_music_section_header.h"
#include "kugoumusic/presentation/widgets/kugou_music_selected_album_card.h"
#include "kugoumusic/presentation/widgets/kugou_music_vertical_feature_card.h"
#include "kugoumusic/presentation/widgets/kugou_playback_marks.h"
#include "kugoumusic/presentation/widgets/kugou_progress_ring.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/app_scroll_behavior.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/placeholder_page.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kColumnWidth = ContentColumn::kMaxWidth;

// An id without a branch gets the recommend label, so a new entry in tabIds() needs its own branch
// here and in tabBi().
QString tabLabel(const QWidget *context, const QString &id)
{
    const S &s = S::of(context);
    if (id == QLatin1String("category"))
        return s.kugouTabCategory();
    if (id == QLatin1String("curated"))
        return s.kugouTabCurated();
    if (id == QLatin1String("mine"))
        return s.kugouTabMine();
    return s.kugouTabRecommend();
}

QWidget *placeholderTab(const QString &id, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("kugou-tab-placeholder-") + id);
    auto *column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignCenter);
    auto *note = new QLabel(S::of(parent).kugouTabPending(tabLabel(parent, id)), page);
    note->setObjectName(QStringLiteral("kugou-tab-pending"));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #8C8D92; font-size: 15px;"));
    column->addWidget(note);
    return page;
}

// The button shows an icon and no text, so the accessible name is what a screen reader has to go
// on. The hover radius of 22 is half of the 44 px side, which makes the highlight a circle.
QToolButton *barButton(QWidget *parent, const QString &objectName, const QString &accessible)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(44, 44);
    button->setAccessibleName(accessible);
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 22px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,28); }"));
    return button;
}

// Runs draw on a 24 x 24 logical canvas with a round white pen already set. The pixmap holds 24 *
// dpr device pixels a side, so 36 at a ratio of 1.5, and the callbacks need no scaling of their
// own. The icon keeps the ratio it was drawn for.
QIcon drawnIcon(const std::function<void(QPainter &, const QRectF &)> &draw, qreal dpr)
{
    QPixmap pixmap(QSize(24, 24) * dpr);
    // Has to be set before the painter opens, because the painter takes its logical coordinates
    // from this ratio.
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap starts with undefined pixels, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter, QRectF(0, 0, 24, 24));
    return QIcon(pixmap);
}

// Our word mark: a gold K tile and the service's name.
class KugouWordMark : public QWidget {
public:
    explicit KugouWordMark(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("kugou-word-mark"));
        setFixedSize(132, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 24 px tile leaves 2 px above and below in the 28 px widget. The name starts at x =
        // 30, 6 px after the tile's right edge.
        const QRectF tile(0, 2, 24, 24);
        QLinearGradient gold(tile.topLeft(), tile.bottomRight());
        gold.setColorAt(0, argb(KugouColors::goldLight));
        gold.setColorAt(1, argb(KugouColors::goldDeep));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gold);
        painter.drawRoundedRect(tile, 6, 6);
        QFont f = pixelFont(QFont(), 15, QFont::Black);
        painter.setFont(f);
        painter.setPen(argb(KugouColors::onGold));
        painter.drawText(tile, Qt::AlignCenter, QStringLiteral("K"));
        f = pixelFont(f, 14, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        painter.setFont(f);
        painter.setPen(argb(KugouColors::gold));
        painter.drawText(QRectF(30, 0, width() - 30, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KUGOU HiFi"));
    }
};

void logPlayFailure(const QString &error) { LogUtils::w(QStringLiteral("[KugouRecommend] play failed: ") + error); }

// The usage-event page and element of the tab at index; the recommend tab's for any other index.
std::pair<KugouBiPage, KugouBiElement> tabBi(int index)
{
    // An index outside the list becomes an empty id, which matches no branch and falls through to
    // the recommend pair; -1 and 4 both end there.
    const QStringList &ids = KugouMusicPage::tabIds();
    const QString id = index >= 0 && index < ids.size() ? ids[index] : QString();
    if (id == QLatin1String("category"))
        return {KugouBiPages::categoryTab, KugouBiElements::categoryTab};
    if (id == QLatin1String("curated"))
        return {KugouBiPages::curatedTab, KugouBiElements::curatedTab};
    if (id == QLatin1String("mine"))
        return {KugouBiPages::userCenter, KugouBiElements::userCenter};
    return {KugouBiPages::recomTab, KugouBiElements::recomTab};
}

} // namespace

// Tab strip

KugouTabStrip::KugouTabStrip(const QStringList &labels, QWidget *parent)
    : StreamingTabStrip(labels, QStringLiteral("kugou-tabs"), 38, false, parent)
{
}

QSize KugouTabStrip::sizeHint() const { return QSize(360, 38); }

// Tries sizes from 16 downwards and stops at the first whose labels fit the current width. If 12
// is still too wide the loop runs out and 11 is returned without being measured, so 11 is the
// floor even when the labels overflow. Measuring in bold, the selected tab's weight, keeps the
// result the same whichever tab is selected.
int KugouTabStrip::fontPixels() const
{
    // 16 px labels with at least 8 px of padding each; smaller type on a narrow strip.
    int pixels = 16;
    for (; pixels > 11; --pixels) {
        const QFontMetrics metrics(pixelFont(QFont(), pixels, QFont::Bold));
        int text = 0;
        for (const QString &label : m_labels)
            text += metrics.horizontalAdvance(label) + 8;
        if (text <= width())
            break;
    }
    return pixels;
}

// Gets the slot of one label from the widths of them all, at the selected tab's size and weight,
// so slots don't shift when the selection moves. With four labels of 200 px in total, a 360 px
// strip offers 160 / 4 = 40 and is held to 24, a 260 px strip gives 60 / 4 = 15, and a 220 px
// strip offers 5 and is raised to 8.
QRect KugouTabStrip::labelRect(int index) const
{
    const QFontMetrics metrics(pixelFont(QFont(), fontPixels(), QFont::Bold));
    // Labels share the room: 24 of padding each, less on a narrow strip (at least 8).
    int text = 0;
    for (const QString &label : m_labels)
        text += metrics.horizontalAdvance(label);
    // At least 1, so an empty label list doesn't divide by zero below.
    const int count = qMax<int>(1, int(m_labels.size()));
    const int padding = qBound(8, (width() - text) / count, 24);
    QList<int> widths;
    for (const QString &label : m_labels)
        widths.append(metrics.horizontalAdvance(label) + padding);
    return centredSlot(widths, 0, index, 0, height());
}

void KugouTabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRect r = labelRect(i);
        const bool selected = i == m_current;
        // Unselected labels are a pixel smaller and lighter than the font the slots were measured
        // with.
        const QFont f = pixelFont(QFont(), selected ? fontPixels() : fontPixels() - 1, selected ? QFont::Bold : QFont::Medium);
        painter.setFont(f);
        painter.setPen(selected ? argb(KugouColors::gold) : argb(KugouColors::grey));
        // The bottom 6 px stay free of text, for the selected tab's underline.
        painter.drawText(r.adjusted(0, 0, 0, -6), Qt::AlignCenter, m_labels[i]);
        if (selected) {
            const QFontMetrics metrics(f);
            // The underline is at most 20 px wide and never wider than its label: a 32 px label
            // gets 20, a 14 px label gets 14.
            const int w = qMin(20, metrics.horizontalAdvance(m_labels[i]));
            painter.setPen(Qt::NoPen);
            painter.setBrush(argb(KugouColors::gold));
            painter.drawRoundedRect(QRectF(r.center().x() - w / 2.0, r.bottom() - 6, w, 3), 1.5, 1.5);
            // Keyboard focus belongs to the strip as a whole, so its frame is drawn around the
            // selected label.
            if (FocusFrame::shows(this)) {
                painter.setPen(QPen(QColor(255, 210, 166, 140), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 6, 6);
            }
        }
    }
}

// Recommend tab

KugouRecommendTab::KugouRecommendTab(KugouMusicHomeProvider *home, QWidget *parent)
    : QScrollArea(parent)
    , m_home(home)
    , m_body(new QWidget)
    , m_column(new QVBoxLayout(m_body))
    , m_carousel(new KugouMusicBannerCarousel(m_body))
{
    setObjectName(QStringLiteral("kugou-recommend-tab"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    m_body->setObjectName(QStringLiteral("kugou-recommend-body"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_carousel);
    // setWidget() hands the body to the scroll area and turns the body's background filling on, so
    // the call that turns it off has to come after this one.
    setWidget(m_body);
    // A scroll area paints its widget's background; the page's backdrop shows through here.
    m_body->setAutoFillBackground(false);
    AppScrollBehavior::apply(this);
    connect(m_carousel, &KugouMusicBannerCarousel::bannerTapped, this, &KugouRecommendTab::_openBanner);
    m_pull = new PullToRefresh(this);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &KugouRecommendTab::refresh);
    if (m_home)
        connect(m_home, &KugouMusicHomeProvider::changed, this, &KugouRecommendTab::rebuild);
    // Runs without a provider too, which leaves an empty sections widget in place, and picks up
    // whatever a given provider has already loaded before its next signal.
    rebuild();
}

// Half the column after taking off 52 px, kept between 136 and 188. A 360 px column gives 154, one
// of 320 would give 134 and is raised to 136, and from 428 px on the result stays 188.
int KugouRecommendTab::hotAlbumCardWidth(int columnWidth) { return qBound(136, (columnWidth - 52) / 2, 188); }

// Content wins over loading, so a reload over existing sections still counts as content. An error
// does not show up here; rebuild() puts it out as a notice.
KugouRecommendTab::State KugouRecommendTab::state() const
{
    if (!m_home)
        return State::empty;
    if (m_home->hasRecommendContent())
        return State::content;
    return m_home->homeLoading ? State::loading : State::empty;
}

void KugouRecommendTab::refresh()
{
    if (!m_home)
        return;
    m_pull->setRefreshing(true);
    // The indicator is switched off in the callback, since the load may still be running when this
    // method returns.
    kugouRefresh(this, m_home->loadHomeRecommend(true), [this] { m_pull->setRefreshing(false); }, QStringLiteral("[KugouRecommend] refresh"));
}

MusicProvider *KugouRecommendTab::music() const { return AppScope::find<MusicProvider>(this); }

QWidget *KugouRecommendTab::row(const QList<QWidget *> &cards, int height) { return KugouCardRow::holding(cards, height, m_sections); }

// Rebuilds when the new width changes the hot album cards, not on each resize. Going from 600 to
// 700 px keeps the cards at 188 and does nothing, while going from 360 to 380 moves them from 154
// to 164. The other sections are left to their layouts.
void KugouRecommendTab::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (hotAlbumCardWidth(viewport()->width()) != hotAlbumCardWidth(m_builtForWidth))
        rebuild();
}

// Replaces the sections as a whole instead of updating cards. Deleting m_sections takes the old
// cards, their connections and their place in the layout with it. The carousel sits beside
// m_sections in the body, so it lives through a rebuild and is only given the new banners.
void KugouRecommendTab::rebuild()
{
    // Remembered so that resizeEvent() can tell whether the cards on show still suit the viewport.
    m_builtForWidth = viewport()->width();
    delete m_sections;
    m_sections = new QWidget(m_body);
    m_sections->setObjectName(QStringLiteral("kugou-recommend-sections"));
    auto *column = new QVBoxLayout(m_sections);
    column->setContentsMargins(0, 12, 0, 104);
    column->setSpacing(12);
    m_column->addWidget(m_sections);
    if (!m_home)
        return;
    m_carousel->setBanners(m_home->banners);
    const bool content = m_home->hasRecommendContent();
    // Kept as the provider gave it and translated only for the label, so m_notice holds the
    // untranslated text.
    m_notice = m_home->homeError.value_or(QString());
    // The ring stands in for missing content only. A reload with sections already on show leaves
    // them there without a ring.
    if (m_home->homeLoading && !content) {
        column->addWidget(new KugouProgressRing(m_sections));
    }
    // Independent of the other two states: after a failed reload the notice stands above the older
    // sections, and after a failed first load above the empty text.
    if (!m_notice.isEmpty()) {
        auto *notice = new QLabel(QStringLiteral("ⓘ  ") + localizedUiText(this, m_notice), m_sections);
        notice->setObjectName(QStringLiteral("kugou-notice"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        notice->setStyleSheet(QStringLiteral("QLabel { color: #FFB4A8; background: rgba(255,107,90,51); border-radius: 10px; padding: 10px 12px; font-size: 13px; }"));
        auto *wrap = new QWidget(m_sections);
        auto *line = new QHBoxLayout(wrap);
        line->setContentsMargins(14, 0, 14, 0);
        line->addWidget(notice);
        column->addWidget(wrap);
    }
    // Held back while a load runs, so the ring and the empty text never appear together.
    if (!m_home->homeLoading && !content) {
        auto *empty = new QLabel(localizedUiText(this, QStringLiteral("暂无推荐数据")), m_sections);
        empty->setObjectName(QStringLiteral("kugou-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(160);
        empty->setStyleSheet(QStringLiteral("color: #8C8D92; font-size: 14px;"));
        column->addWidget(empty);
    }
    // Gives a full-width card its 14 px side margins. The layout makes the wrapper the card's
    // parent, so the card still goes away with m_sections. The card rows are added to the column
    // directly, without these margins.
    auto addWrapped = [this, column](QWidget *card) {
        auto *wrap = new QWidget(m_sections);
        auto *line = new QHBoxLayout(wrap);
        line->setContentsMargins(14, 0, 14, 0);
        line->addWidget(card);
        column->addWidget(wrap);
    };
    if (!m_home->hotAlbums.isEmpty()) {
        column->addWidget(new KugouMusicSectionHeader(QStringLiteral("热门新专"), QString(), m_sections));
        // The row's height is derived from the same width as its cards, so both have to use this
        // one value.
        const int width = hotAlbumCardWidth(qMin(kColumnWidth, viewport()->width()));
        QList<QWidget *> cards;
        for (const KugouCollectionItem &item : m_home->hotAlbums) {
            auto *card = new KugouMusicHorizontalCard(item, width);
            // The item is captured by value: the loop variable refers into the provider's list,
            // which may have been replaced by the time the card is tapped.
            connect(card, &KugouCardBase::tapped, this, [this, item] { _openAlbumDetail(item); });
            cards.append(card);
        }
        column->addWidget(row(cards, KugouMusicHorizontalCard::heightForCardWidth(width)));
    }
    if (!m_home->editorsPicks.isEmpty()) {
        column->addWidget(new KugouMusicSectionHeader(QStringLiteral("编辑精选"), QString(), m_sections));
        for (const KugouCollectionItem &item : m_home->editorsPicks) {
            auto *card = new KugouMusicVerticalFeatureCard(item, m_sections);
            connect(card, &KugouCardBase::tapped, this, [this, item] { _openEditorsPick(item); });
            connect(card, &KugouCardBase::playTapped, this, [this, item] { _playFeatureCard(item); });
            addWrapped(card);
        }
    }
    if (!m_home->perfectionAlbums.isEmpty()) {
        column->addWidget(new KugouMusicSectionHeader(QStringLiteral("甄选专辑"), QStringLiteral("更多"), m_sections));
        QList<QWidget *> cards;
        for (const KugouCollectionItem &item : m_home->perfectionAlbums) {
            auto *card = new KugouMusicSelectedAlbumCard(item);
            connect(card, &KugouCardBase::tapped, this, [this, item] { _openAlbumDetail(item); });
            connect(card, &KugouCardBase::playTapped, this, [this, item] { _playFeatureCard(item); });
            cards.append(card);
        }
        column->addWidget(row(cards, 268));
    }
    if (!m_home->recommendPlaylists.isEmpty() || !m_home->playlistShowcases.isEmpty()) {
        column->addWidget(new KugouMusicSectionHeader(QStringLiteral("推荐歌单"), QString(), m_sections));
        for (const KugouCollectionItem &item : m_home->recommendPlaylists) {
            auto *card = new KugouMusicVerticalFeatureCard(item, m_sections);
            connect(card, &KugouCardBase::tapped, this, [this, item] { _openPlaylistHighlight(item); });
            connect(card, &KugouCardBase::playTapped, this, [this, item] { _playFeatureCard(item); });
            addWrapped(card);
        }
        MusicProvider *provider = music();
        // The showcase cards keep their closure for later calls, so it holds a guarded pointer.
        // Once the player's provider is gone, the lookup gets null instead of a dangling address.
        QPointer<MusicProvider> guard(provider);
        for (const KugouPlaylistShowcase &showcase : m_home->playlistShowcases) {
            // The preview tracks name no id: the player's record is matched by title and artist.
            auto *card = new KugouMusicPlaylistShowcase(showcase, [guard](const KugouTrackPreview &track) {
                return kugouTrackMarkOf(guard.data(), {QString(), track.title, track.subtitle});
            }, m_sections);
            connect(card, &KugouCardBase::tapped, this, [this, showcase] { _openPlaylistShowcase(showcase); });
            // The card is the receiver, so the connection ends with it at the next rebuild and
            // none pile up on the longer-lived provider.
            if (provider)
                connect(provider, &MusicProvider::changed, card, &KugouMusicPlaylistShowcase::refreshPlaying);
            addWrapped(card);
        }
    }
    // Takes up the spare height, so that a short set of sections stays at the top.
    column->addStretch(1);
    // A widget created under a parent that is already visible starts out hidden, so sections
    // rebuilt after the first showing need this call.
    m_sections->show();
}

void KugouRecommendTab::hint(const QString &text)
{
    m_lastHint = text;
    ToastUtils::show(this, text);
}

// With m_opener set, the target goes there and nothing is pushed. Without it, the handlers in this
// class open album and playlist pages themselves before reaching this method, and a singer is
// opened here.
void KugouRecommendTab::openPage(const QString &kind, const QString &id, const QString &title)
{
    if (m_opener) {
        m_opener(kind, id, title);
        return;
    }
    if (kind == QLatin1String("singer")) {
        KugouDetailOpeners::openSinger(this, KugouSingerPageInputs{id, title, QString(), QString()});
        return;
    }
    AppNavigator::push(this, [kind, title] { return new PlaceholderPage(QStringLiteral("kugou-") + kind + QStringLiteral("-page"), title); });
}

// Trims the id first, so one made of blanks counts as missing and ends in a hint whatever the
// type.
void KugouRecommendTab::_openBanner(const KugouBannerItem &banner)
{
    const QString id = banner.resourceId.trimmed();
    if (id.isEmpty()) {
        hint(QStringLiteral("轮播内容信息缺失，暂时无法打开"));
        return;
    }
    // The numbers mean the same here as in _openEditorsPick() and _playFeatureCard(): 2 is a song,
    // 3 a playlist, 4 an album and 5 a singer. A song is played at once instead of being opened.
    switch (banner.resourceType) {
    case 2:
        _playBannerSong(banner, id);
        break;
    case 3:
        _openPlaylistShowcase({.title = banner.title, .playlistId = id, .imageUrl = banner.imageUrl, .subtitle = banner.subtitle});
        break;
    case 4:
        if (!m_opener)
            openKugouAlbumDetailPage(this, KugouAlbumPageInputs{id, banner.title, banner.imageUrl, banner.subtitle, QString(), QString(), banner.subtitle, QString()});
        else
            openPage(QStringLiteral("album"), id, banner.title);
        break;
    case 5:
        openPage(QStringLiteral("singer"), id, banner.title);
        break;
    default:
        hint(QStringLiteral("轮播内容信息缺失，暂时无法打开"));
    }
}

// Expects an id that is already trimmed and not empty, which _openBanner() has seen to. A banner
// carries no artist field of its own here, so its subtitle serves as the artist.
void KugouRecommendTab::_playBannerSong(const KugouBannerItem &banner, const QString &songId)
{
    KugouDeviceTrack track;
    track.id = songId;
    track.title = banner.title;
    track.artist = banner.subtitle;
    track.coverUrl = banner.imageUrl;
    track.resourceType = QStringLiteral("song");
    sendTrack(track, KugouDeviceSource{QStringLiteral("recommend"), QString(), QStringLiteral("推荐轮播"), QString()});
}

// Looks at albumId alone: a card that has just a resourceId gets the hint. Without m_opener the
// page inputs are made from the whole item, with it only kind, id and title are passed on.
void KugouRecommendTab::_openAlbumDetail(const KugouCollectionItem &item)
{
    const QString id = item.albumId.value_or(QString()).trimmed();
    if (id.isEmpty()) {
        hint(QStringLiteral("专辑信息缺失，暂时无法打开"));
        return;
    }
    if (!m_opener) {
        openKugouAlbumDetailPage(this, kugouAlbumInputsForCard(item, true));
        return;
    }
    openPage(QStringLiteral("album"), id, item.title);
}

// Picks the id from the first field that is set, in the order resourceId, albumId, playlistId; the
// test is presence, not content. A resourceId of two spaces therefore wins over an albumId of "12"
// and leads to the hint. A missing type counts as 0, which also ends in the hint.
void KugouRecommendTab::_openEditorsPick(const KugouCollectionItem &item)
{
    QString id;
    if (item.resourceId)
        id = item.resourceId->trimmed();
    else if (item.albumId)
        id = item.albumId->trimmed();
    else if (item.playlistId)
        id = item.playlistId->trimmed();
    const qint64 type = item.resourceType.value_or(0);
    // Comes before the check for an empty id, because the song path makes that check itself.
    if (type == 2) {
        _playEditorsPickSong(item, id);
        return;
    }
    if (id.isEmpty() || type < 3 || type > 5) {
        hint(QStringLiteral("内容信息缺失，暂时无法打开"));
        return;
    }
    if (!m_opener && type == 4) {
        KugouAlbumPageInputs inputs = kugouAlbumInputsForCard(item, false);
        // The id chosen above may have come from resourceId, so it replaces the one the helper put
        // in.
        inputs.albumId = id;
        openKugouAlbumDetailPage(this, inputs);
        return;
    }
    if (!m_opener && type == 3) {
        openKugouPlaylistDetailPage(this, KugouPlaylistPageInputs{id, QString(), item.title, item.imageUrl, item.intro.value_or(QString())});
        return;
    }
    // Without m_opener only type 5 gets this far, as 3 and 4 have returned above; with it, all
    // three types do.
    openPage(type == 5 ? QStringLiteral("singer") : type == 4 ? QStringLiteral("album") : QStringLiteral("playlist"), id, item.title);
}

// Serves both a tap on an editor's pick and the play button of a feature card, and turns a blank
// id away for both. The item's subtitle stands in for a missing artist, and the quality badge for
// a missing quality label.
void KugouRecommendTab::_playEditorsPickSong(const KugouCollectionItem &item, const QString &songId)
{
    if (songId.trimmed().isEmpty()) {
        hint(QStringLiteral("内容信息缺失，暂时无法打开"));
        return;
    }
    KugouDeviceTrack track;
    track.id = songId.trimmed();
    track.title = item.title;
    track.artist = item.artistName.value_or(item.subtitle);
    track.album = item.intro.value_or(QString());
    track.coverUrl = item.imageUrl;
    track.resourceType = QStringLiteral("song");
    track.qualityLabel = item.qualityLabel.value_or(item.qualityBadge.value_or(QString()));
    sendTrack(track, KugouDeviceSource{QStringLiteral("recommend"), QString(), QStringLiteral("推荐"), QString()});
}

// Chooses what the play button sends. A type 2 item is a song and uses resourceId alone; otherwise
// the first id that isn't blank wins, in the order playlist, album, singer. An item of type 4 with
// resourceId "77" and neither playlistId nor albumId plays album 77. Give the same item playlistId
// "5" and playlist 5 plays instead, because the type only decides what a resourceId stands for.
void KugouRecommendTab::_playFeatureCard(const KugouCollectionItem &item)
{
    const qint64 type = item.resourceType.value_or(0);
    const QString resourceId = item.resourceId.value_or(QString()).trimmed();
    if (type == 2) {
        _playEditorsPickSong(item, resourceId);
        return;
    }
    // resourceId steps in only when playlistId is not set at all. One that is set but blank stays
    // empty, and the choice moves on to the album.
    const QString playlistId = item.playlistId ? item.playlistId->trimmed() : (type == 3 ? resourceId : QString());
    const QString albumId = item.albumId ? item.albumId->trimmed() : (type == 4 ? resourceId : QString());
    const QString singerId = type == 5 ? resourceId : QString();
    if (!playlistId.isEmpty()) {
        sendCollection(KugouDeviceCard::forPlaylist(item.imageUrl, playlistId, item.title), item.title, item.imageUrl,
                       KugouDeviceSource{QStringLiteral("playlist"), playlistId, item.title, QString()});
    } else if (!albumId.isEmpty()) {
        sendCollection(KugouDeviceCard::forAlbum(albumId, item.artistName.value_or(item.subtitle), item.imageUrl, item.title), item.title,
                       item.imageUrl, KugouDeviceSource{QStringLiteral("album"), albumId, item.title, QString()});
    } else if (!singerId.isEmpty()) {
        sendCollection(KugouDeviceCard::forSinger(singerId, item.title, item.title, QString(), item.imageUrl), item.title, item.imageUrl,
                       KugouDeviceSource{QStringLiteral("singer"), singerId, item.title, QString()});
    } else {
        hint(QStringLiteral("内容信息缺失，暂时无法打开"));
    }
}

// A missing playlistId is passed on as an empty string, and the showcase path answers that with
// its hint. The item's intro takes the place of the subtitle.
void KugouRecommendTab::_openPlaylistHighlight(const KugouCollectionItem &item)
{
    _openPlaylistShowcase({.title = item.title, .playlistId = item.playlistId.value_or(QString()), .imageUrl = item.imageUrl,
                           .subtitle = item.intro.value_or(QString())});
}

void KugouRecommendTab::_openPlaylistShowcase(const KugouPlaylistShowcase &showcase)
{
    const QString id = showcase.playlistId.trimmed();
    if (id.isEmpty()) {
        hint(QStringLiteral("歌单信息缺失，暂时无法打开"));
        return;
    }
    if (!m_opener) {
        openKugouPlaylistDetailPage(this, KugouPlaylistPageInputs{id, QString(), showcase.title, showcase.imageUrl, showcase.subtitle});
        return;
    }
    openPage(QStringLiteral("playlist"), id, showcase.title);
}

// Hands the track's details to the player's provider before the command goes out, so the preview
// doesn't wait for the reply. When no provider is found only the preview is skipped; the command
// is still sent.
void KugouRecommendTab::sendTrack(const KugouDeviceTrack &track, const KugouDeviceSource &source)
{
    if (MusicProvider *provider = music())
        provider->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({track.album, track.artist, track.coverUrl, track.qualityLabel, track.id, track.title});
    auto command = KugouMusicDeviceControlService::instance().playSingleTrack(track, source);
    runDetached(awaitReply(std::move(command)), QStringLiteral("[KugouRecommend] play"));
}

// Works like sendTrack() for a whole playlist, album or singer. The preview takes its id and
// artist from the device card, and has no album or quality to give.
void KugouRecommendTab::sendCollection(const KugouDeviceCard &card, const QString &title, const QString &cover, const KugouDeviceSource &source)
{
    if (MusicProvider *provider = music())
        provider->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({QString(), card.artist, cover, std::nullopt, card.id, title});
    auto command = KugouMusicDeviceControlService::instance().playCollection(card, title, cover, source);
    runDetached(awaitReply(std::move(command)), QStringLiteral("[KugouRecommend] play"));
}

// Takes the command by value, so the coroutine's own frame keeps the task alive after the sender
// has returned. An exception is logged and leaves reply empty, and that empty reply then goes
// through the same success test as an answer from the device.
QCoro::Task<> KugouRecommendTab::awaitReply(QCoro::Task<std::optional<nlohmann::ordered_json>> command)
{
    // The tab can be destroyed while the command is pending, so it is reached through self after
    // the wait, and nothing is shown if it has gone.
    QPointer<KugouRecommendTab> self(this);
    std::optional<nlohmann::ordered_json> reply;
    try {
        reply = co_await std::move(command);
    } catch (const std::exception &error) {
        logPlayFailure(errorText(error));
    }
    if (!self || KugouMusicDeviceControlService::isSuccess(reply))
        co_return;
    self->hint(KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("歌曲播放失败")));
}

// Page

const QStringList &KugouMusicPage::tabIds()
{
    // The position in this list is the tab index for the strip, the pages and the usage events.
    // "recommend" has to stay first, because the constructor adds that page before its loop, which
    // starts at 1.
    static const QStringList ids{QStringLiteral("recommend"), QStringLiteral("category"), QStringLiteral("curated"), QStringLiteral("mine")};
    return ids;
}

void KugouMusicPage::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new KugouMusicPage; }, AppPushOptions().withBottomBarBehavior(BottomBarBehavior::miniPlayerOnly));
}

// Without a provider the page creates its own and starts the four loads at the end. A provider
// passed in is used as it stands: nothing is loaded here, and the page becomes its owner only if
// it has no parent yet.
KugouMusicPage::KugouMusicPage(KugouMusicHomeProvider *home, QWidget *parent)
    : QWidget(parent)
    , m_home(home ? home : new KugouMusicHomeProvider(this))
{
    setObjectName(QStringLiteral("kugouMusicPage"));
    if (home && !home->parent())
        home->setParent(this);
    // Published before the tabs are created, and withdrawn again in the destructor.
    AppScope::publish(this, m_home);
    m_reporter = [](KugouBiPage page, std::optional<KugouBiElement> element) {
        // Whether an element is given decides the kind of event: a page with an element is a
        // click, a page alone an exposure.
        if (element)
            runDetached(KugouBiReportService::instance().reportPageClick(page, *element), QStringLiteral("[KugouMusicPage] click"));
        else
            runDetached(KugouBiReportService::instance().reportPageExposure(page), QStringLiteral("[KugouMusicPage] exposure"));
    };

    m_column = StreamingServicePage::centreColumn(this, new QWidget(this), QStringLiteral("kugou-column"));

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(m_column);
    bar->setObjectName(QStringLiteral("kugou-top-bar"));
    bar->setFixedHeight(48);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(6, 0, 6, 0);
    QToolButton *back = barButton(bar, QStringLiteral("kugou-back"), localizedUiText(this, QStringLiteral("返回")));
    // Read once, when the page is built. Left to right, the arrow runs through x = 16, 8, 16 and
    // points left; right to left, the sign of dx flips and it runs through 8, 16, 8.
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
    back->setIcon(drawnIcon([rtl](QPainter &p, const QRectF &r) {
        const double dx = rtl ? -4 : 4;
        p.drawPolyline(QPolygonF({r.center() + QPointF(dx, -7), r.center() + QPointF(-dx, 0), r.center() + QPointF(dx, 7)}));
    }, devicePixelRatioF()));
    back->setIconSize(QSize(24, 24));
    connect(back, &QToolButton::clicked, this, [this] { StreamingServicePage::leave(this); });
    barRow->addWidget(back);
    barRow->addStretch(1);
    barRow->addWidget(new KugouWordMark(bar));
    barRow->addStretch(1);
    QToolButton *search = barButton(bar, QStringLiteral("kugou-search"), localizedUiText(this, QStringLiteral("搜索")));
    search->setIcon(drawnIcon([](QPainter &p, const QRectF &) {
        // The lens is a circle around (10, 10) with a radius of 6, and the handle starts just
        // outside its rim.
        p.drawEllipse(QRectF(4, 4, 12, 12));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
    }, devicePixelRatioF()));
    search->setIconSize(QSize(24, 24));
    connect(search, &QToolButton::clicked, this, &KugouMusicPage::_openSearch);
    barRow->addWidget(search);

    QStringList labels;
    for (const QString &id : tabIds())
        labels.append(tabLabel(this, id));
    m_tabs = new KugouTabStrip(labels, m_column);
    m_pages = StreamingServicePage::stackTabs(column, bar, 4, m_tabs);
    m_recommend = new KugouRecommendTab(m_home, m_pages);
    m_pages->addPage(m_recommend);
    // Starts at 1, as page 0 is the recommend tab added above. Pages are added in the order of
    // tabIds(), which is what lets the strip and the pages share one index.
    for (int i = 1; i < tabIds().size(); ++i) {
        if (tabIds()[i] == QLatin1String("category"))
            m_pages->addPage(new KugouCategoryLibraryTab(m_home, m_pages));
        else if (tabIds()[i] == QLatin1String("curated"))
            m_pages->addPage(new KugouSelectedAlbumsTab(m_home, m_pages));
        else if (tabIds()[i] == QLatin1String("mine"))
            m_pages->addPage(new KugouMineTab(m_home, m_pages));
        else
            m_pages->addPage(placeholderTab(tabIds()[i], m_pages));
    }
    connect(m_tabs, &KugouTabStrip::currentChanged, this, [this](int index) {
        // Moving the pages can raise their own signal, which comes back through the handler below.
        // Whichever call to _handleTabSelectionChanged() sees the new index first does the work,
        // and the later one finds it already recorded.
        m_pages->setCurrentIndex(index);
        _handleTabSelectionChanged();
    });
    connect(m_pages, &SwipePageView::currentChanged, this, [this](int index) {
        // The strip has to move before the handler runs, because currentTab() reads the strip and
        // not the pages.
        m_tabs->setCurrentIndex(index);
        _handleTabSelectionChanged();
    });
    // Resolving the tab index records it without a report.
    m_lastTabIndex = m_tabs->currentIndex();

    auto shortcut = [this](const QKeySequence &keys, std::function<void()> action) { StreamingServicePage::addShortcut(this, keys, std::move(action)); };
    // Wraps round at both ends: with four tabs, forwards from 3 gives 4 % 4 = 0, and backwards
    // from 0 gives 3 % 4 = 3. Adding the size before taking 1 keeps the remainder from going
    // negative.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { selectTab((currentTab() + 1) % int(tabIds().size())); });
    // Qt reports Tab with Shift held as Key_Backtab, so the backward shortcut is registered under
    // that key.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { selectTab((currentTab() + int(tabIds().size()) - 1) % int(tabIds().size())); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { m_recommend->refresh(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { m_recommend->refresh(); });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { StreamingServicePage::leave(this); });

    if (!home) {
        runDetached(m_home->loadHomeRecommend(), QStringLiteral("[KugouMusicPage] recommend"));
        runDetached(m_home->loadCategoryList(), QStringLiteral("[KugouMusicPage] categories"));
        runDetached(m_home->loadFeaturedAlbums(), QStringLiteral("[KugouMusicPage] curated"));
        runDetached(m_home->loadMineData(), QStringLiteral("[KugouMusicPage] mine"));
    }
    // The first exposure after the first frame.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the constructor has returned, and reports the tab that
        // is current by then. With the page as the timer's context, the call is dropped if the
        // page is destroyed first.
        if (!m_exposed) {
            m_exposed = true;
            report(_biPageForTabIndex(currentTab()));
        }
    });
}

// Runs before the base class deletes the page's children, so a provider owned by the page still
// exists when it is withdrawn.
KugouMusicPage::~KugouMusicPage() { AppScope::unpublish(this, m_home); }

int KugouMusicPage::currentTab() const { return m_tabs->currentIndex(); }

// Only the strip is set here; its signal then moves the pages and does the reporting.
void KugouMusicPage::selectTab(int index) { m_tabs->setCurrentIndex(index); }

void KugouMusicPage::report(KugouBiPage page, std::optional<KugouBiElement> element)
{
    if (m_reporter)
        m_reporter(page, element);
}

KugouBiPage KugouMusicPage::_biPageForTabIndex(int index) const { return tabBi(index).first; }

KugouBiElement KugouMusicPage::_biElementForTabIndex(int index) const { return tabBi(index).second; }

int KugouMusicPage::_mineTabIndex() const { return int(tabIds().indexOf(QStringLiteral("mine"))); }

// Does the work of a tab change once, however many signals announce it. Going from recommend to
// curated reports a click on the curated element within the recommend page, then an exposure of
// the curated page.
void KugouMusicPage::_handleTabSelectionChanged()
{
    const int current = currentTab();
    if (m_lastTabIndex == current)
        return;
    const std::optional<int> previous = m_lastTabIndex;
    // Recorded before the reports go out, so a nested call for the same change returns at the
    // check above.
    m_lastTabIndex = current;
    if (previous)
        report(_biPageForTabIndex(*previous), _biElementForTabIndex(current));
    report(_biPageForTabIndex(current));
    // The page paints a different backdrop behind the Mine tab, so a change of tab needs a repaint
    // of the page itself.
    update();
    // Each switch to the Mine tab reloads its data. The zero timer leaves the load to the event
    // loop, so it starts after the signals of the tab change have been dealt with.
    if (current == _mineTabIndex()) {
        QTimer::singleShot(0, this, [this] {
            if (m_home)
                runDetached(m_home->loadMineData(true, false, true), QStringLiteral("[KugouMusicPage] mine"));
        });
    }
}

void KugouMusicPage::_openSearch()
{
    // The click belongs to the tab the search was started from, so it is reported before the
    // search page opens.
    report(_biPageForTabIndex(currentTab()), KugouBiElements::search);
    openKugouSearchPage(this);
}

// Makes the same load as a switch to the Mine tab when the app comes back to the front, but only
// if the page is visible with that tab selected.
void KugouMusicPage::_handleResumed()
{
    if (isVisible() && currentTab() == _mineTabIndex() && m_home)
        runDetached(m_home->loadMineData(true, false, true), QStringLiteral("[KugouMusicPage] mine"));
}

// Lets go of the previous source before taking the new one, so a resume isn't handled twice. Null
// is accepted and simply ends the listening.
void KugouMusicPage::setLifecycleSource(LifecycleSource *source)
{
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    m_lifecycle = source;
    if (m_lifecycle)
        connect(m_lifecycle, &LifecycleSource::stateChanged, this, [this](AppLifecycleState state) {
            if (state == AppLifecycleState::resumed)
                _handleResumed();
        });
}

void KugouMusicPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The app's mini player, made once the page sits in the window and finds the playback state.
    m_miniPlayer.show();
    // Looked up on showing and not in the constructor, as the page is by then placed where the
    // lookup can start from it. A source that was set earlier is kept, and if none is found the
    // next showing tries again.
    if (!m_lifecycle)
        if (LifecycleSource *source = AppScope::find<LifecycleSource>(this))
            setLifecycleSource(source);
}

void KugouMusicPage::mouseReleaseEvent(QMouseEvent *event)
{
    // The mouse's back button leaves the page like the arrow and Escape do; other buttons keep
    // their default handling.
    if (event->button() == Qt::BackButton) {
        StreamingServicePage::leave(this);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void KugouMusicPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mini player is positioned by hand, so it has to follow each change of the page's size.
    m_miniPlayer.place();
}

// Fills the plain background first and lays the gradients over it, so that their transparent parts
// have a colour beneath them.
void KugouMusicPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), argb(KugouColors::background));
    if (currentTab() == _mineTabIndex()) {
        // The Mine backdrop: a warm wash over the whole page.
        QLinearGradient wash(0, 0, 0, height());
        wash.setColorAt(0, argb(KugouColors::mineWashTop));
        wash.setColorAt(0.45, argb(KugouColors::mineWashMiddle));
        wash.setColorAt(1, argb(KugouColors::background));
        painter.fillRect(rect(), wash);
        return;
    }
    // The common backdrop: a faint warm texture over the top, blended into the background.
    QRadialGradient glow(QPointF(width() / 2.0, 0), qMax(360, width() / 2));
    glow.setColorAt(0, QColor(255, 210, 166, 46));
    glow.setColorAt(1, QColor(255, 210, 166, 0));
    painter.fillRect(QRect(0, 0, width(), 360), glow);
    // Fades from the top tint to nothing at y = 252, which is 0.6 of 420, then into the background
    // colour at 420. The second half also softens the glow's lower edge, which is cut off at 360.
    QLinearGradient tint(0, 0, 0, 420);
    tint.setColorAt(0, argb(KugouColors::topTint));
    tint.setColorAt(0.6, QColor(0, 0, 0, 0));
    tint.setColorAt(1, argb(KugouColors::background));
    painter.fillRect(QRect(0, 0, width(), 420), tint);
}
