/*
 * Builds the recommendation page from the home provider's lists and turns taps on it into playback
 * or a pushed detail page. Each changed signal runs rebuild, which creates a new content widget
 * with the quick card row first and a section for each list that has cards. The card widgets know
 * nothing of the tab: they get closures, which lead to the action methods at the end. Playback
 * runs in detached coroutines that can outlast the tab, so what they need is copied in and the tab
 * is checked again after waiting. The static rules in the middle pick the quick cards, source ids
 * and page groups.
 */
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/scroll_end_inset.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_mine_playlist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_song_routes.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_card_strip.h"
#include "neteasemusic/presentation/widgets/netease_more_icon.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_playback_cover_overlay.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "kit/theme/text_colour.h"
#include "kit/widgets/common/reading_side.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>


using namespace NetEaseTabSupport;
using StreamingServicePage::label;

namespace {

// The artist text of a song card: its artist, else its subtitle, else empty.
const auto songArtistOf = &NetEaseMusicDeviceControlService::_artistOf;

// Asked at each paint of the daily card, so the day number follows the calendar as soon as the
// card is repainted.
std::function<QDate()> &todayFn()
{
    static std::function<QDate()> fn = [] { return QDate::currentDate(); };
    return fn;
}

// Any kind other than the two named ones gets the calendar icon, and so does the daily card, which
// has its day number drawn on top.
QString quickIconAsset(const QString &kind)
{
    if (kind == QLatin1String("user_like"))
        return QStringLiteral("assets/images/icon_heartbeat_face.png");
    if (kind == QLatin1String("fm"))
        return QStringLiteral("assets/images/svg/ison_neatese_roam.svg");
    return QStringLiteral("assets/images/icon_date_time.png");
}

// One of the three quick cards: the cover under a darkening gradient, the icon and title at
// the top, the subtitle at the bottom.
class QuickCard : public QWidget {
public:
    // The card is drawn by two children: the cover, and a Face above it that calls back into
    // paintFace. The gradient and texts cannot go into the card's own paintEvent, because Qt
    // paints child widgets over their parent and the cover would hide them.
    QuickCard(const NetEaseCard &card, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_card(card)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("netease-quick-card"));
        setFixedHeight(150);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // The card can be reached with the Tab key but takes no focus on a click; keyPressEvent
        // then stands in for the mouse.
        setFocusPolicy(Qt::TabFocus);
        m_cover = new NetEaseNativeImage(this);
        NetEaseNativeImage::Style style;
        style.background = NetEaseStyle::current().placeholder;
        style.radius = 12;
        m_cover->setStyle(style);
        m_cover->setLogicalSize(std::nullopt, 150);
        m_cover->setUrl(card.coverUrl);
        m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_face = new Face(this);
        // Face covers the whole card, so it must let the mouse through for hover and taps to reach
        // the card.
        m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
        const S &s = S::of(parent);
        const QString type = card.resourceType;
        // For the three known types the localized names replace whatever title and subtitle the
        // card brings; other types show their own.
        if (type == QLatin1String("daily_song_rec")) {
            m_title = s.neteaseQuickDailyRecommend();
            m_subtitle = s.neteaseQuickDailyRecommendSubtitle();
        } else if (type == QLatin1String("user_like")) {
            m_title = s.neteaseQuickHeartMode();
            m_subtitle = s.neteaseQuickHeartModeSubtitle();
        } else if (type == QLatin1String("fm")) {
            m_title = s.neteaseQuickRoam();
            m_subtitle = s.neteaseQuickRoamSubtitle();
        } else {
            m_title = card.title;
            m_subtitle = card.subtitle.value_or(QString());
        }
        // The title is painted, not held in a label, so assistive tools learn it only from this
        // name.
        setAccessibleName(m_title);
    }
    QString title() const { return m_title; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_cover->setGeometry(rect());
        m_face->setGeometry(rect());
        // Face has to stay above the cover, or its gradient and texts would vanish behind the
        // picture.
        m_face->raise();
    }
    bool event(QEvent *event) override
    {
        // Highlighting depends on hover and focus but is painted by Face, so these events must
        // repaint that child and not just the card.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave || event->type() == QEvent::FocusIn
            || event->type() == QEvent::FocusOut)
            m_face->update();
        return QWidget::event(event);
    }

