/*
 * Supplies the building blocks that the service's pages share: grid, tap tile, cut label, title
 * bar, page frame, song rows, underline tab and the look of loading, error and empty states. The
 * song rows hold the most machinery. setSongs() fills a model and sizes the widget, and painting
 * draws the exposed rows and starts their covers. Playback changes pass through refreshMarks(),
 * which repaints the rows concerned and, through updateDriver(), joins or leaves a shared
 * animation tick. That tick is taken only while the list is visible and some row has a mark.
 */
#include "neteasemusic/presentation/pages/netease_page_kit.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_elided_label.h"
#include "neteasemusic/presentation/pages/netease_full_page.h"
#include "neteasemusic/presentation/pages/netease_grid_box.h"
#include "neteasemusic/presentation/pages/netease_page_title_bar.h"
#include "neteasemusic/presentation/pages/netease_painted_rows.h"
#include "neteasemusic/presentation/pages/netease_sideways_scroll.h"
#include "neteasemusic/presentation/pages/netease_song_row_list.h"
#include "neteasemusic/presentation/pages/netease_song_row_model.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/pages/netease_tap_tile.h"
#include "neteasemusic/presentation/pages/netease_track_list_model.h"
#include "neteasemusic/presentation/pages/netease_underline_tab.h"
#include "neteasemusic/presentation/widgets/netease_back_button.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace NetEasePageKit {

// The caller's count wins over the number of loaded items. ("A", 12, 30) gives "A(12)", ("A", 0,
// 30) gives "A(30)", and ("A", 0, 0) gives plain "A", or "A(0)" with alwaysCount. arg() acts on
// the suffix alone, so a "%1" inside the name stays as it is.
QString titleWithCount(const QString &name, int callerCount, int items, bool alwaysCount)
{
    if (callerCount >= 1)
        return name + QStringLiteral("(%1)").arg(callerCount);
    if (items > 0 || alwaysCount)
        return name + QStringLiteral("(%1)").arg(items);
    return name;
}

// Wrapped as a failure of unknown kind so that both overloads strip the text by the same rule.
QString userErrorText(const std::exception &error) { return userErrorText(ServiceFailure{ServiceFailureKind::unknown, std::nullopt, errorText(error)}); }

QString userErrorText(const ServiceFailure &failure) { return NetEaseDetailRules::stripException(failure.message); }

// Waits for a play command and shows one toast about its outcome. The page is held weakly because
// it may close during the wait; the logging still happens then. `logFailure` is called without a
// test and must hold a function, whereas an empty `responseLog` turns that log line off.
QCoro::Task<> tellPlayAnswer(QPointer<QWidget> page, QCoro::Task<DeviceAnswer> play, bool single, std::function<void(const QString &)> logFailure,
                             QString responseLog)
{
    using Device = NetEaseMusicDeviceControlService;
    // The wording is looked up when the toast is due, in the language the page has by then.
    const auto failed = [single](const S &s) { return single ? s.neteaseSinglePlayFailed() : s.neteasePlayFailed(); };
    try {
        const DeviceAnswer answer = co_await std::move(play);
        if (!responseLog.isEmpty())
            LogUtils::d(responseLog + (answer ? QString::fromStdString(answer->dump()) : QStringLiteral("null")));
        if (page)
            ToastUtils::show(page, Device::messageOf(answer, Device::isSuccess(answer) ? S::of(page).neteasePlayCommandSent() : failed(S::of(page))));
        // Keeps an answered command, even a refused one, from also reaching the failure toast at
        // the end, which is meant for exceptions.
        co_return;
    } catch (const std::exception &error) {
        // The error stops here: it is logged, and the user sees the general failure text instead
        // of its details.
        logFailure(errorText(error));
    } catch (...) {
        logFailure(QStringLiteral("unknown error"));
    }
    if (page)
        ToastUtils::show(page, failed(S::of(page)));
}

QWidget *spinner(int size, QWidget *parent) { return new GifLoadingWidget(size, NetEaseStyle::current().accent, 800, parent); }

} // namespace NetEasePageKit

// Grid

