/*
 * Fills the two kinds of chart page: a grid that shows the items it was given and then reloads
 * them by section key, and a numbered song list that shows just the songs it was given. In the
 * grid page, _loadItems changes the items, the failure and the loader's state, and render draws
 * from these three, so it is called after they change. In the song page, the list view reports
 * taps as row numbers, and the page looks them up in its own copy of the same songs to play one or
 * open its action sheet.
 */
#include "applemusic/presentation/pages/apple_music_ranking_collection_page.h"
#include "applemusic/presentation/pages/apple_music_rank_song_list_model.h"
#include "applemusic/presentation/pages/apple_music_rank_song_list_view.h"
#include "applemusic/presentation/pages/apple_music_ranking_song_list_page.h"

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "applemusic/presentation/widgets/apple_music_rank_row.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "applemusic/presentation/widgets/apple_music_state_looks.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {


AppleMusicGridLook rankingGridLook()
{
    AppleMusicGridLook look;
    look.textBlock = 48;
    return look;
}

} // namespace

// Ranking collection page

AppleMusicRankingCollectionPage::AppleMusicRankingCollectionPage(const QString &title, const QList<AppleMusicItem> &items,
                                                                 const QString &sectionKey, QWidget *parent)
    : AppleMusicGridCollectionPage(title, rankingGridLook(), QStringLiteral("apple-ranking-grid"), 260, QStringLiteral("内容加载失败: "),
                                   [this] { runDetached(_loadItems(), kApplePageTag + QStringLiteral("ranking collection retry")); }, parent)
    , m_sectionKey(sectionKey)
    , m_inputItems(items)
{
    setObjectName(QStringLiteral("appleMusicRankingCollectionPage"));
    // The items are shown before the load starts, so the grid has content during the first
    // request. m_inputItems keeps the same list apart, because a load overwrites m_items.
    m_items = items;
    render();
    runDetached(_loadItems(), kApplePageTag + QStringLiteral("ranking collection load"));
}

AppleMusicRankingCollectionPage::~AppleMusicRankingCollectionPage() = default;

void AppleMusicRankingCollectionPage::open(QWidget *context, const QString &title, const QList<AppleMusicItem> &items, const QString &sectionKey)
{
    // The lambda captures copies, so the page can be built from them whenever the navigator calls
    // it, even after the caller's references have ended.
    AppNavigator::push(context, [title, items, sectionKey] { return new AppleMusicRankingCollectionPage(title, items, sectionKey); });
}

// Picks the read that belongs to a section key and waits for it. The key is taken by value so that
// the task owns it while suspended. An unlisted key makes no request and gives back the items the
// page was opened with.
QCoro::Task<ServiceResult<QList<AppleMusicItem>>> AppleMusicRankingCollectionPage::_loadItemsBySectionKey(QString sectionKey)
{
    const QString key = sectionKey.trimmed();
    // Held by the task itself, so the service outlives the page if that closes during the read.
    std::shared_ptr<AppleMusicService> service = m_service;
    using Read = QCoro::Task<ServiceResult<QList<AppleMusicItem>>> (*)(AppleMusicService &);
    // Lambdas without captures convert to plain function pointers, which lets the table be static
    // and shared by all pages; the service is passed in for that reason. As an example,
    // "ranking_hot_albums" calls getHomeNewReleases with a limit of 25.
    static const std::pair<const char *, Read> kReads[] = {
        {"ranking_city", [](AppleMusicService &s) { return s.getRankingCityCharts(kLimit); }},
        {"ranking_artists", [](AppleMusicService &s) { return s.getHomeHotArtists(kLimit); }},
        {"ranking_weekly", [](AppleMusicService &s) { return s.getRankingWeekly(kLimit); }},
        {"ranking_hot_playlists", [](AppleMusicService &s) { return s.getHomeTopicRecommendations(kLimit); }},
        {"ranking_hot_albums", [](AppleMusicService &s) { return s.getHomeNewReleases(kLimit); }},
    };
    for (const auto &[name, read] : kReads) {
        // The match is exact and case-sensitive after trimming: " ranking_city " finds its read,
        // "Ranking_City" does not.
        if (key == QLatin1String(name)) {
            auto load = read(*service);
            co_return co_await std::move(load);
        }
    }
    // A copy: a task's co_return moves from a member it is given, and a retry shows the input again.
    co_return ServiceResult<QList<AppleMusicItem>>(QList<AppleMusicItem>(m_inputItems));
}