public:
    // The gradient, the icon and the texts, drawn over the cover.
    void paintFace(QWidget *face)
    {
        const NetEaseStyle &style = NetEaseStyle::current();
        QPainter p(face);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        QLinearGradient shade(0, 0, 0, height());
        // The shade goes from about 10 percent black at the top (26 of 255) to about 62 percent at
        // the bottom (158 of 255), where the subtitle lies.
        shade.setColorAt(0, QColor(0, 0, 0, 26));
        shade.setColorAt(1, QColor(0, 0, 0, 158));
        p.fillPath(clip, shade);
        if (underMouse() || hasFocus())
            p.fillPath(clip, QColor(255, 255, 255, 20));
        const bool rtl = isRightToLeft();
        const QString kind = m_card.resourceType;
        QRect icon(8, 8, 20, 20);
        // QRect counts its right edge as inside, hence 9 for a margin of 8: in a card 110 wide the
        // icon covers 82 to 101 and leaves 102 to 109 free.
        if (rtl)
            icon.moveRight(width() - 9);
        const QString asset = quickIconAsset(kind);
        if (AppAssets::exists(asset)) {
            p.drawPixmap(icon, neteaseCachedAsset(asset, QSize(20, 20), devicePixelRatioF(), style.quickIcon));
        } else {
            // Without the asset an outlined box marks the icon's place, so the title keeps the
            // same position either way.
            p.setPen(QPen(style.quickIcon, 1.6));
            p.drawRoundedRect(QRectF(icon).adjusted(2, 3, -2, -1), 3, 3);
        }
        if (kind == QLatin1String("daily_song_rec")) {
            const auto [day, pixels] = NetEaseRecommendTab::dailyIconText(todayFn()());
            p.setFont(pixelFont(QFont(), pixels, QFont::Bold));
            p.setPen(Qt::black);
            p.drawText(icon.translated(0, 2), Qt::AlignCenter, day);
        }
        p.setFont(pixelFont(QFont(), 14, QFont::Medium));
        p.setPen(style.primaryText);
        // Both branches leave 4 pixels beside the icon and 8 at the far edge. In a card 110 wide
        // the title has 70 pixels: from 32 to 101 when reading left to right, from 8 to 77
        // otherwise.
        const QRect titleBox = rtl ? QRect(8, 8, icon.left() - 4 - 8, 20) : QRect(icon.right() + 5, 8, width() - icon.right() - 5 - 8, 20);
        // AlignAbsolute stops Qt from swapping left and right by itself in a right-to-left layout;
        // the side has already been chosen here, and a second swap would undo it.
        p.drawText(titleBox, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                   p.fontMetrics().elidedText(m_title, Qt::ElideRight, titleBox.width()));
        QFont small;
        small.setPixelSize(12);
        p.setFont(small);
        // The box is two lines high and ends 9 pixels above the bottom edge. The text sits at its
        // bottom, so a subtitle of one line takes the lower line.
        const QRect subBox(8, height() - 9 - 2 * p.fontMetrics().height(), width() - 16, 2 * p.fontMetrics().height());
        p.drawText(subBox, Qt::AlignBottom | Qt::TextWordWrap | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)), m_subtitle);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Returning without the base call keeps the key event accepted. Other keys go to the base
        // class, which passes them on to the parent.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    struct Face : QWidget {
        explicit Face(QWidget *parent)
            : QWidget(parent)
        {
        }
        // The cast holds only while the parent is a QuickCard, so Face must not be created for or
        // moved to another widget.
        void paintEvent(QPaintEvent *) override { static_cast<QuickCard *>(parentWidget())->paintFace(this); }
    };
    NetEaseCard m_card;
    std::function<void()> m_onTap;
    NetEaseNativeImage *m_cover;
    Face *m_face = nullptr;
    QString m_title;
    QString m_subtitle;
};

