/*
 * Implements the three see-all lists behind the library overview (recent songs, recent albums, new
 * artists) and the helpers that the overview tab can share with them. Each screen starts from the
 * items passed to its constructor, so it shows content without a request. A pull runs the screen's
 * own _refresh, which gets a new overview through fetchOverview and replaces the items. Taps go
 * from a delegate's row signal to the item at that row, then to a song action, an album page or an
 * artist page. The requests are coroutines, so a QPointer to the widget is checked after a wait
 * before the widget is used again.
 */
#include "screens/library/music_library_recent_lists_screen.h"
#include "data/services/cover_client.h"
#include "data/services/library_client.h"
#include "kit/navigation/device_scope.h"
#include "kit/widgets/common/content_column.h"

#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/library/album_card_widget.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/artists_tab.h"
#include "screens/library/artist_detail_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "kit/widgets/music/list_page_chrome.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/playing_song_repaint.h"
#include "kit/widgets/music/recent_music_action_sheet.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroFuture>

namespace {

constexpr int kMaxColumn = ContentColumn::kMaxWidth;

MdnsDeviceProvider *mdnsOf(const QWidget *w)
{
    return AppScope::find<MdnsDeviceProvider>(w);
}

// Answers false while there is no provider or the provider has no service capabilities yet, so the
// library actions stay out of the options sheet until the device has told what it supports.
bool libraryActionsOffered(const QWidget *w)
{
    MdnsDeviceProvider *provider = mdnsOf(w);
    if (!provider || !provider->serviceCapabilities())
        return false;
    return provider->libraryCommands().supportsLocalLibraryActions();
}

LibraryEntry albumEntry(const AlbumItem &a)
{
    LibraryEntry e;
    e.name = a.name;
    // A missing artist and an empty one both get the same placeholder text. Testing for a value
    // alone would let an empty string through and leave the card's artist line blank.
    e.artist = a.artist && !a.artist->isEmpty() ? *a.artist : QStringLiteral("未知艺术家");
    e.songCount = a.trackCount;
    e.coverArt = a.coverArt;
    return e;
}

LibraryEntry artistEntry(const ArtistItem &a)
{
    LibraryEntry e;
    e.name = a.name;
    e.songCount = a.songCount;
    e.albumCount = a.albumCount;
    e.singerPhoto = a.singerPhoto;
    e.isFollowed = a.isArtistFollowed ? 1 : 0;
    return e;
}

} // namespace

void showRecentMusicDetailsSheet(QWidget *context, const MusicModel &song)
{
    MusicDetailBottomSheet::show(context, song, MusicDetailBottomSheet::Variant::library);
}

// The request and the decoding both suspend, so the list and the log name are taken by value and
// live in the coroutine's frame. The result maps an artist's name to the decoded photo, which is
// the key the callers use with the model.
QCoro::Task<QHash<QString, QImage>> loadOverviewArtistPhotos(QWidget *context, QList<ArtistItem> artists, QString logName)
{
    QPointer<QWidget> guard(context);
    CoverClient::MediaItems request;
    // hasPhoto is asked first because singerPhoto is dereferenced in the request. Artists without
    // a photo are left out rather than sent with an empty path.
    for (const ArtistItem &a : artists)
        if (a.hasPhoto())
            request.append({{QStringLiteral("artistName"), a.name}, {QStringLiteral("artistPath"), *a.singerPhoto}});
    // With no photo to ask for, nothing is sent to the device.
    if (request.isEmpty())
        co_return QHash<QString, QImage>();
    const SingerPhotoResponse reply = co_await DeviceScope::of(context).covers().getSingerPhotos(request);
    // The widget may have been destroyed during the request, so the guard is tested before the
    // pixel ratio is read from it below. Here 1 is the one code taken as success, while
    // fetchOverview also takes 200.
    if (!guard || reply.code != 1)
        co_return QHash<QString, QImage>();
    // Replies without picture text are dropped here, so the size comparison after decoding does
    // not count them as decoding failures.
    QList<QPair<QString, QString>> texts;
    for (const SingerPhotoItem &item : reply.data)
        if (item.coverContent && !item.coverContent->isEmpty())
            texts.append({item.artistName, *item.coverContent});
    // The pixel ratio is read here on the UI thread, because the worker must not touch a widget. A
    // ratio below 1 counts as 1. At 1.5 the photos are decoded at one and a half times
    // kPhotoDecodePx, and at 3 the min in the worker holds them to twice that size.
    const int px = int(ArtistsTab::kPhotoDecodePx * std::max<qreal>(1.0, guard->devicePixelRatioF()));
    // Decoded off the UI thread; the future is a named local so nothing temporary spans the wait.
    QFuture<QHash<QString, QImage>> decoding = QtConcurrent::run(WorkerPool::instance(), [texts, px] {
        // The lambda copies the texts and the size, so the worker shares no data with the screen
        // and can finish after the screen has closed.
        return ArtistsTab::decodePhotos(texts, std::min(px, 2 * ArtistsTab::kPhotoDecodePx), ArtistsTab::kMaxPhotoChars);
    });
    QHash<QString, QImage> photos = co_await decoding;
    if (photos.size() < texts.size())
        LogUtils::d(logName + QStringLiteral(": 解码艺人头像失败: ") + QString::number(texts.size() - photos.size()));
    co_return photos;
}

