#pragma once

#include "data/services/connection_client.h"
#include "data/services/cover_client.h"
#include "data/services/device_http_client.h"
#include "data/services/device_settings_client.h"
#include "data/services/encyclopedia_client.h"
#include "data/services/library_client.h"
#include "data/services/library_edit_client.h"
#include "data/services/lyrics_client.h"
#include "data/services/playback_client.h"
#include "data/services/queue_client.h"
#include "data/services/remote_control_client.h"
#include "data/services/scan_folder_client.h"
#include "data/services/sound_processing_client.h"
#include "data/services/storage_client.h"
#include "data/services/streaming_apps_client.h"

// The app's device clients, all over one transport. The app root takes them here and hands them
// on: the providers get the clients they use when they are made, the services that reach the
// player on their own get them handed over (handed_client.h), and the screens find them in their
// device scope.
class DeviceClients {
public:
    static DeviceClients &instance();

    DeviceHttpClient &http() { return m_http; }
    ConnectionClient &connection() { return m_connection; }
    PlaybackClient &playback() { return m_playback; }
    QueueClient &queue() { return m_queue; }
    RemoteControlClient &remoteControl() { return m_remoteControl; }
    LibraryClient &library() { return m_library; }
    LibraryEditClient &libraryEdits() { return m_libraryEdits; }
    CoverClient &covers() { return m_covers; }
    DeviceSettingsClient &settings() { return m_settings; }
    SoundProcessingClient &soundProcessing() { return m_soundProcessing; }
    LyricsClient &lyrics() { return m_lyrics; }
    EncyclopediaClient &encyclopedia() { return m_encyclopedia; }
    ScanFolderClient &scanFolders() { return m_scanFolders; }
    StorageClient &storage() { return m_storage; }
    StreamingAppsClient &streamingApps() { return m_streamingApps; }

private:
    DeviceClients();

    DeviceHttpClient m_http;
    ConnectionClient m_connection{m_http};
    PlaybackClient m_playback{m_http};
    QueueClient m_queue{m_http};
    RemoteControlClient m_remoteControl{m_http};
    LibraryClient m_library{m_http, m_playback};
    LibraryEditClient m_libraryEdits{m_http};
    CoverClient m_covers{m_http};
    DeviceSettingsClient m_settings{m_http};
    SoundProcessingClient m_soundProcessing{m_http};
    LyricsClient m_lyrics{m_http};
    EncyclopediaClient m_encyclopedia{m_http};
    ScanFolderClient m_scanFolders{m_http};
    StorageClient m_storage{m_http};
    StreamingAppsClient m_streamingApps{m_http};
};
