/*
 * Shows the user's playlists and lets them be opened, created, renamed and deleted. Once the
 * constructor has returned, _start() opens the playlist store and then runs _loadPlaylists(),
 * which fills m_playlists; pull-to-refresh, the reload button, the keyboard and a newly created
 * playlist all go through that same load. view() derives the visible state from m_load and
 * m_playlists, and rebuild() puts the matching widget into the stack, so data must be changed
 * before rebuild() is called. Rename and delete send a command first and touch m_playlists only
 * when it succeeds. The coroutines check that the page still exists after waiting.
 */
#include "screens/playlist/my_playlist_screen.h"
#include "data/services/library_client.h"
#include "kit/navigation/device_scope.h"
#include "screens/playlist/playlist_more_button.h"
#include "screens/playlist/playlist_name_dialog.h"
#include "screens/playlist/playlist_options_sheet.h"
#include "screens/playlist/playlist_state_view.h"
#include "screens/playlist/playlist_widgets.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "data/repositories/music_repository.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "screens/playlist/playlist_songs_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/reading_side.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace {

// One wait function shared by all instances of the screen. It is created empty on first use, and
// empty means that pause() uses the real timer.
MyPlaylistScreen::Wait &retryWait()
{
    static MyPlaylistScreen::Wait wait;
    return wait;
}

// Suspends the calling coroutine without blocking the event loop, so the page keeps painting and
// taking input between two tries.
QCoro::Task<> pause(int ms)
{
    if (retryWait())
        co_await retryWait()(ms);
    else
        co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

constexpr int kRowHeight = 76;
constexpr int kCover = 60;

// One playlist: its quad-grid cover, name over song count, and the "more" button.
class PlaylistListRow : public QAbstractButton {
public:
    PlaylistListRow(const PlaylistModel &playlist, QWidget *parent)
        : QAbstractButton(parent)
        , m_count(S::of(parent).songsCount(playlist.songCount))
    {
        // The button's own text holds the full name; paintEvent() reads it back and shortens it
        // only for drawing.
        setText(playlist.name);
        setAccessibleName(playlist.name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kRowHeight);
        m_cover = new PlaylistCoverWidget(playlist.coverUrls, kCover, 8, this);
        // The cover lies over the row as a child widget. Without this it would take the mouse
        // events, and a click on the picture would not reach the row.
        m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_more = new PlaylistMoreButton(this);
        m_more->setObjectName(QStringLiteral("playlistMore"));
    }
    QAbstractButton *more() const { return m_more; }
    QString countText() const { return m_count; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Both children are placed by hand, so right-to-left layouts are mirrored here. In a row
        // 400 wide the cover starts at x = 16, or at 400 - 16 - 60 = 324 when mirrored, and at y =
        // (76 - 60) / 2 = 8 in both cases.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_cover->move(rtl ? width() - 16 - kCover : 16, (height() - kCover) / 2);
        m_more->move(rtl ? 8 : width() - 8 - m_more->width(), (height() - m_more->height()) / 2);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (FocusFrame::clickOnEnter(this, event))
            return;
        // The usual context-menu keys press the "more" button, so the options can be reached while
        // the row itself has the focus.
        if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier)) {
            m_more->click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.fillRect(rect(), p.rowPressed);
        else if (underMouse())
            painter.fillRect(rect(), p.rowHover);
        if (FocusFrame::shows(this)) {
            painter.setPen(QPen(p.accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // lead and trail repeat the offsets used in resizeEvent(), so a change to one needs the
        // other. lead is 16 + 60 + 14 = 90 and trail is 8 + 40 + 4 = 52, which leaves 258 for the
        // text in a row 400 wide.
        const int lead = 16 + kCover + 14;
        const int trail = 8 + 40 + 4;
        const QRect text = rtl ? rect().adjusted(trail, 0, -lead, 0) : rect().adjusted(lead, 0, -trail, 0);
        // The side is already chosen from the layout direction, and AlignAbsolute keeps Qt from
        // swapping left and right a second time.
        const Qt::Alignment align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        QFont title = pixelFont(p.bodyFont(), 16, QFont::Medium);
        const QFontMetrics tm(title);
        QFont caption = p.captionFont();
        const QFontMetrics cm(caption);
        // Name and count are centred as one block with a gap of 4. With line heights of 20 and 16
        // the block is 40, the name starts at (76 - 40) / 2 = 18 and the count at 18 + 20 + 4 =
        // 42.
        const int block = tm.height() + 4 + cm.height();
        const int top = (height() - block) / 2;
        painter.setFont(title);
        painter.setPen(p.primaryText);
        painter.drawText(QRect(text.left(), top, text.width(), tm.height()), align, tm.elidedText(this->text(), Qt::ElideRight, text.width()));
        painter.setFont(caption);
        painter.setPen(p.secondaryText);
        painter.drawText(QRect(text.left(), top + tm.height() + 4, text.width(), cm.height()), align, m_count);
    }

private:
    QString m_count;
    QWidget *m_cover = nullptr;
    QAbstractButton *m_more = nullptr;
};

// The bar's add button.
class AddButton : public QAbstractButton {
public:
    explicit AddButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("myPlaylistAdd"));
        setAccessibleName(S::of(parent).newPlaylist());
        setToolTip(S::of(parent).newPlaylist());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown())
            FocusFrame::paintDisc(painter, this, isDown() ? p.rowPressed : p.rowHover);
        // A 24 square inset by 8 on each side sits in the middle of the fixed 40 by 40 button.
        PlaylistIcons::paintAdd(painter, QRectF(8, 8, 24, 24), p.primaryText);
    }
};

