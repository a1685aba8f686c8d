/*
 * Offers the actions of a recently played song and carries them out against the device. show()
 * lets only songs of local origin through to the options sheet and routes the chosen key to one of
 * two callbacks. RecentMusicLocalActionHandler does the work for a key: handle() starts run()
 * without waiting, and run() dispatches to a private coroutine or opens a further sheet. Those
 * coroutines look up the device provider, check the connection, send the request and report the
 * outcome as a toast.
 */
#include "presentation/widgets/music/recent_music_action_sheet.h"

#include "core/utils/error_text.h"
#include "data/models/recent_music_source_resolver.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/widgets/common/toast_utils.h"
#include "presentation/widgets/music/music_detail_bottom_sheet.h"
#include "presentation/widgets/music/music_options_bottom_sheet.h"
#include "presentation/widgets/music/playlist_selection_bottom_sheet.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

namespace {

// This is the name sent to the device with a command; an unset and an empty title both fall back
// to name().
QString commandTitle(const MusicModel &song)
{
    const QString title = song.title().value_or(QString());
    return title.isEmpty() ? song.name() : title;
}

} // namespace

void RecentMusicActionSheet::show(QWidget *context, const MusicModel &song, LocalAction onLocalAction, std::function<void()> onRemoveRecent,
                                  bool showFavoriteAction)
{
    if (!context)
        return;
    const RecentMusicOrigin origin = RecentMusicSourceResolver::resolve(song).origin();
    if (origin != RecentMusicOrigin::local) {
        // The streaming services' own song sheets are not offered here yet.
        ToastUtils::show(context, QStringLiteral("暂不支持此来源的歌曲操作"));
        return;
    }
    MusicOptionsBottomSheet::Flags flags;
    flags.showFavoriteAction = showFavoriteAction;
    // The removal entry is offered only when there is a callback to run for it.
    flags.showRemoveRecent = bool(onRemoveRecent);
    MusicOptionsBottomSheet::show(context, song, [onLocalAction, onRemoveRecent](const QString &key, const MusicModel &music) {
        if (key == QLatin1String("remove_recent")) {
            if (onRemoveRecent)
                onRemoveRecent();
            return;
        }
        if (onLocalAction)
            onLocalAction(key, music);
    }, flags);
}

RecentMusicLocalActionHandler::RecentMusicLocalActionHandler(QWidget *context, FavoriteChanged onFavoriteChanged)
    : m_context(context)
    , m_onFavoriteChanged(std::move(onFavoriteChanged))
{
}

void RecentMusicLocalActionHandler::handle(const QString &key, const MusicModel &song)
{
    if (!m_context)
        return;
    QCoro::connect(run(key, song), m_context.data(), [] {});
}

// Both parameters are taken by value so that they survive in the coroutine frame while an action
// is awaited. Keys without a branch here, such as play_next or remove_from_library, finish without
// effect.
QCoro::Task<> RecentMusicLocalActionHandler::run(QString key, MusicModel song)
{
    if (!m_context)
        co_return;
    if (key == QLatin1String("add_to_playlist")) {
        co_await _addToPlayQueue(song);
    } else if (key == QLatin1String("add_to_custom_playlist")) {
        // The handler is copied into the picker's callback: it outlives this call.
        RecentMusicLocalActionHandler self = *this;
        // The task of run() finishes once the picker has been shown, not when the song has been
        // added: the chosen id arrives later and starts a task of its own. self.m_context is
        // tested at that point because the widget may be gone by then.
        PlaylistSelectionBottomSheet::show(m_context.data(), song, [self, song](qint64 id) mutable {
            if (self.m_context)
                QCoro::connect(self._addToCustomPlaylist(song, id), self.m_context.data(), [] {});
        });
    } else if (key == QLatin1String("toggle_favorite")) {
        co_await _toggleFavorite(song);
    } else if (key == QLatin1String("show_details")) {
        MusicDetailBottomSheet::show(m_context.data(), song, MusicDetailBottomSheet::Variant::library);
    }
}