// A hearted song: cover with its playback mark, title (red while preparing or playing), the
// VIP tag and artist, and the more button.
class HeartSongCard : public QWidget {
public:
    // The playback overlay gets the song's id, title and artist and reports the playback state;
    // the card itself only recolours its title from it. A tap plays the song, while the more
    // button and a right click both run onMore.
    HeartSongCard(const NetEaseCard &card, std::function<void()> onTap, std::function<void()> onMore, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_onMore(std::move(onMore))
        , m_card(card)
    {
        setObjectName(QStringLiteral("netease-heart-song"));
        setFixedHeight(62);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // Right clicks then come to this widget as plain mouse events, which mouseReleaseEvent
        // needs, and no context menu request travels on to the parent.
        setContextMenuPolicy(Qt::PreventContextMenu);
        const NetEaseStyle &style = NetEaseStyle::current();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(8);
        // The box keeps the cover and the overlay in one 54 pixel square. The overlay is created
        // second and so lies on top, and the mouse setting on the box counts for both children.
        auto *coverBox = new QWidget(this);
        coverBox->setFixedSize(54, 54);
        coverBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *cover = new NetEaseNativeImage(coverBox);
        NetEaseNativeImage::Style coverStyle;
        coverStyle.background = style.placeholder;
        coverStyle.radius = 6;
        coverStyle.iconSize = 20;
        cover->setStyle(coverStyle);
        cover->setGeometry(0, 0, 54, 54);
        cover->setLogicalSize(54, 54);
        cover->setUrl(card.coverUrl);
        const QString artist = songArtistOf(card);
        m_overlay = new NetEasePlaybackCoverOverlay(coverBox, 20);
        m_overlay->setObjectName(QStringLiteral("netease-heart-overlay"));
        m_overlay->setGeometry(0, 0, 54, 54);
        m_overlay->setRadius(6);
        m_overlay->setRow({NetEaseMusicDeviceControlService::resolveSongIdFromCard(card), card.title, artist});
        row->addWidget(coverBox);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(5);
        texts->addStretch(1);
        m_title = label(card.title, 15, QFont::Medium, style.primaryText, this);
        // The title and artist start on the reading side, beside the cover, whatever their script.
        keepOnReadingSide(m_title);
        m_title->setObjectName(QStringLiteral("netease-heart-title"));
        // The title may be narrower than its text, so the layout decides the width and resizeEvent
        // cuts the text to fit. With the default policy a long title would push the more button
        // aside.
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_title);
        auto *meta = new QHBoxLayout;
        meta->setSpacing(5);
        if (card.vipPlayFlag) {
            QLabel *vip = label(QStringLiteral("VIP"), 9, QFont::DemiBold, style.accent, this);
            vip->setObjectName(QStringLiteral("netease-vip"));
            vip->setContentsMargins(3, 0, 3, 0);
            // HexArgb writes the alpha first, as Qt style sheets expect. The background keeps only
            // the red part of the accent at alpha 60: a red of 255 gives #3cff0000.
            vip->setStyleSheet(QStringLiteral("QLabel { border: 0.8px solid %1; border-radius: 3px; background: %2; }")
                                   .arg(style.accent.name(QColor::HexArgb), QColor(style.accent.red(), 0, 0, 60).name(QColor::HexArgb)));
            meta->addWidget(vip);
        }
        QLabel *artistLabel = label(artist, 12, QFont::Normal, style.grey, this);
        keepOnReadingSide(artistLabel);
        // A long artist name must not widen the card either; the label takes what the tag leaves.
        artistLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        artistLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        meta->addWidget(artistLabel, 1);
        texts->addLayout(meta);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        auto *more = new NetEaseMoreIcon(20, QStringLiteral("assets/images/svg/icon_neatese_dot.svg"), true, this);
        more->setObjectName(QStringLiteral("netease-heart-more"));
        more->setToolTip(localizedUiText(this, QStringLiteral("更多")));
        QObject::connect(more, &NetEaseMoreIcon::tapped, this, [this] {
            if (m_onMore)
                m_onMore();
        });
        row->addWidget(more);
        QObject::connect(m_overlay, &NetEasePlaybackCoverOverlay::stateChanged, this, [this](NetEasePlaybackVisualState) { recolour(); });
        // stateChanged speaks only of later changes, so a song that is already playing when the
        // card is built gets its colour here.
        recolour();
        setToolTip(card.title);
    }
    NetEasePlaybackCoverOverlay *overlay() const { return m_overlay; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? NetEaseStyle::current().cardHover : NetEaseStyle::current().card);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The cut is made from the card's title, never from the label's shortened text, so
        // widening the card restores the words. The card's constructor leaves the full title in
        // the label until the first resize.
        m_title->setText(m_title->fontMetrics().elidedText(m_card.title, Qt::ElideRight, std::max(0, m_title->width())));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // This test covers both buttons: a release outside the card neither plays nor opens the
        // sheet.
        if (!rect().contains(event->position().toPoint()))
            return;
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
        else if (event->button() == Qt::RightButton && m_onMore)
            m_onMore();
    }

