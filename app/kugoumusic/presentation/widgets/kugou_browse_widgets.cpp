/*
 * Builds the pieces the browse and list pages are put together from: the picture hero, section
 * headers, the looks of empty, error and loading states, sideways strips of song columns and album
 * cards, and the frame of a list page. The strips rebuild their children when they get new data
 * and place them again on every resize; a child's signal is passed on with its index in the whole
 * list. Drawn parts keep their source text and translate it while painting. Positions are worked
 * out left to right and mirrored by hand for right-to-left layouts.
 */
#include "kugoumusic/presentation/widgets/kugou_browse_widgets.h"
#include "kugoumusic/presentation/pages/kugou_header_icon_button.h"
#include "kugoumusic/presentation/widgets/kugou_album_card_strip.h"
#include "kugoumusic/presentation/widgets/kugou_browse_album_card.h"
#include "kugoumusic/presentation/widgets/kugou_browse_hero.h"
#include "kugoumusic/presentation/widgets/kugou_browse_section_header.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_progress_ring.h"
#include "kugoumusic/presentation/widgets/kugou_resize_host.h"
#include "kugoumusic/presentation/widgets/kugou_song_columns_strip.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/content_column.h"

#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kColumnMax = ContentColumn::kMaxWidth;

} // namespace

// Both parts are trimmed and empty ones dropped, so the separator stands only between two real
// parts: " A " and "2019" with "/" give "A/2019", while an empty singer gives just "2019". With
// neither, a fixed fallback word is returned untranslated; the album card translates its subtitle
// when it paints.
QString kugouAlbumSubtitle(const QString &singerName, const QString &publishYear, const QString &separator)
{
    QStringList parts;
    for (const QString &part : {singerName.trimmed(), publishYear.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.isEmpty() ? QStringLiteral("专辑") : parts.join(separator);
}

// Hero

KugouBrowseHero::KugouBrowseHero(bool withFollow, QWidget *parent)
    : QWidget(parent)
    , m_top(KugouColors::fallbackTop)
    , m_bottom(KugouColors::fallbackLow)
    , m_loader(this)
{
    setObjectName(QStringLiteral("kugou-browse-hero"));
    setFixedHeight(kHeight);
    const S &s = S::of(this);
    m_back = new KugouHeaderIconButton(QStringLiteral("back"), s.remoteControlBack(), 40, this);
    connect(m_back, &KugouHeaderIconButton::clicked, this, &KugouBrowseHero::backRequested);
    // Without the follow button m_follow stays null, which setFollowed and place both check before
    // using it.
    if (withFollow) {
        m_follow = new KugouHeaderIconButton(QStringLiteral("favorite"), localizedUiText(this, QStringLiteral("收藏")), 40, this);
        connect(m_follow, &KugouHeaderIconButton::clicked, this, &KugouBrowseHero::followRequested);
    }
    m_play = new KugouHeaderIconButton(QStringLiteral("play_all"), localizedUiText(this, QStringLiteral("播放全部")), 48, this);
    connect(m_play, &KugouHeaderIconButton::clicked, this, &KugouBrowseHero::playRequested);
    m_title = kugouDetailLabel(QString(), 28, QFont::Bold, Qt::white, this);
    m_title->setObjectName(QStringLiteral("kugou-hero-title"));
    m_subtitle = kugouDetailLabel(QString(), 13, QFont::Normal, QColor(255, 255, 255, 190), this);
    m_subtitle->setObjectName(QStringLiteral("kugou-hero-subtitle"));
}

void KugouBrowseHero::setContent(const QString &title, const QString &subtitle, const QString &imagePath)
{
    // The whole title is kept as a property because place() writes a shortened one into the label.
    // Shortening the label's own text again would never bring back the cut letters when the hero
    // grows wider.
    m_title->setProperty("fullText", title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    // Only the picture is painted by the hero itself, so a new path is what needs update(); the
    // labels repaint on their own.
    if (imagePath != m_imagePath) {
        m_imagePath = imagePath;
        update();
    }
    // Needed even at an unchanged size: the new title has to be shortened, and a subtitle that
    // comes or goes moves the title.
    place();
}

void KugouBrowseHero::setFallbackColors(quint32 top, quint32 bottom)
{
    m_top = top;
    m_bottom = bottom;
    update();
}

void KugouBrowseHero::setFollowed(bool followed)
{
    if (m_follow)
        m_follow->setIcon(followed ? QStringLiteral("favorite_filled") : QStringLiteral("favorite"));
}

// Places the children by hand, as the hero has no layout. It reads the full title and the
// subtitle's visibility, so it must run after either changes as well as on a resize.
void KugouBrowseHero::place()
{
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Turns a left-to-right x into the mirrored one: in a hero 400 wide, a 40 px button at 8 lands
    // at 400 - 8 - 40 = 352.
    auto mirrored = [&](int x, int width) { return rtl ? w - x - width : x; };
    m_back->move(mirrored(8, m_back->width()), 10);
    // Adds up the width the buttons take from the text. With a 48 px play button and a 40 px
    // follow button this is 64 + 48 = 112, so a hero 400 wide leaves 400 - 16 - 112 - 8 = 264 for
    // the title.
    int buttons = m_play->width() + 16;
    m_play->move(mirrored(w - 16 - m_play->width(), m_play->width()), kHeight - 28 - m_play->height());
    if (m_follow) {
        buttons += m_follow->width() + 8;
        // The follow button ends 4 px higher than the play button, so that heights of 40 and 48
        // share one centre line, at 376 of the 428.
        m_follow->move(mirrored(w - 16 - m_play->width() - 8 - m_follow->width(), m_follow->width()), kHeight - 32 - m_follow->height());
    }
    // The floor of 60 keeps the width positive in a very narrow hero, where the subtraction could
    // fall below zero.
    const int textWidth = qMax(60, w - 16 - buttons - 8);
    const QString full = m_title->property("fullText").toString();
    m_title->setText(m_title->fontMetrics().elidedText(full, Qt::ElideRight, textWidth));
    const int titleHeight = m_title->fontMetrics().height() + 4;
    const int subtitleHeight = m_subtitle->isVisible() ? m_subtitle->fontMetrics().height() + 2 : 0;
    // The text is stacked upwards from this line at 400. A subtitle 20 high starts at 380, and a
    // title 40 high then starts at 380 - 4 - 40 = 336; without a visible subtitle both its height
    // and the gap of 4 drop out and the title starts at 360.
    const int bottom = kHeight - 28;
    m_subtitle->setGeometry(mirrored(16, textWidth), bottom - subtitleHeight, textWidth, subtitleHeight);
    m_title->setGeometry(mirrored(16, textWidth), bottom - subtitleHeight - (subtitleHeight ? 4 : 0) - titleHeight, textWidth, titleHeight);
}

void KugouBrowseHero::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void KugouBrowseHero::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Asked for on every paint, at the current size and pixel ratio. As long as the answer is a
    // null image, the gradient and texture below stand in for it.
    const QImage picture = m_loader.picture(m_imagePath, size(), devicePixelRatioF());
    if (!picture.isNull()) {
        kugouDrawCovering(p, r, picture);
    } else {
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, QColor::fromRgba(m_top));
        fill.setColorAt(1, QColor::fromRgba(m_bottom));
        p.fillRect(r, fill);
        // Static, so the SVG is parsed once, at the first paint that needs it, and shared by all
        // heroes.
        static QSvgRenderer texture(QStringLiteral(":/assets/images/kugou_icons/hero_texture.svg"));
        const double tile = 120;
        p.setOpacity(0.5);
        // The last row and column of tiles may run past the hero; the painter clips them at the
        // widget's edge.
        for (double y = 0; y < r.height(); y += tile)
            for (double x = 0; x < r.width(); x += tile)
                texture.render(&p, QRectF(x, y, tile, tile));
        // The opacity has to be back at 1 here, or the shade below would be drawn at half strength
        // over the fallback and at full strength over a picture.
        p.setOpacity(1);
    }
    // Laid over picture and fallback alike: it thins from alpha 60 at the top to 20 at 45 % of the
    // height, then runs into the page's background colour.
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 60));
    shade.setColorAt(0.45, QColor(0, 0, 0, 20));
    shade.setColorAt(1, QColor::fromRgba(KugouColors::background));
    p.fillRect(r, shade);
}

