#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "data/services/device_answer.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

template <typename T>
class AsyncOnceValue;

// The player's Apple Music sign-in as read from its login answer. The order is part of the
// interface: callers elsewhere branch on the position (0 signed in, 1 signed out, 2 time-out,
// 3 undetermined).
enum class AppleMusicDeviceLoginStatus { loggedIn, loggedOut, timeout, unknown };

// "AppleMusicDeviceLoginStatus." and the value's name.
QString loginStatusText(AppleMusicDeviceLoginStatus status);

// The named, optional values of a list play.
struct AppleMusicPlaylistOptions {
    QString containerId = QString();
    QString containerStorefront = QString();
    QString fallbackTargetUrl = QString();
    QString requestId = QString();
    qint64 songMode = 0;
};

// The Apple Music app on the player: its sign-in (the tokens of the web API, held by
// AppleMusicLocalConfig) and its play, queue and selection commands. Every command gives the
// device's answer unchanged, or none when nothing was sent or the request failed; it never
// throws. Callers judge an answer with isSuccess and messageOf.
class AppleMusicDeviceControlService {
public:
    using Answer = DeviceAnswer;

    static AppleMusicDeviceControlService &instance();

    // The tag of every command whose caller names no source: the app as the sender.
    static constexpr char kDefaultSource[] = "velmora_home_app";

    // Sign-in

    // Asks the player for its sign-in and stores the answer's tokens (a null answer clears them).
    // Only the answer of the newest sign-in started is stored, so a slow failure cannot wipe the
    // tokens of a newer success.
    QCoro::Task<Answer> login(std::optional<QString> ip = std::nullopt, std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // True when a developer token is held afterwards. Without forceRefresh a held token answers
    // at once; while one request runs, every caller shares its result whatever it passed.
    QCoro::Task<bool> ensureCatalogToken(bool forceRefresh = false, std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // True for a code of 1 or 200, as a number or as a text (trimmed); a missing code or answer is false.
    static bool isSuccess(const Answer &answer);
    // The trimmed message, else a non-blank text data (trimmed), else the fallback.
    static QString messageOf(const Answer &answer, const QString &fallback);

    static AppleMusicDeviceLoginStatus resolveDeviceLoginStatus(const Answer &answer);
    static bool resolveDeviceLoginState(const Answer &answer);
    static bool isLoginTimeoutResponse(const Answer &answer);

    // Commands

    QCoro::Task<Answer> playSingleFromItem(AppleMusicItem item, QString source = QString());
    QCoro::Task<Answer> playSingleFromTrack(AppleMusicTrack track, QString source = QString());

    using PlaylistOptions = AppleMusicPlaylistOptions;
    // Plays the playable tracks, starting at the caller's index into tracks (none: no start, as
    // for shuffle). On a player app of 1.0.4 or later an album, playlist or artist goes as a
    // reference to the whole container.
    QCoro::Task<Answer> playPlaylistFromTracks(QList<AppleMusicTrack> tracks, QString source, std::optional<qint64> startIndex,
                                               PlaylistOptions options = {});
    QCoro::Task<Answer> playPlaylistFromItems(QList<AppleMusicItem> items, QString containerId, std::optional<qint64> startIndex,
                                              qint64 songMode = 0);

    QCoro::Task<Answer> addToCurrentPlaylistFromTrack(AppleMusicTrack track, QString fallbackTargetUrl = QString());
    QCoro::Task<Answer> addToCurrentPlaylistFromItem(AppleMusicItem item);
    QCoro::Task<Answer> addToCurrentPlaylistFromTracks(QList<AppleMusicTrack> tracks, QString containerId, QString fallbackTargetUrl,
                                                       QString source, QString containerStorefront = QString());
    QCoro::Task<Answer> addToCurrentPlaylistFromItems(QList<AppleMusicItem> items, QString containerId);

    // Jumps to a song of the Apple Music queue the device already holds; a blank id sends nothing.
    QCoro::Task<Answer> selectQueueSong(std::optional<qint64> queueIndex, QString songId);

    // The player's Apple Music app is at least 1.0.4.
    bool supportsContainerPlaylistProtocol() const;
    // The container id, trimmed; a playlist with a two-letter storefront adds "|storefront=" and it.
    static QString encodeContainerReference(const QString &containerId, const QString &source, const QString &containerStorefront);

    // "am-" + microseconds since the epoch + "-" + a process-wide counter, raised before each id.
    QString _nextRequestId();

    // Parts of the rules, open to their tests.
    static void _syncRuntimeTokens(const Answer &answer);
    static bool _isVersionAtLeast(const QString &version, const QString &minimum);
    static QString _resolveSource(const QString &source);
    static std::optional<bool> _extractLoginBool(const nlohmann::ordered_json &object);

private:
    AppleMusicDeviceControlService() = default;

    qint64 m_requestCounter = 0;
    quint64 m_loginGeneration = 0;
    std::shared_ptr<AsyncOnceValue<bool>> m_catalogTokenInFlight;
};

// Runs a playback action only while the player reports an Apple Music sign-in.
class AppleMusicPlaybackLoginGuard {
public:
    using LoginOperation =
        std::function<QCoro::Task<AppleMusicDeviceControlService::Answer>(std::optional<QString>, std::optional<std::chrono::milliseconds>)>;

    explicit AppleMusicPlaybackLoginGuard(LoginOperation login);
    // Built on the device-control instance's login.
    static AppleMusicPlaybackLoginGuard forDevice();

    // The status found; the action runs (and is awaited) only when it is loggedIn. An error of
    // the action passes on to the caller.
    QCoro::Task<AppleMusicDeviceLoginStatus> runIfLoggedIn(std::function<QCoro::Task<>()> action);
    // A 10 s sign-in read; a thrown time-out gives timeout, any other error unknown.
    QCoro::Task<AppleMusicDeviceLoginStatus> _check();

private:
    LoginOperation m_login;
};