private:
    void recolour()
    {
        // Idle is the sole state with the normal colour; every other state, preparing included,
        // gets the playing colour.
        setTextColour(m_title, m_overlay->state() == NetEasePlaybackVisualState::idle ? NetEaseStyle::current().primaryText
                                                                                                      : NetEaseStyle::current().playing);
    }
    std::function<void()> m_onTap;
    std::function<void()> m_onMore;
    NetEaseCard m_card;
    NetEasePlaybackCoverOverlay *m_overlay;
    QLabel *m_title;
};

// The heart-song pages side by side: each page is the width less 47 and holds up to three.
// Shift+wheel or a sideways wheel turns a page; the plain wheel scrolls the tab.
class HeartPages : public QScrollArea {
public:
    // The pages are placed by hand in layoutPages and not by a layout, because their width depends
    // on the viewport and not on their content. Both scroll bars stay hidden, and the 202 pixel
    // height holds three cards of 62 with two gaps of 8.
    explicit HeartPages(QWidget *parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("netease-heart-pages"));
        setFrameShape(QFrame::NoFrame);
        setFixedHeight(202);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        m_inner = new QWidget(this);
        setWidget(m_inner);
        // This has to come after setWidget, which turns background filling on for the widget it is
        // given.
        m_inner->setAutoFillBackground(false);
        SidewaysRow::attach(this);
    }
    // Takes ownership of the page by making it a child of the inner widget, then lays out all
    // pages again, since the total width has grown.
    void addPage(QWidget *page)
    {
        page->setParent(m_inner);
        m_pages.append(page);
        layoutPages();
    }
    // The 47 pixels left over let the next page peek in: in a viewport of 400 a page is 353 wide,
    // the gap takes 12, and 35 pixels of the next page show. A very narrow viewport gives 0, not a
    // negative width.
    int pageWidth() const { return std::max(0, viewport()->width() - 47); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        layoutPages();
    }

private:
    // Sizes the inner widget and places each page. The scroll area does not resize its widget by
    // itself here, so this must run after each added page and each resize.
    void layoutPages()
    {
        const int w = pageWidth();
        const bool rtl = isRightToLeft();
        // Gaps lie only between pages: three pages of 353 need 1059 plus 24, which is 1083. The
        // outer max keeps an empty list from counting a gap of minus 12.
        const int total = int(m_pages.size()) * w + std::max<int>(0, int(m_pages.size()) - 1) * 12;
        m_inner->resize(std::max(total, viewport()->width()), 202);
        for (int i = 0; i < m_pages.size(); ++i) {
            // Right to left, the positions are mirrored within the inner widget: with a width of
            // 1083 and pages of 353, the first page lands at 730 and the third at 0.
            const int x = i * (w + 12);
            m_pages[i]->setGeometry(rtl ? m_inner->width() - x - w : x, 0, w, 202);
        }
    }
    QWidget *m_inner;
    QList<QWidget *> m_pages;
};

void logUncaught(const QString &what, const QString &error) { LogUtils::e(QStringLiteral("[NetEaseRecommendTab] ") + what + QStringLiteral(" failed: ") + error); }

} // namespace

// Rules

NetEaseMusicHomeService &NetEaseRecommendTab::_homeService()
{
    // Created at the first call and kept for the rest of the process, so requests still running
    // can go on using it after a tab is gone.
    static NetEaseMusicHomeService *service = new NetEaseMusicHomeService;
    return *service;
}