NetEaseGridBox::NetEaseGridBox(int columns, int columnGap, int rowGap, std::function<double(double)> rowHeight, QWidget *parent)
    : QWidget(parent)
    , m_columns(std::max(1, columns))
    , m_columnGap(columnGap)
    , m_rowGap(rowGap)
    , m_rowHeight(std::move(rowHeight))
{
    // The height follows from the width and the cells and is set by place(), so a layout must not
    // stretch it. The column count was raised to at least 1 above because the width sums divide by
    // it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The grid becomes the cell's parent and owner. Cells fill the rows in the order they are added.
void NetEaseGridBox::addCell(QWidget *cell)
{
    cell->setParent(this);
    m_cells.append(cell);
    // setParent() hides a widget, so the cell has to be shown again.
    cell->show();
    place();
}

// Deletes the cells at once, not on the next turn of the event loop, so a cell must not trigger
// this from inside its own event handler. The grid then shrinks to height 0.
void NetEaseGridBox::clear()
{
    qDeleteAll(m_cells);
    m_cells.clear();
    place();
}

// With three columns, a gap of 10 and a width of 320, a cell is (320 - 20) / 3 = 100 wide. A grid
// narrower than its gaps gives 0 rather than a negative width.
double NetEaseGridBox::cellWidth() const { return std::max(0.0, (width() - double(m_columnGap) * (m_columns - 1)) / m_columns); }

int NetEaseGridBox::heightFor(int width) const
{
    if (m_cells.isEmpty())
        return 0;
    const double cell = std::max(0.0, (width - double(m_columnGap) * (m_columns - 1)) / m_columns);
    // Rounds up to whole rows: seven cells in three columns make (7 + 2) / 3 = 3. At a row height
    // of 100 and a gap of 10 the grid is then 3 * 100 + 2 * 10 = 320 high.
    const int rows = int((m_cells.size() + m_columns - 1) / m_columns);
    return int(std::ceil(rows * m_rowHeight(cell) + (rows - 1) * m_rowGap));
}

void NetEaseGridBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void NetEaseGridBox::place()
{
    const int h = heightFor(width());
    // Setting the height causes another resizeEvent() and so another place(). The test ends that
    // loop once the height is right.
    if (height() != h || minimumHeight() != h)
        setFixedHeight(h);
    const double cell = cellWidth();
    const double row = m_rowHeight(cell);
    const bool rtl = isRightToLeft();
    for (int i = 0; i < m_cells.size(); ++i) {
        const int r = i / m_columns;
        int c = i % m_columns;
        // Right-to-left layouts mirror the columns: of three, column 0 goes to place 2.
        if (rtl)
            c = m_columns - 1 - c;
        const double x = c * (cell + m_columnGap);
        const double y = r * (row + m_rowGap);
        // Positions are rounded but sizes cut down, so neighbours do not overlap even without a
        // gap. A cell width of 33.6 puts cell 1 at 34 with width 33, ending where cell 2 starts,
        // at 67.
        m_cells.at(i)->setGeometry(int(std::round(x)), int(std::round(y)), int(cell), int(row));
    }
}

// Tap tile

NetEaseTapTile::NetEaseTapTile(QWidget *parent, double radius)
    : QWidget(parent)
    , m_radius(radius)
{
    // Makes Qt send the hover events on which event() repaints the tile.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so tapping with the mouse leaves the focus
    // where it was.
    setFocusPolicy(Qt::TabFocus);
}

void NetEaseTapTile::paintEvent(QPaintEvent *)
{
    // The light marks keyboard focus as well as the pointer; with m_lightOnHover off the tile
    // paints nothing itself.
    if (!m_lightOnHover || !(underMouse() || FocusFrame::shows(this)))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(path, QColor(255, 255, 255, 18));
}

void NetEaseTapTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap counts on release and inside the tile, so dragging off before letting go cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
        // Nothing of the tile is touched after the signal, since a receiver may have closed the
        // page it belongs to.
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void NetEaseTapTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Qt sends this event for the keyboard's menu key as well as for a right click.
void NetEaseTapTile::contextMenuEvent(QContextMenuEvent *) { Q_EMIT menuRequested(); }

bool NetEaseTapTile::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave || event->type() == QEvent::FocusIn
        || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

// Elided label

NetEaseElidedLabel::NetEaseElidedLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent,
                                       int lines)
    : QLabel(parent)
    , m_full(text)
    , m_lines(std::max(1, lines))
{
    // Names from the service may contain angle brackets, which must show as typed and not be read
    // as rich text.
    setTextFormat(Qt::PlainText);
    setPixelFont(this, pixels, weight);
    setTextColour(this, colour);
    setWordWrap(m_lines > 1);
    // The horizontal hint is ignored, so a long title takes the width it is given instead of
    // widening its row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Room for the full number of lines is kept even when the text needs fewer. The font must be
    // set before this, as the height comes from its metrics.
    setFixedHeight(fontMetrics().height() * m_lines + 2);
    setAlignment(m_alignment);
    elide();
}

void NetEaseElidedLabel::setFullText(const QString &text)
{
    m_full = text;
    elide();
}

