/*
 * Opens with the record it was given, then replaces that with the loaded one, and works from
 * whichever is current when it needs the header, the sheet texts or the target of a play. The load
 * reads the record and the tracks together and applies them only when both succeed, so a failure
 * leaves the header and rows as they were. Plays, shuffles and additions take their tracks from
 * the model and their container from _headerPlaylist. Work that touches the page after a wait
 * checks a QPointer first, since the page may be closed meanwhile.
 */
#include "applemusic/presentation/pages/apple_music_playlist_detail_page.h"

#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_track_list_model.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/services/diagnostic_log_service.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "kit/widgets/common/ui_text.h"

#include <QtWidgets/QLabel>

namespace {

const QString kPlaylistTag = QStringLiteral("[AppleMusicPlaylistDetail] ");

AppleMusicDetailFrame::Look playlistLook()
{
    // The dark palette is taken whatever the app's theme is. The values below fill Look by
    // position, so their order must follow its fields.
    const AppleMusicStyle s = AppleMusicStyle::forTheme(AppTheme::dark);
    return {QStringLiteral("apple-playlist"), s.detailAlbumBase.rgba(), s.detailAlbumBottom.rgba(), AppleMusicDetailFrame::CoverShape::playlist,
            s.detailAccent, QStringLiteral("歌单暂无曲目"), true, false, 28};
}

} // namespace

AppleMusicPlaylistDetailPage::AppleMusicPlaylistDetailPage(AppleMusicItem playlist, QWidget *parent)
    : AppleMusicTrackListPage(playlistLook(), {AppleMusicRows::Style::playlist, AppleMusicPlaylistRow::kRowHeight, std::nullopt, kPlaylistTag}, parent)
    , m_opening(std::move(playlist))
{
    setObjectName(QStringLiteral("appleMusicPlaylistDetailPage"));
    m_loadFailurePrefix = QStringLiteral("歌单曲目加载失败: ");
    // buildFrame comes before updateHeader, because m_curator is null until _buildSecondLine has
    // made the label. It is also called here and not left to the base constructor, where a virtual
    // call would not reach this class's overrides.
    buildFrame();
    updateHeader();
    runDetached(_loadData(), kPlaylistTag + QStringLiteral("load"));
    // The opening artwork gives a first tint without waiting for the load; _loadData asks again
    // with the loaded record's artwork.
    runDetached(_syncCoverBackground(m_opening.artworkUrl), kPlaylistTag + QStringLiteral("tint"));
}

AppleMusicPlaylistDetailPage::~AppleMusicPlaylistDetailPage() = default;

QString AppleMusicPlaylistDetailPage::_resolvePlaylistContentStorefront() const
{
    // Before the first load this is the opening record itself, so the second step matters once a
    // loaded record comes without a storefront. Loaded "  " with opening " us " gives "us"; both
    // blank gives "cn".
    const QString header = _headerPlaylist().sourceStorefront.trimmed();
    if (!header.isEmpty())
        return header;
    const QString opening = m_opening.sourceStorefront.trimmed();
    return opening.isEmpty() ? QStringLiteral("cn") : opening;
}

QString AppleMusicPlaylistDetailPage::sheetSubtitle() const
{
    const QString curator = _headerPlaylist().subtitle.trimmed();
    return curator.isEmpty() ? QStringLiteral("歌单") : curator;
}

QWidget *AppleMusicPlaylistDetailPage::_buildSecondLine(QWidget *parent)
{
    // The label starts empty and is filled by updateHeader, which runs after each successful load
    // as well as from the constructor.
    m_curator = textLabel(QString(), 16, QFont::Medium, AppleMusicStyle::forTheme(AppTheme::dark).detailSecondaryText, parent);
    m_curator->setObjectName(QStringLiteral("apple-playlist-curator"));
    return m_curator;
}

void AppleMusicPlaylistDetailPage::updateHeader()
{
    setHeaderTitle(_headerPlaylist().title);
    // The curator is the service's text: shown as it came, the fallback translated.
    const QString curator = _headerPlaylist().subtitle.trimmed();
    // A subtitle of spaces counts as missing, because the text is trimmed before the test.
    m_curator->setText(curator.isEmpty() ? localizedUiText(this, QStringLiteral("未知歌单")) : curator);
}

void AppleMusicPlaylistDetailPage::refresh() { runDetached(_loadData(), kPlaylistTag + QStringLiteral("load")); }

