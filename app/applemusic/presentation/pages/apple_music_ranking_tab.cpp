/*
 * Builds the ranking tab: a sideways pager of hot songs above five rows of charts, fed from one
 * ranking provider. Positions in the pager follow from two values, the current page and the pixel
 * offset it is drawn at; a drag moves the offset alone, while arrows, wheel and keys pick a page
 * and let the offset follow. Taps leave the pager as signals, and the section forwards them to
 * callbacks the tab installed. Chart data comes the other way, through rebuild() into the
 * setState() of the song block and the rows.
 */
#include "applemusic/presentation/pages/apple_music_ranking_tab.h"

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/pages/apple_music_ranking_collection_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_song_list_page.h"
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/presentation/state/apple_music_ranking_provider.h"
#include "applemusic/presentation/widgets/apple_music_card_model.h"
#include "applemusic/presentation/widgets/apple_music_card_row.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "applemusic/presentation/widgets/apple_music_state_looks.h"
#include "applemusic/presentation/widgets/apple_music_titled_section.h"
#include "core/utils/task_utils.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int kBlockGap = 32;
// Pixels the pointer must travel sideways before a press becomes a drag. At 6 or less the release
// still counts as a tap.
constexpr double kDragThreshold = 6;

// The key serves three ends: the section's object name, the lookup in sectionByKey() and the
// section key handed to the collection page.
struct ChartRow {
    const char *title;
    const char *key;
    bool circular;
};

// The order matters twice: it is the order on screen, and rebuild() pairs its lists with these
// rows by position.
constexpr ChartRow kChartRows[] = {
    {"城市排行", "ranking_city", false},
    {"艺人排行", "ranking_artists", true},
    {"每周热门100首", "ranking_weekly", false},
    {"热门歌单排行", "ranking_hot_playlists", false},
    {"热门专辑排行", "ranking_hot_albums", false},
};

} // namespace

// Pager

AppleMusicRankSongPager::AppleMusicRankSongPager(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
{
    setObjectName(QStringLiteral("apple-rank-song-pager"));
    setFixedHeight(kHeight);
    // Tracking delivers moves with no button held, which the hovered tile and the hand cursor
    // depend on.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    m_animation->setDuration(220);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Animation frames take the same path as a drag, so the arrows and the painting follow the
    // offset in both cases.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setOffset(value.toDouble()); });
    AppleMusicCardRow::styleArrows(m_back, m_forward, devicePixelRatioF());
    m_back->setObjectName(QStringLiteral("apple-pager-back"));
    m_forward->setObjectName(QStringLiteral("apple-pager-forward"));
    // The left arrow goes towards the start in a left-to-right page, towards the end otherwise.
    connect(m_back, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + (isRightToLeft() ? 1 : -1)); });
    connect(m_forward, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + (isRightToLeft() ? -1 : 1)); });
    // 33 ms gives about 30 repaints a second. The timer is only prepared here;
    // updateSpinnerTimer() decides when it runs.
    m_spinnerTimer.setInterval(33);
    connect(&m_spinnerTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // paintTile() passes this clock's elapsed time to the row painter, so it has to run before the
    // first paint.
    m_clock.start();
}

QList<QList<AppleMusicItem>> AppleMusicRankSongPager::chunks(const QList<AppleMusicItem> &songs)
{
    // Ten songs give pages of 4, 4 and 2, since mid() stops at the end of the list. An empty list
    // gives no pages.
    QList<QList<AppleMusicItem>> pages;
    for (qsizetype i = 0; i < songs.size(); i += kSlots)
        pages.append(songs.mid(i, kSlots));
    return pages;
}

void AppleMusicRankSongPager::setSongs(const QList<AppleMusicItem> &songs)
{
    // An unchanged list returns early and so keeps the covers, the rounded pictures and any page
    // turn in progress.
    if (songs == m_songs)
        return;
    m_songs = songs;
    // Both picture stores start afresh with the new songs; otherwise pictures of songs no longer
    // listed would pile up in m_rounded.
    m_covers = AppleMusicRowCovers();
    m_rounded.clear();
    // The page kept across reloads, as far as the new songs reach.
    const int last = qMax(0, pageCount() - 1);
    if (m_page > last)
        setCurrentPage(last, false);
    // Focus moves to the last song when the list shrinks below it. An empty list gives -1, which
    // stands for no focused tile.
    if (m_focused >= m_songs.size())
        m_focused = int(m_songs.size()) - 1;
    // Needed even when the page stands: setOffset() also refreshes the arrows, which depend on the
    // new page count.
    setOffset(qBound(0.0, m_page * pageWidth(), maxOffset()));
    updateSpinnerTimer();
    update();
}