// Section header and empty view

KugouBrowseSectionHeader::KugouBrowseSectionHeader(const QString &title, bool chevron, QWidget *parent)
    : KugouTapTarget(parent)
    , m_title(title)
    , m_chevron(chevron)
{
    setObjectName(QStringLiteral("kugou-section-header"));
    setFixedHeight(28);
    setAccessibleName(localizedUiText(this, title));
    // The same flag answers takesTaps, so a header without a chevron gets neither the hand cursor
    // nor keyboard focus, and Tab passes it by.
    if (chevron) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void KugouBrowseSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = pixelFont(font(), 18, QFont::Bold);
    p.setFont(f);
    p.setPen(hovered() || FocusFrame::shows(this) ? QColor::fromRgba(KugouColors::gold) : QColor(Qt::white));
    // Translated on each paint from the stored title, so a repaint after a language change shows
    // the new words.
    const QString text = localizedUiText(this, m_title);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int textWidth = p.fontMetrics().horizontalAdvance(text);
    const QRect textRect = rtl ? QRect(width() - textWidth, 0, textWidth, height()) : QRect(0, 0, textWidth, height());
    // AlignAbsolute stops Qt from swapping left and right itself in a right-to-left layout; the
    // side is already chosen here, and a second swap would undo it.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text);
    if (!m_chevron)
        return;
    p.setPen(QPen(QColor(255, 255, 255, 160), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The chevron's centre lies 14 px past the text, and dx turns its tip. After a text 100 wide
    // the tip is at 117; mirrored in a header 300 wide, the centre is at 186 and the tip at 183.
    const double x = rtl ? width() - textWidth - 14 : textWidth + 14;
    const double y = height() / 2.0;
    const double dx = rtl ? -3 : 3;
    p.drawPolyline(QPolygonF({QPointF(x - dx, y - 5), QPointF(x + dx, y), QPointF(x - dx, y + 5)}));
}

// Describes the small inline box as data and callbacks, for a StateView to build from. The label
// is made as a child of the given parent, which therefore owns it.
StateViewLook kugouStateLook()
{
    StateViewLook look;
    look.objectName = QStringLiteral("kugou-inline-empty");
    look.height = 72;
    look.retranslates = true;
    look.namedByText = true;
    look.empty.margins = QMargins();
    look.empty.text = [](QWidget *parent) {
        auto *label = new QLabel(parent);
        label->setAlignment(Qt::AlignCenter);
        QFont f;
        f.setPixelSize(14);
        label->setFont(f);
        setTextColour(label, QColor::fromRgba(KugouColors::grey));
        return label;
    };
    look.backdrop = [](QPainter &p, const QWidget *view) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 14));
        p.drawRoundedRect(QRectF(view->rect()), 12, 12);
    };
    return look;
}