// Loads the playlist, both on opening and on refresh. The id comes from the opening record in
// either case, while the storefront may come from an earlier load. m_loaded, the model and the
// error text change only after both reads have succeeded.
QCoro::Task<> AppleMusicPlaylistDetailPage::_loadData()
{
    const QString id = m_opening.id.trimmed();
    // With a blank id _beginLoad is given false and the message to use, and a false answer from it
    // ends the load before any request is made.
    if (!_beginLoad(!id.isEmpty(), QStringLiteral("歌单ID为空，无法加载曲目")))
        co_return;
    QPointer<AppleMusicPlaylistDetailPage> self(this);
    const QString storefront = _resolvePlaylistContentStorefront();
    // Both reads start together; each is awaited, whatever the other does.
    const std::shared_ptr<AppleMusicService> service = m_service;
    auto detailRead = service->getPlaylistDetail(id, storefront);
    auto tracksRead = service->getPlaylistTracks(id, storefront);
    const ServiceResult<std::optional<AppleMusicItem>> detail = co_await std::move(detailRead);
    ServiceResult<QList<AppleMusicTrack>> tracks = co_await std::move(tracksRead);
    // Nothing of the page may be touched before this test, as it can be destroyed during either
    // wait.
    if (!self)
        co_return;
    if (!detail || !tracks) {
        // One failure is reported. When both reads fail it is the record's, and the tracks'
        // failure is used when the record was read.
        _endLoad(detail ? &tracks.failure() : &detail.failure(), kPlaylistTag);
        co_return;
    }
    // A successful read may still hold no record. The header then stays with the earlier loaded
    // record, or with the opening one, while the tracks are replaced all the same.
    if (detail.value())
        m_loaded = *detail.value();
    // The list is moved out of the result, so tracks must not be read after this line.
    m_model->setTracks(std::move(tracks).value());
    m_errorText.clear();
    // This has to follow the change of m_loaded, from which _headerPlaylist picks the title and
    // curator shown.
    updateHeader();
    runDetached(_syncCoverBackground(_headerPlaylist().artworkUrl), kPlaylistTag + QStringLiteral("tint"));
    _endLoad(nullptr, kPlaylistTag);
}

AppleMusicPlaylistOptions AppleMusicPlaylistDetailPage::playOptions(qint64 songMode) const
{
    // Id, storefront and address are taken from the header at the moment of the play, so a play
    // sent after a load uses the loaded record where it has one.
    AppleMusicPlaylistOptions options;
    options.containerId = _headerPlaylist().id;
    options.containerStorefront = _resolvePlaylistContentStorefront();
    options.fallbackTargetUrl = _headerPlaylist().url;
    options.songMode = songMode;
    return options;
}

// Sends the model's tracks to the player and shows a message only when the answer is not a
// success. startIndex counts from 0; shuffle passes none, with song mode 1, where a play from a
// row passes its index with mode 0.
QCoro::Task<> AppleMusicPlaylistDetailPage::sendPlay(std::optional<qint64> startIndex, qint64 songMode)
{
    QPointer<AppleMusicPlaylistDetailPage> self(this);
    Service::Answer answer;
    try {
        auto send = Service::instance().playPlaylistFromTracks(m_model->tracks(), QStringLiteral("playlist"), startIndex, playOptions(songMode));
        answer = co_await std::move(send);
    } catch (...) {
        // The exception is logged and goes no further. The answer then keeps its default value and
        // takes the same success test as a real one.
        DiagnosticLogService::instance().reportUncaughtError(kPlaylistTag + QStringLiteral("play"), std::current_exception());
    }
    if (!self)
        co_return;
    if (!Service::isSuccess(answer))
        _showPlaybackSnackBar(false, Service::messageOf(answer, QStringLiteral("播放失败，请稍后重试")));
}

QCoro::Task<> AppleMusicPlaylistDetailPage::_playTrackAtIndex(int index)
{
    // An empty list is reported here, before anything is sent. The index itself goes on as given,
    // so callers pass a row of the model.
    if (m_model->tracks().isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前歌单暂无可播放曲目"));
        co_return;
    }
    auto play = sendPlay(qint64(index), 0);
    co_await std::move(play);
}

QCoro::Task<> AppleMusicPlaylistDetailPage::_playAllTracks()
{
    // Playing everything is a play from the first track, so an empty playlist gets the same
    // message as a tapped row would.
    auto play = _playTrackAtIndex(0);
    co_await std::move(play);
}

