/*
 * Shows the library at a glance: two play buttons, four counts and three shelves of recent songs,
 * albums and artists, all drawn from the single _overview value. The first show starts
 * _loadOverview(), which lets callers that overlap share one request; the reply replaces
 * _overview, _rebuild() passes the new counts to the cards and shelves, and artist photos follow
 * in a read of their own. The shelves hold no data: their paint and tap callbacks look items up in
 * _overview by index, so _rebuild() has to run whenever the number of items changes. A pull, a new
 * refresh generation, a removed song and the return from a see-all list each load again. Both ways
 * to start playback share _isStartingPlayback, which turns away a second start while one is
 * running.
 */
#include "screens/library/music_library_overview_tab.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/library_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "screens/library/album_card_widget.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/library/horizontal_snap_row.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/playing_song_repaint.h"
#include "kit/widgets/music/recent_music_action_sheet.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSongTile = 60;
// Three 60 px tiles make one item of the song shelf. The painting, the tap handling and the column
// count in _rebuild() all divide by this number.
constexpr int kSongColumnRows = 3;
constexpr int kAlbumCard = 120;
constexpr int kArtistCard = 96;
constexpr int kSide = 16;

QString artistOrUnknown(const std::optional<QString> &artist)
{
    // A missing artist and an empty one are treated alike.
    return artist && !artist->isEmpty() ? *artist : localizeHardcodedUiText(QStringLiteral("未知艺术家"));
}

QSize decodeSize(int logical, qreal dpr)
{
    // Covers are asked for in device pixels so they stay sharp: 48 logical pixels at a ratio of
    // 1.5 give 72.
    const int px = int(std::lround(logical * dpr));
    return QSize(px, px);
}