QCoro::Task<> RecentMusicLocalActionHandler::_addToPlayQueue(MusicModel song)
{
    // The context is copied before the first co_await. From here on the coroutine reads no member,
    // so it does not depend on the handler still existing when the reply arrives.
    QPointer<QWidget> context = m_context;
    MdnsDeviceProvider *provider = AppScope::find<MdnsDeviceProvider>(context.data());
    const S &s = S::of(context.data());
    if (!provider || !provider->isHttpMainPathUsable()) {
        ToastUtils::show(context.data(), s.deviceNotConnectedPleaseConnect());
        co_return;
    }
    QString message;
    try {
        const bool ok = co_await provider->addMusicToPlaylistViaWebSocket(commandTitle(song), song.path(), song.trackId());
        message = ok ? S::of(context.data()).addedToPlayQueue() : S::of(context.data()).addFailedCheckConnection();
    } catch (const std::exception &error) {
        message = S::of(context.data()).operationFailedWithError(errorText(error));
    }
    if (context)
        ToastUtils::show(context.data(), message);
}

QCoro::Task<> RecentMusicLocalActionHandler::_addToCustomPlaylist(MusicModel song, qint64 playlistId)
{
    QPointer<QWidget> context = m_context;
    MdnsDeviceProvider *provider = AppScope::find<MdnsDeviceProvider>(context.data());
    // Either connection is enough here: the request is refused only when both are down, whereas
    // _addToPlayQueue() and _toggleFavorite() insist on the HTTP path.
    if (!provider || (!provider->isHttpMainPathUsable() && !provider->isWebSocketConnected())) {
        ToastUtils::show(context.data(), S::of(context.data()).deviceNotConnectedPleaseConnect());
        co_return;
    }
    QString message;
    try {
        const bool ok = co_await provider->addMusicToCustomPlaylist(playlistId, song.path(), song.trackId());
        message = ok ? S::of(context.data()).addSuccessShort() : S::of(context.data()).addFailedCheckConnection();
    } catch (const std::exception &error) {
        message = S::of(context.data()).webSocketError(errorText(error));
    }
    if (context)
        ToastUtils::show(context.data(), message);
}

QCoro::Task<> RecentMusicLocalActionHandler::_toggleFavorite(MusicModel song)
{
    QPointer<QWidget> context = m_context;
    FavoriteChanged onChanged = m_onFavoriteChanged;
    MdnsDeviceProvider *provider = AppScope::find<MdnsDeviceProvider>(context.data());
    if (!provider || !provider->isHttpMainPathUsable()) {
        ToastUtils::show(context.data(), S::of(context.data()).deviceNotConnectedPleaseConnect());
        co_return;
    }
    // Unset or 0 turns into true and is sent as 1; 1 turns into false and is sent as 0.
    const bool next = song.isFavorite().value_or(0) != 1;
    bool ok = false;
    QString error;
    try {
        ok = co_await provider->collectSongViaWebSocket(next ? 1 : 0, commandTitle(song), song.path(), song.startOffset(), song.trackId());
    } catch (const std::exception &e) {
        // ok stays false here, so an exception whose text is empty still ends in the refusal
        // branch below.
        error = errorText(e);
    }
    if (!context)
        co_return;
    const S &s = S::of(context.data());
    if (!error.isEmpty()) {
        ToastUtils::show(context.data(), s.webSocketError(error));
        co_return;
    }
    if (!ok) {
        // A refusal says so, as the other song lists do.
        ToastUtils::show(context.data(), s.operationFailedCheckConnection());
        co_return;
    }
    // This point is reached only after the device has accepted the change. The shared current song
    // is updated only if its playback identity matches, then onChanged is told. song still carries
    // the old state, so the new one is passed beside it.
    if (MusicProvider *music = AppScope::find<MusicProvider>(context.data())) {
        if (music->currentMusic() && music->currentMusic()->hasSamePlaybackIdentity(song))
            music->updateCurrentMusicFavoriteStatus(next);
    }
    if (onChanged)
        onChanged(song, next);
    ToastUtils::show(context.data(), next ? s.favoriteAdded() : s.favoriteRemoved());
}