void AppleMusicRankSongPager::setPlaybackProvider(AppleMusicPlaybackStateProvider *provider)
{
    if (m_provider == provider)
        return;
    // The old connection goes first, or changes of the former provider would still repaint this
    // pager. On the first call the handle is empty and disconnecting does nothing.
    disconnect(m_providerConnection);
    m_provider = provider;
    if (provider) {
        // A change can start or end the preparing state of a song, so the timer is checked along
        // with the repaint.
        m_providerConnection = connect(provider, &AppleMusicPlaybackStateProvider::changed, this, [this] {
            updateSpinnerTimer();
            update();
        });
    }
    updateSpinnerTimer();
    update();
}

// Worked out afresh on each call, not stored, so painting, tapping and the cursor agree on the
// provider's present state. An index out of range reads as idle.
AppleMusicVisualPlaybackState AppleMusicRankSongPager::visualState(int index) const
{
    if (index < 0 || index >= m_songs.size())
        return AppleMusicVisualPlaybackState::idle;
    return AppleMusicCardModel::stateFor(m_songs[index], m_provider.data());
}

QString AppleMusicRankSongPager::artworkLetters(const QString &title) { return AppleMusicRows::tileText(title, 2, true, QStringLiteral("M")); }

QString AppleMusicRankSongPager::subtitleFor(const AppleMusicItem &item)
{
    return item.subtitle.isEmpty() ? QStringLiteral("热门榜单") : item.subtitle;
}

// The offset at which the last page sits at the leading edge. At width 500 a page is 410 wide, so
// ten songs on three pages give 2 * 410 = 820.
double AppleMusicRankSongPager::maxOffset() const { return qMax(0, pageCount() - 1) * pageWidth(); }

// Clamps the page, so the arrows and the wheel may ask for one before the first or past the last.
// With no songs the target is page 0.
void AppleMusicRankSongPager::setCurrentPage(int page, bool animated)
{
    const int target = qBound(0, page, qMax(0, pageCount() - 1));
    // The page changes at once, before the offset gets there, so a second arrow click during the
    // animation counts on from the new page.
    m_page = target;
    const double to = target * pageWidth();
    m_animation->stop();
    // A hidden pager, or one already within half a pixel, jumps straight to its place instead of
    // animating.
    if (animated && isVisible() && std::abs(to - m_offset) > 0.5) {
        m_animation->setStartValue(m_offset);
        m_animation->setEndValue(to);
        m_animation->start();
    } else {
        setOffset(to);
    }
}

// The single place that writes m_offset. It does not clamp, so callers pass a value already within
// 0 and maxOffset().
void AppleMusicRankSongPager::setOffset(double offset)
{
    m_offset = offset;
    updateArrows();
    update();
}

// Ends a drag on a whole page. With pages 410 wide, a drag from 410 to 530 moves 120, more than
// the quarter of 102.5, and 530 / 410 rounds up to page 2. A shorter drag returns to m_page.
void AppleMusicRankSongPager::snap()
{
    const double page = pageWidth();
    if (page <= 0)
        return;
    const double moved = m_offset - m_pressOffset;
    int target = m_page;
    // A quarter of a page in either direction turns it.
    if (moved > page * 0.25)
        target = int(std::ceil(m_offset / page));
    else if (moved < -page * 0.25)
        target = int(std::floor(m_offset / page));
    setCurrentPage(target);
}

// Mirrors a left edge for right-to-left layouts. At width 500 a box 400 wide at logical 0 lands at
// 100, so its right edge touches the widget's.
double AppleMusicRankSongPager::visualX(double logicalX, double w) const
{
    return isRightToLeft() ? width() - logicalX - w : logicalX;
}

// Turns page and slot into a rectangle in the widget, for painting and hit testing alike. At width
// 500 a page with a gap has tiles 400 wide, and slot 2 starts at y = 2 * 66 = 132. The slot need
// not hold a song.
QRectF AppleMusicRankSongPager::slotRect(int page, int slot) const
{
    const double pageStart = page * pageWidth() - m_offset;
    const double contentWidth = pageWidth() - (hasTrailingGap(page) ? kPageGap : 0);
    const double y = slot * (kTileHeight + kTileGap);
    return QRectF(visualX(pageStart, contentWidth), y, contentWidth, kTileHeight);
}

