#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/data/services/apple_music_device_control_service.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include "data/services/service_result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The log tag of the Apple Music pages.
inline const QString kApplePageTag = QStringLiteral("[AppleMusicPage] ");

class AppleMusicService;
class QWidget;

// What a tapped catalogue item leads to on every Apple Music list, and the five standard actions
// of a song known as a catalogue item.
namespace AppleMusicItemRoutes {

enum class Route { play, album, playlist, artist, none };

// By the type, lower-cased, tested in this order: "song", "album", "playlist", "artist".
Route routeFor(const QString &type);

// Plays a song on the player (nothing is reported either way) or opens the item's page.
void handleItemTap(QWidget *context, const AppleMusicItem &item);
// Pushes the album, playlist or artist page for the item on the nearest navigator.
void openDetail(QWidget *context, Route route, const AppleMusicItem &item);
QCoro::Task<> playSingleSong(AppleMusicItem item);

// Where a library action gets its web-API client: the page's own, or a new one per action.
using ServiceSource = std::function<std::shared_ptr<AppleMusicService>()>;

// The song's sheet with the five standard rows; each row's action reports in a snack bar over
// context and shows nothing once context has gone.
QCoro::Task<> showSongActionSheet(QWidget *context, AppleMusicItem song, ServiceSource services);

QCoro::Task<> addSongToLibrary(QWidget *context, AppleMusicItem song, std::shared_ptr<AppleMusicService> service);
QCoro::Task<> addSongToMyPlaylist(QWidget *context, AppleMusicItem song, std::shared_ptr<AppleMusicService> service);
QCoro::Task<> addSongToCurrentPlaylist(QWidget *context, AppleMusicItem song);
// The track alone, without a fallback web address.
QCoro::Task<> addTrackToCurrentPlaylist(QWidget *context, AppleMusicTrack track);
void openArtistDetailFromSong(QWidget *context, const AppleMusicItem &song);
void openAlbumDetailFromSong(QWidget *context, const AppleMusicItem &song);

// Fresh tokens, then the queue command, sent even when context closes meanwhile; the player's
// answer is shown by show (success, text) while context is shown. A failure on the way is logged
// under what as an uncaught error would be.
QCoro::Task<> runQueueCommand(QWidget *context, std::function<QCoro::Task<AppleMusicDeviceControlService::Answer>()> send, QString what,
                              std::function<void(bool, const QString &)> show);

// Hides the bar showing and shows the text, translated, on green or red.
void showPlaybackSnackBar(QWidget *context, bool success, const QString &text);
// The same in place of the bar that shown holds, which then holds the new one.
void showPlaybackSnackBar(QPointer<QWidget> &shown, QWidget *context, bool success, const QString &text);

// The player's sign-in before a write to the user's library: false when it failed, which is logged
// under what as an uncaught error would be and shown by show (false, failedText).
QCoro::Task<bool> signInForLibraryWrite(QString what, QString failedText, std::function<void(bool, const QString &)> show);

// The songs into the library playlist the user picks over context, after the player's sign-in;
// what came of it shown by show (success, text) and logged under what. Nothing is written or
// shown when the picker was closed or context has gone.
QCoro::Task<> addToPickedLibraryPlaylist(QWidget *context, std::shared_ptr<AppleMusicService> service, QStringList songIds, QString title,
                                         QString subtitle, QString artworkUrl, QString what, std::function<void(bool, const QString &)> show);

// What a write to the user's library came to, shown by show (success, text): the added text, or
// the failed one; a failed call goes through the action route and is logged under what.
void showLibraryWrite(const ServiceResult<bool> &added, const QString &addedText, const QString &failedText, const QString &what,
                      const std::function<void(bool, const QString &)> &show);

} // namespace AppleMusicItemRoutes