// Plain functions, so that rebuild() can pass their addresses to PlaylistStateView::message() as
// icon painters.
void paintPlaylistIcon(QPainter &p, const QRectF &r, const QColor &c) { MusicIcons::paint(p, MusicIcons::Icon::playlist, r, c); }
void paintErrorIcon(QPainter &p, const QRectF &r, const QColor &c) { AppAssets::paintErrorOutline(p, r, c); }

} // namespace

// Replaces the wait for every instance of the screen until it is set again; an empty function
// brings the real timer back.
void MyPlaylistScreen::setRetryWaitForTesting(Wait wait)
{
    retryWait() = std::move(wait);
}

MyPlaylistScreen::MyPlaylistScreen(QWidget *parent)
    : StoragePageFrame(S::of(parent).myPlaylistTitle(), parent)
    , m_scroll(new QScrollArea)
    , m_listHost(new QWidget)
    , m_list(new QVBoxLayout(m_listHost))
{
    setObjectName(QStringLiteral("myPlaylistScreen"));
    // The button is a child of the column but is added to no layout, so resizeEvent() has to place
    // it.
    m_add = new AddButton(column());
    connect(m_add, &QAbstractButton::clicked, this, [this] { QCoro::connect(_create(), this, [] {}); });

    auto *host = new QWidget(column());
    m_stack = new QStackedLayout(host);
    m_scroll->setObjectName(QStringLiteral("myPlaylistList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setContentsMargins(0, 4, 0, 132);
    m_list->setSpacing(0);
    m_scroll->setWidget(m_listHost);
    // The scroll area turns on background filling for the widget it scrolls: the page shows through.
    m_listHost->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);
    bodyLayout()->addWidget(host);
    m_refresh = new PullToRefresh(m_scroll);
    connect(m_refresh, &PullToRefresh::refreshRequested, this, [this] { QCoro::connect(_loadPlaylists(), this, [] {}); });
    // Gives the stack its first widget before any request is made. The load itself is started from
    // the event loop, after the constructor has finished and the caller has had the chance to
    // place the page.
    rebuild();
    QTimer::singleShot(0, this, [this] { QCoro::connect(_start(), this, [] {}); });
}

void MyPlaylistScreen::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new MyPlaylistScreen; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/my_playlist"), {}}));
}

// The order of the tests matters: loading hides an error, and an error hides the rows. After a
// failed reload m_playlists may still hold the earlier playlists, yet the view is error and not
// list.
MyPlaylistScreen::View MyPlaylistScreen::view() const
{
    if (m_load.isLoading())
        return View::loading;
    if (m_load.error())
        return View::error;
    return m_playlists.isEmpty() ? View::empty : View::list;
}

QList<QAbstractButton *> MyPlaylistScreen::rows() const
{
    QList<QAbstractButton *> out;
    // The layout also holds the stretch added at its end. That item has no widget, so the cast
    // yields null and the item is skipped.
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *row = qobject_cast<QAbstractButton *>(m_list->itemAt(i)->widget()))
            out.append(row);
    return out;
}

