#include "applemusic/presentation/pages/apple_music_album_detail_page.h"

#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_detail_routes.h"
#include "applemusic/presentation/pages/apple_music_track_list_model.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "applemusic/presentation/widgets/apple_music_song_links.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"

#include <QtWidgets/QPushButton>

namespace {

const QString kAlbumTag = QStringLiteral("[AppleMusicAlbumDetail] ");

AppleMusicDetailFrame::Look albumLook()
{
    const AppleMusicStyle s = AppleMusicStyle::forTheme(AppTheme::dark);
    return {QStringLiteral("apple-album"), s.detailAlbumBase.rgba(), s.detailAlbumBottom.rgba(), AppleMusicDetailFrame::CoverShape::album,
            s.detailAlbumSpinner, QStringLiteral("专辑暂无曲目"), true, false, 28};
}

AppleMusicPlaylistOptions albumOptions(const AppleMusicItem &album, qint64 songMode = 0)
{
    AppleMusicPlaylistOptions options;
    options.containerId = album.id;
    options.fallbackTargetUrl = album.url;
    options.songMode = songMode;
    return options;
}

} // namespace

void AppleMusicAlbumDetailPage::open(QWidget *context, const AppleMusicItem &album) { AppleMusicDetailRoutes::openAlbum(context, album); }

AppleMusicAlbumDetailPage::AppleMusicAlbumDetailPage(AppleMusicItem album, QWidget *parent)
    : AppleMusicTrackListPage(albumLook(), {AppleMusicRows::Style::index, AppleMusicIndexRow::kRowHeight, TrackListModel::Subtitle::artist, kAlbumTag}, parent)
    , m_album(std::move(album))
{
    setObjectName(QStringLiteral("appleMusicAlbumDetailPage"));
    m_loadFailurePrefix = QStringLiteral("专辑曲目加载失败: ");
    buildFrame();
    setHeaderTitle(m_album.title);
    runDetached(_syncCoverBackground(m_album.artworkUrl), kAlbumTag + QStringLiteral("tint"));
    runDetached(_loadTracks(), kAlbumTag + QStringLiteral("load"));
}

AppleMusicAlbumDetailPage::~AppleMusicAlbumDetailPage() = default;

QWidget *AppleMusicAlbumDetailPage::_buildSecondLine(QWidget *parent)
{
    const QString artist = m_album.subtitle.trimmed();
    auto *link = new QPushButton(artist.isEmpty() ? localizedUiText(this, QStringLiteral("未知艺人")) : artist, parent);
    link->setObjectName(QStringLiteral("apple-album-artist"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    setPixelFont(link, 16, QFont::Medium);
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; text-align: left; padding: 0; }"
                                       "QPushButton:hover { text-decoration: underline; }")
                            .arg(AppleMusicStyle::forTheme(AppTheme::dark).detailAccent.name()));
    connect(link, &QPushButton::clicked, this, &AppleMusicAlbumDetailPage::_openArtistDetailFromAlbum);
    return link;
}

void AppleMusicAlbumDetailPage::refresh() { runDetached(_loadTracks(), kAlbumTag + QStringLiteral("load")); }