// Play All and Shuffle: an icon and a label on a rounded button.
class PlaybackButton : public QAbstractButton {
public:
    // shuffle selects the colours and the icon; what a click does is connected by buildContent().
    PlaybackButton(const QString &text, bool shuffle, QWidget *parent)
        : QAbstractButton(parent)
        , m_shuffle(shuffle)
    {
        setText(text);
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_shuffle ? p.surface : p.accent;
        // The states are ranked: disabled hides pressed, and pressed hides hovered.
        if (!isEnabled())
            fill.setAlphaF(0.5);
        else if (isDown())
            fill = fill.darker(115);
        else if (underMouse())
            fill = fill.lighter(110);
        painter.setPen(FocusFrame::shows(this) ? QPen(p.primaryText, 1.5) : Qt::NoPen);
        painter.setBrush(fill);
        // The 1 px inset keeps the 1.5 px focus outline inside the widget. It leaves a height of
        // 42, so a radius of 22 gives fully round ends.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 22, 22);
        const QColor ink = m_shuffle ? p.primaryText : p.onAccent;
        QFont f = p.buttonFont();
        painter.setFont(f);
        const int textW = QFontMetrics(f).horizontalAdvance(text());
        const int total = 20 + 8 + textW;
        // The icon, the 8 px gap and the text are centred as one group. At a width of 160 with 60
        // px of text the total is 88, the icon starts at 36 and the text at 64.
        const int x = (width() - total) / 2;
        const QRectF icon(x, (height() - 20) / 2.0, 20, 20);
        if (m_shuffle) {
            // Two crossing arrows.
            painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            // The first curve runs from the upper left to the lower right and the second the other
            // way, so they cross in the middle.
            QPainterPath a;
            a.moveTo(icon.left() + 2, icon.top() + 5);
            a.cubicTo(icon.left() + 10, icon.top() + 5, icon.left() + 10, icon.bottom() - 5, icon.right() - 3, icon.bottom() - 5);
            QPainterPath b;
            b.moveTo(icon.left() + 2, icon.bottom() - 5);
            b.cubicTo(icon.left() + 10, icon.bottom() - 5, icon.left() + 10, icon.top() + 5, icon.right() - 3, icon.top() + 5);
            painter.drawPath(a);
            painter.drawPath(b);
            // Each curve ends at one of these two heights, and two short strokes make its arrow
            // head there.
            for (const qreal y : {icon.top() + 5, icon.bottom() - 5}) {
                painter.drawLine(QPointF(icon.right() - 6, y - 3), QPointF(icon.right() - 3, y));
                painter.drawLine(QPointF(icon.right() - 6, y + 3), QPointF(icon.right() - 3, y));
            }
        } else {
            MusicIcons::paint(painter, MusicIcons::Icon::play, icon, ink);
        }
        painter.setPen(ink);
        // The 2 extra pixels keep rounding in the measured width from cutting the last letter.
        painter.drawText(QRect(int(icon.right()) + 8, 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    bool m_shuffle;
};

// One statistic: its title top left, its icon top right, the count large at the bottom.
class StatCard : public QAbstractButton {
public:
    // kind must lie between 0 and 3, as it indexes the hue table and selects the icon.
    StatCard(int kind, QWidget *parent)
        : QAbstractButton(parent)
        , m_kind(kind)
    {
        setFixedHeight(92);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }
    void setValues(const QString &title, const QString &value)
    {
        setText(title);
        m_value = value;
        // The title and the count are joined in the accessible name, because the count is painted
        // and is not part of the button's text.
        setAccessibleName(title + u' ' + value);
        update();
    }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        static const int hues[] = {200, 280, 20, 150};
        // The same hue serves both themes; the lightness makes it a pale card (225) or a dark one
        // (44).
        QColor tint = p.isWhite ? QColor::fromHsl(hues[m_kind], 120, 225) : QColor::fromHsl(hues[m_kind], 90, 44);
        // Hovering moves the tint towards more contrast with the page: darker on the light theme,
        // lighter on the dark one.
        if (underMouse())
            tint = p.isWhite ? tint.darker(104) : tint.lighter(115);
        painter.setPen(FocusFrame::shows(this) ? QPen(p.accent, 1.5) : Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect inner = rect().adjusted(14, 12, -14, -10);
        // The side follows the layout direction by hand, so AlignAbsolute is needed to stop Qt
        // from mirroring it again.
        const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        painter.setFont(p.captionFont());
        painter.setPen(p.isWhite ? QColor(0, 0, 0, 170) : QColor(255, 255, 255, 200));
        painter.drawText(QRect(inner.left(), inner.top(), inner.width() - 28, 20), lead | Qt::AlignVCenter,
                         QFontMetrics(p.captionFont()).elidedText(text(), Qt::ElideRight, inner.width() - 28));
        const QRectF icon(rtl ? inner.left() : inner.right() - 22, inner.top(), 22, 22);
        const QColor ink = p.isWhite ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 190);
        switch (m_kind) {
        case 0:
            MusicIcons::paint(painter, MusicIcons::Icon::musicNote, icon, ink);
            break;
        case 1:
            MusicIcons::paint(painter, MusicIcons::Icon::album, icon, ink);
            break;
        case 2:
            MusicIcons::paint(painter, MusicIcons::Icon::person, icon, ink);
            break;
        default:
            MusicIcons::paint(painter, MusicIcons::Icon::addSource, icon, ink);
            break;
        }
        // The theme's fonts are sized in pixels.
        painter.setFont(pixelFont(p.headlineFont(), std::max(1, p.headlineFont().pixelSize() * 3 / 2), QFont::Bold));
        painter.setPen(p.primaryText);
        // The count sits in the bottom 36 px of the padded area, aligned to its lower edge.
        painter.drawText(QRect(inner.left(), inner.bottom() - 36, inner.width(), 36), lead | Qt::AlignBottom, m_value);
    }

private:
    int m_kind;
    QString m_value;
};

// A row's title with its chevron; it opens the row's see-all list.
class RowTitle : public QAbstractButton {
public:
    RowTitle(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setFixedHeight(36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(text);
    }
    // The label and its chevron: the row's layout places the title by this width.
    QSize sizeHint() const override { return QSize(QFontMetrics(labelFont()).horizontalAdvance(text()) + 28, 36); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Used for both measuring and painting. If the two differed, the bold title would no longer
    // fit the width sizeHint() reports.
    QFont labelFont() const
    {
        QFont f = ThemePalette::of(this).titleFont();
        f.setBold(true);
        return f;
    }
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont f = labelFont();
        painter.setFont(f);
        painter.setPen(p.primaryText);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int w = QFontMetrics(f).horizontalAdvance(text());
        const QRect label = rtl ? QRect(width() - w, 0, w, height()) : QRect(0, 0, w, height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
        // The 18 px chevron follows the label after a small gap. The 28 px that sizeHint() adds to
        // the text hold both, with a little to spare.
        QRectF chevron(rtl ? label.left() - 22 : label.right() + 4, (height() - 18) / 2.0, 18, 18);
        painter.save();
        if (rtl) {
            // Mirrors around the chevron's own centre, as x becomes 2 * centre - x. It keeps its
            // place and only points the other way.
            painter.translate(chevron.center().x() * 2, 0);
            painter.scale(-1, 1);
        }
        MusicIcons::paint(painter, MusicIcons::Icon::chevron, chevron, underMouse() ? p.accent : p.secondaryText);
        // Ends the mirroring before the focus line is drawn from the label's own coordinates.
        painter.restore();
        if (FocusFrame::shows(this)) {
            painter.setPen(QPen(p.accent, 1));
            painter.drawLine(label.bottomLeft() - QPoint(0, 4), label.bottomRight() - QPoint(0, 4));
        }
    }
};

// An empty row: a spinner while loading, otherwise "No data".
class EmptyRow : public QWidget {
public:
    EmptyRow(MusicLibraryOverviewTab *tab, QWidget *parent)
        : QWidget(parent)
        , m_tab(tab)
        , m_spinner(new GifLoadingWidget(20, ThemePalette::of(parent).loadingIndicator, 800, this))
    {
        setFixedHeight(88);
        // _rebuild() finds the row by this name and casts the result to EmptyRow, so the name must
        // stay the same in both places and unique inside its host.
        setObjectName(QStringLiteral("overviewEmptyRow"));
    }
    // The row does not watch the tab. It has to be called after each change of the loading state,
    // which _rebuild() does.
    void refresh()
    {
        m_spinner->setVisible(m_tab->isLoading());
        update();
    }

protected:
    // The spinner is in no layout, so it is centred by hand whenever the row changes size.
    void resizeEvent(QResizeEvent *) override { m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2); }
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.isWhite ? QColor(255, 255, 255, 168) : QColor(28, 28, 30));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        // The text is left out while the spinner turns in the same spot.
        if (!m_tab->isLoading()) {
            painter.setFont(p.bodyFont());
            painter.setPen(p.secondaryText);
            painter.drawText(rect(), Qt::AlignCenter, S::of(this).noData());
        }
    }

private:
    MusicLibraryOverviewTab *m_tab;
    GifLoadingWidget *m_spinner;
};

} // namespace

