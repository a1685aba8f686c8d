/*
 * Shows one playlist's songs as the player sends them, page by page, and plays, queues, favourites
 * or removes them. The screen owns the song list and hands a copy to one painted widget, which
 * reports rows by number; the screen turns a number back into a song. The constructor builds the
 * widgets, then a zero timer opens the playlist store and starts the read. view() derives what to
 * show from the loader and the list, so rebuild() follows changes to either. Playing and queueing
 * go through a SongListActions object configured with callbacks, while removal is handled by the
 * screen itself.
 */
#include "screens/playlist/playlist_songs_screen.h"
#include "data/services/library_client.h"
#include "kit/navigation/device_scope.h"
#include "screens/playlist/playlist_options_sheet.h"
#include "screens/playlist/playlist_state_view.h"
#include "screens/playlist/playlist_widgets.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/local_track_path_utils.h"
#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "kit/widgets/common/reading_side.h"

#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// How long fail() keeps its snack bar up, in milliseconds.
constexpr int kFailureMs = 2000;

// Returned untranslated: the row painter and the options sheet both pass it through
// localizeHardcodedUiText before showing it.
QString unknownArtist() { return QStringLiteral("未知艺术家"); }

// A song as a playlist page tells songs apart: its path and its track in an image.
QString songKey(const MusicModel &song)
{
    // Track 3 of "a.iso" gives "a.iso#3". A song without a track id gets "#0", the same key as
    // track id 0. The page reads use the key to drop repeats and a removal uses it to find the
    // entries to take out.
    return song.path() + QLatin1Char('#') + QString::number(song.trackId().value_or(0));
}

// Both codes count as success. Another code on the first page leads to the error view with the
// reply's message; on a later page it just ends the reading.
bool accepted(qint64 code) { return code == 1 || code == 200; }

// The play-all button: the play icon and "Play All" across the column.
class PlayAllButton : public QAbstractButton {
public:
    explicit PlayAllButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("playlistPlayAll"));
        setText(S::of(parent).playAll());
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // fill in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = p.isWhite ? QColor(0, 0, 0, 12) : QColor(255, 255, 255, 22);
        // Pressed is tested before hover, because the pointer is normally still over the button
        // while it is held down.
        if (isDown())
            fill = p.rowPressed;
        else if (underMouse())
            fill = p.rowHover;
        painter.setPen(FocusFrame::shows(this) ? QPen(p.accent, 1.5) : Qt::NoPen);
        painter.setBrush(fill);
        // The 1 px inset leaves room for the outer half of the 1.5 px focus pen, which would
        // otherwise be clipped at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 24, 24);
        QFont font = pixelFont(p.bodyFont(), 16, QFont::Medium);
        const QFontMetrics fm(font);
        // Icon (24), gap (8) and text are centred as one block. In a 360 px button with a 68 px
        // text, w is 100 and x is 130: left to right the icon sits at 130 and the text at 162;
        // right to left the text sits at 130 and the icon at 206.
        const int w = 24 + 8 + fm.horizontalAdvance(text());
        const int x = (width() - w) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? x + w - 24 : x, (height() - 24) / 2.0, 24, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.accent);
        painter.drawEllipse(icon);
        MusicIcons::paint(painter, MusicIcons::Icon::play, icon.adjusted(6, 6, -6, -6), Qt::white);
        painter.setFont(font);
        painter.setPen(p.primaryText);
        // The rectangle is already mirrored by hand, so AlignAbsolute keeps the painter from
        // swapping left and right a second time.
        painter.drawText(QRect(rtl ? x : x + 32, 0, w - 32, height()), Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft, text());
    }
};

// These two fix the icon and leave painter, rectangle and colour open, the form in which rebuild()
// passes them to PlaylistStateView::message.
void paintPlaylistIcon(QPainter &p, const QRectF &r, const QColor &c) { MusicIcons::paint(p, MusicIcons::Icon::playlist, r, c); }
void paintErrorIcon(QPainter &p, const QRectF &r, const QColor &c) { AppAssets::paintErrorOutline(p, r, c); }

} // namespace

// ---- The painted list.

PlaylistSongListView::PlaylistSongListView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("playlistSongList"));
    // Without tracking, move events arrive only while a button is held, and the hover row would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Takes a new list and makes the widget exactly as tall as its rows, leaving the scrolling to the
// surrounding scroll area. The current row is pulled back into range: row 9 becomes 3 when four
// songs remain, and -1 when none do. That correction emits no currentRowChanged, so the page does
// not scroll because of it. The highlight is left alone; the caller sets it afterwards.
void PlaylistSongListView::setSongs(const QList<MusicModel> &songs)
{
    m_songs = songs;
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
    setFixedHeight(rowCount() * kRowHeight);
    updateGeometry();
    update();
}