NetEaseCard NetEaseRecommendTab::fallbackQuickCard(const QString &kind, const QObject *context)
{
    const S &s = S::of(context);
    NetEaseCard card;
    card.resourceType = kind;
    if (kind == QLatin1String("daily_song_rec")) {
        card.id = QStringLiteral("quick_daily_fixed");
        card.title = s.neteaseQuickDailyRecommend();
        card.subtitle = s.neteaseQuickDailyRecommendSubtitle();
        card.coverUrl = QStringLiteral("assets/images/icon_album_details_one.png");
    } else if (kind == QLatin1String("user_like")) {
        card.id = QStringLiteral("quick_heart_fixed");
        card.title = s.neteaseQuickHeartMode();
        card.subtitle = s.neteaseQuickHeartModeSubtitle();
        card.coverUrl = QStringLiteral("assets/images/icon_album_details_three.png");
    } else {
        card.id = QStringLiteral("quick_roam_fixed");
        card.title = s.neteaseQuickRoam();
        card.subtitle = s.neteaseQuickRoamSubtitle();
        card.coverUrl = QString::fromLatin1(NetEaseCard::kPlaceholderCover);
    }
    return card;
}

// Gives one card per entry of quickKinds, in that order, whatever order the provider uses. The
// first card of a kind wins, further ones and unknown kinds are dropped, and a missing kind gets
// its fallback.
QList<NetEaseCard> NetEaseRecommendTab::quickCardsFor(const QList<NetEaseCard> &quickCards, const QObject *context)
{
    QList<NetEaseCard> out;
    for (const QString &kind : quickKinds) {
        const auto found = std::find_if(quickCards.cbegin(), quickCards.cend(),
                                        [&kind](const NetEaseCard &card) { return card.resourceType.trimmed() == kind; });
        out.append(found != quickCards.cend() ? *found : fallbackQuickCard(kind, context));
    }
    return out;
}

QString NetEaseRecommendTab::resolveRecommendSourceId(const NetEaseCard &card, const QString &fallback)
{
    const QString id = card.id.trimmed();
    // An id that merely repeats a quick kind names the sort of card and not a source, so it is
    // passed over for extSongId, and then for the caller's fallback.
    if (!id.isEmpty() && !quickKinds.contains(id))
        return id;
    const QString ext = card.extSongId.value_or(QString()).trimmed();
    return ext.isEmpty() ? fallback : ext;
}

// Keeps the song order and lets the last page be short: seven songs give pages of 3, 3 and 1. No
// songs give no pages.
QList<QList<NetEaseCard>> NetEaseRecommendTab::heartPages(const QList<NetEaseCard> &songs)
{
    QList<QList<NetEaseCard>> pages;
    for (qsizetype i = 0; i < songs.size(); i += 3)
        pages.append(songs.mid(i, 3));
    return pages;
}

// Two digits need smaller type to fit the icon: the 5th gives "5" at 10 pixels, the 23rd gives
// "23" at 9.
std::pair<QString, int> NetEaseRecommendTab::dailyIconText(const QDate &date)
{
    const QString day = QString::number(date.day());
    return {day, day.size() == 1 ? 10 : 9};
}

// Tab

NetEaseRecommendTab::NetEaseRecommendTab(NetEaseMusicHomeProvider *home, QWidget *parent)
    : NetEaseRefreshableTab(parent)
    , m_home(home)
{
    setObjectName(QStringLiteral("netease-recommend-tab"));
    m_scroll = NetEaseTabSupport::verticalScroll(this);
    m_stateView = spinnerOrList(this, m_scroll);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &NetEaseRecommendTab::refresh);
    if (m_home)
        connect(m_home, &NetEaseMusicHomeProvider::changed, this, &NetEaseRecommendTab::rebuild);
    // Shows what the provider holds already, since changed tells only of later updates. The scroll
    // area and state view must exist by now.
    rebuild();
    // The last section ends at the top of the bottom chrome.
    ScrollEndInset::follow(this, [this](int inset) {
        m_endRoom = inset;
        if (m_content && m_content->layout()) {
            const QMargins m = m_content->layout()->contentsMargins();
            m_content->layout()->setContentsMargins(m.left(), m.top(), m.right(), inset);
        }
    });
}

void NetEaseRecommendTab::refresh()
{
    NetEaseTabSupport::refreshHome(m_pull, m_home, m_reloader, QStringLiteral("[NetEaseRecommendTab] refresh"));
}