MusicLibraryOverviewTab::MusicLibraryOverviewTab(const Params &params, QWidget *parent)
    : QWidget(parent)
    , m_params(params)
    , m_actions(new SongListActions(this, recentSongActionsConfig(this)))
{
    setObjectName(QStringLiteral("musicLibraryOverviewTab"));
    _bindActions();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("music-library-overview"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so only its height can scroll.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Like the app's lists: no scroll bar strip beside the content; wheel, drag and keys scroll.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    auto *host = new QWidget(m_scroll);
    host->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    // The three views are siblings in one column, and _rebuild() shows exactly one of them. The
    // loading and empty views stretch to fill the height, while the content keeps its own.
    m_loadingView = CommonStateWidgets::buildLoadingState(host);
    m_emptyView = CommonStateWidgets::buildMusicEmptyState(host);
    // Also fills the lists of cards, titles, shelves and empty rows. _rebuild() indexes them
    // without a check, so this must come before its first call.
    m_content = buildContent();
    m_content->setParent(host);
    column->addWidget(m_loadingView, 1);
    column->addWidget(m_emptyView, 1);
    column->addWidget(m_content);
    column->addStretch(0);
    m_scroll->setWidget(host);
    // The scroll area fills the widget it is given; the page background shows through instead.
    host->setAutoFillBackground(false);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        // If a load is already running, the pull joins it and its indicator stops when that load
        // ends.
        QCoro::connect(_loadOverview(), this, [this] { m_pull->setRefreshing(false); });
    });
    if (ThemeProvider *theme = ThemePalette::providerOf(parent))
        connect(theme, &ThemeProvider::changed, this, qOverload<>(&QWidget::update));
    // Gives the views, the counts and the margins a valid state before the tab is first shown.
    _rebuild();
}

MusicLibraryOverviewTab::~MusicLibraryOverviewTab() = default;