// A plain label places its text by the text's own direction; this one by the widget's, as an
// absolute side, while the label still lays the text out in its own direction.
void NetEaseElidedLabel::setAlignment(Qt::Alignment alignment)
{
    // The alignment as asked for is stored, not the absolute side worked out from it.
    // changeEvent() needs the original to work out the side again when the direction flips.
    m_alignment = alignment;
    QLabel::setAlignment(QStyle::visualAlignment(layoutDirection(), m_alignment));
}

void NetEaseElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        setAlignment(m_alignment);
}

QSize NetEaseElidedLabel::minimumSizeHint() const { return QSize(0, fontMetrics().height() * m_lines + 2); }

// Measures the whole text on one line, not the cut one, so the hint does not shrink after a cut.
QSize NetEaseElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_full) + 2, fontMetrics().height() * m_lines + 2);
}

void NetEaseElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Where the text is cut depends on the width, so it is worked out again from the full text.
    elide();
}

void NetEaseElidedLabel::elide()
{
    const QFontMetrics metrics = fontMetrics();
    // A label that has no width yet is measured as if it were 1 wide.
    const int w = std::max(1, width());
    QString shown;
    if (m_lines == 1) {
        shown = metrics.elidedText(m_full, Qt::ElideRight, w);
    } else {
        // Fill the first lines word by word (any character for scripts without blanks), then
        // cut the last one.
        QString rest = m_full;
        QStringList out;
        for (int line = 0; line < m_lines && !rest.isEmpty(); ++line) {
            if (line == m_lines - 1) {
                out.append(metrics.elidedText(rest, Qt::ElideRight, w));
                rest.clear();
                break;
            }
            int n = int(rest.size());
            // Shortens one character at a time until the piece fits, but keeps at least one, so
            // even a very narrow label gets on with the text.
            while (n > 1 && metrics.horizontalAdvance(rest.left(n)) > w)
                --n;
            const int blank = int(rest.left(n).lastIndexOf(QLatin1Char(' ')));
            // Breaks after the last blank unless all the rest fits. If 11 characters of "hello big
            // world" fit, the piece is "hello big w"; its last blank is at 9, so the line is
            // "hello big" and "world" goes on to the next. A blank at 0 does not count, as it
            // would leave an empty line.
            if (n < rest.size() && blank > 0)
                n = blank + 1;
            out.append(rest.left(n).trimmed());
            rest = rest.mid(n);
        }
        shown = out.join(QLatin1Char('\n'));
    }
    // Comparing with the full text matters for a title that has an ellipsis of its own: shown
    // whole on a single line, it is not taken as cut and gets no tool tip.
    m_cut = shown.contains(QChar(0x2026)) && shown != m_full;
    setToolTip(m_cut ? m_full : QString());
    // Unchanged text is not set again, which spares a new layout on each resize.
    if (text() != shown)
        setText(shown);
}

// Page title bar

NetEasePageTitleBar::NetEasePageTitleBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("netease-page-title-bar"));
    setFixedHeight(32);
    auto *back = new NetEaseBackButton(this);
    back->setObjectName(QStringLiteral("netease-page-back"));
    connect(back, &NetEaseBackButton::tapped, this, &NetEasePageTitleBar::backTapped);
    m_title = new NetEaseElidedLabel(QString(), 20, QFont::Medium, NetEaseStyle::current().primaryText, this);
    m_title->setObjectName(QStringLiteral("netease-page-title"));
    m_title->setAlignment(Qt::AlignCenter);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(back, 0, Qt::AlignVCenter);
    // The title takes all the width the other items leave, and its label cuts the text to fit.
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    // Keeps the title centred against the chevron.
    row->addSpacing(back->sizeHint().width());
}

void NetEasePageTitleBar::setTitle(const QString &title) { m_title->setFullText(title); }

QString NetEasePageTitleBar::title() const { return m_title->fullText(); }

// Full page

NetEaseFullPage::NetEaseFullPage(QWidget *parent)
    : QWidget(parent)
{
    // Promises Qt that the page covers all its pixels, so nothing is cleared behind it. The fill
    // in paintEvent() keeps that promise and must stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // In no layout: resizeEvent() places the column by hand.
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("netease-page-column"));
    m_miniPlayer.show();
}

// Call it once per page, because the column takes a single layout. The caller adds its rows to the
// returned layout and then finishes with endScrolledList().
NetEaseFullPage::ScrolledList NetEaseFullPage::addScrolledList(int gap)
{
    ScrolledList list;
    auto *outer = new QVBoxLayout(column());
    outer->setContentsMargins(0, 0, 0, 0);
    list.scroll = NetEaseTabSupport::verticalScroll(column());
    outer->addWidget(list.scroll);
    list.inner = new QWidget(list.scroll);
    list.layout = new QVBoxLayout(list.inner);
    // The bottom keeps the last row clear of the mini player.
    list.layout->setContentsMargins(14, 8, 14, 112);
    list.layout->setSpacing(0);
    list.bar = new NetEasePageTitleBar(list.inner);
    // The back arrow takes the same way out as the Escape key, through handleBack().
    connect(list.bar, &NetEasePageTitleBar::backTapped, this, [this] { handleBack(); });
    list.layout->addWidget(list.bar);
    list.layout->addSpacing(gap);
    return list;
}