// ---- The frame.

_SecondaryListScaffold::_SecondaryListScaffold(const QString &title, QWidget *emptyView, QWidget *parent)
    : QWidget(parent)
    , m_list(new SmoothListView(nullptr))
    , m_column(new QWidget(this))
{
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ListPageBar bar = ListPageBar::build(m_column, new ListBackButton(QStringLiteral("secondaryListBack"), nullptr, ListBackButton::Ink::blackOrWhite, true), title);
    bar.title->setObjectName(QStringLiteral("secondaryListTitle"));
    column->addWidget(bar.bar);
    auto *body = new QWidget(m_column);
    m_stack = new QStackedLayout(body);
    // The list was created in the initialiser list, before this body existed, so it is given its
    // parent here.
    m_list->setParent(body);
    m_list->setObjectName(QStringLiteral("secondaryList"));
    m_list->setListMargins(16, 8, 16, 0);
    // The order of the two addWidget calls matters: the list becomes index 0 and the empty view
    // index 1, and setEmpty and showsEmpty rely on those numbers.
    m_stack->addWidget(m_list);
    emptyView->setParent(body);
    m_stack->addWidget(emptyView);
    column->addWidget(body, 1);
    m_pull = new PullToRefresh(m_list);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        // _refresh is virtual, so this runs the version of the screen that is open. A refresh that
        // returns early, for example after a failed request, still finishes its task, and so the
        // indicator stops then as well.
        QCoro::connect(_refresh(), this, [this] { m_pull->setRefreshing(false); });
    });
}

bool _SecondaryListScaffold::showsEmpty() const
{
    return m_stack->currentIndex() == 1;
}

void _SecondaryListScaffold::setEmpty(bool empty)
{
    m_stack->setCurrentIndex(empty ? 1 : 0);
}

// A true answer also means that a provider was found, which lets _toggleArtistFollow use mdnsOf
// without testing it again.
bool _SecondaryListScaffold::mainPathUsable() const
{
    MdnsDeviceProvider *provider = mdnsOf(this);
    return provider && provider->isHttpMainPathUsable();
}

// An empty result has two causes: the screen was destroyed during the wait, or the device answered
// with an error. A caller therefore has to test its own pointer before it touches a member.
QCoro::Task<std::optional<MusicLibraryOverviewPayload>> _SecondaryListScaffold::fetchOverview()
{
    QPointer<_SecondaryListScaffold> self(this);
    const MusicLibraryOverviewResponse reply = co_await DeviceScope::of(this).library().getMusicLibraryOverview();
    // Must come before the toast, which needs the screen as its context.
    if (!self)
        co_return std::nullopt;
    if (reply.code != 1 && reply.code != 200) {
        ToastUtils::show(this, reply.message);
        co_return std::nullopt;
    }
    co_return reply.data;
}

void _SecondaryListScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_list->setBottomInset(24);
}

void _SecondaryListScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column is placed by hand, as the frame itself has no layout. Up to kMaxColumn it fills
    // the width and starts at 0. Beyond that the rest is halved, so with 400 pixels to spare it
    // starts at x = 200.
    const int w = std::min(width(), kMaxColumn);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
}

void paintHomeBackground(QPainter &painter, const QWidget *widget)
{
    const ThemePalette p = ThemePalette::of(widget);
    // The plain colour goes down first, so it shows wherever the picture is transparent or does
    // not cover the widget.
    painter.fillRect(widget->rect(), p.pageBackground);
    const QString picture = ThemeProvider::pageBackgroundPictureFor(p.theme);
    AppAssets::paint(painter, picture, widget->rect(), widget->devicePixelRatioF());
}