QWidget *MusicLibraryOverviewTab::buildContent()
{
    const S &s = S::of(this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("overviewContent"));
    auto *column = new QVBoxLayout(content);
    // These margins are only a start; _applySideMargins() sets them anew for the text direction
    // and the bottom chrome.
    column->setContentsMargins(kSide, 8, 0, 24);
    column->setSpacing(12);
    auto *buttons = new QHBoxLayout;
    // Layouts in this list get a margin at the trailing edge. The shelves are left out, so their
    // items can run to the edge.
    m_insetLayouts.append(buttons);
    buttons->setSpacing(12);
    m_playAll = new PlaybackButton(s.playAll(), false, content);
    m_playAll->setObjectName(QStringLiteral("overviewPlayAll"));
    m_shuffle = new PlaybackButton(s.shuffle(), true, content);
    m_shuffle->setObjectName(QStringLiteral("overviewShuffle"));
    connect(m_playAll, &QAbstractButton::clicked, this, [this] { QCoro::connect(_playLibrary(false), this, [] {}); });
    connect(m_shuffle, &QAbstractButton::clicked, this, [this] { QCoro::connect(_playLibrary(true), this, [] {}); });
    buttons->addWidget(m_playAll, 1);
    buttons->addWidget(m_shuffle, 1);
    column->addLayout(buttons);

    auto *grid = new QGridLayout;
    m_insetLayouts.append(grid);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // Entry i is the tab opened by card i: card 0 passes 1 to onSwitchTab and card 3 passes 5. The
    // order has to match the titles and counts in _rebuild().
    static const int tabs[] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) {
        auto *card = new StatCard(i, content);
        card->setObjectName(QStringLiteral("overviewStat%1").arg(i));
        // A copy for the lambda, so each card keeps its own tab number.
        const int tab = tabs[i];
        connect(card, &QAbstractButton::clicked, this, [this, tab] {
            if (m_params.onSwitchTab)
                m_params.onSwitchTab(tab);
        });
        // Two cards to a line: card 1 goes to row 0, column 1 and card 2 to row 1, column 0.
        grid->addWidget(card, i / 2, i % 2);
        m_stats.append(card);
    }
    column->addLayout(grid);

    const QStringList titles{s.recentLibrarySongs(), s.recentLibraryAlbums(), s.newArtists()};
    // This gives 180 px for the songs, 164 for the albums and 124 for the artists. The extra 44
    // and 28 px hold the texts: under an album cover they end at 120 + 24 + 18 = 162, and under an
    // artist at 88 + 20 = 108.
    const int heights[] = {kSongTile * kSongColumnRows, kAlbumCard + 44, kArtistCard + 28};
    // Each pass adds one title, one shelf and one empty row, so the same index means the same
    // section in all three lists.
    for (int i = 0; i < 3; ++i) {
        auto *title = new RowTitle(titles.at(i), content);
        title->setObjectName(QStringLiteral("overviewRowTitle%1").arg(i));
        connect(title, &QAbstractButton::clicked, this, [this, i] {
            if (i == 0)
                _openRecentSongsList();
            else if (i == 1)
                _openRecentAlbumsList();
            else
                _openNewArtistsList();
        });
        // At the leading edge: the left in left-to-right text, the right in right-to-left.
        column->addWidget(title, 0, Qt::AlignLeft);
        auto *shelf = new HorizontalSnapRow(heights[i], 12, content);
        shelf->setObjectName(QStringLiteral("overviewShelf%1").arg(i));
        column->addWidget(shelf);
        auto *empty = new EmptyRow(this, content);
        // The host gives the empty row a trailing margin that the shelf does not have. It is the
        // host that goes into m_emptyRows, so _rebuild() searches inside it for the row itself.
        auto *emptyHost = new QWidget(content);
        auto *emptyLayout = new QHBoxLayout(emptyHost);
        m_insetLayouts.append(emptyLayout);
        emptyLayout->addWidget(empty);
        column->addWidget(emptyHost);
        m_rowTitles.append(title);
        m_shelves.append(shelf);
        m_emptyRows.append(emptyHost);
    }

    // Songs: columns of three tiles; the next column peeks in from the trailing edge.
    QPointer<MusicLibraryOverviewTab> self(this);
    // The callbacks read _overview when they run, so a reload needs only a new count and no second
    // setItems(). A column is 47 px narrower than the row: 353 px in a row of 400, and the rest
    // shows the start of the next one.
    m_shelves[0]->setItems(
        0, [](int rowWidth) { return std::max(0, rowWidth - 47); },
        [self](QPainter &painter, const QRect &r, int index, bool) {
            if (!self)
                return;
            const ThemePalette p = ThemePalette::of(self->m_shelves[0]);
            const bool rtl = self->layoutDirection() == Qt::RightToLeft;
            const QList<MusicModel> &songs = self->_overview.recentSongs;
            for (int k = 0; k < kSongColumnRows; ++k) {
                // Items are numbered down each column: the second tile (k = 1) of column 2 is song
                // 2 * 3 + 1 = 7.
                const int at = index * kSongColumnRows + k;
                // The last column may be partly filled. With seven songs, column 2 draws one tile
                // and stops.
                if (at >= std::min<int>(kRecentSongsShown, songs.size()))
                    break;
                const MusicModel &song = songs.at(at);
                const QRect tile(r.left(), r.top() + k * kSongTile, r.width(), kSongTile);
                // A 48 px cover in a 60 px tile leaves 6 px above and below.
                const QRectF cover(rtl ? tile.right() - 48 : tile.left(), tile.top() + 6, 48, 48);
                // A null image falls through to the default cover below. The callback repaints the
                // shelf, so the picture can take its place later.
                const QImage image = ArtworkResolver::imageFor(ArtworkResolver::candidates(song), decodeSize(48, self->devicePixelRatioF()),
                                                               self->m_shelves[0], [shelf = self->m_shelves[0]] { shelf->update(); });
                QPainterPath clip;
                clip.addRoundedRect(cover, 8, 8);
                // The rounded clip must end with the cover, or it would cut off the icon and texts
                // drawn after it.
                painter.save();
                painter.setClipPath(clip);
                if (!image.isNull())
                    painter.drawImage(cover, image);
                else
                    MusicItemWidget::paintDefaultCover(painter, cover, song.displayTitle());
                painter.restore();
                // The 32 px at the trailing edge are the options area. The tap handler below tests
                // the same width, so change the two together.
                const QRect more = rtl ? QRect(tile.left(), tile.top(), 32, tile.height()) : QRect(tile.right() - 32, tile.top(), 32, tile.height());
                MusicIcons::paint(painter, MusicIcons::Icon::more, QRectF(more.center().x() - 9, more.center().y() - 9, 18, 18), p.secondaryText);
                // The text starts 12 px after the cover and stops 4 px before the options area. In
                // a 353 px tile at x = 0 that area begins at 320 and the cover ends at 48, so the
                // text is 320 - 48 - 16 = 256 px wide, from 60 to 316.
                const QRect text = rtl ? QRect(more.right() + 4, tile.top() + 8, int(cover.left()) - more.right() - 16, tile.height() - 16)
                                       : QRect(int(cover.right()) + 12, tile.top() + 8, more.left() - int(cover.right()) - 16, tile.height() - 16);
                const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
                // Without a music provider no song is marked as playing.
                const bool playing = self->music() && self->music()->isMusicPlaying(song);
                painter.setFont(p.bodyFont());
                painter.setPen(playing ? musicAccentColor() : p.primaryText);
                painter.drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), lead | Qt::AlignVCenter,
                                 QFontMetrics(p.bodyFont()).elidedText(song.displayTitle(), Qt::ElideRight, text.width()));
                painter.setFont(p.captionFont());
                painter.setPen(p.secondaryText);
                painter.drawText(QRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2), lead | Qt::AlignVCenter,
                                 QFontMetrics(p.captionFont()).elidedText(artistOrUnknown(song.artist()), Qt::ElideRight, text.width()));
            }
        },
        [self](int index, const QPoint &pos) {
            if (!self)
                return;
            // Reverses the numbering used for painting: a tap at y = 130 in column 1 gives 1 * 3 +
            // 130 / 60 = 5.
            const int at = index * kSongColumnRows + pos.y() / kSongTile;
            // Taps on the blank part of a last column that is not full are ignored.
            if (at < 0 || at >= std::min<int>(kRecentSongsShown, self->_overview.recentSongs.size()))
                return;
            // Copied out of the list, because a reload can replace _overview while the song's
            // sheet or playback is still busy.
            const MusicModel song = self->_overview.recentSongs.at(at);
            const bool rtl = self->layoutDirection() == Qt::RightToLeft;
            const int width = self->m_shelves[0]->itemWidth();
            const bool onMore = rtl ? pos.x() < 32 : pos.x() > width - 32;
            if (onMore)
                self->m_actions->showOptions(song);
            else
                QCoro::connect(self->_playRecentSong(song), self.data(), [] {});
        });
    m_shelves[1]->setItems(
        0, [](int) { return kAlbumCard; },
        [self](QPainter &painter, const QRect &r, int index, bool hovered) {
            // The shelf's count is set separately from the data, so the index is checked against
            // the list as it is now.
            if (!self || index >= self->_overview.recentAlbums.size())
                return;
            const ThemePalette p = ThemePalette::of(self->m_shelves[1]);
            const AlbumItem &album = self->_overview.recentAlbums.at(index);
            const QRectF cover(r.left(), r.top(), kAlbumCard, kAlbumCard);
            QImage image;
            // An album without a usable cover address sends no request and gets the default cover
            // made from its name.
            if (const std::optional<QString> url = ArtworkResolver::deviceCoverUrl(album.coverArt))
                image = ArtworkResolver::imageFor({{ArtworkResolver::Source::Kind::network, *url, {}}}, decodeSize(kAlbumCard, self->devicePixelRatioF()),
                                                  self->m_shelves[1], [shelf = self->m_shelves[1]] { shelf->update(); });
            QPainterPath clip;
            clip.addRoundedRect(cover, 10, 10);
            painter.save();
            painter.setClipPath(clip);
            if (!image.isNull())
                painter.drawImage(cover, image);
            else
                LibraryCards::buildDefaultCover(painter, album.name, cover);
            // Drawn while the clip is still active, so the hover veil follows the rounded corners.
            if (hovered)
                painter.fillRect(cover, QColor(255, 255, 255, 24));
            painter.restore();
            const Qt::Alignment lead = Qt::AlignAbsolute | (self->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
            painter.setFont(p.bodyFont());
            painter.setPen(p.primaryText);
            // The name takes 124 to 144 px below the top of the item, and the artist the 18 px
            // after that.
            painter.drawText(QRect(r.left(), r.top() + kAlbumCard + 4, r.width(), 20), lead | Qt::AlignVCenter,
                             QFontMetrics(p.bodyFont()).elidedText(album.name, Qt::ElideRight, r.width()));
            painter.setFont(p.captionFont());
            painter.setPen(p.secondaryText);
            painter.drawText(QRect(r.left(), r.top() + kAlbumCard + 24, r.width(), 18), lead | Qt::AlignVCenter,
                             QFontMetrics(p.captionFont()).elidedText(artistOrUnknown(album.artist), Qt::ElideRight, r.width()));
        },
        [self](int index, const QPoint &) {
            if (self && index < self->_overview.recentAlbums.size())
                openRecentAlbum(self, self->_overview.recentAlbums.at(index));
        });
    m_shelves[2]->setItems(
        0, [](int) { return kArtistCard; },
        [self](QPainter &painter, const QRect &r, int index, bool hovered) {
            if (!self || index >= self->_overview.newArtists.size())
                return;
            const ThemePalette p = ThemePalette::of(self->m_shelves[2]);
            const ArtistItem &artist = self->_overview.newArtists.at(index);
            // The 80 px circle is centred in the 96 px item, 8 px from each side.
            const QRectF circle(r.left() + (r.width() - 80) / 2.0, r.top() + 4, 80, 80);
            // Photos are stored by artist name, and a name without one gives a null image. Until
            // the photo arrives the default avatar is drawn.
            const QImage photo = self->_artistPhotos.value(artist.name);
            if (!photo.isNull()) {
                QPainterPath clip;
                clip.addEllipse(circle);
                painter.save();
                painter.setClipPath(clip);
                // The photo is scaled to cover the circle without being stretched. One of 200 by
                // 100 becomes 160 by 80, is centred, and the clip hides the 40 px too much on each
                // side.
                const QSizeF scaled = QSizeF(photo.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
                painter.drawImage(QRectF(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), photo);
                painter.restore();
            } else {
                LibraryCards::buildDefaultAvatar(painter, artist.name, circle);
            }
            // Drawn after the clip has been lifted, which would otherwise cut away the outer half
            // of the ring.
            if (hovered) {
                painter.setPen(QPen(p.accent, 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(circle);
            }
            painter.setFont(p.captionFont());
            painter.setPen(p.primaryText);
            painter.drawText(QRect(r.left(), r.top() + 88, r.width(), 20), Qt::AlignCenter,
                             QFontMetrics(p.captionFont()).elidedText(artist.name, Qt::ElideRight, r.width()));
        },
        [self](int index, const QPoint &) {
            if (self && index < self->_overview.newArtists.size()) {
                const ArtistItem &artist = self->_overview.newArtists.at(index);
                // Hands over the photo already loaded, or a null image if there is none yet.
                openRecentArtist(self, artist, self->_artistPhotos.value(artist.name));
            }
        });
    return content;
}

QAbstractButton *MusicLibraryOverviewTab::rowTitle(int row) const
{
    // A row out of range gives null instead of failing, and shelf() does the same.
    return m_rowTitles.value(row);
}

HorizontalSnapRow *MusicLibraryOverviewTab::shelf(int row) const
{
    return m_shelves.value(row);
}

QString MusicLibraryOverviewTab::statValue(int index) const
{
    // The cast holds because buildContent() puts only StatCard objects into m_stats. An index out
    // of range gives an empty string.
    auto *card = static_cast<StatCard *>(m_stats.value(index));
    return card ? card->value() : QString();
}

MdnsDeviceProvider *MusicLibraryOverviewTab::mdns() const
{
    // Looked up on each call and not kept, so the result follows the tab's place in the widget
    // tree.
    return AppScope::find<MdnsDeviceProvider>(this);
}

MusicProvider *MusicLibraryOverviewTab::music() const
{
    return AppScope::find<MusicProvider>(this);
}

void MusicLibraryOverviewTab::setRefreshGeneration(int generation)
{
    // Any different number causes a reload, a smaller one too. The same number again does nothing.
    if (generation == m_params.refreshGeneration)
        return;
    m_params.refreshGeneration = generation;
    QCoro::connect(_loadOverview(), this, [] {});
}

void MusicLibraryOverviewTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    MainTabView::watchScrollArea(m_scroll);
    // The tab can be shown many times, so the flag keeps the repaint from being connected twice.
    // Only the song shelf marks the playing song, so only that one is repainted.
    if (MusicProvider *provider = music(); provider && !m_watchesPlaying) {
        m_watchesPlaying = true;
        repaintOnPlayingSongChange(provider, m_shelves[0]);
    }
    // Later shows do not load again by themselves; they only refresh what is on screen.
    if (!m_started) {
        m_started = true;
        QCoro::connect(_loadOverview(), this, [] {});
    }
    // Runs at every show, so texts and the bottom margin match the surroundings of the moment.
    _rebuild();
}

void MusicLibraryOverviewTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (HorizontalSnapRow *row : m_shelves)
        row->update();
}

void MusicLibraryOverviewTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    // This event can arrive before the constructor has built the content.
    if (event->type() == QEvent::LayoutDirectionChange && m_content)
        _applySideMargins();
}