// Marks the row of the song being played, -1 for none. The screen calls this on each MusicProvider
// change, so an unchanged index returns at once and a changed one repaints just the old and the
// new row.
void PlaylistSongListView::setHighlighted(int index)
{
    if (index == m_highlight)
        return;
    const int before = m_highlight;
    m_highlight = index;
    if (before >= 0)
        update(rowRect(before));
    if (index >= 0)
        update(rowRect(index));
}

void PlaylistSongListView::setCurrentRow(int row)
{
    // Callers may pass a row past either end. With an empty list both limits are -1, so the result
    // is "no row".
    row = std::clamp(row, -1, rowCount() - 1);
    if (row == m_current)
        return;
    const int before = m_current;
    m_current = row;
    if (before >= 0)
        update(rowRect(before));
    if (row >= 0)
        update(rowRect(row));
    // Sent only after a real change; the screen answers by scrolling the row into view.
    Q_EMIT currentRowChanged(row);
}

// The one place that maps a row to pixels for painting, partial repaints and the more button;
// rowAt() is its inverse and has to use the same height.
QRect PlaylistSongListView::rowRect(int row) const { return QRect(0, row * kRowHeight, width(), kRowHeight); }

// The 40 px square at the row's trailing edge, used both to paint the icon and to test a click.
// QRect::right() is the last pixel inside, so in a 360 px row it is 359 and the square starts at
// 315; right to left it starts at 4.
QRect PlaylistSongListView::moreRect(int row) const
{
    const QRect r = rowRect(row);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return QRect(rtl ? r.left() + 4 : r.right() - 4 - 40, r.top() + (kRowHeight - 40) / 2, 40, 40);
}

QSize PlaylistSongListView::sizeHint() const { return QSize(360, rowCount() * kRowHeight); }

int PlaylistSongListView::rowAt(const QPoint &pos) const
{
    // Integer division rounds towards zero, so a y of -5 would land in row 0; the sign test below
    // turns it into -1. The x coordinate plays no part.
    const int row = pos.y() / kRowHeight;
    return pos.y() >= 0 && row < rowCount() ? row : -1;
}

void PlaylistSongListView::paintEvent(QPaintEvent *event)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The side is chosen here from the layout direction, and AlignAbsolute stops Qt from mirroring
    // it again.
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    QFont titleFont = p.bodyFont();
    titleFont.setPixelSize(15);
    const QFontMetrics tm(titleFont);
    QFont captionFont = p.captionFont();
    const QFontMetrics cm(captionFont);
    QFont badgeFont = p.captionFont();
    badgeFont.setPixelSize(10);
    const QFontMetrics bm(badgeFont);
    QFont numberFont = p.captionFont();
    numberFont.setPixelSize(14);
    const QColor badgeColor = QColor::fromRgba(0xFFDB9F6E);
    const QString unknown = localizeHardcodedUiText(unknownArtist());
    // Only rows touching the area to repaint are drawn, so the cost does not grow with the
    // playlist. An area reaching from 2.5 to 4.2 row heights draws rows 2 to 4.
    const int first = std::max(0, event->rect().top() / kRowHeight);
    const int last = std::min(rowCount() - 1, event->rect().bottom() / kRowHeight);
    for (int i = first; i <= last; ++i) {
        const MusicModel &song = m_songs.at(i);
        const QRect r = rowRect(i);
        if (i == m_pressed)
            painter.fillRect(r, p.rowPressed);
        else if (i == m_hover)
            painter.fillRect(r, p.rowHover);
        // The ring is drawn before the texts and pulled in 2 px, so the neighbouring rows do not
        // cover it and a repaint of this row alone erases it.
        if (i == m_current && FocusFrame::shows(this)) {
            painter.setPen(QPen(p.accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 6, 6);
        }
        const bool playing = i == m_highlight;
        // The number.
        const QRect number(rtl ? r.right() - 48 : r.left(), r.top(), 48, r.height());
        painter.setFont(numberFont);
        painter.setPen(playing ? musicAccentColor() : p.secondaryText);
        painter.drawText(number, Qt::AlignCenter, QString::number(i + 1));
        // The same 48 px inset serves both directions: one side holds the number, the other the
        // more button with its margin.
        const QRect text = rtl ? r.adjusted(48, 0, -48, 0) : r.adjusted(48, 0, -48, 0);
        // Title, a 4 px gap and the caption line are centred as one block; a 20 px title and a 16
        // px caption make it 40 px high.
        const int block = tm.height() + 4 + cm.height();
        const int top = r.top() + (r.height() - block) / 2;
        painter.setFont(titleFont);
        painter.setPen(playing ? musicAccentColor() : p.primaryText);
        painter.drawText(QRect(text.left(), top, text.width(), tm.height()), lead, tm.elidedText(song.displayTitle(), Qt::ElideRight, text.width()));
        // Format badge, then the artist.
        const QString format = song.format().value_or(QString()).toLower();
        // x is where the next item of the second line starts, and it moves away from the leading
        // edge. In a 360 px row going left to right it starts at 48; a format text 20 px wide
        // makes a 28 px badge, so the artist starts at 82 with 229 px left. Right to left it
        // starts at 311 and falls to 277, again leaving 229.
        int x = rtl ? text.right() : text.left();
        const int lineTop = top + tm.height() + 4;
        if (!format.isEmpty()) {
            const int bw = bm.horizontalAdvance(format) + 8;
            const QRectF badge(rtl ? x - bw : x, lineTop + (cm.height() - 14) / 2.0, bw, 14);
            painter.setPen(QPen(badgeColor, 1));
            painter.setBrush(Qt::NoBrush);
            // The half pixel inset puts the 1 px outline on pixel centres and keeps it inside the
            // badge.
            painter.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            painter.setFont(badgeFont);
            painter.drawText(badge, Qt::AlignCenter, format);
            x = rtl ? x - bw - 6 : x + bw + 6;
        }
        // A missing artist and an empty one both show the fallback; the dereference is reached
        // only for a non-empty text.
        const QString artist = song.artist().value_or(QString()).isEmpty() ? unknown : *song.artist();
        painter.setFont(captionFont);
        painter.setPen(p.secondaryText);
        const int aw = rtl ? x - text.left() : text.right() - x;
        // In a narrow row the badge can use up the line, making aw negative; the rectangle's width
        // then stops at zero.
        painter.drawText(QRect(rtl ? text.left() : x, lineTop, std::max(0, aw), cm.height()), lead, cm.elidedText(artist, Qt::ElideRight, aw));
        // The more button.
        const QRect more = moreRect(i);
        // The drawn icon is 20 px, inset by 10 in the 40 px square that takes the click.
        MusicIcons::paint(painter, MusicIcons::Icon::more, QRectF(more).adjusted(10, 10, -10, -10), p.iconSecondary);
    }
}