QCoro::Task<> MyPlaylistScreen::_start()
{
    // The page can be destroyed while the coroutine waits. The QPointer then reads null, and the
    // coroutine has to leave before it uses a member.
    QPointer<MyPlaylistScreen> self(this);
    const std::optional<QString> failure = co_await openPlaylistStore(false);
    if (!self)
        co_return;
    // The optional carries a failure text, so an empty one means that the store opened. On failure
    // the list is not requested at all and the text goes into the error view.
    if (!failure) {
        co_await _loadPlaylists();
        co_return;
    }
    showLoadFailure(S::of(this).initializationFailed(*failure));
}

// Loads in two steps: a probe that tells whether a player is connected, then the list itself with
// several tries. Each run takes its own request from m_load, so a run that has gone stale or lost
// its page returns without changing the list, the error or the view.
QCoro::Task<> MyPlaylistScreen::_loadPlaylists()
{
    QPointer<MyPlaylistScreen> self(this);
    const PagedLoader::Request request = m_load.startFirst();
    m_load.showLoading();
    rebuild();
    // self is tested first because m_load is a member of the page and must not be read once the
    // page is gone. This check has to follow each wait before the page is used again.
    auto current = [&] { return self && !m_load.isStale(request); };
    try {
        // The player answers its song list with its serial number only while it is connected.
        const MusicResponse probe = co_await MusicRepository::instance().getMusicList();
        if (!current())
            co_return;
        // A reply without a serial number ends the load at once, with no further tries. An
        // exception from the probe goes to the outer catch instead, which adds its text to the
        // general message.
        if (!probe.sn || probe.sn->isEmpty()) {
            showLoadFailure(S::of(this).deviceNotConnectedOrNoInfo());
            co_return;
        }
        std::optional<PlaylistResponse> kept;
        std::optional<QString> lastFailure;
        for (int attempt = 0; attempt < kListTries; ++attempt) {
            // The pause comes before each try but the first, so a success on the first try costs
            // no delay and no time is lost after the last one.
            if (attempt > 0) {
                co_await pause(kRetryDelayMs);
                if (!current())
                    co_return;
            }
            try {
                PlaylistResponse reply = co_await DeviceScope::of(this).library().getPlaylistList();
                if (!current())
                    co_return;
                kept = reply;
                // A reply without a code counts as a success, just like code 1. Other codes are
                // remembered with their message and lead to the next try.
                if (!reply.code || *reply.code == 1)
                    break;
                lastFailure = reply.message;
            } catch (const std::exception &error) {
                // Caught inside the loop so that one failed request uses up one try and does not
                // end the whole load.
                lastFailure = errorText(error);
            }
        }
        if (!current())
            co_return;
        // kept is the last reply that arrived, not the result of the last try. If the first try
        // answers with code 0 and the remaining ones throw, kept still has code 0 and the text
        // shown is that of the last exception. A missing or empty message falls back to the
        // general one.
        if (!kept || (kept->code && *kept->code != 1)) {
            showLoadFailure(lastFailure && !lastFailure->isEmpty() ? *lastFailure : S::of(this).loadFailed());
            co_return;
        }
        QList<PlaylistModel> models;
        for (const PlaylistItem &item : std::as_const(kept->playlists))
            models.append(PlaylistModel::fromItem(item));
        // The stored playlists are replaced only here, after a full success, and before rebuild()
        // because view() and the rows read them.
        m_playlists = models;
        m_load.showLoaded();
        rebuild();
    } catch (const std::exception &error) {
        LogUtils::e(QStringLiteral("加载歌单列表过程出错: ") + errorText(error));
        if (!current())
            co_return;
        showLoadFailure(S::of(this).loadFailed() + QStringLiteral(": ") + errorText(error));
    }
}

// Ending the loading state is as necessary as storing the message, since view() looks at the error
// only when nothing is loading.
void MyPlaylistScreen::showLoadFailure(const QString &message)
{
    m_load.setError(message);
    m_load.showLoaded();
    rebuild();
}

// Nothing is added to m_playlists here: a new playlist shows up through the reload, and a false
// result leaves the list untouched.
QCoro::Task<> MyPlaylistScreen::_create()
{
    QPointer<MyPlaylistScreen> self(this);
    const bool created = co_await LocalPlaylistCreator::show(this);
    if (self && created)
        co_await _loadPlaylists();
}