// The look of a whole page's states, used by KugouListPageFrame. Error and empty share margins,
// spacing and the text label, but only the error part gets a retry button, which setState there
// relies on; loading shows a ring alone.
StateViewLook kugouDetailStateLook()
{
    const auto text = [](QWidget *parent) {
        QLabel *label = kugouDetailLabel(QString(), 14, QFont::Normal, QColor::fromRgba(KugouColors::grey), parent);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    // Only paintEvent is overridden, with no signals or slots of its own. That lets the class stay
    // local to the function, where Q_OBJECT could not be used.
    class Retry : public KugouEnterButton {
    public:
        using KugouEnterButton::KugouEnterButton;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor::fromRgba(KugouColors::gold), FocusFrame::shows(this) ? 2 : 1));
            p.setBrush(underMouse() ? QColor(255, 210, 166, 30) : Qt::transparent);
            // The inset of 1 leaves room for the 2 px focus line. The radius shrinks with it: at
            // height 36 the box is 34 high and the radius 17, which still makes full half circles
            // at the ends.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
            QFont f = font();
            f.setPixelSize(14);
            p.setFont(f);
            p.setPen(QColor::fromRgba(KugouColors::gold));
            p.drawText(rect(), Qt::AlignCenter, text());
        }
    };
    StateViewLook look;
    look.objectName = QStringLiteral("kugou-detail-status");
    look.retranslates = true;
    look.error.margins = look.empty.margins = QMargins(24, 48, 24, 48);
    look.error.spacing = look.empty.spacing = 16;
    look.error.text = look.empty.text = text;
    look.error.retry = [](QWidget *parent) {
        auto *retry = new Retry(parent);
        retry->setObjectName(QStringLiteral("kugou-status-button"));
        retry->setFixedSize(120, 36);
        retry->setCursor(Qt::PointingHandCursor);
        retry->setFocusPolicy(Qt::StrongFocus);
        retry->setAttribute(Qt::WA_Hover);
        retry->setText(localizedUiText(parent, QStringLiteral("重试")));
        retry->setAccessibleName(retry->text());
        return retry;
    };
    // A function and not a fixed string, so the words are looked up afresh each time it is called
    // for a view.
    look.error.retryText = [](const QWidget *view) { return localizedUiText(view, QStringLiteral("重试")); };
    look.loading.margins = QMargins();
    look.loading.picture = [](QWidget *parent) {
        auto *ring = new KugouProgressRing(parent);
        ring->setFixedSize(36, 36);
        return ring;
    };
    look.loading.pictureAlignment = Qt::AlignHCenter;
    return look;
}