// To be called after the last row has been added, since it hands over the filled layout.
void NetEaseFullPage::endScrolledList(const ScrolledList &list)
{
    NetEaseTabSupport::endList(list.scroll, list.inner, list.layout);
}

PullToRefresh *NetEaseFullPage::addPullToReload(QScrollArea *scroll, std::function<QCoro::Task<>()> load, const QString &logName)
{
    auto *pull = new PullToRefresh(scroll);
    // The load function is kept in the connection and used again for each pull, so it must start a
    // new load whenever it is called.
    connect(pull, &PullToRefresh::refreshRequested, this, [pull, load = std::move(load), logName] {
        NetEaseTabSupport::reloadWithRing(pull, load, logName);
    });
    return pull;
}

void NetEaseFullPage::closePage() { StreamingServicePage::leave(this); }

void NetEaseFullPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), NetEaseStyle::current().background);
}

void NetEaseFullPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column is at most 720 wide and centred: a page of 1000 puts it at x = 140, while one of
    // 600 gives it the full width.
    const int w = std::min(width(), 720);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
    m_miniPlayer.place();
}

void NetEaseFullPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        handleBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Painted song rows

int NetEaseSongRowModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant NetEaseSongRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    // Answers in the roles of TrackListModel, so the shared track row delegate can read these rows
    // without knowing the song type.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TrackListModel::TitleRole:
        return row.song.title;
    case TrackListModel::SubtitleRole:
        return row.song.artist;
    case TrackListModel::CoverRole:
        return row.song.coverUrl;
    case TrackListModel::QualityBadgesRole:
        return row.song.vip ? QStringList{QStringLiteral("VIP")} : QStringList();
    case TrackListModel::MarkRole:
        return int(NetEaseTrackListModel::trackMark(row.state));
    case TrackListModel::AvailabilityRole:
        return true;
    default:
        return {};
    }
}

// Puts the song into a row of NetEaseTrackListModel and asks that model, so both kinds of list
// judge what is playing by one rule.
NetEasePlaybackVisualState NetEaseSongRowModel::markOf(const Song &song, const MusicProvider *music, QObject *context)
{
    NetEaseTrackListModel::Row row;
    row.mark = NetEasePlaybackRow{song.id, song.title, song.artist};
    return NetEaseTrackListModel::markOf(row, music, context);
}

void NetEaseSongRowModel::setSongs(const QList<Song> &songs, const MusicProvider *music, QObject *context)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(songs.size());
    for (const Song &song : songs)
        m_rows.append(Row{song, markOf(song, music, context)});
    endResetModel();
}

// Gives back just the rows whose state changed, so that the list can repaint those and leave the
// rest alone.
QList<int> NetEaseSongRowModel::refreshMarks(const MusicProvider *music, QObject *context)
{
    QList<int> changed;
    for (int i = 0; i < m_rows.size(); ++i) {
        const NetEasePlaybackVisualState state = markOf(m_rows.at(i).song, music, context);
        if (state == m_rows.at(i).state)
            continue;
        m_rows[i].state = state;
        changed.append(i);
        Q_EMIT dataChanged(index(i), index(i), {TrackListModel::MarkRole});
    }
    return changed;
}

NetEasePaintedRows::NetEasePaintedRows(QWidget *parent)
    : PaintedRows(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Empty until a list gives its rows; setSongs() then sets the real height.
    setFixedHeight(0);
    connect(&NetEasePlaybackFeedbackController::instance(), &NetEasePlaybackFeedbackController::changed, this, [this] { refreshMarks(); });
    // The link stays for the widget's whole life, even when it is not attached to the driver, so
    // onTick() has to filter for itself.
    connect(&PlayingMarkDriver::instance(), &PlayingMarkDriver::ticked, this, &NetEasePaintedRows::onTick);
}

NetEasePaintedRows::~NetEasePaintedRows()
{
    // Balances the last attach(); m_attached tells whether one is outstanding.
    if (m_attached)
        PlayingMarkDriver::instance().detach(this);
}