// Brings the stack in line with view(). The scroll area and the loading view are kept and reused,
// while the error and empty views are built anew on each call.
void MyPlaylistScreen::rebuild()
{
    // The pull indicator is stopped here, in the one place that successful and failed loads both
    // pass through.
    if (m_refresh && !m_load.isLoading())
        m_refresh->setRefreshing(false);
    QWidget *next = nullptr;
    const S &s = S::of(this);
    switch (view()) {
    case View::loading:
        if (!m_loadingView) {
            m_loadingView = PlaylistStateView::loading(m_stack->parentWidget(), s.loadingPlaylists());
            m_stack->addWidget(m_loadingView);
        }
        next = m_loadingView;
        break;
    case View::error:
        // view() returns error only when m_load.error() is set, so the dereference is valid in
        // this branch.
        next = PlaylistStateView::message(m_stack->parentWidget(), &paintErrorIcon, localizeHardcodedUiText(*m_load.error()), QString(), s.reload(),
                                          [this] { QCoro::connect(_loadPlaylists(), this, [] {}); });
        next->setObjectName(QStringLiteral("myPlaylistError"));
        break;
    case View::empty:
        next = PlaylistStateView::message(m_stack->parentWidget(), &paintPlaylistIcon, s.noPlaylists(), s.clickTopRightToCreatePlaylist());
        next->setObjectName(QStringLiteral("myPlaylistEmpty"));
        break;
    case View::list:
        rebuildRows();
        next = m_scroll;
        break;
    }
    PlaylistStateView::show(m_stack, m_stateView, next, {m_scroll, m_loadingView});
}

// Recreates the rows from m_playlists and carries the keyboard focus over by position, because the
// old row widgets do not survive.
void MyPlaylistScreen::rebuildRows()
{
    QWidget *focused = m_listHost->focusWidget();
    int focusIndex = -1;
    const QList<QAbstractButton *> old = rows();
    // Focus on a row's "more" button counts as focus on that row. With no focus widget neither
    // test matches, and the index stays -1.
    for (int i = 0; i < old.size(); ++i)
        if (old[i] == focused || old[i]->isAncestorOf(focused))
            focusIndex = i;
    CommonStateWidgets::clearLayout(m_list);
    for (const PlaylistModel &playlist : std::as_const(m_playlists)) {
        auto *row = new PlaylistListRow(playlist, m_listHost);
        row->setObjectName(QStringLiteral("playlistRow_") + playlist.id);
        const QString id = playlist.id;
        // Captures the id and not the playlist, so the lookup returns the current name and song
        // count. If the playlist is gone it returns nullopt and the tap does nothing.
        auto find = [this, id]() -> std::optional<PlaylistModel> {
            for (const PlaylistModel &p : std::as_const(m_playlists))
                if (p.id == id)
                    return p;
            return std::nullopt;
        };
        // Rows are rebuilt after each change: look the playlist up again at each tap.
        connect(row, &QAbstractButton::clicked, this, [this, find] {
            if (const auto p = find())
                _openPlaylist(*p);
        });
        connect(row->more(), &QAbstractButton::clicked, this, [this, find] {
            if (const auto p = find())
                _showPlaylistOptions(*p);
        });
        m_list->addWidget(row);
    }
    // The stretch takes up the spare height, which keeps a short list at the top.
    m_list->addStretch(1);
    const QList<QAbstractButton *> now = rows();
    // The index is clamped to the new list: when the fifth of five rows had the focus and was
    // deleted, min(4, 3) gives the focus to the new last row. An empty list leaves it alone.
    if (focusIndex >= 0 && !now.isEmpty())
        now.at(std::min(focusIndex, int(now.size()) - 1))->setFocus();
    insetsChanged();
}

void MyPlaylistScreen::insetsChanged()
{
    // The room below the last row is never less than 132: an inset of 90 still gives 132, and one
    // of 180 gives 180.
    m_list->setContentsMargins(0, 4, 0, std::max(listBottomInset(), 132));
}

void MyPlaylistScreen::resizeEvent(QResizeEvent *event)
{
    StoragePageFrame::resizeEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_add->move(rtl ? 4 : column()->width() - 4 - m_add->width(), (kBarHeight - m_add->height()) / 2);
    // Keeps the button above its siblings in the column, which might otherwise cover it and take
    // its clicks.
    m_add->raise();
}