// Song columns

KugouSongColumnsStrip::KugouSongColumnsStrip(QWidget *parent)
    : KugouCardRow(parent)
{
    setObjectName(QStringLiteral("kugou-song-columns"));
    setFixedHeight(kHeight);
    m_inner = new QWidget(this);
    holdTransparent(m_inner);
}

// Splits the songs into columns of three, the last taking what is left: 7 songs give 3, 3, 1. No
// songs give an empty list, and so no columns.
QList<int> KugouSongColumnsStrip::groupSizes(int songCount)
{
    QList<int> sizes;
    for (int start = 0; start < songCount; start += 3)
        sizes.append(qMin(3, songCount - start));
    return sizes;
}

// Replaces all columns. The old ones are destroyed at once, so no pointer to a column may be kept
// across this call.
void KugouSongColumnsStrip::setSongs(const QList<KugouSongRowsView::Row> &rows)
{
    qDeleteAll(m_columns);
    m_columns.clear();
    int start = 0;
    for (int count : groupSizes(int(rows.size()))) {
        auto *column = new KugouSongRowsView(KugouSongRowsView::Style::playlist, m_inner);
        column->setRows(rows.mid(start, count));
        // start is captured by value, since the loop goes on changing it. It turns a column's own
        // row into the song's index: row 1 of the second column is reported as 3 + 1 = 4.
        connect(column, &KugouSongRowsView::tapped, this, [this, start](int i) { Q_EMIT tapped(start + i); });
        connect(column, &KugouSongRowsView::moreRequested, this, [this, start](int i) { Q_EMIT moreRequested(start + i); });
        // A child made after its parent is already on screen stays hidden until it is shown
        // explicitly.
        column->show();
        m_columns.append(column);
        start += count;
    }
    layoutColumns();
}

void KugouSongColumnsStrip::layoutColumns()
{
    const int available = viewport()->width();
    // Each column leaves 36 px free, so the edge of the next one shows and hints at scrolling: a
    // viewport of 400 gives columns of 364, then a gap of 10 and 26 px of the next. A viewport of
    // 36 or less is used whole, which keeps the width from going negative.
    const int columnWidth = available > 36 ? available - 36 : available;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The gap after the last column is taken off again: two columns of 364 need 2 * 374 - 10 =
    // 738. With no columns this would be -10, hence the floor of 0.
    const int total = qMax(0, int(m_columns.size()) * (columnWidth + 10) - 10);
    m_inner->setFixedSize(qMax(total, available), kHeight - 6);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int x = i * (columnWidth + 10);
        // Right to left, the first column goes to the right end: within 738, column 0 is at 374
        // and column 1 at 0.
        m_columns[i]->setGeometry(rtl ? m_inner->width() - x - columnWidth : x, 0, columnWidth, m_columns[i]->height());
    }
}


void KugouSongColumnsStrip::resizeEvent(QResizeEvent *event)
{
    KugouCardRow::resizeEvent(event);
    layoutColumns();
}

// Album cards

