#pragma once

#include "data/models/current_cd_play_response.h"
#include "data/models/current_cd_tracks_response.h"
#include "data/repositories/paged_loader.h"
#include "screens/storage/storage_page_frame.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class LifecycleSource;
class MusicProvider;
class Navigator;
class PullToRefresh;
class QStackedLayout;
class QTimer;
class SmoothListView;
enum class AppLifecycleState;

// A track of the disc in the player's drive as a media id names it.
struct _CdMediaIdentity {
    QString discId; // normalised
    qint64 trackNumber = 0;
};

// The rows of the track list: number, title and artist; the playing or pending one is marked.
class CdTrackListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setTracks(const QList<CurrentCdTrack> &tracks);
    const QList<CurrentCdTrack> &tracks() const { return m_tracks; }
    void refreshMarks();

private:
    QList<CurrentCdTrack> m_tracks;
};

// The audio CD in the player's drive: its tracks, polled at a pace set by the disc's state while
// the app is in front and the page on top; a tap plays a track on the player and the track the
// player reports as current is marked.
class CdTrackListScreen : public StoragePageFrame {
    Q_OBJECT
public:
    static constexpr int kReadingTimeoutMs = 60000;
    static constexpr int kConfirmationTimeoutMs = 18000;
    static constexpr int kMetadataSlowAfterMs = 30000;
    static constexpr const char *kCdPlayerSource = "com.velmora.vlmcd";

    struct Services {
        std::function<qint64()> monotonicMs; // the reading deadline and the metadata wait
        LifecycleSource *lifecycle = nullptr; // else the app's, found when first shown
    };

    explicit CdTrackListScreen(QWidget *parent = nullptr);
    explicit CdTrackListScreen(Services services, QWidget *parent = nullptr);
    ~CdTrackListScreen() override;
    static void open(QWidget *context);

    const CurrentCdPayload &payload() const { return m_payload; }
    std::optional<qint64> pendingTrack() const { return m_pendingTrack; }
    std::optional<qint64> playingTrack() const { return m_playingTrack; }
    bool playingFlag() const { return m_playingFlag; }
    bool isLoadInFlight() const { return m_load.hasActiveRequest(); }
    // The delay of the poll that is scheduled, or none.
    std::optional<int> scheduledPollMs() const;
    bool readingTimerActive() const;
    bool confirmationTimerActive() const;
    SmoothListView *listView() const { return m_list; }
    CdTrackListModel *model() const { return m_model; }
    QWidget *messageView() const { return m_messageView; }
    QWidget *readingView() const { return m_readingView; }
    QString messageText() const;
    bool isShowingList() const;

    bool _canPoll() const;
    // Asks for the disc now, or once more after the request in flight.
    void _load(bool resetPollingCycle = false);
    void _applyPayload(CurrentCdPayload payload);
    void _scheduleNextLoad(const CurrentCdPayload &payload);
    void _armReadingTimeout();
    void _syncPlaybackSelection(bool notify);
    static std::optional<_CdMediaIdentity> _parseCdMediaIdentity(const QString &mediaId);
    static QString _normalizeDiscId(const std::optional<QString> &discId);
    void _invalidatePlaybackSelection();
    // Plays a track; nothing while another play waits for its confirmation.
    void _playTrack(const CurrentCdTrack &track);
    void _handlePlayRejected(const QString &reason);
    void _showPlayFailure(const std::optional<QString> &reason = std::nullopt);

    // What the timers run when they fire; the timers call them and tests may too.
    void _pollTimerFired();
    void _readingTimerFired();
    void _confirmationTimerFired();

Q_SIGNALS:
    // A play request was answered.
    void playAnswered();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 _now() const;
    void _bindScope();
    void _onLifecycle(AppLifecycleState state);
    void _updateVisibility();
    void _setVisibleForPolling(bool visible);
    void _render();
    void _finishLoad(const PagedLoader::Request &request, CurrentCdTracksResponse reply);
    void _finishPlay(int generation, const QString &disc, CurrentCdPlayResponse answer);
    static CurrentCdPayload _readingPayload();
    static CurrentCdPayload _errorPayload(const QString &message);

    Services m_services;
    CurrentCdPayload m_payload;
    QTimer *m_pollTimer;
    QTimer *m_readingTimer;
    QTimer *m_confirmationTimer;
    std::optional<qint64> m_readingDeadline;
    std::optional<qint64> m_metadataPendingStart;
    // The one read of the disc's tracks at a time; calls made meanwhile queue one follow-up.
    PagedLoader m_load;
    int m_playGeneration = 0;
    std::optional<qint64> m_pendingTrack;
    std::optional<qint64> m_playingTrack;
    bool m_playingFlag = false;
    bool m_reloadQueued = false;
    bool m_queuedReset = false;
    bool m_visible = true;
    bool m_resumed = true;
    bool m_started = false;
    bool m_closing = false;
    QPointer<MusicProvider> m_music;
    QPointer<LifecycleSource> m_lifecycle;
    QPointer<QObject> m_navigator; // a Navigator; held as QObject so a dying one is never downcast

    QStackedLayout *m_stack;
    QWidget *m_readingView;
    QWidget *m_messageView;
    QLabel *m_messageLabel;
    SmoothListView *m_list;
    CdTrackListModel *m_model;
    PullToRefresh *m_pull;
};
