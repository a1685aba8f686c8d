#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "data/models/music_model.h"
#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kit/widgets/music/recent_music_action_sheet.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppleMusicService;
class KugouMusicHomeService;

// The Apple Music, NetEase and Kugou sheets of a recently played streaming track, each with the
// navigation and library actions of its service. install() hands them to RecentMusicActionSheet.
namespace RecentStreamingSheets {

void install();

// The texts a sheet shows, each trimmed: the display title; the artist, else the source
// subtitle; the album; the cover, else the source cover.
struct SongTexts {
    QString title;
    QString artist;
    QString album;
    QString artwork;
    bool isFavorite = false;
};
SongTexts songTexts(const MusicModel &song);

void showAppleMusicSheet(const RecentStreamingSheetRequest &request);
void showNetEaseSheet(const RecentStreamingSheetRequest &request);
void showKugouSheet(const RecentStreamingSheetRequest &request);

// Apple Music: the track the sheet acts on and the catalogue album that best matches it.
AppleMusicTrack appleTrackOf(const MusicModel &song, const QString &songId);
std::optional<AppleMusicItem> _bestAppleAlbum(const QList<AppleMusicItem> &albums, const AppleMusicTrack &track);
// The sheet's Apple Music actions; each shows its own toast, also when a call throws.
QCoro::Task<> appleAddToQueue(QPointer<QWidget> context, AppleMusicTrack track);
QCoro::Task<> appleAddToLibrary(QPointer<QWidget> context, std::shared_ptr<AppleMusicService> service, AppleMusicTrack track);
// The add to a picked playlist says nothing when the picker was closed, when the page has gone
// meanwhile (nothing is added then) or when the call was cancelled.
QCoro::Task<> appleAddToPlaylist(QPointer<QWidget> context, std::shared_ptr<AppleMusicService> service, AppleMusicTrack track);
// The web API's write of songs into a library playlist; a test's stands in for it when set
// (standInForTesting).
using ApplePlaylistWrite = std::function<QCoro::Task<ServiceResult<bool>>(QString playlistId, QStringList songIds)>;
QCoro::Task<> appleOpenAlbum(QPointer<QWidget> context, std::shared_ptr<AppleMusicService> service, AppleMusicTrack track);

// Kugou: the catalogue song a recent track stands for (by id, else by title and artist, else
// the first found), none when nothing is found or the search fails.
QCoro::Task<std::optional<KugouSong>> resolveKugouSong(KugouMusicHomeService &service, SongTexts texts, QString songId);
std::optional<KugouSong> _pickKugouSong(const QList<KugouSong> &found, const SongTexts &texts, const QString &songId);

// A singer or album page to open, as the resolution found it.
struct KugouSingerTarget {
    QString id;
    QString name;
    QString image;
};
QCoro::Task<KugouSingerTarget> resolveKugouSinger(KugouMusicHomeService &service, SongTexts texts, QString songId, QString name,
                                                  QString preferredId, QString preferredImage);
struct KugouAlbumTarget {
    QString id;
    QString name;
    QString singer;
    QString image;
};
QCoro::Task<KugouAlbumTarget> resolveKugouAlbum(KugouMusicHomeService &service, SongTexts texts, QString songId);

// The pages, or the toast of missing information.
QCoro::Task<> openKugouSinger(QPointer<QWidget> context, SongTexts texts, QString songId, QString name, QString preferredId,
                              QString preferredImage);
QCoro::Task<> openKugouAlbum(QPointer<QWidget> context, SongTexts texts, QString songId);

inline const QString kSingerMissing = QStringLiteral("歌手信息缺失，暂时无法打开");
inline const QString kAlbumMissing = QStringLiteral("专辑信息缺失，暂时无法打开");

} // namespace RecentStreamingSheets