// The playback state of the window the rows are in (a page made before it joins the window
// finds the fallback first, so showing the rows looks again).
void NetEasePaintedRows::bindMusic()
{
    MusicProvider *music = AppScope::find<MusicProvider>(this);
    if (music == m_music)
        return;
    // The old provider's link must go first, or its changes would keep refreshing rows that now
    // follow another.
    disconnect(m_musicChanged);
    m_music = music;
    if (m_music)
        m_musicChanged = connect(m_music, &MusicProvider::changed, this, [this] { refreshMarks(); });
}

// Joins the shared tick only while a mark moves on a visible widget. Call it after a change to
// either condition, as setSongs(), refreshMarks(), showEvent() and hideEvent() do; the comparison
// with m_attached makes extra calls harmless.
void NetEasePaintedRows::updateDriver()
{
    const bool want = hasMovingMarks() && isVisible();
    if (want == m_attached)
        return;
    m_attached = want;
    if (want)
        PlayingMarkDriver::instance().attach(this);
    else
        PlayingMarkDriver::instance().detach(this);
}

void NetEasePaintedRows::onTick(qint64 nowMs)
{
    if (!hasMovingMarks() || !isVisible())
        return;
    // The time within the current cycle, as a fraction from 0 up to 1, picks the frame of the
    // bars: halfway through the cycle it is 0.5.
    const int frame = PlayingMarks::frameForValue(double(nowMs % PlayingMarks::barsCycleMs) / PlayingMarks::barsCycleMs);
    const bool barsMoved = frame != m_barsFrame;
    m_barsFrame = frame;
    // Stored for paintEvent(), so that the marks of all rows are drawn for the same moment.
    m_tickMs = nowMs;
    repaintMarks(barsMoved);
}

void NetEasePaintedRows::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    bindMusic();
    // The provider may have just changed in bindMusic(), so marks taken from the earlier one are
    // worked out again before the driver is decided on.
    refreshMarks();
    updateDriver();
}

void NetEasePaintedRows::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A widget being hidden no longer counts as visible here, so this detaches it from the tick.
    updateDriver();
}

NetEaseSongRowList::NetEaseSongRowList(const NetEaseSongRowLook &look, int spacing, QWidget *parent)
    : NetEasePaintedRows(parent)
    , m_look(look)
    , m_spacing(spacing)
    , m_model(new NetEaseSongRowModel(this))
{
    setObjectName(QStringLiteral("netease-song-rows"));
    setFocusPolicy(Qt::TabFocus);
}

void NetEaseSongRowList::setSongs(const QList<Song> &songs)
{
    // Must come before the model is filled, because the marks are worked out from m_music.
    bindMusic();
    // Deleting the old loaders also cancels their queued loads, which have the loader as their
    // context.
    qDeleteAll(m_covers);
    // One empty slot per row; paintEvent() fills a slot when that cover first comes into view.
    m_covers = QList<NetEaseCoverLoader *>(songs.size(), nullptr);
    // The focused row survives a new list where it can: row 7 becomes 4 in a list of five, and -1,
    // meaning none, stays -1.
    m_focused = songs.isEmpty() ? -1 : qMin(m_focused, int(songs.size()) - 1);
    m_hovered = -1;
    m_model->setSongs(songs, m_music, this);
    if (!m_vip && std::any_of(songs.cbegin(), songs.cend(), [](const Song &song) { return song.vip; })) {
        // One hidden label draws every row's badge, so the badge keeps its style sheet's look.
        m_vip = new QLabel(QStringLiteral("VIP"), this);
        m_vip->setObjectName(QStringLiteral("netease-song-row-vip"));
        m_vip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_vip->setStyleSheet(QStringLiteral("QLabel { color: #FF3A3A; border: 1px solid #FF3A3A; border-radius: 3px; padding: 0 3px; font-size: 9px; }"));
        m_vip->hide();
        // The style sheet's border and padding have to be applied before the size is asked for, or
        // the badge would be measured without them.
        m_vip->ensurePolished();
        m_vip->resize(m_vip->sizeHint());
    }
    const int n = count();
    // Spacing lies between rows, not after the last: three rows of 56 with spacing 8 need 3 * 56 +
    // 2 * 8 = 184.
    setFixedHeight(n == 0 ? 0 : n * m_look.height + (n - 1) * m_spacing);
    updateDriver();
    update();
}

// A row outside the list gives an empty rectangle. Callers lean on this: update(rowRect(-1)), for
// instance, repaints nothing.
QRect NetEaseSongRowList::rowRect(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return QRect(0, row * (m_look.height + m_spacing), width(), m_look.height);
}