void MusicLibraryOverviewTab::_rebuild()
{
    const S &s = S::of(this);
    // The loading view appears only before the first success, so later reloads keep the old
    // content visible. If the first load fails, neither test holds and the content shows with the
    // counts it has and its empty rows.
    if (_isLoading && !_hasLoadedOnce)
        m_view = View::loading;
    else if (_hasLoadedOnce && !_overview.hasAnyData())
        m_view = View::empty;
    else
        m_view = View::content;
    m_loadingView->setVisible(m_view == View::loading);
    m_emptyView->setVisible(m_view == View::empty);
    m_content->setVisible(m_view == View::content);
    const QStringList titles{s.allSongsStat(), s.albumTotalStat(), s.artistCountStat(), s.scanSourcesStat()};
    // Same order as the titles above and as the cards made in buildContent().
    const qint64 counts[] = {_overview.songCount, _overview.albumCount, _overview.artistCount, _overview.sourceCount};
    for (int i = 0; i < 4; ++i)
        static_cast<StatCard *>(m_stats[i])->setValues(titles.at(i), QString::number(counts[i]));
    const int songs = int(std::min<qsizetype>(kRecentSongsShown, _overview.recentSongs.size()));
    // Rounds up to whole columns: seven songs give (7 + 2) / 3 = 3, three give 1 and none give 0.
    // Albums and artists take one item each, up to kRowItems.
    const int sizes[] = {(songs + kSongColumnRows - 1) / kSongColumnRows, int(std::min<qsizetype>(kRowItems, _overview.recentAlbums.size())),
                         int(std::min<qsizetype>(kRowItems, _overview.newArtists.size()))};
    for (int i = 0; i < 3; ++i) {
        m_shelves[i]->setCount(sizes[i]);
        // Exactly one of the shelf and its empty row is visible, so the sections below keep a
        // sensible place.
        m_shelves[i]->setVisible(sizes[i] > 0);
        m_emptyRows[i]->setVisible(sizes[i] == 0);
        if (auto *row = m_emptyRows[i]->findChild<QWidget *>(QStringLiteral("overviewEmptyRow")))
            static_cast<EmptyRow *>(row)->refresh();
    }
    // Both buttons are disabled while either way of starting playback is running.
    m_playAll->setEnabled(!_isStartingPlayback);
    m_shuffle->setEnabled(!_isStartingPlayback);
    _applySideMargins();
}

