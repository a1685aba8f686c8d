#pragma once

#include "data/services/device_http_client.h"
#include "data/models/current_playlist_response.h"
#include "data/models/music_model.h"

// The outcome of replacing the play queue; unsupported: the player lacks the endpoint.
enum class LocalPlaylistReplaceStatus { success, failed, unsupported };
QString toString(LocalPlaylistReplaceStatus status);

// Editing the play queue on the newer service.
class QueueClient : public QObject {
public:
    explicit QueueClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // Play-queue editing on the newer service; none raises.
    QCoro::Task<LocalPlaylistReplaceStatus> replaceLocalCurrentPlaylist(int index, QList<MusicModel> songs);
    QCoro::Task<bool> removeCurrentPlaylistItem(CurrentPlaylistItem item);
    QCoro::Task<bool> clearCurrentPlaylist(std::optional<CurrentPlaylistItem> item, qint64 total);
    // The track records and current index of a replace request; nullopt with the log line when none is valid.
    struct LocalPlaylistReplacePlan {
        nlohmann::ordered_json tracks;
        int currentIndex = 0;
    };
    static std::optional<LocalPlaylistReplacePlan> _planLocalPlaylistReplace(int index, const QList<MusicModel> &songs);

private:
    DeviceHttpClient &m_http;
};