QRect NetEaseSongRowList::coverRect(int row) const
{
    const QRect box = rowRect(row);
    if (box.isEmpty())
        return {};
    // Worked out for the left edge and then mirrored for right-to-left layouts. A cover of 40 in a
    // row of 56 sits 8 below the row's top.
    return QStyle::visualRect(layoutDirection(), rect(), QRect(0, box.top() + (box.height() - m_look.cover) / 2, m_look.cover, m_look.cover));
}

QRect NetEaseSongRowList::moreRect(int row) const
{
    const QRect box = rowRect(row);
    if (box.isEmpty())
        return {};
    // Asks the painter that draws the button, so the area for clicks cannot drift from the
    // picture.
    return TrackRowPainter(rowLook()).lookMoreRect(box, layoutDirection());
}

int NetEaseSongRowList::rowAt(const QPoint &pos) const
{
    // The test for a negative y is needed because integer division rounds towards zero: -5 / 64 is
    // 0 and would count as the first row.
    if (pos.x() < 0 || pos.x() >= width() || pos.y() < 0)
        return -1;
    const int pitch = m_look.height + m_spacing;
    const int row = pos.y() / pitch;
    // The gap below a row belongs to no row. With height 56 and spacing 8, y = 60 falls in row 0's
    // slot but past its 56, so the answer is -1; y = 64 is row 1.
    return row < count() && pos.y() - row * pitch < m_look.height ? row : -1;
}

const NetEaseCoverLoader *NetEaseSongRowList::coverLoader(int row) const { return m_covers.value(row); }

// Built afresh on each call, so it picks up the current style and a badge label made later.
// Painting, moreRect() and cutTitle() all use it and therefore agree on the geometry.
TrackRowLook NetEaseSongRowList::rowLook() const
{
    const NetEaseStyle &style = NetEaseStyle::current();
    TrackRowLook look;
    look.layout = TrackRowLook::Layout::song;
    look.height = m_look.height;
    look.cover = m_look.cover;
    look.coverRadius = m_look.coverRadius;
    look.titlePixels = m_look.titlePixels;
    look.subtitlePixels = 12;
    look.moreIcon = m_look.moreSize;
    look.moreBox = m_look.moreSize + 12;
    look.textGap = 10;
    look.moreGap = 8;
    look.lightRadius = 8;
    look.title = m_look.idleTitle;
    look.activeTitle = m_look.activeTitle;
    look.subtitle = style.grey;
    look.placeholder = style.placeholder;
    look.scrim = style.scrim;
    look.bars = style.playing;
    look.ring = style.accent;
    look.hover = QColor(255, 255, 255, 18);
    // Copied by value because the icon function below may run after this call has returned.
    const QColor tint = style.grey;
    look.moreIconPixmap = [tint](const QSize &size, qreal dpr) {
        return neteaseCachedAsset(QStringLiteral("assets/images/icon_more.png"), size, dpr, tint);
    };
    if (m_vip) {
        look.leadBadgeSize = m_vip->size();
        QPointer<QLabel> vip = m_vip;
        look.leadBadge = [vip](QPainter &painter, const QRect &box) {
            if (vip)
                vip->render(&painter, box.topLeft(), QRegion(), QWidget::RenderFlags());
        };
    }
    return look;
}

void NetEaseSongRowList::setFocusedRow(int row)
{
    // Any row outside the list means that no row has the focus.
    if (row < 0 || row >= count())
        row = -1;
    moveFocus(row);
}

void NetEaseSongRowList::refreshMarks()
{
    if (!m_music)
        bindMusic();
    // The whole row is repainted, not just its cover, since the title's colour also tells an
    // active song from an idle one.
    for (int i : m_model->refreshMarks(m_music, this))
        update(rowRect(i));
    updateDriver();
}

// Any state but idle counts, and that is what keeps the list attached to the tick.
bool NetEaseSongRowList::hasMovingMarks() const
{
    for (int i = 0; i < count(); ++i)
        if (m_model->state(i) != NetEasePlaybackVisualState::idle)
            return true;
    return false;
}

void NetEaseSongRowList::repaintMarks(bool barsMoved)
{
    for (int i = 0; i < count(); ++i) {
        const NetEasePlaybackVisualState state = m_model->state(i);
        // A preparing row is repainted at each tick, a playing one only when its bars reach a new
        // frame. That is also why the cover's box is enough here.
        if (state == NetEasePlaybackVisualState::preparing || (barsMoved && state == NetEasePlaybackVisualState::playing))
            update(coverRect(i));
    }
}