void _SecondaryListScaffold::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHomeBackground(painter, this);
}

// ---- Recently added songs.

RecentlyAddedSongsScreen::RecentlyAddedSongsScreen(const QList<MusicModel> &songs, QWidget *parent)
    : _SecondaryListScaffold(S::of(parent).recentLibrarySongs(), CommonStateWidgets::buildMusicEmptyState(nullptr), parent)
    , m_songs(new TrackListModel(this))
    , m_delegate(new TrackRowDelegate(TrackRowPainter(TrackRowPainter::Style::cover), this))
    , m_actions(new SongListActions(this, recentSongActionsConfig(this)))
{
    setObjectName(QStringLiteral("recentlyAddedSongsScreen"));
    m_actions->bindModel(m_songs);
    QPointer<RecentlyAddedSongsScreen> screen(this);
    m_actions->config().texts = [](SongListActions::Texts &texts, const S &s) {
        // Fills in the shared texts first. The playError set after it would otherwise be open to
        // being overwritten.
        recentSongTexts(texts, s);
        texts.playError = [](const QString &error) { return S::of().webSocketError(error); };
    };
    // A removal reloads the list from the device instead of taking out one row, so an older song
    // can move up into the 20 shown. The QPointer covers a screen closed before the removal
    // finishes.
    m_actions->config().afterRemoved = [screen]() -> QCoro::Task<> {
        if (screen)
            co_await screen->_refresh();
    };
    // mid stops at the end of the list: 35 songs give the first 20, and 3 songs give 3.
    m_songs->setSongs(songs.mid(0, kMaxShown));
    m_list->setModel(m_songs);
    m_list->setItemDelegate(m_delegate);
    // The shared song row keeps 16 free at each side itself: the list adds only its top margin.
    m_list->setListMargins(0, 8, 0, 0);
    m_delegate->setShowFavorite(true);
    setEmpty(m_songs->rowCount() == 0);
    PreferencesUtils::instance().init();
    connect(m_delegate, &TrackRowDelegate::tapped, this, [this](int row) {
        // songAt gives a pointer that may be null, so a tap on a row that no longer has a song
        // does nothing.
        if (const MusicModel *song = m_songs->songAt(row))
            QCoro::connect(m_actions->playFromRow(*song), this, [] {});
    });
    connect(m_delegate, &TrackRowDelegate::favoriteTapped, this, [this](int row) {
        if (const MusicModel *song = m_songs->songAt(row))
            QCoro::connect(m_actions->toggleFavorite(*song), this, [] {});
    });
    connect(m_delegate, &TrackRowDelegate::moreTapped, this, [this](int row) {
        if (const MusicModel *song = m_songs->songAt(row))
            m_actions->showOptions(*song);
    });
    QPointer<RecentlyAddedSongsScreen> self(this);
    // build() makes the screen without a parent, so the provider lookup waits for the next turn of
    // the event loop, when the screen can have been placed in the widget tree. Passing this as the
    // context drops the call if the screen is destroyed first, which is why self is used without a
    // test.
    QTimer::singleShot(0, this, [self] {
        if (MusicProvider *music = AppScope::find<MusicProvider>(self.data())) {
            QPointer<MusicProvider> provider(music);
            // The check stays in the model for as long as the screen lives. It holds the provider
            // through a QPointer and answers false once the provider is gone.
            self->m_songs->setPlayingCheck([provider](const MusicModel &song) { return provider && provider->isMusicPlaying(song); });
            repaintOnPlayingSongChange(music, self->m_list->viewport());
        }
    });
}

QCoro::Task<> RecentlyAddedSongsScreen::_refresh()
{
    QPointer<RecentlyAddedSongsScreen> self(this);
    const std::optional<MusicLibraryOverviewPayload> payload = co_await fetchOverview();
    // After a failed request the songs already shown stay as they are.
    if (!self || !payload)
        co_return;
    m_songs->setSongs(payload->recentSongs.mid(0, kMaxShown));
    setEmpty(m_songs->rowCount() == 0);
}