KugouBrowseAlbumCard::KugouBrowseAlbumCard(const KugouAlbumCardData &album, QWidget *parent)
    : KugouTapTarget(parent)
    , m_album(album)
    , m_loader(this)
{
    setObjectName(QStringLiteral("kugou-album-card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(album.title);
}

void KugouBrowseAlbumCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width();
    // The cover is as high as the card is wide, and the text hangs below it. On a card 140 wide
    // the title takes 148 to 168 and the subtitle 170 to 188, within the 196 that
    // heightForCardWidth gives.
    const QRectF cover(0, 0, s, s);
    KugouCoverSpec spec;
    spec.title = m_album.title;
    spec.imageSource = m_album.coverUrl;
    spec.label = m_album.title;
    spec.disc = true;
    spec.radius = 12;
    // Only network addresses go through the loader. For others the picture stays null, and the
    // cover painter has just spec.imageSource to go by.
    const QImage picture = isKugouNetworkImage(m_album.coverUrl) ? m_loader.image(m_album.coverUrl.trimmed(), cover.size().toSize()) : QImage();
    KugouMusicGeneratedCover::paint(p, cover, spec, picture, devicePixelRatioF());
    if (hovered() || FocusFrame::shows(this)) {
        // One rounded box serves both states: focus alone draws the gold line over a fully clear
        // fill, hover alone the pale fill without a line, and both together draw both.
        p.setPen(FocusFrame::shows(this) ? QPen(QColor::fromRgba(KugouColors::gold), 2) : Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, hovered() ? 24 : 0));
        p.drawRoundedRect(cover.adjusted(1, 1, -1, -1), 12, 12);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment side = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    QFont f = pixelFont(font(), 14, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255));
    // A title of nothing but spaces would leave a gap under the cover, so a dash is drawn instead.
    const QString title = m_album.title.trimmed().isEmpty() ? QStringLiteral("-") : m_album.title;
    p.drawText(QRectF(0, s + 8, s, 20), side | Qt::AlignVCenter, p.fontMetrics().elidedText(title, Qt::ElideRight, int(s)));
    f = pixelFont(f, 12);
    p.setFont(f);
    p.setPen(QColor::fromRgba(KugouColors::grey));
    // The subtitle may be the fallback word of kugouAlbumSubtitle, which comes untranslated.
    const QString subtitle = localizedUiText(this, m_album.subtitle);
    p.drawText(QRectF(0, s + 30, s, 18), side | Qt::AlignVCenter, p.fontMetrics().elidedText(subtitle, Qt::ElideRight, int(s)));
}

void KugouBrowseAlbumCard::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event ends it here. Ignored, it would travel on to the parent widgets, and a
    // right-click on a card could open something of theirs.
    event->accept();
}

KugouAlbumCardStrip::KugouAlbumCardStrip(QWidget *parent)
    : KugouCardRow(parent)
{
    setObjectName(QStringLiteral("kugou-album-strip"));
    m_inner = new QWidget(this);
    holdTransparent(m_inner);
}

void KugouAlbumCardStrip::setAlbums(const QList<KugouAlbumCardData> &albums)
{
    // The cards are built anew for each list, and the old ones are gone at once. Each new card
    // reports its place in this list through the captured i.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (int i = 0; i < albums.size(); ++i) {
        auto *card = new KugouBrowseAlbumCard(albums.at(i), m_inner);
        connect(card, &KugouBrowseAlbumCard::tapped, this, [this, i] { Q_EMIT tapped(i); });
        card->show();
        m_cards.append(card);
    }
    layoutCards();
}

void KugouAlbumCardStrip::layoutCards()
{
    // Before the first layout the viewport may have no width yet, so the strip's own width is
    // used.
    const int available = viewport()->width() > 0 ? viewport()->width() : width();
    const int w = cardWidthFor(available);
    const int h = KugouBrowseAlbumCard::heightForCardWidth(w);
    // The strip's height follows from its width through the card's: cards 140 wide are 196 high
    // and make a strip of 200. This is why it is set on every layout and not once in the
    // constructor.
    setFixedHeight(h + 4);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Three cards of 140 with gaps of 12 need 3 * 152 - 12 = 444; no cards give 0, and the inner
    // widget is then just as wide as the view.
    const int total = qMax(0, int(m_cards.size()) * (w + 12) - 12);
    m_inner->setFixedSize(qMax(total, available), h);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int x = i * (w + 12);
        m_cards[i]->setGeometry(rtl ? m_inner->width() - x - w : x, 0, w, h);
    }
}


void KugouAlbumCardStrip::resizeEvent(QResizeEvent *event)
{
    KugouCardRow::resizeEvent(event);
    layoutCards();
}

// List page frame