void MyPlaylistScreen::keyPressEvent(QKeyEvent *event)
{
    const QList<QAbstractButton *> list = rows();
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && !list.isEmpty() && view() == View::list) {
        // With no row focused, at stays -1 and both keys go to the first row: Down gives -1 + 1 =
        // 0, and Up gives max(0, -2) = 0. At either end the focus stays put and does not wrap
        // round.
        int at = -1;
        for (int i = 0; i < list.size(); ++i)
            if (list[i]->hasFocus())
                at = i;
        at = event->key() == Qt::Key_Down ? std::min(int(list.size()) - 1, at + 1) : std::max(0, at - 1);
        list[at]->setFocus(Qt::TabFocusReason);
        m_scroll->ensureWidgetVisible(list[at], 0, 0);
        return;
    }
    if (event->key() == Qt::Key_F5 || (event->key() == Qt::Key_R && event->modifiers() & Qt::ControlModifier)) {
        QCoro::connect(_loadPlaylists(), this, [] {});
        return;
    }
    StoragePageFrame::keyPressEvent(event);
}

// ---- Actions.

void MyPlaylistScreen::_openPlaylist(const PlaylistModel &playlist)
{
    if (playlist.songCount == 0) {
        ToastUtils::show(this, S::of(this).playlistNoSongs());
        return;
    }
    PlaylistSongsScreen::open(this, playlist);
}

// The sheet's result is read as the key of an entry, "edit" or "delete". An invalid result turns
// into an empty string, which matches neither, so nothing happens.
void MyPlaylistScreen::_showPlaylistOptions(const PlaylistModel &playlist)
{
    const QString name = playlist.name;
    RouteFuture future = showAppBottomSheet(
        this,
        [name]() -> QWidget * {
            const S &s = S::of(nullptr);
            auto *header = new ThemedLabel(name, ThemedLabel::Role::secondary);
            header->setObjectName(QStringLiteral("playlistOptionsName"));
            header->setContentsMargins(20, 8, 20, 12);
            header->setAlignment(Qt::AlignVCenter);
            keepOnReadingSide(header);
            return new PlaylistOptionsSheet(header, {{QStringLiteral("edit"), s.editPlaylistName(), &PlaylistIcons::paintEdit},
                                                     {QStringLiteral("delete"), s.deletePlaylist(), &PlaylistIcons::paintDelete}});
        },
        true, RouteSettings{QStringLiteral("/playlist_options"), {}});
    future.then(this, [this, playlist](const QVariant &result) {
        // The sheet has closed: let its route finish before the next one opens.
        const QString key = result.toString();
        QTimer::singleShot(0, this, [this, playlist, key] {
            if (key == QLatin1String("edit"))
                _showEditPlaylistDialog(playlist);
            else if (key == QLatin1String("delete"))
                _deletePlaylist(playlist);
        });
    });
}

void MyPlaylistScreen::_showEditPlaylistDialog(const PlaylistModel &playlist)
{
    const QString title = S::of(this).editPlaylistName();
    const QString name = playlist.name;
    RouteFuture future = showAppDialogWith(this, [title, name] { return new PlaylistNameDialog(title, name); }, true,
                                           RouteSettings{QStringLiteral("/playlist_rename"), {}});
    future.then(this, [this, playlist](const QVariant &result) {
        const QString newName = result.toString();
        // An empty result starts no rename, and an invalid QVariant also reads as an empty string.
        if (!newName.isEmpty())
            QCoro::connect(_renamePlaylist(playlist, newName), this, [] {});
    });
}

void MyPlaylistScreen::_deletePlaylist(const PlaylistModel &playlist)
{
    const S &s = S::of(this);
    AppDialogSpec spec;
    spec.title = s.confirmDeleteTitle();
    spec.message = s.confirmDeletePlaylist(playlist.name);
    // The second value of each action is what the handler below tests: only true starts the
    // removal. An invalid result converts to false and so counts as a cancel.
    spec.actions = {{s.cancel(), false, AppDialogAction::Kind::secondary}, {s.deleteAction(), true, AppDialogAction::Kind::destructive}};
    spec.settings = RouteSettings{QStringLiteral("/playlist_delete"), {}};
    RouteFuture future = showAppDialog(this, spec);
    future.then(this, [this, playlist](const QVariant &result) {
        if (result.toBool())
            QCoro::connect(_removePlaylist(playlist), this, [] {});
    });
}