// As a row's own cover did: asked for after the row's first paint, decoded for the cover's box
// at the screen's pixel ratio.
void NetEaseSongRowList::startCover(int row)
{
    auto *loader = new NetEaseCoverLoader(this);
    // The slot is filled even when the song has no cover address, so that paintEvent() does not
    // come back to start this row again.
    m_covers[row] = loader;
    connect(loader, &NetEaseCoverLoader::stateChanged, this, [this, loader] {
        // Finds the row by its loader, and a loader that is no longer in the list repaints
        // nothing.
        const int at = int(m_covers.indexOf(loader));
        if (at >= 0)
            update(coverRect(at));
    });
    const QString url = m_model->song(row).coverUrl;
    if (url.isEmpty())
        return;
    // Queued because this is called from inside paintEvent(): the load starts after painting has
    // ended, and is dropped if the loader has been deleted by then.
    QMetaObject::invokeMethod(
        loader,
        [this, loader, url] {
            double ratio = 0;
            if (const QScreen *s = screen())
                ratio = s->devicePixelRatio();
            // Falls back to the widget's own ratio when there is no screen or it reports nothing
            // usable.
            if (!(ratio > 0))
                ratio = devicePixelRatioF();
            const QSize box(m_look.cover, m_look.cover);
            loader->load(url, NetEaseNativeImage::decodeSize(m_look.cover, m_look.cover, ratio), box, devicePixelRatioF());
        },
        Qt::QueuedConnection);
}

void NetEaseSongRowList::paintEvent(QPaintEvent *event)
{
    if (count() == 0)
        return;
    QPainter painter(this);
    const QRect exposed = event->rect();
    const TrackRowPainter rows(rowLook());
    RowPaintContext context;
    context.direction = layoutDirection();
    context.devicePixelRatio = devicePixelRatioF();
    context.nowMs = m_tickMs;
    context.view = this;
    const bool keyboard = FocusFrame::shows(this);
    for (int i = 0; i < count(); ++i) {
        const QRect box = rowRect(i);
        // Rows outside the exposed area are skipped, which also keeps their covers from loading.
        if (!box.intersects(exposed))
            continue;
        // As a cover of its own did, a row's cover starts once the cover itself is painted.
        if (!m_covers.at(i) && coverRect(i).intersects(exposed))
            startCover(i);
        const QModelIndex index = m_model->index(i);
        TrackRow row = TrackRowDelegate::rowAt(index, this, context.devicePixelRatio, false);
        const NetEaseCoverLoader *cover = m_covers.at(i);
        if (cover && cover->state() == NetEaseCoverLoader::State::loaded)
            row.cover = cover->image();
        context.rect = QRect(0, 0, box.width(), box.height());
        context.hovered = i == m_hovered;
        context.focused = keyboard && i == m_focused;
        painter.save();
        // Rows are painted in their own coordinates, starting at 0, and moved into place by the
        // painter. cutTitle() measures with the same local box.
        painter.translate(0, box.top());
        rows.paint(painter, context, row);
        painter.restore();
    }
}

// Returns the full title only when the row has to cut it, and empty text when it fits. The font
// size and box are those used for painting, so the answer matches what is on screen.
QString NetEaseSongRowList::cutTitle(int row) const
{
    const QString &title = m_model->song(row).title;
    const QRect box = rowRect(row);
    const QRect titleBox = TrackRowPainter(rowLook()).songRowTitleRect(QRect(0, 0, box.width(), box.height()), layoutDirection(), font());
    const QString shown = QFontMetrics(pixelFont(font(), m_look.titlePixels)).elidedText(title, Qt::ElideRight, qMax(1, titleBox.width()));
    return shown.contains(QChar(0x2026)) && shown != title ? title : QString();
}

