/*
 * Hands out the device clients of one DeviceClients object, to which each accessor forwards. The
 * scope holds it by reference and does not own it, so it must outlive the scope. of() gives the
 * scope found through AppScope, or one shared stand-alone scope when the search finds none.
 */
#include "kit/navigation/device_scope.h"

#include "data/services/device_clients.h"
#include "kit/navigation/app_scope.h"

DeviceScope::DeviceScope(DeviceClients &clients, QObject *parent)
    : QObject(parent)
    , m_clients(clients)
{
}

DeviceScope &DeviceScope::of(const QWidget *context)
{
    if (DeviceScope *scope = AppScope::find<DeviceScope>(context))
        return *scope;
    // Made on the first failed search and kept, without a parent, until the process ends, so
    // references to it stay valid and later searches that fail share it.
    static DeviceScope *standAlone = new DeviceScope(DeviceClients::instance());
    return *standAlone;
}

DeviceHttpClient &DeviceScope::http() const { return m_clients.http(); }
ConnectionClient &DeviceScope::connection() const { return m_clients.connection(); }
PlaybackClient &DeviceScope::playback() const { return m_clients.playback(); }
QueueClient &DeviceScope::queue() const { return m_clients.queue(); }
RemoteControlClient &DeviceScope::remoteControl() const { return m_clients.remoteControl(); }
LibraryClient &DeviceScope::library() const { return m_clients.library(); }
LibraryEditClient &DeviceScope::libraryEdits() const { return m_clients.libraryEdits(); }
CoverClient &DeviceScope::covers() const { return m_clients.covers(); }
DeviceSettingsClient &DeviceScope::settings() const { return m_clients.settings(); }
SoundProcessingClient &DeviceScope::soundProcessing() const { return m_clients.soundProcessing(); }
LyricsClient &DeviceScope::lyrics() const { return m_clients.lyrics(); }
EncyclopediaClient &DeviceScope::encyclopedia() const { return m_clients.encyclopedia(); }
ScanFolderClient &DeviceScope::scanFolders() const { return m_clients.scanFolders(); }
StorageClient &DeviceScope::storage() const { return m_clients.storage(); }
StreamingAppsClient &DeviceScope::streamingApps() const { return m_clients.streamingApps(); }