QCoro::Task<> AppleMusicRankingCollectionPage::_loadItems()
{
    const QString key = m_sectionKey.trimmed();
    // Without a key there is nothing to ask for, so the given items stay on show and no loading
    // state is entered.
    if (key.isEmpty())
        co_return;
    QPointer<AppleMusicRankingCollectionPage> self(this);
    // The request identifies this load, so that its answer can be told from that of another one
    // after the wait.
    const PagedLoader::Request request = m_load.startFirst();
    m_load.showLoading();
    m_failure.reset();
    // Drawn once the loading state is set and the old failure is cleared, so a retry takes the
    // earlier error away before its answer comes.
    render();
    auto load = _loadItemsBySectionKey(key);
    ServiceResult<QList<AppleMusicItem>> loaded = co_await std::move(load);
    // The pointer is tested first, as m_load belongs to the page and may be gone. A stale answer
    // is dropped whole: items, failure and loading state are left alone.
    if (!self || self->m_load.isStale(request))
        co_return;
    if (loaded) {
        m_items = std::move(loaded).value();
        m_failure.reset();
    } else {
        // m_items is not touched, so 10 items on show stay on show when their reload fails.
        m_failure = loaded.failure();
    }
    // The loading state ends before the last render, which reads it to choose what to show.
    m_load.showLoaded();
    m_load.release(request);
    render();
}

// Draws the current state and can be called at any point. With 0 items, a finished load and no
// failure, the grid is emptied and the empty text is passed on; with 0 items during a load, the
// grid is not touched.
void AppleMusicRankingCollectionPage::render()
{
    // The grid keeps its last items under the spinner and the error.
    if (!m_items.isEmpty() || (!m_load.isLoading() && !m_failure))
        m_grid->setItems(m_items);
    m_states->showLoad(!m_items.isEmpty(), m_load.isLoading(), m_failure, QStringLiteral("暂无内容"));
}

// Song list model

AppleMusicRankSongListModel::AppleMusicRankSongListModel(QObject *parent)
    : TrackListModel(parent)
{
}

void AppleMusicRankSongListModel::setSongs(const QList<AppleMusicItem> &songs)
{
    // The whole list is replaced, so a reset is announced around the change; views then drop their
    // indexes into the old songs.
    beginResetModel();
    m_songs = songs;
    endResetModel();
}

QImage AppleMusicRankSongListModel::artwork(int row, const QSize &devicePixels) const
{
    // The cover helper wants a model it may change, while this method is const. The lambda looks
    // up the address by row when it is called, so it sees the songs held at that time, and value()
    // gives a default item for a row that no longer exists.
    auto *self = const_cast<AppleMusicRankSongListModel *>(this);
    return m_covers.cover(self, row, m_songs.value(row).artworkUrl, devicePixels, [self](int r) { return self->m_songs.value(r).artworkUrl; }, rowCount());
}

// A valid parent is a row, and rows have no children here, which keeps the model a flat list.
int AppleMusicRankSongListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_songs.size()); }

QVariant AppleMusicRankSongListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_songs.size())
        return QVariant();
    // The number is part of the text for display and accessibility: row 0 titled "Song" reads "1.
    // Song". TitleRole gives the bare title.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString(QString::number(index.row() + 1) + QStringLiteral(". ") + m_songs[index.row()].title);
    if (role == TitleRole)
        return m_songs[index.row()].title;
    if (role == SubtitleRole)
        return m_songs[index.row()].subtitle;
    if (role == PositionRole)
        return index.row() + 1;
    // Chart songs are reported as available without a test of the item.
    if (role == AvailabilityRole)
        return true;
    return QVariant();
}

// Song list view

AppleMusicRankSongListView::AppleMusicRankSongListView(QWidget *parent)
    : QListView(parent)
    , m_model(new AppleMusicRankSongListModel(this))
{
    AppleMusicStyle::setUpInlaidList(this);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setModel(m_model);
    setItemDelegate(AppleMusicRows::delegate(AppleMusicRows::Style::ranked, this));
}

void AppleMusicRankSongListView::setSongs(const QList<AppleMusicItem> &songs)
{
    m_model->setSongs(songs);
    // The height covers all rows, so the list needs no scrolling of its own: 10 songs take 10
    // times kRowHeight, and none take 0. It must be set again whenever the number of songs
    // changes, which is why songs go in through this method and not straight into the model.
    setFixedHeight(int(songs.size()) * AppleMusicRankRow::kRowHeight);
}