// A 36 pixel square, 4 pixels in from the trailing edge and centred in height: in a 58 pixel tile
// it starts 11 below the top.
QRectF AppleMusicRankSongPager::moreRect(const QRectF &tile) const
{
    const double side = 36;
    const double x = isRightToLeft() ? tile.left() + 4 : tile.right() - 4 - side;
    return QRectF(x, tile.top() + (tile.height() - side) / 2, side, side);
}

// Returns -1 for the gaps between tiles and for empty slots. onMore is written only on a hit, so
// callers set it to false beforehand.
int AppleMusicRankSongPager::songAt(const QPointF &point, bool *onMore) const
{
    for (int index = 0; index < m_songs.size(); ++index) {
        const QRectF tile = slotRect(index / kSlots, index % kSlots);
        if (tile.contains(point)) {
            if (onMore)
                *onMore = moreRect(tile).contains(point);
            return index;
        }
    }
    return -1;
}

// Mouse and keyboard both end here, so the check for unplayable songs covers both.
void AppleMusicRankSongPager::_tapSong(int index)
{
    if (index < 0 || index >= m_songs.size() || visualState(index) == AppleMusicVisualPlaybackState::unplayable)
        return;
    Q_EMIT songTapped(m_songs[index]);
}

void AppleMusicRankSongPager::_moreSong(int index)
{
    if (index < 0 || index >= m_songs.size() || visualState(index) == AppleMusicVisualPlaybackState::unplayable)
        return;
    Q_EMIT songMoreTapped(m_songs[index]);
}

// The cover store is given a callback that repaints the pager, and update() is not const, hence
// the cast. value() yields a default item for an index out of range.
QImage AppleMusicRankSongPager::artwork(int index, const QSize &devicePixels) const
{
    auto *self = const_cast<AppleMusicRankSongPager *>(this);
    return m_covers.cover(m_songs.value(index).artworkUrl.trimmed(), devicePixels, self, [self] { self->update(); });
}

// Keeps finished pictures by address and pixel width. Height and radius are not in the key, which
// works because the one caller asks for squares and derives the radius from the same pixel ratio.
QImage AppleMusicRankSongPager::roundedArtwork(int index, const QSize &devicePixels, qreal radius) const
{
    const QString key = m_songs.value(index).artworkUrl.trimmed() + u'@' + QString::number(devicePixels.width());
    const auto ready = m_rounded.constFind(key);
    if (ready != m_rounded.constEnd())
        return *ready;
    const QImage source = artwork(index, devicePixels);
    // An absent cover is not stored, so the next paint asks for it again.
    if (source.isNull())
        return QImage();
    // The corners cut once: turning a page then only copies the pictures.
    const QImage rounded = AppleMusicRowCovers::rounded(source, devicePixels, radius, false);
    m_rounded.insert(key, rounded);
    return rounded;
}

// One preparing song is enough to keep the timer running, and the loop stops at the first. Without
// any, the pager no longer repaints on its own.
void AppleMusicRankSongPager::updateSpinnerTimer()
{
    bool preparing = false;
    for (int i = 0; i < m_songs.size() && !preparing; ++i)
        preparing = visualState(i) == AppleMusicVisualPlaybackState::preparing;
    if (preparing && !m_spinnerTimer.isActive())
        m_spinnerTimer.start();
    else if (!preparing)
        m_spinnerTimer.stop();
}

// The caller must pass a valid index, as the song is read without a check. The painter and its
// look are built once and shared by all pagers.
void AppleMusicRankSongPager::paintTile(QPainter &painter, const QRectF &rect, int index) const
{
    static const TrackRowPainter tiles(AppleMusicRows::look(AppleMusicRows::Style::chartTile));
    const AppleMusicItem &song = m_songs[index];
    const AppleMusicVisualPlaybackState state = visualState(index);
    const bool playable = state != AppleMusicVisualPlaybackState::unplayable;
    const qreal dpr = devicePixelRatioF();
    TrackRow row;
    row.title = localizedUiText(this, song.title);
    row.subtitle = localizedUiText(this, subtitleFor(song));
    // The size is in device pixels: at a ratio of 2 the 54 pixel cover is asked for at 108 with a
    // radius of 20.
    row.cover = roundedArtwork(index, (QSizeF(54, 54) * dpr).toSize(), 10 * dpr);
    row.coverSource = artworkLetters(song.title);
    row.mark = state == AppleMusicVisualPlaybackState::playing     ? TrackMark::playing
               : state == AppleMusicVisualPlaybackState::preparing ? TrackMark::busy
                                                                   : TrackMark::none;
    RowPaintContext context;
    // An unplayable song gets no hover look, matching the arrow cursor it shows and the taps it
    // ignores.
    context.hovered = playable && index == m_hoverSong;
    context.focused = hasFocus() && index == m_focused;
    context.devicePixelRatio = dpr;
    context.direction = layoutDirection();
    context.nowMs = m_clock.elapsed();
    context.view = this;
    painter.save();
    if (!playable)
        painter.setOpacity(0.42);
    tiles.paint(painter, context, row, rect);
    painter.restore();
}