void PlaylistSongListView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (row != m_hover) {
        if (m_hover >= 0)
            update(rowRect(m_hover));
        m_hover = row;
        if (row >= 0)
            update(rowRect(row));
    }
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PlaylistSongListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = rowAt(event->position().toPoint());
    if (m_pressed >= 0) {
        // Pressing already makes the row current, so arrow keys continue from the row last
        // clicked.
        setCurrentRow(m_pressed);
        update(rowRect(m_pressed));
    }
}

void PlaylistSongListView::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    // Cleared before the repaint and the signals, so the row is drawn unpressed and a handler that
    // rebuilds the list finds no press pending.
    m_pressed = -1;
    if (pressed < 0)
        return;
    update(rowRect(pressed));
    const QPoint pos = event->position().toPoint();
    // A press counts only when it is released over the same row; dragging to another row cancels
    // it.
    if (rowAt(pos) != pressed)
        return;
    // The release position decides between options and playing, not the press position: pressing
    // on the title and letting go on the more button of that row opens the options.
    if (moreRect(pressed).contains(pos))
        Q_EMIT moreTapped(pressed);
    else
        Q_EMIT rowTapped(pressed);
}

void PlaylistSongListView::leaveEvent(QEvent *)
{
    if (m_hover >= 0)
        update(rowRect(m_hover));
    m_hover = -1;
}

// Moves may overshoot, since setCurrentRow() limits them: Down on the last row stays there, and
// Home on an empty list gives -1. From "no row" both Down and Up go to row 0. Return and Menu do
// what a click on the row and on its more button do. Other keys go to QWidget, which leaves them
// to the parent.
void PlaylistSongListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down: setCurrentRow(std::max(0, m_current + 1)); return;
    case Qt::Key_Up: setCurrentRow(std::max(0, m_current - 1)); return;
    case Qt::Key_Home: setCurrentRow(0); return;
    case Qt::Key_End: setCurrentRow(rowCount() - 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0)
            Q_EMIT rowTapped(m_current);
        return;
    case Qt::Key_Menu:
        if (m_current >= 0)
            Q_EMIT moreTapped(m_current);
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void PlaylistSongListView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Gives a keyboard user a visible starting row the first time. Later the row is unchanged,
    // setCurrentRow() would do nothing, and the repaint has to be asked for to bring the ring
    // back.
    if (m_current < 0 && rowCount() > 0)
        setCurrentRow(0);
    else if (m_current >= 0)
        update(rowRect(m_current));
}

void PlaylistSongListView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The ring depends on focus, so the row needs a repaint to lose it.
    if (m_current >= 0)
        update(rowRect(m_current));
}

// ---- The page.