void MusicLibraryOverviewTab::_applySideMargins()
{
    // The rows run out to the trailing edge; the column keeps the margin at the leading edge and
    // the buttons, cards and empty rows one at the trailing edge. Layouts do not mirror margins.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Where inline mini players are suppressed, the space taken by the bottom chrome is added: an
    // inset of 80 gives 104. Elsewhere the margin is 24.
    const int bottom = BottomChromeScope::suppressesInlineMiniPlayersOf(this) ? BottomChromeScope::contentBottomInsetOf(this) + 24 : 24;
    // In left-to-right text the column has 16 px on the left and the inset layouts 16 px on the
    // right. Buttons and cards so keep clear of both edges, while a shelf runs out to the right
    // one.
    m_content->layout()->setContentsMargins(rtl ? 0 : kSide, 8, rtl ? kSide : 0, bottom);
    for (QLayout *inset : std::as_const(m_insetLayouts))
        inset->setContentsMargins(rtl ? kSide : 0, 0, rtl ? 0 : kSide, 0);
}

QCoro::Task<> MusicLibraryOverviewTab::_loadOverview()
{
    // A load already running is shared: its caller waits for it and no second request goes out.
    std::shared_ptr<AsyncOnce> running = _loadingFuture;
    QPointer<MusicLibraryOverviewTab> self(this);
    if (running) {
        // This caller has no work of its own: the load was passed in by the call that created the
        // AsyncOnce.
        const std::function<QCoro::Task<>()> noop = []() -> QCoro::Task<> { co_return; };
        QCoro::Task<> waiting = running->run(noop);
        co_await std::move(waiting);
        co_return;
    }
    running = std::make_shared<AsyncOnce>();
    // Stored before the first wait, so a call made while this one waits finds it and joins.
    _loadingFuture = running;
    // Kept as a local, so the function lives in this coroutine's frame until the load it started
    // is finished.
    const std::function<QCoro::Task<>()> load = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_performLoadOverview();
    };
    QCoro::Task<> loading = running->run(load);
    co_await std::move(loading);
    // Forgotten once done, so the next call starts a new request and does not join a finished one.
    // The comparison leaves a newer load alone.
    if (self && _loadingFuture == running)
        _loadingFuture.reset();
}

