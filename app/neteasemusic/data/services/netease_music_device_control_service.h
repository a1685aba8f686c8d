#pragma once

#include "data/services/device_answer.h"
#include "neteasemusic/data/models/netease_card.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

// The commands that make the player's cloud-music app play what the user picked. The form of a
// command follows the version of the device's cloud-music service: from 1.0.6 on, a song of a
// playlist, album or other source is sent as the source's id with the song to start; older
// services get the song itself. The version is asked once and kept.
class NetEaseMusicDeviceControlService {
public:
    using Json = nlohmann::ordered_json;

    static NetEaseMusicDeviceControlService &instance();

    struct SingleOptions {
        bool forceLegacy = false;
        // The card's category when not given.
        std::optional<QString> sourceCategory;
        std::optional<QString> sourceId;
        std::optional<QString> sourceTitle;
        std::optional<QString> sourceSubtitle;
        std::optional<QString> sourceCoverUrl;
    };
    // The device's answer, or none when nothing was sent or the command failed.
    QCoro::Task<DeviceAnswer> playSingleFromCard(NetEaseCard card, SingleOptions options);
    QCoro::Task<DeviceAnswer> playSingleFromCard(NetEaseCard card);

    // Whether a card that failed to play should still be queued (the caller decides).
    using AppendOnFailure = std::function<QCoro::Task<bool>(NetEaseCard card)>;

    struct ListOptions {
        int currentIndex = 0;
        std::optional<QString> defaultAlbum;
        std::optional<QString> defaultCoverUrl;
        AppendOnFailure shouldAppendOnPlayFailure;
    };
    // The list in timed batches: the first 25 at once (so playback starts after one request),
    // then 20 every 1200 ms, stopping at the first refusal. When the current card lies past the
    // first batch the list is sent from that card on, the earlier cards last, so it plays first.
    QCoro::Task<DeviceAnswer> playListFromCards(QList<NetEaseCard> cards, ListOptions options);
    QCoro::Task<DeviceAnswer> playListFromCards(QList<NetEaseCard> cards);

    struct CollectionOptions {
        AppendOnFailure shouldAppendOnPlayFailure;
        QString sourceCategory;
        QString sourceCoverUrl;
        QString sourceId;
        QString sourceTitle;
        std::optional<QString> sourceSubtitle;
    };
    // A whole source by its id when the device's service allows it, else its songs as a list.
    QCoro::Task<DeviceAnswer> playCollectionFromSourceWithVersionMode(QList<NetEaseCard> songs, CollectionOptions options);

    QCoro::Task<DeviceAnswer> addSingleToCurrentPlaylistFromCard(NetEaseCard card);
    // Queue tracks in chunks of 10, each with its 1-based place in the given list.
    QCoro::Task<DeviceAnswer> addListToCurrentPlaylistFromCards(QList<NetEaseCard> cards);
    QCoro::Task<DeviceAnswer> addCollectionToCurrentPlaylistFromSource(std::optional<QString> defaultAlbum,
                                                                              std::optional<QString> defaultCoverUrl, QString sourceId,
                                                                              QString sourceResourceType);

    // A heart-mode song with up to 11 neighbours of its section as one snapshot queue (service
    // 1.0.7 and later), else the song alone. sourceId is the heart-mode playlist, may be empty.
    QCoro::Task<DeviceAnswer> playHeartSongFromSnapshot(NetEaseCard card, QList<NetEaseCard> songs, QString sourceId,
                                                               QString defaultAlbum);
    // A song of a HiFi section the same way (service 1.0.8 and later), for the HiFi categories only.
    QCoro::Task<DeviceAnswer> playHifiSongFromSnapshot(NetEaseCard card, QList<NetEaseCard> songs, QString sourceCategory,
                                                              QString sourceTitle);

    // The reply's message, msg or error_msg; the fallback when it has none.
    static QString messageOf(const DeviceAnswer &answer, const QString &fallback);

    // The pause between list batches; tests make it return at once and record it.
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    void setSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }

    QCoro::Task<bool> supportsSourceIdPlayMode(bool forceRefresh = false);
    // From 1.0.7 the service takes a snapshot queue, from 1.0.8 a HiFi snapshot queue; the
    // version is asked when none is known, and each answer is kept until the cache is cleared.
    QCoro::Task<bool> supportsSnapshotQueueMode();
    QCoro::Task<bool> supportsHifiSnapshotQueueMode();
    // Forgets the device's service version and the mode it allows.
    void clearDeviceCapabilityCache();
    // The last version text the device reported, or none.
    const std::optional<QString> &deviceServiceVersion() const { return _deviceServiceVersion; }

    // code (or status when code is absent) of 1, 100 or 200, as a number or a trimmed text.
    static bool isSuccess(const DeviceAnswer &answer);
    // extSongId trimmed, else id trimmed.
    static QString resolveSongIdFromCard(const NetEaseCard &card);
    // The source categories the device accepts; anything else is none.
    static std::optional<QString> _normalizeSourceCategory(const std::optional<QString> &category);
    static QString _buildRequestId(const QString &songId);
    // The card's artist, else its subtitle, trimmed.
    static QString _artistOf(const NetEaseCard &card);
    // A song's card and track for the device's play command, which trims every text and leaves
    // out the blank ones.
    static Json songCard(const QString &songId, const QString &title, const QString &subtitle, const QString &imageUrl, const QString &artist);
    static Json songTrack(const QString &songId, const QString &title, const QString &artist, const QString &coverUrl);

private:
    NetEaseMusicDeviceControlService();
    struct PlayItem;
    QCoro::Task<DeviceAnswer> _sendPlayListBatch(QList<PlayItem> items, int first, int count, int currentIndex, int batch,
                                                        int total, std::optional<QString> defaultAlbum, std::optional<QString> defaultCoverUrl);
    Sleeper m_sleep;
    std::optional<QString> _deviceServiceVersion;
    std::optional<bool> _sourceIdPlayModeSupported;
    std::optional<bool> _snapshotQueueModeSupported;
    std::optional<bool> _hifiSnapshotQueueModeSupported;
    // Whether the device's service is at least the version, kept in the given answer.
    QCoro::Task<bool> _supportsVersionAtLeast(QString minimum, std::optional<bool> &kept);
    struct SnapshotPlay;
    QCoro::Task<DeviceAnswer> _sendSnapshot(SnapshotPlay play, int currentIndex, int feedbackToken);
    QCoro::Task<DeviceAnswer> _playSingleLegacy(NetEaseCard card, int firstToken);
    // The play's answer; the song's preparing mark stays only while the player has accepted it.
    QCoro::Task<DeviceAnswer> _settleFeedback(QCoro::Task<DeviceAnswer> sending, int feedbackToken);
};