void AppleMusicRankSongPager::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF visible(rect());
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        // Only the pages in view are painted; their covers are asked for only then.
        const QRectF column = slotRect(page, 0).united(slotRect(page, kSlots - 1));
        if (!column.intersects(visible))
            continue;
        for (int slot = 0; slot < kSlots; ++slot) {
            // The last page may be part empty: with ten songs page 2 starts at index 8, and its
            // slots 2 and 3 are skipped.
            const int index = page * kSlots + slot;
            if (index < m_songs.size())
                paintTile(painter, slotRect(page, slot), index);
        }
    }
}

// Page width follows the widget's width, so the old offset no longer fits the page. The animation
// stops first because its end value was worked out for the old width.
void AppleMusicRankSongPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_animation->stop();
    setOffset(qBound(0.0, m_page * pageWidth(), maxOffset()));
}

void AppleMusicRankSongPager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_animation->stop();
    m_pressAt = event->position();
    // Dragging is measured from this offset, and snap() compares with it to see how far the page
    // was moved.
    m_pressOffset = m_offset;
    m_dragging = false;
    event->accept();
}

void AppleMusicRankSongPager::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressAt) {
        const double dx = event->position().x() - m_pressAt->x();
        // Once set, the flag holds until release, so moving back to the starting point does not
        // turn the drag into a tap.
        if (!m_dragging && std::abs(dx) > kDragThreshold)
            m_dragging = true;
        if (m_dragging) {
            // Content follows the pointer: dragging left moves forward in a left-to-right layout
            // and backward in a right-to-left one.
            const double delta = isRightToLeft() ? dx : -dx;
            setOffset(qBound(0.0, m_pressOffset + delta, maxOffset()));
            return;
        }
    }
    bool onMore = false;
    const int song = songAt(event->position(), &onMore);
    if (song != m_hoverSong) {
        m_hoverSong = song;
        update();
    }
    // Also reached during a press that has not yet become a drag, so hover and cursor stay current
    // until then.
    setCursor(song >= 0 && visualState(song) != AppleMusicVisualPlaybackState::unplayable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AppleMusicRankSongPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Copied before the reset below, because the press state must be cleared on every path that
    // follows.
    const bool dragged = m_dragging;
    m_pressAt.reset();
    m_dragging = false;
    if (dragged) {
        snap();
        return;
    }
    bool onMore = false;
    const int song = songAt(event->position(), &onMore);
    if (song < 0)
        return;
    // Keyboard use continues from the tile just clicked, even when the song is unplayable and the
    // tap does nothing.
    m_focused = song;
    if (onMore)
        _moreSong(song);
    else
        _tapSong(song);
}

void AppleMusicRankSongPager::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    // A plain vertical scroll is left unaccepted so that it can pass to the parent and scroll the
    // tab.
    if (!sideways && !(event->modifiers() & Qt::ShiftModifier)) {
        event->ignore();
        return;
    }
    const int amount = sideways ? delta.x() : delta.y();
    if (amount == 0)
        return;
    // One notch or a sideways swipe turns one page.
    const int direction = amount < 0 ? 1 : -1;
    // While a page turn is animating, further wheel events are swallowed; a swipe that sends many
    // of them does not race through the pages.
    if (!m_animation->state() || m_animation->state() == QAbstractAnimation::Stopped)
        setCurrentPage(m_page + (sideways && isRightToLeft() ? -direction : direction));
    event->accept();
}