void NetEaseSongRowList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focused >= 0) {
            Q_EMIT activated(m_focused);
            return;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int row = qBound(0, m_focused + (event->key() == Qt::Key_Down ? 1 : -1), count() - 1);
        // At either end the row does not change, and the key goes on to the base class. With five
        // rows, Down on row 4 stays at 4, so a parent can use the key.
        if (row != m_focused) {
            setFocusedRow(row);
            return;
        }
        break;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Tab steps through the rows, as it stepped through the row widgets, before it leaves the list.
bool NetEaseSongRowList::focusNextPrevChild(bool next)
{
    const int row = m_focused + (next ? 1 : -1);
    // With three rows, Tab on row 2 asks for row 3, which does not exist, and the focus leaves the
    // list. Returning true tells Qt that the key has been used inside it.
    if (hasFocus() && row >= 0 && row < count()) {
        setFocusedRow(row);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void NetEaseSongRowList::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (count() > 0) {
        // Entering backwards starts at the last row, entering with Tab at the first. Other ways
        // in, such as the window becoming active again, keep the row that had the focus, or take
        // the first if there was none.
        if (event->reason() == Qt::BacktabFocusReason)
            setFocusedRow(count() - 1);
        else if (event->reason() == Qt::TabFocusReason || m_focused < 0)
            setFocusedRow(0);
    }
    update(rowRect(m_focused));
}

// Underline tab

NetEaseUnderlineTab::NetEaseUnderlineTab(const QString &name, const QString &label, bool selected, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_label(label)
    , m_selected(selected)
    , m_bar(selected ? 18 : 0)
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setPixelFont(this, 16);
    // Sized from the metrics of the font set just above, so the order of the two calls matters.
    setFixedSize(fontMetrics().horizontalAdvance(label) + 4, 34);
}

void NetEaseUnderlineTab::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    auto *motion = new QVariantAnimation(this);
    motion->setDuration(180);
    // Starts at the bar's present width, not at a fixed end, so a change made while it is still
    // growing does not make it jump.
    motion->setStartValue(m_bar);
    motion->setEndValue(selected ? 18.0 : 0.0);
    connect(motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_bar = v.toDouble();
        update();
    });
    // Each change makes its own animation, which deletes itself once it has run.
    motion->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void NetEaseUnderlineTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor colour = m_selected ? NetEasePageKit::chipSelected() : NetEasePageKit::chipIdle();
    if (!m_selected && (underMouse() || FocusFrame::shows(this)))
        colour = colour.lighter(140);
    p.setPen(colour);
    p.setFont(font());
    p.drawText(QRect(0, 0, width(), 24), Qt::AlignCenter, m_label);
    // A bar thinner than half a pixel is not drawn, so an unselected tab shows none. At its full
    // 18 in a tab 40 wide the bar starts at x = 11.
    if (m_bar > 0.5)
        p.fillRect(QRectF((width() - m_bar) / 2.0, 28, m_bar, 2), NetEasePageKit::chipBar());
}

void NetEaseUnderlineTab::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT tapped();
}

void NetEaseUnderlineTab::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool NetEaseUnderlineTab::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QWidget::event(event);
}

// Sideways scroll

NetEaseSidewaysScroll::NetEaseSidewaysScroll(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps its own width instead of being squeezed into the view, which leaves
    // something to scroll.
    setWidgetResizable(false);
    // Lets the page's background show through behind the content.
    viewport()->setAutoFillBackground(false);
    SidewaysRow::attach(this);
}

// State body

StateViewLook NetEasePageKit::stateLook(int topGap, const QString &objectPrefix)
{
    using Box = StateViewLook::Box;
    // Makes a factory for text labels. Everything is captured by value because the factories are
    // stored in the look and run after stateLook() has returned.
    const auto label = [objectPrefix](const char *suffix, Qt::Alignment alignment, const QString &sheet) {
        return [=](QWidget *parent) {
            auto *text = new QLabel(parent);
            text->setObjectName(objectPrefix + QLatin1String(suffix));
            text->setTextFormat(Qt::PlainText);
            text->setAlignment(alignment);
            text->setWordWrap(true);
            text->setStyleSheet(sheet);
            return text;
        };
    };
    // The words are shown just as the page passes them, with no translation or rewording.
    const auto asGiven = [](const QWidget *, const QString &text) { return text; };
    StateViewLook look;
    look.stacked = true;
    // Loading and error sit at the top, and all three states get the same margins. The empty
    // state's place is left at its default.
    look.loading.place = look.error.place = Box::Place::top;
    look.loading.margins = look.error.margins = look.empty.margins = QMargins(0, topGap, 0, topGap);
    look.loading.picture = [](QWidget *parent) { return NetEasePageKit::spinner(30, parent); };
    look.loading.pictureAlignment = Qt::AlignHCenter | Qt::AlignTop;
    look.error.spacing = 12;
    look.error.words = look.empty.words = asGiven;
    look.error.text = label("-error", Qt::AlignCenter, QStringLiteral("color: #FF7A7A; font-size: 14px;"));
    look.error.retry = [objectPrefix](QWidget *parent) {
        auto *retry = new QPushButton(S::of(parent).retry(), parent);
        // Object names grow from the prefix: "songs" gives "songs-error", "songs-retry" and
        // "songs-empty".
        retry->setObjectName(objectPrefix + QStringLiteral("-retry"));
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(QStringLiteral("QPushButton { color: #E5484D; background: transparent; border: none; font-size: 15px; padding: 6px 14px; }"
                                            "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { background: rgba(255,255,255,20); border-radius: 8px; }"));
        return retry;
    };
    // The grey is written into the style sheet now, so a look made earlier keeps the colour of its
    // time.
    look.empty.text = label("-empty", Qt::AlignHCenter | Qt::AlignTop,
                            QStringLiteral("color: %1; font-size: 14px;").arg(NetEaseStyle::current().grey.name()));
    return look;
}
