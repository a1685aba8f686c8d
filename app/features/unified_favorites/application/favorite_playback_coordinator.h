#pragma once

#include "features/unified_favorites/domain/favorite_item.h"
#include "features/unified_favorites/domain/favorite_section_definition.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class MdnsDeviceProvider;
class MusicProvider;

enum class FavoritePlaybackState { idle, preparing, selected };

struct FavoritePlaybackResult {
    bool success = true;
    QString message;
    bool operator==(const FavoritePlaybackResult &) const = default;
};

// The section's entries rotated so that `selected` comes first (the same entry, else the first with
// its stable key; not found: the selected entry, then every entry with another key).
QList<FavoriteItem> rotateFavoriteQueueFromSelection(const QList<FavoriteItem> &items, const FavoriteItem &selected);

// Plays a tapped favourite on the player, one play command at a time: at most one tap waits (the
// newest wins, an older waiting one ends quietly with success), and tells each entry whether it is
// idle, being prepared or what plays now.
class FavoritePlaybackCoordinator : public QObject {
    Q_OBJECT
public:
    FavoritePlaybackCoordinator(MdnsDeviceProvider *devices, MusicProvider *music, QObject *parent = nullptr);
    ~FavoritePlaybackCoordinator() override;

    QCoro::Task<FavoritePlaybackResult> play(FavoriteItem item, QList<FavoriteItem> items, FavoriteSectionDefinition definition);
    FavoritePlaybackState stateFor(const FavoriteItem &item, const MusicProvider &music) const;
    void dispose();

    QString preparingKey() const { return m_preparingKey; }
    // The entry's own song id at its service, trimmed.
    static QString sourceSongIdOf(const FavoriteItem &item);
    static bool isPlaybackSelection(const FavoriteItem &item, const MusicProvider &music);
    // For tests: how long a NetEase or recently played play waits for the player's confirmation
    // (5 s), and the selection waits of the append check (5 s for recently played entries, 800 ms
    // for the others).
    void setConfirmationLimits(std::chrono::milliseconds afterPlay, std::chrono::milliseconds recent,
                               std::chrono::milliseconds other);

Q_SIGNALS:
    void changed();

private:
    struct Request;
    QCoro::Task<> _drain();
    QCoro::Task<FavoritePlaybackResult> _execute(std::shared_ptr<Request> request);
    QCoro::Task<FavoritePlaybackResult> _playLocal(std::shared_ptr<Request> request);
    QCoro::Task<FavoritePlaybackResult> _playRecent(std::shared_ptr<Request> request);
    QCoro::Task<FavoritePlaybackResult> _playNetEase(std::shared_ptr<Request> request);
    QCoro::Task<FavoritePlaybackResult> _playApple(std::shared_ptr<Request> request);
    QCoro::Task<FavoritePlaybackResult> _playKugou(std::shared_ptr<Request> request);
    QCoro::Task<bool> _waitForPlaybackSelection(FavoriteItem item, std::optional<std::chrono::milliseconds> limit = std::nullopt);
    QCoro::Task<> _confirmThenClear(std::shared_ptr<Request> request);
    static QCoro::Task<FavoritePlaybackResult> _resultOf(std::shared_ptr<Request> request);
    std::shared_ptr<Request> _newRequest(const FavoriteItem &item, const QList<FavoriteItem> &items,
                                         const FavoriteSectionDefinition &definition);
    void _markPreparing(const QString &key);
    void _clearPreparing(const Request &request);
    bool _isNewest(const Request &request) const;

    QPointer<MdnsDeviceProvider> m_devices;
    QPointer<MusicProvider> m_music;
    int m_counter = 0;
    std::shared_ptr<Request> m_running;
    std::shared_ptr<Request> m_waiting;
    QString m_preparingKey;
    bool m_disposed = false;
    std::chrono::milliseconds m_afterPlayConfirmation{5000};
    std::chrono::milliseconds m_recentConfirmation{5000};
    std::chrono::milliseconds m_otherConfirmation{800};
};