void AppleMusicRankSongPager::keyPressEvent(QKeyEvent *event)
{
    if (m_songs.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With no tile focused yet, the keys start from the first tile of the current page.
    if (m_focused < 0)
        m_focused = m_page * kSlots;
    const bool rtl = isRightToLeft();
    int next = m_focused;
    switch (event->key()) {
    case Qt::Key_Up:
        // Up and Down stay within the column: Up on its first tile and Down on its last, or on the
        // last song, leave the focus in place.
        next = m_focused % kSlots == 0 ? m_focused : m_focused - 1;
        break;
    case Qt::Key_Down:
        next = (m_focused % kSlots == kSlots - 1 || m_focused + 1 >= m_songs.size()) ? m_focused : m_focused + 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool forward = (event->key() == Qt::Key_Right) != rtl;
        // Sideways keys keep the slot where they can. With ten songs, going forward from 7 gives
        // 11 and is held at 9; going back from 2 gives -2 and is held at 0.
        next = qBound(0, m_focused + (forward ? kSlots : -kSlots), int(m_songs.size()) - 1);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        _tapSong(m_focused);
        return;
    case Qt::Key_Menu:
        _moreSong(m_focused);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_focused = next;
    // The page follows the focus, so the focused tile is brought into view.
    setCurrentPage(m_focused / kSlots);
    update();
}

// A right click anywhere on a tile does what its more button does.
void AppleMusicRankSongPager::contextMenuEvent(QContextMenuEvent *event)
{
    const int song = songAt(event->pos());
    if (song >= 0)
        _moreSong(song);
}

void AppleMusicRankSongPager::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    updateArrows();
    QWidget::enterEvent(event);
}

void AppleMusicRankSongPager::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_hoverSong = -1;
    updateArrows();
    update();
    QWidget::leaveEvent(event);
}

void AppleMusicRankSongPager::focusInEvent(QFocusEvent *event)
{
    // Gives the focus look a tile to show on; a tile focused earlier is kept.
    if (m_focused < 0 && !m_songs.isEmpty())
        m_focused = m_page * kSlots;
    update();
    QWidget::focusInEvent(event);
}

void AppleMusicRankSongPager::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

// Must run after any change of offset, size, page count or hover; setOffset() covers the first
// three and the enter and leave handlers the last. The half pixel of slack absorbs rounding at
// both ends.
void AppleMusicRankSongPager::updateArrows()
{
    const bool scrollable = pageCount() > 1;
    const bool atStart = m_offset <= 0.5;
    const bool atEnd = m_offset >= maxOffset() - 0.5;
    const bool rtl = isRightToLeft();
    // The buttons keep their sides of the widget; only which one leads to the start changes with
    // the layout direction.
    QToolButton *leading = rtl ? m_forward : m_back;
    QToolButton *trailing = rtl ? m_back : m_forward;
    const int y = (height() - m_back->height()) / 2;
    m_back->move(4, y);
    m_forward->move(width() - m_forward->width() - 4, y);
    leading->setVisible(m_hovered && scrollable && !atStart);
    trailing->setVisible(m_hovered && scrollable && !atEnd);
    m_back->raise();
    m_forward->raise();
}

// Song section

AppleMusicRankSongSection::AppleMusicRankSongSection(QWidget *parent)
    : AppleMusicTitledSection(QStringLiteral("热门歌曲排行"), 16, true, parent)
{
    setObjectName(QStringLiteral("apple-rank-song-section"));
    titleRow()->setObjectName(QStringLiteral("apple-rank-song-header"));
    m_pager = new AppleMusicRankSongPager(this);
    // The callback is looked up at the time of the tap, so it may be installed or replaced after
    // construction. With none set the tap is dropped.
    connect(m_pager, &AppleMusicRankSongPager::songTapped, this, [this](const AppleMusicItem &song) {
        if (m_onSongTap)
            m_onSongTap(song);
    });
    connect(m_pager, &AppleMusicRankSongPager::songMoreTapped, this, [this](const AppleMusicItem &song) {
        if (m_onSongMore)
            m_onSongMore(song);
    });
    setList(m_pager, AppleMusicStates::songs(), 12);
}

void AppleMusicRankSongSection::setOnSongTap(std::function<void(const AppleMusicItem &)> onTap) { m_onSongTap = std::move(onTap); }

void AppleMusicRankSongSection::setOnSongMore(std::function<void(const AppleMusicItem &)> onMore) { m_onSongMore = std::move(onMore); }

// The pager gets its songs before showItems() is told whether there are any, so it already holds
// the new list by then.
void AppleMusicRankSongSection::setState(const QList<AppleMusicItem> &songs, bool isLoading, const std::optional<QString> &errorMessage)
{
    m_pager->setSongs(songs);
    showItems(!songs.isEmpty(), isLoading, errorMessage);
}

// Only fills a gap: a provider set earlier stays in place.
void AppleMusicRankSongSection::attachProvider()
{
    if (!m_pager->playbackProvider())
        m_pager->setPlaybackProvider(scopeProvider());
}