KugouListPageFrame::KugouListPageFrame(bool withSort, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-list-frame"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(kColumnMax);
    outer->addWidget(m_column);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(m_column);
    header->setFixedHeight(52);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(8, 0, 8, 0);
    auto *back = new KugouHeaderIconButton(QStringLiteral("back"), S::of(this).remoteControlBack(), 40, header);
    connect(back, &KugouHeaderIconButton::clicked, this, &KugouListPageFrame::backRequested);
    line->addWidget(back);
    m_title = kugouDetailLabel(QString(), 17, QFont::Bold, Qt::white, header);
    m_title->setObjectName(QStringLiteral("kugou-list-title"));
    m_title->setAlignment(Qt::AlignCenter);
    line->addWidget(m_title, 1);
    if (withSort) {
        m_sort = new KugouHeaderIconButton(QStringLiteral("sequence"), localizedUiText(this, QStringLiteral("排序方式")), 40, header);
        connect(m_sort, &KugouHeaderIconButton::clicked, this, &KugouListPageFrame::sortRequested);
        line->addWidget(m_sort);
    } else {
        // Takes the sort button's place, as wide as the back button on the other side, so that the
        // title stays centred.
        line->addSpacing(40);
    }
    column->addWidget(header);

    m_scroll = new QScrollArea(m_column);
    m_scroll->setObjectName(QStringLiteral("kugou-list-scroll"));
    kugouDarkScrollArea(m_scroll);
    auto *body = new QWidget(m_scroll);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(16, 12, 16, 104);
    m_body->setSpacing(10);
    // The body's order is fixed: status at 0, the page's content at 1 once setContent brings it,
    // then the small spinner and the stretch. Anything added before the status would make
    // setContent insert in the wrong place.
    m_status = new StateView(kugouDetailStateLook(), nullptr, StateView::Shown::empty, body);
    // The ring is made by the look's loading.picture, so it is looked up by type among the view's
    // children; findChild answers null when there is none.
    m_spinner = m_status->findChild<KugouProgressRing *>();
    connect(m_status, &StateView::retryTapped, this, &KugouListPageFrame::retryRequested);
    m_body->addWidget(m_status);
    m_moreSpinner = new KugouProgressRing(body);
    m_moreSpinner->setFixedSize(24, 24);
    m_body->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    m_body->addStretch(1);
    // setWidget hands the body to the scroll area and switches its autoFillBackground on, so
    // switching that off has to come afterwards.
    m_scroll->setWidget(body);
    // The scroll area fills its widget; the page's backdrop shows through instead.
    body->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &KugouListPageFrame::refreshRequested);
    // Fires on every scroll step within 220 px of the end, not once: with a maximum of 1000, each
    // change to 780 or more emits nearEnd, so the receiver must bear repeats. A list too short to
    // scroll changes no value and emits nothing from here.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum() - 220)
            Q_EMIT nearEnd();
    });
    // Comes last because setState uses the status view and the small spinner made above.
    setState({});
}

void KugouListPageFrame::setTitle(const QString &title)
{
    m_titleText = title;
    m_title->setText(localizedUiText(this, title));
}

// Puts the page's content between the status and the small spinner. Its visibility is left to the
// next setState.
void KugouListPageFrame::setContent(QWidget *content)
{
    m_content = content;
    content->setParent(m_scroll->widget());
    m_body->insertWidget(1, content);
}

// Items win over everything: once there are any, the content stays visible through a reload or a
// failure and the status is hidden. Without items the order is loading, then failure, then empty,
// so a retry that is loading shows the ring and not the old error.
void KugouListPageFrame::setState(const State &state)
{
    const bool spinner = state.loading && !state.hasItems;
    const bool failed = !spinner && state.failure && !state.hasItems;
    const bool empty = !spinner && !failed && !state.hasItems;
    if (spinner)
        m_status->showSpinner();
    else if (failed)
        m_status->showError(*state.failure);
    else if (empty && state.emptyHasRetry)
        m_status->showError(state.emptyText); // the box with the retry
    else if (empty)
        m_status->showEmpty(state.emptyText);
    m_status->setVisible(!state.hasItems);
    if (m_content)
        m_content->setVisible(state.hasItems);
    // Independent of the states above: it stands under the items while further ones load.
    m_moreSpinner->setVisible(state.loadingMore);
}

void KugouListPageFrame::setRefreshing(bool refreshing) { m_pull->setRefreshing(refreshing); }

void KugouListPageFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the whole frame, so the strips beside the column, when the window is wider than its
    // maximum, have the page's colour too.
    p.fillRect(rect(), QColor::fromRgba(KugouColors::background));
}

void KugouListPageFrame::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
