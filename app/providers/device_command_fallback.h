#pragma once


// The commands of the connection manager's front end that have an HTTP form, and whether each
// may go over the realtime WebSocket session when HTTP cannot be used or did not succeed.
enum class DeviceCommand {
    play,
    playValidatedSession, // a play that must reach the session the screen showed
    pause,
    next,
    previous,
    setPlayMode,
    seek,
    playAll,
    collectSong,
    collectAlbum,
    collectArtist,
    addToQueue,
    customPlaylist, // add to, remove from, create, rename and delete a user playlist
    remoteKey,
    playerDisplay,
    streamingAppLaunch,
    streamingAppsLibrary,
    capabilityGated, // queue replace/remove/clear, library remove/play-next, song edits
};

enum class WebSocketFallback {
    allowed,             // whenever the session is connected
    notOnNowPlayingV2,   // not on players that keep their state in the revisioned snapshot
    never,
};

struct DeviceCommandFallbackRow {
    DeviceCommand command;
    WebSocketFallback fallback;
};

// The one table of the fallback rules; every command appears once.
inline constexpr DeviceCommandFallbackRow kDeviceCommandFallbackTable[] = {
    {DeviceCommand::play, WebSocketFallback::allowed},
    {DeviceCommand::playValidatedSession, WebSocketFallback::notOnNowPlayingV2},
    {DeviceCommand::pause, WebSocketFallback::notOnNowPlayingV2},
    {DeviceCommand::next, WebSocketFallback::notOnNowPlayingV2},
    {DeviceCommand::previous, WebSocketFallback::notOnNowPlayingV2},
    {DeviceCommand::setPlayMode, WebSocketFallback::notOnNowPlayingV2},
    {DeviceCommand::seek, WebSocketFallback::never},
    {DeviceCommand::playAll, WebSocketFallback::allowed},
    {DeviceCommand::collectSong, WebSocketFallback::allowed},
    {DeviceCommand::collectAlbum, WebSocketFallback::allowed},
    {DeviceCommand::collectArtist, WebSocketFallback::allowed},
    {DeviceCommand::addToQueue, WebSocketFallback::allowed},
    {DeviceCommand::customPlaylist, WebSocketFallback::allowed},
    {DeviceCommand::remoteKey, WebSocketFallback::allowed},
    {DeviceCommand::playerDisplay, WebSocketFallback::never},
    {DeviceCommand::streamingAppLaunch, WebSocketFallback::allowed},
    {DeviceCommand::streamingAppsLibrary, WebSocketFallback::allowed},
    {DeviceCommand::capabilityGated, WebSocketFallback::never},
};

constexpr WebSocketFallback webSocketFallbackFor(DeviceCommand command)
{
    for (const DeviceCommandFallbackRow &row : kDeviceCommandFallbackTable) {
        if (row.command == command)
            return row.fallback;
    }
    return WebSocketFallback::never;
}

// Whether the command may be sent over the session: the table's rule for this player, and a
// session that is connected to it.
constexpr bool mayFallBackToWebSocket(DeviceCommand command, bool supportsNowPlayingV2, bool sessionConnected)
{
    if (!sessionConnected)
        return false;
    switch (webSocketFallbackFor(command)) {
    case WebSocketFallback::allowed: return true;
    case WebSocketFallback::notOnNowPlayingV2: return !supportsNowPlayingV2;
    case WebSocketFallback::never: return false;
    }
    return false;
}