QCoro::Task<> MusicLibraryOverviewTab::_performLoadOverview()
{
    QPointer<MusicLibraryOverviewTab> self(this);
    _isLoading = true;
    // Runs before the request goes out, so the loading view or the spinners appear at once.
    _rebuild();
    const MusicLibraryOverviewResponse reply = co_await DeviceScope::of(this).library().getMusicLibraryOverview();
    if (!self)
        co_return;
    // A failure is only logged. The last good data and _hasLoadedOnce stay as they were, and the
    // rebuild takes the spinners away.
    if (reply.code != 1 && reply.code != 200) {
        LogUtils::d(QStringLiteral("MusicLibraryOverviewTab: 加载总览失败: ") + reply.message);
        _isLoading = false;
        _rebuild();
        co_return;
    }
    _overview = MusicLibraryOverviewData::fromPayload(reply.data);
    _isLoading = false;
    // Set before _rebuild(), which needs it to tell an empty library from one that has not been
    // read.
    _hasLoadedOnce = true;
    _rebuild();
    if (m_params.onDataLoaded)
        m_params.onDataLoaded(_overview);
    // Not awaited, so the load and a pull's indicator end without waiting for pictures. Only the
    // first kPhotoArtists artists are asked for, and a shorter list is taken whole.
    QCoro::connect(_loadArtistPhotos(_overview.newArtists.mid(0, kPhotoArtists)), this, [] {});
}

QCoro::Task<> MusicLibraryOverviewTab::_loadArtistPhotos(QList<ArtistItem> artists)
{
    QPointer<MusicLibraryOverviewTab> self(this);
    const QHash<QString, QImage> photos = co_await loadOverviewArtistPhotos(this, artists, QStringLiteral("MusicLibraryOverviewTab"));
    if (!self)
        co_return;
    // Added to the photos of earlier loads, so an artist missing from this answer keeps the old
    // picture. A new photo replaces the one under the same name.
    for (auto it = photos.cbegin(); it != photos.cend(); ++it)
        _artistPhotos.insert(it.key(), it.value());
    ++m_photoLoads;
    // Only this shelf shows photos, and its count has not changed, so a repaint is enough.
    m_shelves[2]->update();
}

QCoro::Task<> MusicLibraryOverviewTab::_playLibrary(bool shuffle)
{
    QPointer<MusicLibraryOverviewTab> self(this);
    if (_isStartingPlayback)
        co_return;
    // Playback starts from the first recent song. Without one there is nothing to name in the
    // command, so the tap switches to tab 1 where a handler is set.
    if (_overview.recentSongs.isEmpty()) {
        if (m_params.onSwitchTab)
            m_params.onSwitchTab(1);
        co_return;
    }
    // Checked before the flag is set, so leaving here keeps the buttons enabled.
    if (!m_actions->ensureConnected())
        co_return;
    const MusicModel song = _overview.recentSongs.first();
    // From here on the outcome is collected in toast instead of returning early. Every path on
    // which the tab still exists then reaches the end, where the flag is cleared.
    _isStartingPlayback = true;
    _rebuild();
    MdnsDeviceProvider *provider = mdns();
    const std::chrono::milliseconds timeout = m_readyTimeout;
    QString toast;
    try {
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().savePlayType(QStringLiteral("single"));
        MdnsDeviceProvider::PlayAllOptions start;
        start.musicPath = song.path();
        start.trackId = song.trackId();
        const bool queued = co_await provider->playbackCommands().sendPlayMusicAllViaWebSocket(songTitleOrName(song), QStringLiteral("single"), start);
        if (!self)
            co_return;
        if (!queued) {
            toast = S::of(this).playFailed();
        } else {
            // Whether to wait for the player's own start depends on its capabilities: a tap right
            // after connecting waits for the read still running (within the same budget) first.
            QElapsedTimer budget;
            budget.start();
            co_await provider->awaitRunningCapabilitiesProbe(timeout);
            if (!self)
                co_return;
            // Both waits share one limit. With a timeout of 5000 ms and a first wait of 1200, 3800
            // remain; if the first used up more than the limit, the rest is 0 and not negative.
            const std::chrono::milliseconds left(std::max<qint64>(0, timeout.count() - budget.elapsed()));
            const bool ready = co_await provider->playbackCommands().waitForLocalPlaybackReady(song.path(), songTitleOrName(song), song.trackId(), left);
            if (!self)
                co_return;
            if (!ready) {
                toast = S::of(this).playFailed();
            } else {
                // The app's own state changes only after the player has reported ready, so a start
                // that failed is not shown as playing.
                if (MusicProvider *m = music()) {
                    m->setCurrentPlayingMusic(song);
                    m->setPlayingState(true);
                }
                // Shuffle is switched on after the song has started. If that fails the music goes
                // on, and the toast speaks only of the play mode.
                if (shuffle) {
                    const bool modeSet = co_await provider->playbackCommands().setPlayModeWhenPlaybackReady(song.path(), songTitleOrName(song), song.trackId());
                    if (!self)
                        co_return;
                    if (modeSet) {
                        // The local mode follows the device and is set only after the device has
                        // accepted the change.
                        if (MusicProvider *m = music())
                            m->setPlayMode(3);
                    } else {
                        toast = S::of(this).playModeSwitchFailed();
                    }
                }
            }
        }
    } catch (const std::exception &error) {
        // The failure may arrive after the tab is gone, and reading the texts needs the tab.
        if (!self)
            co_return;
        toast = S::of(this).operationFailedWithError(errorText(error));
    }
    // The text is empty only after full success, so each failure gives exactly one toast.
    if (!toast.isEmpty())
        ToastUtils::show(this, toast, 2000);
    _isStartingPlayback = false;
    _rebuild();
}