// The list follows the player: a rename or a delete shows only once the player accepted it, and
// a refusal keeps the row as it was.
QCoro::Task<> MyPlaylistScreen::_renamePlaylist(PlaylistModel playlist, QString newName)
{
    // The parameters are taken by value so that they live in the coroutine's frame; the handler
    // that started the rename may be gone by the time the reply arrives.
    QPointer<MyPlaylistScreen> self(this);
    const bool ok = co_await _sendPlaylistUpdateMessage(newName, playlist.id, QStringLiteral("update"), playlist.name);
    if (!self || !ok)
        co_return;
    for (PlaylistModel &p : m_playlists)
        if (p.id == playlist.id)
            p.name = newName;
    // While another view is showing only the stored name changes, and the rows pick it up the next
    // time they are built.
    if (view() == View::list)
        rebuildRows();
    ToastUtils::show(this, QStringLiteral("歌单修改成功"));
}

QCoro::Task<> MyPlaylistScreen::_removePlaylist(PlaylistModel playlist)
{
    QPointer<MyPlaylistScreen> self(this);
    const bool ok = co_await _sendPlaylistUpdateMessage(playlist.name, playlist.id, QStringLiteral("delete"), std::nullopt);
    if (!self || !ok)
        co_return;
    m_playlists.removeIf([&playlist](const PlaylistModel &p) { return p.id == playlist.id; });
    // Uses rebuild() and not rebuildRows(), because removing the last playlist has to switch from
    // the list to the empty view. During a load or an error the view on screen is left as it is.
    if (!m_load.isLoading() && !m_load.error())
        rebuild();
    ToastUtils::show(this, QStringLiteral("歌单已删除"));
}

// Sends one command and reports whether it was accepted; it shows the failure messages itself, so
// callers just stop on false. It does not change m_playlists.
QCoro::Task<bool> MyPlaylistScreen::_sendPlaylistUpdateMessage(QString name, QString playlistId, QString operate,
                                                               std::optional<QString> oldName)
{
    QPointer<MyPlaylistScreen> self(this);
    QPointer<MdnsDeviceProvider> provider = AppScope::find<MdnsDeviceProvider>(this);
    // Either route is enough: the command is refused here only when the HTTP path is unusable and
    // the WebSocket is not connected.
    if (!provider || (!provider->isHttpMainPathUsable() && !provider->realtime().isWebSocketConnected())) {
        LogUtils::w(QStringLiteral("设备未连接，无法发送歌单指令"));
        if (SnackBar *bar = SnackBar::show(this, S::of(this).deviceNotConnectedPleaseConnect()))
            bar->setProperty("background", QColor::fromRgba(0xFFF57C00));
        co_return false;
    }
    QString failure;
    bool ok = false;
    try {
        ok = co_await provider->libraryCommands().updateCustomPlaylist(operate, playlistId, name, oldName);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Logging comes before the check of self, so a failure is recorded even when the page has
    // closed meanwhile. If the exception's text is empty this branch is passed over, and since ok
    // is still false the call ends in the general failure message below.
    if (!failure.isEmpty()) {
        LogUtils::e(QStringLiteral("歌单指令异常: ") + failure);
        if (self)
            if (SnackBar *bar = SnackBar::show(self.data(), S::of(self.data()).playlistOperationException(failure)))
                bar->setProperty("error", true);
        co_return false;
    }
    if (ok) {
        // The verb is used for the log only; an operation other than "add" or "update" is logged
        // as a deletion.
        const QString verb = operate == QLatin1String("add") ? QStringLiteral("新增")
                             : operate == QLatin1String("update") ? QStringLiteral("修改")
                                                                  : QStringLiteral("删除");
        LogUtils::i(QStringLiteral("歌单") + verb + QStringLiteral("操作: ") + name);
        co_return true;
    }
    LogUtils::w(QStringLiteral("歌单指令发送失败"));
    if (self)
        if (SnackBar *bar = SnackBar::show(self.data(), S::of(self.data()).playlistOperationSyncFailed()))
            bar->setProperty("error", true);
    co_return false;
}
