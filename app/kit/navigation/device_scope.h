#pragma once

#include <QtCore/QObject>

class ConnectionClient;
class CoverClient;
class DeviceClients;
class DeviceHttpClient;
class DeviceSettingsClient;
class EncyclopediaClient;
class LibraryClient;
class LibraryEditClient;
class LyricsClient;
class PlaybackClient;
class QueueClient;
class QWidget;
class RemoteControlClient;
class ScanFolderClient;
class SoundProcessingClient;
class StorageClient;
class StreamingAppsClient;

// The device clients the screens and widgets below a host send through. The app publishes its
// own on its window (AppScope::publish), so a screen finds them by walking up its parents; a
// widget with none published above it (shown on its own, as tests and benchmarks do) sends
// through the app's clients.
class DeviceScope : public QObject {
    Q_OBJECT
public:
    explicit DeviceScope(DeviceClients &clients, QObject *parent = nullptr);

    // The scope published nearest above a widget; the app's clients when there is none.
    static DeviceScope &of(const QWidget *context);

    DeviceHttpClient &http() const;
    ConnectionClient &connection() const;
    PlaybackClient &playback() const;
    QueueClient &queue() const;
    RemoteControlClient &remoteControl() const;
    LibraryClient &library() const;
    LibraryEditClient &libraryEdits() const;
    CoverClient &covers() const;
    DeviceSettingsClient &settings() const;
    SoundProcessingClient &soundProcessing() const;
    LyricsClient &lyrics() const;
    EncyclopediaClient &encyclopedia() const;
    ScanFolderClient &scanFolders() const;
    StorageClient &storage() const;
    StreamingAppsClient &streamingApps() const;

private:
    DeviceClients &m_clients;
};