PlaylistSongsScreen::PlaylistSongsScreen(const Params &params, QWidget *parent)
    : StoragePageFrame(S::of(parent).playlistDetail(), parent)
    , m_params(params)
    , _songCount(params.songCount)
    , _coverUrls(params.coverUrls)
    , m_actions(new SongListActions(this, _actionsConfig()))
{
    setObjectName(QStringLiteral("playlistSongsScreen"));
    QPointer<PlaylistSongsScreen> owner(this);
    // The actions ask for the list when they need it and so see pages loaded and songs removed
    // since construction. Once the page is gone they get an empty list.
    m_actions->rows = [owner] { return owner ? owner->m_songs : QList<MusicModel>(); };
    auto *host = new QWidget(column());
    m_stack = new QStackedLayout(host);
    // The loading view and the scroll area are built once and kept; error and empty views are made
    // anew by rebuild().
    m_loadingView = PlaylistStateView::loading(host);
    m_stack->addWidget(m_loadingView);

    m_scroll = new QScrollArea(host);
    m_scroll->setObjectName(QStringLiteral("playlistSongsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);
    m_header = new QWidget(m_content);
    m_header->setObjectName(QStringLiteral("playlistSongsHeader"));
    // The layout installs itself on the header. It has to exist before the first rebuildHeader(),
    // which casts the header's layout to this type without a check.
    new QVBoxLayout(m_header);
    column->addWidget(m_header);
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(16, 8, 16, 8);
    m_playAll = new PlayAllButton(m_content);
    controls->addWidget(m_playAll);
    column->addLayout(controls);
    m_listView = new PlaylistSongListView(m_content);
    column->addWidget(m_listView);
    // Takes up the spare height, so a short playlist stays at the top.
    column->addStretch(1);
    m_scroll->setWidget(m_content);
    // The scroll area turns on background filling for the widget it scrolls: the page shows through.
    m_content->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);
    bodyLayout()->addWidget(host);

    // The task starts running when _playAll() is called; QCoro::connect just ties the empty
    // continuation to this page.
    connect(m_playAll, &QAbstractButton::clicked, this, [this] { QCoro::connect(_playAll(), this, [] {}); });
    connect(m_listView, &PlaylistSongListView::rowTapped, this, [this](int row) {
        // The view works on its own copy of the songs, so a reported row is checked against the
        // page's list before it is used as an index.
        if (row >= 0 && row < m_songs.size())
            QCoro::connect(_playSong(m_songs.at(row)), this, [] {});
    });
    connect(m_listView, &PlaylistSongListView::moreTapped, this, [this](int row) {
        if (row >= 0 && row < m_songs.size())
            _showSongOptions(m_songs.at(row));
    });
    connect(m_listView, &PlaylistSongListView::currentRowChanged, this, [this](int row) {
        // The list lies below the header and the play-all button, hence the y() offset. The target
        // is the middle of the row with a margin of one row height, which keeps the whole row and
        // half of each neighbour in sight.
        if (row >= 0)
            m_scroll->ensureVisible(0, m_listView->y() + row * PlaylistSongListView::kRowHeight + PlaylistSongListView::kRowHeight / 2, 0,
                                    PlaylistSongListView::kRowHeight);
    });
    // A page made by open() has no parent yet, so this can find nothing and the timer below looks
    // again from the page itself. The changed signal is connected in the timer for a late find and
    // at the end of the constructor for an early one, not in both.
    m_music = AppScope::find<MusicProvider>(parent);
    rebuildHeader();
    rebuild();
    // Waits for the next turn of the event loop, and never fires if the page is destroyed first,
    // because the page is the timer's context.
    QTimer::singleShot(0, this, [this] {
        // The provider is found once the page sits in its window.
        if (!m_music) {
            m_music = AppScope::find<MusicProvider>(this);
            if (m_music)
                connect(m_music.data(), &MusicProvider::changed, this, [this] { m_listView->setHighlighted(highlightedIndex()); });
        }
        QCoro::connect(_start(), this, [] {});
    });
    if (m_music)
        connect(m_music.data(), &MusicProvider::changed, this, [this] { m_listView->setHighlighted(highlightedIndex()); });
}

void PlaylistSongsScreen::open(QWidget *context, const PlaylistModel &playlist)
{
    // The braces fill Params by position, so the order of its fields matters here.
    open(context, Params{playlist.id, playlist.name, playlist.songCount, playlist.coverUrl, playlist.coverUrls});
}

void PlaylistSongsScreen::open(QWidget *context, const Params &params)
{
    // The parameters are captured by value, so building the page does not depend on the caller's
    // object still existing.
    AppNavigator::push(context, [params] { return new PlaylistSongsScreen(params); },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/playlist_songs"), {}}));
}

// The order of the tests is the rule: loading hides an earlier error, and an error hides songs
// still held in m_songs. Empty is reported only when the read has neither failed nor is in
// progress.
PlaylistSongsScreen::View PlaylistSongsScreen::view() const
{
    if (m_load.isLoading())
        return View::loading;
    if (m_load.error())
        return View::error;
    return m_songs.isEmpty() ? View::empty : View::songs;
}

int PlaylistSongsScreen::highlightedIndex() const
{
    // Without a provider the result is -1, which the list takes as "no highlight".
    return m_music ? m_music->findCurrentPlaylistMusicIndex(m_songs) : -1;
}

void PlaylistSongsScreen::insetsChanged()
{
    // Replaces the fixed 16 px bottom margin set in the constructor, so the last row can be
    // scrolled clear of what covers the bottom of the page.
    if (auto *box = qobject_cast<QVBoxLayout *>(m_content->layout()))
        box->setContentsMargins(0, 8, 0, listBottomInset());
}

// Translates the text itself, so callers pass the source string. The bar is marked only if one was
// shown.
void PlaylistSongsScreen::fail(const QString &text)
{
    if (SnackBar *bar = SnackBar::show(this, localizeHardcodedUiText(text), QString(), {}, kFailureMs))
        bar->setProperty("error", true);
}

// Discards the header's widgets and builds new ones from the playlist name, _songCount and
// _coverUrls. Call it after changing one of these; rebuild() does not touch the header.
void PlaylistSongsScreen::rebuildHeader()
{
    auto *box = static_cast<QVBoxLayout *>(m_header->layout());
    CommonStateWidgets::clearLayout(box);
    box->setContentsMargins(24, 8, 24, 8);
    box->setSpacing(8);
    auto *cover = new PlaylistCoverWidget(_coverUrls, 200, 12, m_header);
    cover->setObjectName(QStringLiteral("playlistSongsCover"));
    auto *shadow = new QGraphicsDropShadowEffect(cover);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    cover->setGraphicsEffect(shadow);
    box->addWidget(cover, 0, Qt::AlignHCenter);
    box->addSpacing(8);
    auto *name = new ThemedLabel(m_params.playlistName, ThemedLabel::Role::headline, m_header);
    name->setObjectName(QStringLiteral("playlistSongsName"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    // Room for two wrapped lines and 2 px to spare: a line spacing of 30 allows 62 px, so a long
    // name cannot push the songs far down.
    name->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    box->addWidget(name);
    auto *count = new ThemedLabel(S::of(this).songsCount(_songCount), ThemedLabel::Role::secondary, m_header);
    count->setObjectName(QStringLiteral("playlistSongsCount"));
    count->setAlignment(Qt::AlignCenter);
    box->addWidget(count);
}

void PlaylistSongsScreen::rebuild()
{
    QWidget *next = nullptr;
    const S &s = S::of(this);
    switch (view()) {
    case View::loading: next = m_loadingView; break;
    case View::error:
        // The error is dereferenced without a test because view() returns error only when one is
        // set. The button calls the song read directly and does not go through _start().
        next = PlaylistStateView::message(m_stack->parentWidget(), &paintErrorIcon, localizeHardcodedUiText(*m_load.error()), QString(),
                                          localizeHardcodedUiText(QStringLiteral("重试")),
                                          [this] { QCoro::connect(_loadPlaylistSongs(), this, [] {}); });
        next->setObjectName(QStringLiteral("playlistSongsError"));
        break;
    case View::empty:
        next = PlaylistStateView::message(m_stack->parentWidget(), &paintPlaylistIcon, s.noSongsInPlaylist(), s.clickTopRightToAddSongs());
        next->setObjectName(QStringLiteral("playlistSongsEmpty"));
        break;
    case View::songs:
        // The songs go in before the highlight, because the index refers to the new list and
        // repaints rows by its geometry.
        m_listView->setSongs(m_songs);
        m_listView->setHighlighted(highlightedIndex());
        next = m_scroll;
        break;
    }
    // The braces name the two views that live as long as the page, as opposed to the message view
    // tracked in m_stateView.
    PlaylistStateView::show(m_stack, m_stateView, next, {m_scroll, m_loadingView});
}

QCoro::Task<> PlaylistSongsScreen::_start()
{
    // The page can be closed while the store is opening, so the pointer is tested after the wait
    // and before a member is touched.
    QPointer<PlaylistSongsScreen> self(this);
    const std::optional<QString> failure = co_await openPlaylistStore(true);
    if (!self)
        co_return;
    if (!failure) {
        co_await _loadPlaylistSongs();
        co_return;
    }
    showLoadFailure(S::of(this).initializationFailed(*failure));
}

void PlaylistSongsScreen::showLoadFailure(const QString &message)
{
    // view() looks at loading before the error, so the loader has to leave its loading state as
    // well before rebuild() can show the message.
    m_load.setError(message);
    m_load.showLoaded();
    rebuild();
}

// The first page shows at once; further pages follow while fewer songs than the player's total
// are shown and each page brings songs not shown yet, so a player that ignores the page number
// or keeps sending the same page cannot make the read go on forever.
QCoro::Task<> PlaylistSongsScreen::_loadPlaylistSongs()
{
    QPointer<PlaylistSongsScreen> self(this);
    const PagedLoader::Request request = m_load.startFirst();
    // Tells after each wait whether the reply still matters. The page is tested first because
    // m_load belongs to it; then a request the loader calls stale is dropped, so an old reply
    // cannot overwrite newer songs. The captured references stay valid because they point into the
    // coroutine's own frame.
    auto current = [&] { return self && !m_load.isStale(request); };
    m_load.showLoading();
    rebuild();
    bool ok = false;
    // The id is kept as text: " 42 " reads as 42, while an empty or non-numeric id ends here with
    // a message and nothing is sent to the player.
    const qint64 id = m_params.playlistId.trimmed().toLongLong(&ok);
    if (!ok) {
        m_load.release(request);
        showLoadFailure(S::of(this).invalidPlaylistId());
        co_return;
    }
    // Declared outside the try so that the catch can tell which request was under way.
    std::optional<PagedLoader::Request> next;
    try {
        const CollectListResponse first = co_await DeviceScope::of(this).library().getPlaylistDetails(id, m_params.playlistName, request.page);
        if (!current())
            co_return;
        m_load.release(request);
        if (!accepted(first.code)) {
            showLoadFailure(first.message);
            co_return;
        }
        // The first page replaces the old list as it came; repeats are filtered only from the
        // later pages.
        m_songs = first.data;
        const qint64 total = first.total;
        QSet<QString> seen;
        for (const MusicModel &song : std::as_const(m_songs))
            seen.insert(songKey(song));
        // A total below 1 is not used as the count; the songs received are counted instead.
        _songCount = total >= 1 ? total : m_songs.size();
        // More is expected only if the total exceeds what arrived and the page was not empty: 50
        // songs of 120 continue, 50 of 50 do not.
        m_load.arrived(request, first.data.size(), first.data.size(), total > m_songs.size() && !first.data.isEmpty());
        if (m_load.hasMore() && m_songs.size() < total)
            next = m_load.startMore();
        // Shows the first page before the others are requested, so a long playlist can be used
        // early.
        rebuildHeader();
        rebuild();
        // With a total of 120 and pages of 50, 50 and 20 the list grows to 50, 100 and 120, and
        // then no further request is made. If the player sends page one again, nothing is added
        // and the loop ends after that one extra request.
        while (next) {
            const CollectListResponse reply = co_await DeviceScope::of(this).library().getPlaylistDetails(id, m_params.playlistName, next->page);
            if (!current())
                co_return;
            m_load.release(*next);
            // A refused later page keeps the songs already shown and raises no error.
            if (!accepted(reply.code))
                break;
            int added = 0;
            for (const MusicModel &song : reply.data) {
                if (seen.contains(songKey(song)))
                    continue;
                seen.insert(songKey(song));
                m_songs.append(song);
                ++added;
            }
            if (added == 0)
                break;
            m_load.arrived(*next, added, added, true);
            rebuild();
            next = m_songs.size() < total ? m_load.startMore() : std::nullopt;
        }
        m_load.showLoaded();
        if (total < 1) {
            _songCount = m_songs.size();
            rebuildHeader();
        }
        LogUtils::i(QStringLiteral("已从API加载歌单 ") + QString::number(id) + QStringLiteral(" 的歌曲，共 ") + QString::number(_songCount)
                    + QStringLiteral(" 首"));
    } catch (const std::exception &error) {
        // Logged before the check, so a failure is recorded even if the page has closed or the
        // request was replaced; logging uses nothing of the page.
        LogUtils::e(QStringLiteral("加载歌单歌曲失败: ") + errorText(error));
        if (!current())
            co_return;
        // Releases the later page's request if there was one, otherwise the first. When a later
        // page throws, the error view also takes the place of songs already shown.
        m_load.release(next.value_or(request));
        showLoadFailure(S::of(this).neteasePlaylistLoadFailed(errorText(error)));
    }
}

// ---- Playing.

QCoro::Task<> PlaylistSongsScreen::_playSong(MusicModel song)
{
    // The song is a by-value parameter, so it lives in the coroutine and survives a reload of
    // m_songs, from which the caller took it by reference.
    co_await m_actions->playFromRow(song);
}

QCoro::Task<> PlaylistSongsScreen::_playAll()
{
    co_await m_actions->playAll();
}

// Called from the constructor's initializer list, so it reads no page data itself: the callbacks
// hold a guarded pointer and look up the playlist's name and id when an action runs. After the
// page is gone they return empty values or do nothing.
SongListActions::Config PlaylistSongsScreen::_actionsConfig()
{
    QPointer<PlaylistSongsScreen> self(this);
    SongListActions::Config config;
    config.songName = &songTitleOrName;
    config.texts = [self](SongListActions::Texts &texts, const S &) {
        texts.emptyList = QStringLiteral("歌单中没有歌曲");
        texts.noDeviceSn = QStringLiteral("设备未正确连接，请检查设备");
        if (self)
            texts.playAllStarted = QStringLiteral("开始播放歌单: ") + self->m_params.playlistName;
        texts.rowWithoutStart = QStringLiteral("歌曲路径无效");
        texts.rowQueueRefused = QStringLiteral("播放失败，请检查设备连接");
        texts.rowStarted = QStringLiteral("开始播放");
        texts.rowPlayError = SongListActions::prefixed(QStringLiteral("播放失败: "));
        texts.addToQueueError = SongListActions::prefixed(QStringLiteral("WebSocket操作失败: "));
        texts.favoriteError = SongListActions::prefixed(QStringLiteral("WebSocket操作失败: "));
    };
    // Failures of the shared actions come out in the same snack bar as the page's own, translated
    // by fail().
    config.showFailure = [self](const QString &text) {
        if (self)
            self->fail(text);
    };
    // The player keeps the playlist as the play source itself.
    config.playAllType = QStringLiteral("playlist");
    config.savesPlayAllType = false;
    // Play-all and a row give the same playlist id as their source; what differs is where playing
    // begins.
    config.playAllSource = [self] { return self ? self->m_params.playlistId : QString(); };
    config.playAllStarts = SongListActions::Started::songThenPlaying;
    // A row plays the playlist from its song: the player starts the song itself, and no play type is kept.
    config.rowPlayType.clear();
    config.rowSource = [self](const MusicModel &) { return self ? self->m_params.playlistId : QString(); };
    config.rowSourceType = [](const MusicModel &) { return QStringLiteral("playlist"); };
    // Built from the path and the track id together, since several tracks can share the path of
    // one image.
    config.rowQueueStart = [](const MusicModel &song) { return LocalTrackPathUtils::buildPlayMusicAllPath(song.path(), song.trackId()); };
    config.rowQueueStartsSong = true;
    config.started = [] { return SongListActions::Started::songOnly; };
    config.favoriteRows = SongListActions::FavoriteRows::untouched;
    return config;
}

// ---- Song options.

void PlaylistSongsScreen::_showSongOptions(const MusicModel &song)
{
    // Only the value 1 means favourite; a missing flag counts as not. It is read once here and
    // fixes both the label and the icon of the sheet.
    const bool favourite = song.isFavorite().value_or(0) == 1;
    RouteFuture future = showAppBottomSheet(
        this,
        [song, favourite]() -> QWidget * {
            auto *header = new QWidget;
            auto *row = new QHBoxLayout(header);
            row->setContentsMargins(20, 8, 20, 12);
            row->setSpacing(12);
            auto *cover = new QWidget(header);
            cover->setFixedSize(48, 48);
            // Paints the cover on a plain QWidget without a widget class of its own. Returning
            // true for the paint event keeps the widget's own painting from running; other events
            // pass through. The cover is the filter's parent and deletes it.
            struct CoverPaint : QObject {
                using QObject::QObject;
                bool eventFilter(QObject *w, QEvent *e) override
                {
                    if (e->type() != QEvent::Paint)
                        return false;
                    auto *widget = static_cast<QWidget *>(w);
                    QPainter p(widget);
                    p.setRenderHint(QPainter::Antialiasing);
                    MusicItemWidget::paintDefaultCover(p, QRectF(widget->rect()), QString());
                    return true;
                }
            };
            cover->installEventFilter(new CoverPaint(cover));
            row->addWidget(cover);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *title = new ThemedLabel(song.displayTitle(), ThemedLabel::Role::primary, header);
            // The song's lines start beside the cover under an Arabic page, whatever their script.
            keepOnReadingSide(title);
            texts->addWidget(title);
            const QString artist = song.artist().value_or(QString());
            auto *by = new ThemedLabel(artist.isEmpty() ? localizeHardcodedUiText(unknownArtist()) : artist, ThemedLabel::Role::secondary, header);
            keepOnReadingSide(by);
            texts->addWidget(by);
            row->addLayout(texts, 1);
            const auto label = [](const char *text) { return localizeHardcodedUiText(QString::fromUtf8(text)); };
            // Each key comes back as the sheet's result and has to match a comparison in the
            // handler below; a key without a match would close the sheet and do nothing.
            return new PlaylistOptionsSheet(
                header,
                {{QStringLiteral("queue"), label("添加到播放列表"),
                  [](QPainter &p, const QRectF &r, const QColor &c) { MusicIcons::paint(p, MusicIcons::Icon::queueAdd, r, c); }},
                 {QStringLiteral("remove"), label("从歌单移出"), &PlaylistIcons::paintDelete},
                 {QStringLiteral("favorite"), favourite ? label("取消收藏") : label("收藏"),
                  [favourite](QPainter &p, const QRectF &r, const QColor &c) { FavoriteStateIcon::paint(p, r, favourite, c); }},
                 {QStringLiteral("details"), label("查看歌曲详情"),
                  [](QPainter &p, const QRectF &r, const QColor &c) { MusicIcons::paint(p, MusicIcons::Icon::info, r, c); }}});
        },
        true, RouteSettings{QStringLiteral("/playlist_song_options"), {}});
    future.then(this, [this, song](const QVariant &result) {
        const QString key = result.toString();
        // A sheet closed without a choice gives a value whose text is empty.
        if (key.isEmpty())
            return;
        // The choice is carried out in the next turn of the event loop, after this handler has
        // returned, so a dialog or second sheet is not opened from within the first one's result.
        // The song is copied because the list may change before then.
        QTimer::singleShot(0, this, [this, song, key] {
            if (key == QLatin1String("queue"))
                QCoro::connect(m_actions->addToQueue(song), this, [] {});
            else if (key == QLatin1String("remove"))
                _showRemoveFromPlaylistConfirmation(song);
            else if (key == QLatin1String("favorite"))
                QCoro::connect(m_actions->toggleFavorite(song), this, [] {});
            else if (key == QLatin1String("details"))
                _showMusicDetailBottomSheet(song);
        });
    });
}

void PlaylistSongsScreen::_showRemoveFromPlaylistConfirmation(const MusicModel &song)
{
    // No new question while a removal is under way. The flag is set only after the user confirms,
    // so the removal tests it again.
    if (m_removing)
        return;
    AppDialogSpec spec;
    spec.title = localizeHardcodedUiText(QStringLiteral("确认移出"));
    spec.message = localizeHardcodedUiText(QStringLiteral("确定将这首歌曲从歌单中移出吗？"));
    // The second field is the dialog's result: true for removing, false for cancel. Closing it
    // without a button must not remove anything either, and a result without a value reads as
    // false.
    spec.actions = {{S::of(this).cancel(), false, AppDialogAction::Kind::secondary},
                    {localizeHardcodedUiText(QStringLiteral("移出")), true, AppDialogAction::Kind::destructive}};
    spec.settings = RouteSettings{QStringLiteral("/playlist_song_remove"), {}};
    RouteFuture future = showAppDialog(this, spec);
    future.then(this, [this, song](const QVariant &result) {
        if (result.toBool())
            QCoro::connect(_removeMusicFromCustomPlaylist(song), this, [] {});
    });
}

QCoro::Task<> PlaylistSongsScreen::_removeMusicFromCustomPlaylist(MusicModel song)
{
    if (m_removing)
        co_return;
    QPointer<PlaylistSongsScreen> self(this);
    QPointer<MdnsDeviceProvider> provider = m_actions->mdns();
    // The connection and the path are checked before m_removing is set, so these early returns
    // have no flag to reset.
    if (!m_actions->ensureConnectedForPlaylist())
        co_return;
    if (song.path().trimmed().isEmpty()) {
        fail(QStringLiteral("歌曲路径无效"));
        co_return;
    }
    // Set before the wait, during which the page still handles clicks and could start a second
    // removal.
    m_removing = true;
    try {
        const bool ok = co_await provider->libraryCommands().removeMusicFromCustomPlaylist(song.path(), song.trackId());
        if (!self)
            co_return;
        if (ok) {
            const QString key = songKey(song);
            const qsizetype before = m_songs.size();
            // Matches path and track, so another track of the same image stays in the list.
            m_songs.removeIf([&key](const MusicModel &m) { return songKey(m) == key; });
            // The count is lowered, not recounted, because it can be the player's total while
            // fewer songs are loaded: with 100 of 120 loaded it becomes 119, not 99. It stays put
            // if nothing matched and does not fall below zero.
            if (m_songs.size() < before && _songCount > 0)
                --_songCount;
            // The cover is rebuilt from the first four different paths. Paths a, a, b, c, d, e
            // give a, b, c, d, so several tracks of one image supply one picture.
            QStringList covers;
            for (const MusicModel &m : std::as_const(m_songs)) {
                if (!m.path().isEmpty() && !covers.contains(m.path()))
                    covers.append(m.path());
                if (covers.size() == 4)
                    break;
            }
            _coverUrls = covers;
            // The header shows the new cover and count; rebuild() updates the rows and switches to
            // the empty view when the last song has gone.
            rebuildHeader();
            rebuild();
            ToastUtils::show(this, QStringLiteral("已从歌单移出"));
        } else {
            fail(QStringLiteral("移出失败，请检查设备连接"));
        }
    } catch (const std::exception &) {
        // An exception can arrive after the page has closed, and fail() needs the page.
        if (self)
            fail(QStringLiteral("移出歌单时发生错误"));
    }
    // Reached after success, refusal and exception alike, so the next removal is possible in each
    // case.
    if (self)
        m_removing = false;
}

void PlaylistSongsScreen::_showMusicDetailBottomSheet(const MusicModel &song)
{
    MusicDetailBottomSheet::show(this, song, MusicDetailBottomSheet::Variant::playlist);
}