QCoro::Task<> AppleMusicAlbumDetailPage::_loadTracks()
{
    const QString id = m_album.id.trimmed();
    if (!_beginLoad(!id.isEmpty(), QStringLiteral("专辑ID为空，无法加载曲目")))
        co_return;
    QPointer<AppleMusicAlbumDetailPage> self(this);
    const std::shared_ptr<AppleMusicService> service = m_service;
    auto read = service->getAlbumTracks(id);
    ServiceResult<QList<AppleMusicTrack>> loaded = co_await std::move(read);
    if (!self)
        co_return;
    if (!loaded) {
        _endLoad(&loaded.failure(), kAlbumTag);
        co_return;
    }
    m_model->setTracks(std::move(loaded).value());
    m_errorText.clear();
    _endLoad(nullptr, kAlbumTag);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_playTrackAtIndex(int index)
{
    if (m_playbackBusy) {
        ToastUtils::show(this, QStringLiteral("Apple Music 正在处理播放，请稍候"));
        co_return;
    }
    if (m_model->tracks().isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前专辑暂无可播放曲目"));
        co_return;
    }
    const QList<AppleMusicTrack> tracks = m_model->tracks();
    const AppleMusicPlaylistOptions options = albumOptions(m_album);
    auto send = [tracks, index, options]() -> QCoro::Task<> {
        auto play = Service::instance().playPlaylistFromTracks(tracks, QStringLiteral("album"), qint64(index), options);
        co_await std::move(play);
    };
    auto guarded = _runGuardedPlay(send, QStringLiteral("play row"));
    co_await std::move(guarded);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_playAllTracks()
{
    if (m_model->tracks().isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前专辑暂无可播放曲目"));
        co_return;
    }
    auto send = Service::instance().playPlaylistFromTracks(m_model->tracks(), QStringLiteral("album"), qint64(0), albumOptions(m_album));
    co_await std::move(send);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_shufflePlayTracks()
{
    if (m_model->tracks().isEmpty())
        co_return;
    auto send = Service::instance().playPlaylistFromTracks(m_model->tracks(), QStringLiteral("album"), std::nullopt, albumOptions(m_album, 1));
    co_await std::move(send);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_addAlbumToLibrary()
{
    const std::shared_ptr<AppleMusicService> service = m_service;
    auto add = _addToLibrary(m_album.id, QStringLiteral("专辑ID为空，无法添加到资料库"), [service](QString id) { return service->addAlbumToLibrary(id); },
                             QStringLiteral("add to library"));
    co_await std::move(add);
}

std::optional<AppleMusicItem> AppleMusicAlbumDetailPage::_artistItemFromAlbum() const
{
    return AppleMusicSongLinks::artistItemFor(m_album.subtitle, m_album.id, m_album.artworkUrl, m_album.url);
}

void AppleMusicAlbumDetailPage::_openArtistDetailFromAlbum() { _openArtistOfSong(m_album.subtitle, m_album.id, m_album.artworkUrl, m_album.url); }

// Song actions

QCoro::Task<> AppleMusicAlbumDetailPage::_showAlbumActionSheet()
{
    QPointer<AppleMusicAlbumDetailPage> self(this);
    const QString subtitle = m_album.subtitle.trimmed().isEmpty() ? QStringLiteral("专辑") : m_album.subtitle.trimmed();
    auto later = [self](auto make) { return sheetTask(self, kAlbumTag + QStringLiteral("album action"), make); };
    AppleMusicSongSheetActions options{
        .addToLibrary = later([](AppleMusicAlbumDetailPage *page) { return page->_addAlbumToLibrary(); }),
        .addToMyPlaylist = later([subtitle](AppleMusicAlbumDetailPage *page) {
            return page->_addSongIdsToMyPlaylist(page->m_album.artworkUrl, page->songIds(), subtitle, page->m_album.title);
        }),
        .addToCurrentPlaylist = later([](AppleMusicAlbumDetailPage *page) { return page->_addAllTracksToCurrentPlaylist(); }),
    };
    auto sheet = showAppleMusicSongActionSheet(this, m_album.title, subtitle, m_album.artworkUrl, options);
    co_await std::move(sheet);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_showTrackActionSheet(int index)
{
    if (index < 0 || index >= m_model->tracks().size())
        co_return;
    const AppleMusicTrack track = m_model->tracks()[index];
    const QString subtitle = AppleMusicTrackListModel::rowArtist(track).trimmed();
    auto sheet = showAppleMusicSongActionSheet(this, track.title, subtitle, track.artworkUrl, trackSheetActions(track, subtitle, kAlbumTag));
    co_await std::move(sheet);
}

QCoro::Task<> AppleMusicAlbumDetailPage::_addAllTracksToCurrentPlaylist()
{
    if (m_model->tracks().isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前专辑暂无可添加曲目"));
        co_return;
    }
    const QList<AppleMusicTrack> tracks = m_model->tracks();
    const AppleMusicItem album = m_album;
    auto send = [tracks, album]() { return Service::instance().addToCurrentPlaylistFromTracks(tracks, album.id, album.url, QStringLiteral("album")); };
    auto run = _runQueueCommand(send, QStringLiteral("add album to current playlist"));
    co_await std::move(run);
}