// Ranking tab

AppleMusicRankingTab::AppleMusicRankingTab(AppleMusicRankingProvider *provider, QWidget *parent)
    : AppleMusicCatalogTab(provider, QStringLiteral("apple-ranking-tab"), QStringLiteral("apple-ranking-list"), kApplePageTag + QStringLiteral("ranking reload"), parent)
    , m_provider(provider)
{
    addFailureRow(&AppleMusicRankingProvider::failureText);
    m_songs = new AppleMusicRankSongSection(content());
    // The block has no load of its own, so its retry reloads the whole tab.
    m_songs->setOnRetry([this] { reload(); });
    m_songs->setOnSongTap([this](const AppleMusicItem &song) { _handleItemTap(song); });
    m_songs->setOnSongMore([this](const AppleMusicItem &song) { _showSongActionSheet(song); });
    m_songs->setOnTitleTap([this] { _openSongRanking(); });
    column()->addWidget(m_songs);

    for (const ChartRow &row : kChartRows) {
        column()->addSpacing(kBlockGap);
        AppleMusicModuleSection::Options options;
        options.cardWidth = 140;
        options.cardHeight = 140;
        options.circularArtwork = row.circular;
        options.titlePixelSize = 16;
        // The titles hold Chinese text and are read as UTF-8; the keys are plain ASCII, for which
        // Latin-1 is enough.
        const QString title = QString::fromUtf8(row.title);
        const QString key = QString::fromLatin1(row.key);
        auto *section = new AppleMusicModuleSection(title, options, content());
        section->setObjectName(key);
        section->setOnItemTap([this](const AppleMusicItem &item) { _handleItemTap(item); });
        // Key and title are captured by value, as both are locals of this loop and the callback
        // outlives them.
        section->setOnMoreTap([this, key, title] { _openCollection(key, title); });
        // The rows' own retry reloads every chart, as the block above does.
        section->setOnRetry([this] { reload(); });
        column()->addWidget(section);
        // m_sections and m_keys grow together, since sectionByKey() uses a position in one as an
        // index into the other.
        m_sections.append(section);
        m_keys.append(key);
    }
    finish();
}

// Returns null for an unknown key, so callers have to check.
AppleMusicModuleSection *AppleMusicRankingTab::sectionByKey(const QString &key) const
{
    const qsizetype at = m_keys.indexOf(key);
    return at < 0 ? nullptr : m_sections[at];
}

void AppleMusicRankingTab::rebuild()
{
    const AppleMusicRankingProvider &p = *m_provider;
    showFailureRow(p);
    m_songs->setState(p.hotSongs(), p.isLoading(), p.errorMessage());
    // List i feeds section i, so the lists must match kChartRows in order and number. A row added
    // there needs its list here, or the loop would read past the end.
    const QList<const QList<AppleMusicItem> *> lists{&p.cityCharts(), &p.hotArtists(), &p.weeklyTop100(), &p.topicPlaylists(), &p.newReleases()};
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_sections[i]->setState(*lists[i], p.isLoading(), p.errorMessage());
}

void AppleMusicRankingTab::_handleItemTap(const AppleMusicItem &item) { AppleMusicItemRoutes::handleItemTap(this, item); }

// Hands over the items the row holds now, so the new page has something to start with; an unknown
// key gives an empty list.
void AppleMusicRankingTab::_openCollection(const QString &key, const QString &title)
{
    AppleMusicModuleSection *section = sectionByKey(key);
    const QList<AppleMusicItem> items = section ? section->model()->items() : QList<AppleMusicItem>();
    AppleMusicRankingCollectionPage::open(this, title, items, key);
}

void AppleMusicRankingTab::_openSongRanking()
{
    // m_provider is a QPointer and turns null once the provider is destroyed; the page then opens
    // with no songs.
    const QList<AppleMusicItem> songs = m_provider ? m_provider->hotSongs() : QList<AppleMusicItem>();
    AppleMusicRankingSongListPage::open(this, QStringLiteral("歌曲排行"), songs);
}

// The sheet runs as a detached task, so this method returns without waiting for the user's choice.
void AppleMusicRankingTab::_showSongActionSheet(const AppleMusicItem &song)
{
    // The tab keeps no client: each library action makes its own.
    runDetached(AppleMusicItemRoutes::showSongActionSheet(this, song, [] { return std::make_shared<AppleMusicService>(); }),
                kApplePageTag + QStringLiteral("song sheet"));
}