QCoro::Task<> MusicLibraryOverviewTab::_playRecentSong(MusicModel song)
{
    QPointer<MusicLibraryOverviewTab> self(this);
    // Shares the flag with _playLibrary(). Tiles cannot be disabled like the buttons, so a tap
    // during a start is dropped here.
    if (_isStartingPlayback || !m_actions->ensureConnected())
        co_return;
    _isStartingPlayback = true;
    _rebuild();
    co_await m_actions->playFromRow(song);
    if (!self)
        co_return;
    _isStartingPlayback = false;
    _rebuild();
}

void MusicLibraryOverviewTab::_replaceRecentSongFavorite(const MusicModel &song, bool favorite)
{
    QList<MusicModel> songs = _overview.recentSongs;
    // Goes through the whole list without stopping at the first match, so a song listed twice
    // changes in both places.
    for (MusicModel &entry : songs) {
        if (!entry.hasSamePlaybackIdentity(song))
            continue;
        MusicModel::Overrides o;
        o.isFavorite = favorite ? 1 : 0;
        entry = entry.copyWith(o);
    }
    // Builds a new overview around the changed songs. The number of songs is the same, so the
    // shelf needs a repaint and no _rebuild().
    _overview = _overview.copyWith(songs);
    m_shelves[0]->update();
}

void MusicLibraryOverviewTab::_bindActions()
{
    QPointer<MusicLibraryOverviewTab> self(this);
    m_actions->config().texts = [](SongListActions::Texts &texts, const S &s) {
        // Fills in the common texts first, so the two settings after it win over whatever it sets.
        recentSongTexts(texts, s);
        texts.playError = [](const QString &error) { return S::of().operationFailedWithError(error); };
        texts.toastMs = 2000;
    };
    // A removal changes the counts as well as the rows, so the whole overview is read again.
    m_actions->config().afterRemoved = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_loadOverview();
    };
    // Gives the actions the full list of recent songs, including those beyond the
    // kRecentSongsShown on the shelf. After the tab is gone the list is empty.
    m_actions->rows = [self] { return self ? self->_overview.recentSongs : QList<MusicModel>(); };
    m_actions->setRowFavorite = [self](const MusicModel &song, bool favorite) {
        if (self)
            self->_replaceRecentSongFavorite(song, favorite);
    };
}

void MusicLibraryOverviewTab::_openSeeAll(std::function<QWidget *()> build, const QString &route)
{
    // The three see-all lists open through here, so they share the bottom bar's behaviour and the
    // reload on return.
    RouteFuture closed = AppNavigator::push(this, std::move(build),
                                            AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll).withSettings(RouteSettings{route, {}}));
    // Back from the list, the overview reads the device again.
    closed.then(this, [this](const QVariant &) { QCoro::connect(_loadOverview(), this, [] {}); });
}

void MusicLibraryOverviewTab::_openRecentSongsList()
{
    // The builder keeps its own copy, so a reload of the overview cannot change what the opened
    // screen is given. It gets all the songs, not just the ones shown on the shelf.
    const QList<MusicModel> songs = _overview.recentSongs;
    _openSeeAll([songs] { return new RecentlyAddedSongsScreen(songs); }, QStringLiteral("/recent_library_songs"));
}

void MusicLibraryOverviewTab::_openRecentAlbumsList()
{
    // Likewise a copy of the full list, without the kRowItems limit of the shelf.
    const QList<AlbumItem> albums = _overview.recentAlbums;
    _openSeeAll([albums] { return new RecentlyAddedAlbumsScreen(albums); }, QStringLiteral("/recent_library_albums"));
}

void MusicLibraryOverviewTab::_openNewArtistsList()
{
    // Only the artists are passed on; the photos loaded here stay with the tab.
    const QList<ArtistItem> artists = _overview.newArtists;
    _openSeeAll([artists] { return new NewArtistsScreen(artists); }, QStringLiteral("/new_artists"));
}