// The callbacks hold the screen through a QPointer, since the config can be copied and called
// after the screen has closed.
SongListActions::Config recentSongActionsConfig(QWidget *screen)
{
    QPointer<QWidget> context(screen);
    SongListActions::Config config;
    config.started = [] { return SongListActions::Started::songThenPlaying; };
    config.favoriteUpdatesNowPlaying = true;
    // Worked out on each call, not once when the config is built, so a device that connects later
    // changes what the next sheet offers.
    config.sheetFlags = [context] {
        MusicOptionsBottomSheet::Flags flags;
        flags.showLibraryActions = context && libraryActionsOffered(context.data());
        return flags;
    };
    config.showDetails = [context](const MusicModel &song) {
        if (context)
            showRecentMusicDetailsSheet(context.data(), song);
    };
    return config;
}

// ---- Recently added albums.

RecentlyAddedAlbumsScreen::RecentlyAddedAlbumsScreen(const QList<AlbumItem> &albums, QWidget *parent)
    : _SecondaryListScaffold(S::of(parent).recentLibraryAlbums(), CommonStateWidgets::buildAlbumEmptyState(nullptr), parent)
    , m_model(new LibraryEntryModel(this))
{
    setObjectName(QStringLiteral("recentlyAddedAlbumsScreen"));
    auto *delegate = LibraryCards::makeDelegate(LibraryCards::Kind::album, m_model, false, this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(delegate);
    apply(albums);
    PreferencesUtils::instance().init();
    connect(delegate, &CardDelegate::tapped, this, [this](int row) {
        // The row indexes m_albums, which apply keeps in step with the model. The range test
        // covers a tap that arrives after a refresh has left fewer albums.
        if (row >= 0 && row < m_albums.size())
            openRecentAlbum(this, m_albums.at(row));
    });
}

// Both the kept albums and the model's entries come from the same shortened list, in the same
// order, so a row number means the same album in each. Change them together or a tap opens the
// wrong album.
void RecentlyAddedAlbumsScreen::apply(const QList<AlbumItem> &albums)
{
    m_albums = albums.mid(0, kMaxShown);
    QList<LibraryEntry> entries;
    for (const AlbumItem &a : m_albums)
        entries.append(albumEntry(a));
    m_model->setEntries(entries);
    setEmpty(m_albums.isEmpty());
}

QCoro::Task<> RecentlyAddedAlbumsScreen::_refresh()
{
    QPointer<RecentlyAddedAlbumsScreen> self(this);
    const std::optional<MusicLibraryOverviewPayload> payload = co_await fetchOverview();
    if (self && payload)
        apply(payload->recentAlbums);
}

void openRecentArtist(QWidget *context, const ArtistItem &artist, const QImage &photo)
{
    PreferencesUtils::instance().init();
    PreferencesUtils::instance().savePlayType(QStringLiteral("artist"));
    // A hidden context opens no page, although the play type has already been stored above.
    if (!context->isVisible())
        return;
    ArtistDetailScreen::Params p;
    p.artistName = artist.name;
    p.coverSuffix = ArtworkResolver::defaultSuffixFor(artist.name);
    p.dataSource = ArtistDataSource::artistApi;
    // A null image means that no photo was loaded, so artistPhoto is left unset instead of being
    // set to an empty picture.
    if (!photo.isNull())
        p.artistPhoto = photo;
    ArtistDetailScreen::open(context, p);
}

void openRecentAlbum(QWidget *context, const AlbumItem &album)
{
    PreferencesUtils::instance().init();
    PreferencesUtils::instance().savePlayType(QStringLiteral("album"));
    if (!context->isVisible())
        return;
    AlbumSongsScreen::Params p;
    p.album = album.name;
    // Uses the same placeholder as albumEntry, so the page names the artist just as the tapped
    // card did.
    p.artist = album.artist && !album.artist->isEmpty() ? *album.artist : QStringLiteral("未知艺术家");
    // The album page takes the device's serial number, as every other caller passes it.
    p.deviceSn = PreferencesUtils::instance().getDeviceSn();
    p.coverSuffix = ArtworkResolver::defaultSuffixFor(album.name);
    p.coverArt = album.coverArt;
    p.dataSource = AlbumDataSource::albumApi;
    p.songCount = album.trackCount;
    AlbumSongsScreen::open(context, p);
}

// ---- New artists.

NewArtistsScreen::NewArtistsScreen(const QList<ArtistItem> &artists, QWidget *parent)
    : _SecondaryListScaffold(S::of(parent).newArtists(), CommonStateWidgets::buildArtistEmptyState(nullptr), parent)
    , m_model(new LibraryEntryModel(this))
{
    setObjectName(QStringLiteral("newArtistsScreen"));
    auto *delegate = LibraryCards::makeDelegate(LibraryCards::Kind::artist, m_model, false, this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(delegate);
    apply(artists);
    connect(delegate, &CardDelegate::tapped, this, [this](int row) {
        // The photo is looked up by name in the model, because the artist item holds just the path
        // of its photo and not the picture.
        if (row >= 0 && row < m_artists.size())
            openRecentArtist(this, m_artists.at(row), m_model->photo(m_artists.at(row).name));
    });
    connect(delegate, &CardDelegate::favoriteTapped, this, [this](int row) {
        if (row >= 0 && row < m_artists.size())
            QCoro::connect(_toggleArtistFollow(m_artists.at(row)), this, [] {});
    });
    // Comes after apply, because the request is built from m_artists.
    QCoro::connect(_loadArtistPhotos(), this, [] {});
}

void NewArtistsScreen::apply(const QList<ArtistItem> &artists)
{
    m_artists = artists.mid(0, kMaxShown);
    // A copy taken before the entries are replaced, so the photos can be put back whatever
    // setEntries does with them. Otherwise the cards could lose their pictures until the next
    // request ends.
    const QHash<QString, QImage> photos = m_model->photos();
    QList<LibraryEntry> entries;
    for (const ArtistItem &a : m_artists)
        entries.append(artistEntry(a));
    m_model->setEntries(entries);
    // Photos already decoded stay across refreshes.
    for (auto it = photos.cbegin(); it != photos.cend(); ++it)
        m_model->setPhoto(it.key(), it.value());
    setEmpty(m_artists.isEmpty());
}

QCoro::Task<> NewArtistsScreen::_refresh()
{
    QPointer<NewArtistsScreen> self(this);
    const std::optional<MusicLibraryOverviewPayload> payload = co_await fetchOverview();
    if (!self || !payload)
        co_return;
    apply(payload->newArtists);
    // Awaited here, so the pull's indicator keeps turning until the photos of the new list have
    // arrived too.
    co_await _loadArtistPhotos();
}

QCoro::Task<> NewArtistsScreen::_loadArtistPhotos()
{
    QPointer<NewArtistsScreen> self(this);
    const QHash<QString, QImage> photos = co_await loadOverviewArtistPhotos(this, m_artists, QStringLiteral("NewArtistsScreen"));
    if (!self)
        co_return;
    for (auto it = photos.cbegin(); it != photos.cend(); ++it)
        m_model->setPhoto(it.key(), it.value());
    // Counts finished loads, including those that brought no photo.
    ++m_photoLoads;
    m_list->viewport()->update();
}

// Goes through the whole list without stopping at the first match, so artists with the same name
// change together. The kept item and the model's entry are both set, because the next tap reads
// the first and the card shows the second.
void NewArtistsScreen::_replaceArtist(const QString &name, bool followed)
{
    for (int i = 0; i < m_artists.size(); ++i) {
        if (m_artists[i].name != name)
            continue;
        m_artists[i].isArtistFollowed = followed;
        m_model->setFollowed(i, followed ? 1 : 0);
    }
    m_list->viewport()->update();
}

// Shows the new state at once and takes it back if the device does not confirm it. For an artist
// not yet followed, next is true, the card changes, and 1 is sent; a false reply sets the card
// back to not followed. The artist is a copy, so a refresh that replaces m_artists during the wait
// does not affect it.
QCoro::Task<> NewArtistsScreen::_toggleArtistFollow(ArtistItem artist)
{
    QPointer<NewArtistsScreen> self(this);
    if (!mainPathUsable()) {
        ToastUtils::show(this, S::of(this).deviceNotConnectedPleaseConnect());
        co_return;
    }
    const bool next = !artist.isArtistFollowed;
    _replaceArtist(artist.name, next);
    bool ok = false;
    // An exception leaves ok false, so it takes the same way back as a refusal by the device.
    try {
        ok = co_await mdnsOf(this)->favorites().collectArtistViaWebSocket(artist.name, next ? 1 : 0);
    } catch (const std::exception &) {
    }
    if (self && !ok) {
        // Finds the artist by name and not by row, since a refresh during the wait may have moved
        // it.
        _replaceArtist(artist.name, !next);
        ToastUtils::show(this, S::of(this).operationFailedCheckConnection());
    }
}