QCoro::Task<> AppleMusicPlaylistDetailPage::_shufflePlayTracks()
{
    // Unlike playing from a row, shuffling an empty playlist ends without a message.
    if (m_model->tracks().isEmpty())
        co_return;
    auto play = sendPlay(std::nullopt, 1);
    co_await std::move(play);
}

QCoro::Task<> AppleMusicPlaylistDetailPage::_addPlaylistToLibrary()
{
    const std::shared_ptr<AppleMusicService> service = m_service;
    // The lambda holds its own share of the service, so the call does not depend on the page's
    // member.
    auto add = _addToLibrary(_headerPlaylist().id, QStringLiteral("歌单ID为空，无法添加到资料库"),
                             [service](QString id) { return service->addPlaylistToLibrary(id); }, QStringLiteral("add playlist to library"));
    co_await std::move(add);
}

QCoro::Task<> AppleMusicPlaylistDetailPage::_addAllTracksToCurrentPlaylist()
{
    if (m_model->tracks().isEmpty()) {
        _showPlaybackSnackBar(false, QStringLiteral("当前歌单暂无可添加曲目"));
        co_return;
    }
    // Copies are taken before the command is built, and the lambda captures them by value. A
    // reload that replaces the model or the header later cannot change what is sent.
    const QList<AppleMusicTrack> tracks = m_model->tracks();
    const AppleMusicItem header = _headerPlaylist();
    const QString storefront = _resolvePlaylistContentStorefront();
    auto send = [tracks, header, storefront]() {
        return Service::instance().addToCurrentPlaylistFromTracks(tracks, header.id, header.url, QStringLiteral("playlist"), storefront);
    };
    auto run = _runQueueCommand(send, QStringLiteral("add playlist to current playlist"));
    co_await std::move(run);
}

QCoro::Task<> AppleMusicPlaylistDetailPage::_showPlaylistActionSheet()
{
    QPointer<AppleMusicPlaylistDetailPage> self(this);
    // The sheet's texts and the artwork passed on with an addition come from this copy, so they
    // agree even if a load ends while the sheet is open. The song ids are read from the page when
    // the action runs.
    const AppleMusicItem header = _headerPlaylist();
    const QString subtitle = sheetSubtitle();
    auto later = [self](auto make) { return sheetTask(self, kPlaylistTag + QStringLiteral("playlist action"), make); };
    // Designated initialisers must keep the order in which the struct declares its fields; fields
    // left out keep their defaults.
    AppleMusicSongSheetActions options{
        .addToLibrary = later([](AppleMusicPlaylistDetailPage *page) { return page->_addPlaylistToLibrary(); }),
        .addToMyPlaylist = later([header, subtitle](AppleMusicPlaylistDetailPage *page) {
            return page->_addSongIdsToMyPlaylist(header.artworkUrl, page->songIds(), subtitle, header.title);
        }),
        .addToCurrentPlaylist = later([](AppleMusicPlaylistDetailPage *page) { return page->_addAllTracksToCurrentPlaylist(); }),
    };
    auto sheet = showAppleMusicSongActionSheet(this, header.title, subtitle, header.artworkUrl, options);
    co_await std::move(sheet);
}

QCoro::Task<> AppleMusicPlaylistDetailPage::_showTrackActionSheet(int index)
{
    // Checked before the track is read, since indexing a QList outside its range is not allowed.
    if (index < 0 || index >= m_model->tracks().size())
        co_return;
    QPointer<AppleMusicPlaylistDetailPage> self(this);
    // A copy, because a refresh may replace the model's list while the sheet is open and its
    // actions still need this track.
    const AppleMusicTrack track = m_model->tracks()[index];
    const QString subtitle = AppleMusicTrackListModel::rowArtist(track).trimmed();
    auto now = [self](auto run) { return sheetAction(self, run); };
    // The shared track actions come first, and the artist and album entries are then set on top.
    // Those two run plain page methods, hence sheetAction here where the playlist's sheet wraps
    // tasks with sheetTask.
    AppleMusicSongSheetActions options = trackSheetActions(track, subtitle, kPlaylistTag);
    options.openArtist = now([track, subtitle](AppleMusicPlaylistDetailPage *page) {
        page->_openArtistOfSong(subtitle, track.id, track.artworkUrl, track.targetUrl);
    });
    options.openAlbum = now([track, subtitle](AppleMusicPlaylistDetailPage *page) {
        page->_openAlbumOfSong(track.targetUrl, track.albumName, subtitle, track.artworkUrl);
    });
    auto sheet = showAppleMusicSongActionSheet(this, track.title, subtitle, track.artworkUrl, options);
    co_await std::move(sheet);
}