void AppleMusicRankSongListView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    // Accepted after the base class has handled it, so the press does not travel on to the widgets
    // around the list.
    event->accept();
}

void AppleMusicRankSongListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The row is the one under the pointer at release. A left click inside the row's more area
    // asks for the sheet, and one elsewhere on the row counts as a tap; the area depends on the
    // layout direction, so that is passed along. Space without a row sends no signal.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (AppleMusicRankRow::moreRect(visualRect(index), isRightToLeft()).contains(event->position().toPoint()))
            Q_EMIT moreTapped(index.row());
        else
            Q_EMIT rowTapped(index.row());
    }
    QListView::mouseReleaseEvent(event);
}

void AppleMusicRankSongListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // A context menu request on a row leads to the same signal as its more area.
    if (index.isValid())
        Q_EMIT moreTapped(index.row());
}

void AppleMusicRankSongListView::keyPressEvent(QKeyEvent *event)
{
    // Keys act on the current row. Without one, Return, Enter and Menu fall through to the base
    // class like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT rowTapped(currentIndex().row());
        return;
    }
    if (event->key() == Qt::Key_Menu && currentIndex().isValid()) {
        Q_EMIT moreTapped(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

// An ignored wheel event passes to the parent, so the surrounding page scrolls while the pointer
// is over the list.
void AppleMusicRankSongListView::wheelEvent(QWheelEvent *event) { event->ignore(); }

// Song list page

AppleMusicRankingSongListPage::AppleMusicRankingSongListPage(const QString &title, const QList<AppleMusicItem> &songs, QWidget *parent)
    : AppleMusicCollectionFrame(title, 96, parent)
    , m_songs(songs)
    , m_appleMusicService(std::make_shared<AppleMusicService>())
{
    setObjectName(QStringLiteral("appleMusicRankingSongListPage"));
    m_list = new AppleMusicRankSongListView(this);
    m_list->setObjectName(QStringLiteral("apple-rank-song-list"));
    // The view gets the same songs in the same order as m_songs, which is what lets a row from its
    // signals index the page's copy.
    m_list->setSongs(songs);
    connect(m_list, &AppleMusicRankSongListView::rowTapped, this, &AppleMusicRankingSongListPage::_playSong);
    connect(m_list, &AppleMusicRankSongListView::moreTapped, this,
            [this](int row) { runDetached(_showSongActionSheet(row), kApplePageTag + QStringLiteral("song sheet")); });
    QLabel *empty = StreamingServicePage::label(localizedUiText(this, QStringLiteral("暂无歌曲")), 15, QFont::Normal, AppleMusicStyle::dark().stateText, this);
    empty->setObjectName(QStringLiteral("apple-rank-song-empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(0, 56, 0, 56);
    m_empty = empty;
    body()->addWidget(m_list);
    body()->addWidget(m_empty);
    // The list and the empty text are shown in turn, never together. This is settled once, as the
    // page sets its songs only here.
    m_list->setVisible(!songs.isEmpty());
    m_empty->setVisible(songs.isEmpty());
}

AppleMusicRankingSongListPage::~AppleMusicRankingSongListPage() = default;

void AppleMusicRankingSongListPage::open(QWidget *context, const QString &title, const QList<AppleMusicItem> &songs)
{
    AppNavigator::push(context, [title, songs] { return new AppleMusicRankingSongListPage(title, songs); });
}

void AppleMusicRankingSongListPage::_playSong(int row)
{
    // The range is checked before indexing, as the row arrives from outside through a signal.
    if (row < 0 || row >= m_songs.size())
        return;
    runDetached(AppleMusicItemRoutes::playSingleSong(m_songs[row]), kApplePageTag + QStringLiteral("play"));
}

QCoro::Task<> AppleMusicRankingSongListPage::_showSongActionSheet(int row)
{
    if (row < 0 || row >= m_songs.size())
        co_return;
    // The task keeps a share of the service while the sheet is open, and the getter hands out that
    // same one instead of making another.
    std::shared_ptr<AppleMusicService> service = m_appleMusicService;
    auto sheet = AppleMusicItemRoutes::showSongActionSheet(this, m_songs[row], [service] { return service; });
    co_await std::move(sheet);
}