// Apart from the spinner case, each call makes the whole content anew. The quick row is always
// part of it, thanks to the fallback cards, while the other sections appear only when their lists
// have cards.
void NetEaseRecommendTab::rebuild()
{
    const bool loading = m_home && m_home->isLoading();
    const auto empty = [](const QList<NetEaseCard> &cards) { return cards.isEmpty(); };
    const bool allEmpty = !m_home
                          || (empty(m_home->quickCards()) && empty(m_home->heartSongs()) && empty(m_home->recommendPlaylists())
                              && empty(m_home->artists()) && empty(m_home->toplists()) && empty(m_home->albumCards())
                              && empty(m_home->radarCards()));
    // The spinner needs both conditions: a reload with anything on hand keeps showing it, and an
    // empty result that is no longer loading shows the fallback cards.
    if (loading && allEmpty) {
        m_shown = QStringLiteral("loading");
        m_stateView->showSpinner();
        return;
    }
    // The position is read from the old content and set on the new one after endList, so an update
    // in the background does not move the reader to the top.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    const S &s = S::of(this);
    const NetEaseStyle &style = NetEaseStyle::current();
    auto *content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 6, 14, m_endRoom);
    column->setSpacing(0);

    auto *quickRow = new QWidget(content);
    quickRow->setObjectName(QStringLiteral("netease-quick-row"));
    auto *quick = new QHBoxLayout(quickRow);
    quick->setContentsMargins(0, 0, 0, 0);
    quick->setSpacing(10);
    // The closure copies the card, because the list it comes from lives only for this loop. Equal
    // stretch gives the cards equal widths.
    for (const NetEaseCard &card : quickCardsFor(m_home ? m_home->quickCards() : QList<NetEaseCard>(), this))
        quick->addWidget(new QuickCard(card, [this, card] { onQuickCardTap(card); }, quickRow), 1);
    column->addWidget(quickRow);

    // Adds the gap, header and body of one section. A section with onHeader also gets a header
    // that can be tapped; only the recommended playlists use that.
    const auto section = [&](const QString &title, QWidget *body, std::function<void()> onHeader = {}) {
        column->addSpacing(20);
        QWidget *header = sectionHeader(title, content, bool(onHeader));
        if (onHeader) {
            // An event filter catches the tap without a header class of its own. The header is its
            // parent, so the filter goes when the header does, at the next rebuild at the latest
            // if endList drops the old content.
            struct HeaderTap : QObject {
                std::function<void()> tap;
                bool eventFilter(QObject *, QEvent *event) override
                {
                    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                        tap();
                        return true;
                    }
                    return false;
                }
            };
            auto *filter = new HeaderTap;
            filter->setParent(header);
            filter->tap = std::move(onHeader);
            header->installEventFilter(filter);
        }
        column->addWidget(header);
        column->addSpacing(12);
        column->addWidget(body);
    };
    // The type of open is left free, so a shelf can be connected to a member function or, as for
    // albums, to a lambda that adds an argument.
    const auto strip = [&](NetEaseCardStrip::Kind kind, const QList<NetEaseCard> &cards, auto open) {
        auto *shelf = new NetEaseCardStrip(kind, content);
        shelf->setCards(cards);
        connect(shelf, &NetEaseCardStrip::cardActivated, this, open);
        return shelf;
    };
    if (m_home && !m_home->heartSongs().isEmpty()) {
        auto *pages = new HeartPages(content);
        for (const QList<NetEaseCard> &group : heartPages(m_home->heartSongs())) {
            // Created without a parent; addPage makes it a child of the pages' inner widget.
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("netease-heart-page"));
            auto *list = new QVBoxLayout(page);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(8);
            for (const NetEaseCard &card : group)
                list->addWidget(new HeartSongCard(card, [this, card] { playSong(card); }, [this, card] { openSongSheet(card); }, page));
            list->addStretch(1);
            pages->addPage(page);
        }
        section(s.neteaseSectionHeartSongs(), pages);
    }
    if (m_home && !m_home->recommendPlaylists().isEmpty())
        section(s.neteaseSectionRecommendedPlaylists(),
                strip(NetEaseCardStrip::Kind::square, m_home->recommendPlaylists(), &NetEaseRecommendTab::openPlaylistDetail),
                [this] { openRecommendPlaylistCollection(); });
    if (m_home && !m_home->artists().isEmpty())
        section(s.neteaseSectionRecommendedArtists(), strip(NetEaseCardStrip::Kind::artist, m_home->artists(), &NetEaseRecommendTab::openArtistDetail));
    if (m_home && !m_home->toplists().isEmpty())
        section(s.neteaseSectionRankingFeatured(), strip(NetEaseCardStrip::Kind::toplist, m_home->toplists(), &NetEaseRecommendTab::openToplistDetail));
    if (m_home && !m_home->albumCards().isEmpty())
        section(s.neteaseSectionHotAlbums(),
                strip(NetEaseCardStrip::Kind::album, m_home->albumCards(), [this](const NetEaseCard &card) { openAlbumDetail(card, false); }));
    if (m_home && !m_home->radarCards().isEmpty())
        section(m_home->radarTitle(), strip(NetEaseCardStrip::Kind::radar, m_home->radarCards(), &NetEaseRecommendTab::openPlaylistDetail));
    // Cleared at each rebuild, so an old error does not outlive the load that follows it.
    m_errorLine.clear();
    m_shown = allEmpty ? QStringLiteral("fallback") : QStringLiteral("sections");
    // The error is shown only when there is nothing else to show; with any list filled, a failed
    // reload leaves the page without a message. It stands below the quick cards, and the state
    // stays "fallback".
    if (!loading && allEmpty && m_home && m_home->errorMessage()) {
        m_errorLine = localizedUiText(this, *m_home->errorMessage());
        column->addSpacing(20);
        QLabel *error = label(m_errorLine, 14, QFont::Normal, style.errorText, content);
        error->setObjectName(QStringLiteral("netease-recommend-error"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        column->addWidget(error);
    }
    m_content = content;
    NetEaseTabSupport::endList(m_scroll, content, column);
    m_scroll->verticalScrollBar()->setValue(scrollValue);
    m_stateView->showContent();
}

// Actions

void NetEaseRecommendTab::onQuickCardTap(const NetEaseCard &card)
{
    // Starts the coroutine and returns at once. The coroutine takes the card by value, so it does
    // not matter that the caller's card may be gone before the fetch answers.
    runDetached(_onQuickCardTapInternal(card), QStringLiteral("[NetEaseRecommendTab] quick card"));
}

// The daily card just opens its page. The heart card and any other kind first fetch songs, keep
// the playable ones and play them as one collection.
QCoro::Task<> NetEaseRecommendTab::_onQuickCardTapInternal(NetEaseCard card)
{
    // The fetch can outlast the tab. After the co_await, the tab must be used only once this
    // pointer has been tested.
    QPointer<NetEaseRecommendTab> self(this);
    const QString kind = card.resourceType.trimmed().toLower();
    if (kind == QLatin1String("daily_song_rec")) {
        openAlbumDetail(card, true);
        co_return;
    }
    // A failure of the fetch or the play is logged and answered like a refusal; it never
    // reaches the screen as an uncaught error.
    const ServiceResult<QList<NetEaseCard>> fetched =
        co_await (kind == QLatin1String("user_like") ? _homeService().getQuickHeartModeSongs() : _homeService().getPrivateRoamSongs());
    if (!fetched) {
        logUncaught(QStringLiteral("quick card play"), fetched.failure().message);
        if (self)
            ServiceFailureRoute::showActionFailure(self, fetched.failure(), S::of(self).neteasePlayFailed());
        co_return;
    }
    QList<NetEaseCard> playable;
    // Entries that are not songs or have no usable id are dropped before playing. The filter
    // touches no member, which is why the test of self can wait until after it.
    for (const NetEaseCard &song : fetched.value())
        if (song.resourceType.trimmed().toLower() == QLatin1String("song") && !NetEaseMusicDeviceControlService::resolveSongIdFromCard(song).isEmpty())
            playable.append(song);
    if (!self)
        co_return;
    if (playable.isEmpty()) {
        ToastUtils::show(self, S::of(self).neteaseNoPlayableContent());
        co_return;
    }
    // Serves as the category and also as the source id when the card offers none: a heart card
    // without ids plays with "heart_mode" for both.
    const QString category = kind == QLatin1String("user_like") ? QStringLiteral("heart_mode") : QStringLiteral("private_roam");
    NetEaseMusicDeviceControlService::CollectionOptions options;
    options.sourceCategory = category;
    options.sourceCoverUrl = card.coverUrl.trimmed();
    options.sourceId = resolveRecommendSourceId(card, category);
    options.sourceTitle = card.title.trimmed();
    options.sourceSubtitle = card.subtitle.value_or(QString()).trimmed();
    // The check gets the tab through a QPointer, which turns null if the tab is destroyed in the
    // meantime.
    options.shouldAppendOnPlayFailure = NetEaseDetailRules::playCheck(QPointer<QWidget>(this), songArtistOf);
    co_await NetEasePageKit::tellPlayAnswer(this, NetEaseMusicDeviceControlService::instance().playCollectionFromSourceWithVersionMode(playable, options), false,
                                            [](const QString &error) { logUncaught(QStringLiteral("quick card play"), error); });
}

void NetEaseRecommendTab::playSong(const NetEaseCard &card)
{
    runDetached(_playSongInternal(card), QStringLiteral("[NetEaseRecommendTab] heart song"));
}

// Plays one heart song with the whole heart list as its setting, not just the page of three it was
// tapped on. All members are read before the co_await; a wait put ahead of them would need the
// guard used in _onQuickCardTapInternal.
QCoro::Task<> NetEaseRecommendTab::_playSongInternal(NetEaseCard card)
{
    const QString songId = NetEaseMusicDeviceControlService::resolveSongIdFromCard(card);
    LogUtils::d(QStringLiteral("[NetEaseRecommendTab] heart song tap -> title=") + card.title + QStringLiteral(", resourceType=")
                + card.resourceType + QStringLiteral(", cardId=") + card.id + QStringLiteral(", extSongId=") + card.extSongId.value_or(QString())
                + QStringLiteral(", resolvedSongId=") + songId);
    if (songId.isEmpty()) {
        LogUtils::d(QStringLiteral("[NetEaseRecommendTab] skip play: empty songId for title=") + card.title);
        co_return;
    }
    // A bare card stands in when the provider has no heart card. It has no extSongId, so its
    // source id becomes "love_song" unless a default id is set on the card.
    NetEaseCard heart;
    heart.resourceType = QStringLiteral("user_like");
    QList<NetEaseCard> songs;
    if (m_home) {
        for (const NetEaseCard &quick : m_home->quickCards()) {
            if (quick.resourceType.trimmed().toLower() == QLatin1String("user_like")) {
                heart = quick;
                break;
            }
        }
        // Taken as a copy at the time of the tap, so a provider update during playback setup does
        // not change the list passed on.
        songs = m_home->heartSongs();
    }
    const QString sourceId = resolveRecommendSourceId(heart, QStringLiteral("love_song"));
    co_await NetEasePageKit::tellPlayAnswer(this,
                                            NetEaseMusicDeviceControlService::instance().playHeartSongFromSnapshot(card, songs, sourceId,
                                                                                                                  S::of(this).neteaseSectionHeartSongs()),
                                            true, [](const QString &error) { logUncaught(QStringLiteral("heart song play"), error); },
                                            QStringLiteral("[NetEaseRecommendTab] heart song play response -> "));
}

void NetEaseRecommendTab::openSongSheet(const NetEaseCard &card)
{
    // Uses the same id and artist rules as playing, so the sheet concerns the same song the tap
    // would start.
    NetEaseSongRoutes::showSongSheet(this, card.title, songArtistOf(card), card.coverUrl, NetEaseMusicDeviceControlService::resolveSongIdFromCard(card));
}

// Serves both the recommended playlists and the radar shelf.
void NetEaseRecommendTab::openPlaylistDetail(const NetEaseCard &card)
{
    AppNavigator::push(this, [card] { return new NetEasePlaylistDetailPage(card, std::nullopt, false); });
}

// The daily quick card passes true for daily, the hot albums shelf false.
void NetEaseRecommendTab::openAlbumDetail(const NetEaseCard &card, bool daily)
{
    AppNavigator::push(this, [card, daily] { return new NetEaseAlbumDetailPage(card, daily); });
}

void NetEaseRecommendTab::openArtistDetail(const NetEaseCard &card)
{
    AppNavigator::push(this, [card] { return new NetEaseArtistDetailPage(card); });
}

void NetEaseRecommendTab::openToplistDetail(const NetEaseCard &card)
{
    AppNavigator::push(this, [card] { return new NetEaseToplistDetailPage(card); });
}

// Reached from the header of the recommended playlists, not from one of their cards.
void NetEaseRecommendTab::openRecommendPlaylistCollection()
{
    AppNavigator::push(this, [] { return new NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType::recommend, 0); });
}
