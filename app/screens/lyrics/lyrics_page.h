#pragma once

#include "data/models/karaoke_state.h"
#include "data/models/lyric_model.h"
#include "data/models/music_model.h"
#include "data/services/lyric_service.h"
#include "screens/lyrics/lyric_candidate.h"
#include "kit/theme/player_palette.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class KaraokeStateHolder;
class LifecycleSource;
class LyricsButton;
class LyricsListView;
class LyricsPreviewOverlay;
class MusicProvider;
class QLabel;
class QVariantAnimation;
class ThirdPartyMusicInfo;
enum class AppLifecycleState;

// The lyrics view of the now-playing page: the lyrics of whatever the player plays, the current
// line kept in the middle, a preview that seeks by line, and the karaoke modes of the player's
// streaming apps. The player finds the lyrics; the view asks, shows and sends.
class LyricsPage : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void()> onClose;
        std::function<void()> onToggleFavorite;
        std::function<void(const QString &actionKey, const MusicModel &song)> onMusicOption;
        std::function<QWidget *()> coverBuilder;
        bool usePlayerPalette = true;
        bool seekEnabled = false;
        // Seeks the player to a position in ms; answers whether it worked.
        std::function<QCoro::Task<bool>(qint64 positionMs)> onSeekToPosition;
        // Where the now-playing page draws its cover, in the coordinates of the page's parent.
        QRectF playerCoverRect;
    };
    // State objects the page would otherwise find above it (tests pass their own).
    struct Services {
        MusicProvider *music = nullptr;
        LifecycleSource *lifecycle = nullptr;
    };

    explicit LyricsPage(Inputs inputs, QWidget *parent = nullptr);
    LyricsPage(Inputs inputs, Services services, QWidget *parent = nullptr);
    ~LyricsPage() override;
    const Inputs &inputs() const { return m_inputs; }
    void setPlayerCoverRect(const QRectF &rect);

    static constexpr int kTransitionMs = 400;
    static constexpr int kPreScrollLeadMs = 500;
    static constexpr int kScrollMs = 360;
    static constexpr int kSnapMs = 180;
    static constexpr int kPreviewReturnMs = 5000;
    static constexpr int kWheelHoldMs = 300;
    static constexpr double kCardCover = 82;

    // ---- The track description.
    struct TrackDescription {
        bool preferRealtime = false;
        QString songName;
        QString artist;
        QString path;
        QString album;
        std::optional<int> durationSec;
        std::optional<qint64> trackId;
        QString sourcePackage;
    };
    struct ExternalIdentity {
        QString remoteSourceId;
        QString songId;
        QString sourcePlatform;
    };
    // What plays, as the lyric requests name it: the library song and the app-track info it is
    // described from, the song's identity in its streaming app and the path the device knows.
    struct CurrentTrack {
        const MusicModel *song = nullptr;
        std::shared_ptr<const ThirdPartyMusicInfo> info;
        TrackDescription track;
        std::optional<ExternalIdentity> identity;
        QString musicPath;
    };
    static bool _shouldPreferRealtimeLyricInfo(const MusicModel *song, const ThirdPartyMusicInfo *info);
    static std::optional<QString> _firstNonEmpty(const std::optional<QString> &a, const std::optional<QString> &b);
    static QString _resolveLyricSongName(const MusicModel *song, const ThirdPartyMusicInfo *info);
    static TrackDescription _describeTrack(const MusicModel *song, const ThirdPartyMusicInfo *info, const QString &sourcePackage);
    static QString _sourcePackageOf(const MusicProvider &music);
    static std::optional<ExternalIdentity> _resolveExternalLyricIdentity(const ThirdPartyMusicInfo *info, const QString &sourcePackage,
                                                                         const QString &path);
    static QString _resolveLyricMusicPath(const QString &sourcePackage, const QString &remoteSourceId, const QString &path,
                                          const ThirdPartyMusicInfo *info);
    static QString _buildLyricRequestKey(const TrackDescription &track, const std::optional<ExternalIdentity> &identity);
    CurrentTrack _currentTrack() const; // needs the music provider
    static QString _formatLyricPreviewTime(qint64 ms);
    static double _scaleFor(double columnWidth);
    // A guide-vocal volume as the tenth it steps to (0.1 to 0.8).
    static double _guideVocalTarget(double volume);

    // ---- State (tests read it).
    enum class _LyricInteractionState { autoFollow, previewDragging, previewHold, returning };
    const std::optional<LyricModel> &lyric() const { return _lyric; }
    bool isLoadingLyric() const { return _isLoadingLyric; }
    LyricLoadState lyricLoadState() const { return _lyricLoadState; }
    bool isAiLyric() const { return _isAiLyric; }
    bool aiDisableAutoScroll() const { return _aiDisableAutoScroll; }
    int currentLyricIndex() const { return _currentLyricIndex; }
    int previewLyricIndex() const { return _previewLyricIndex; }
    _LyricInteractionState interactionState() const { return _lyricInteractionState; }
    const std::optional<QString> &currentLyricKey() const { return _currentLyricKey; }
    const std::optional<KaraokeState> &karaokeState() const;
    KaraokeStateHolder *karaokeHolder() const { return _karaokeState; }
    bool isClosing() const { return _isClosing; }
    double transitionValue() const { return m_transition; }
    QTimer *lineTimer() const { return _lyricLineTimer; }
    QTimer *preScrollTimer() const { return _lyricPreScrollTimer; }
    QTimer *previewReturnTimer() const { return _lyricPreviewReturnTimer; }
    QTimer *emptyLyricRetryTimer() const { return _emptyLyricRetryTimer; }
    int scrollAnimationCount() const { return m_scrollAnimations; }
    int lastScrollDurationMs() const { return m_lastScrollDurationMs; }
    double lastScrollTarget() const { return m_lastScrollTarget; }
    LyricsListView *listView() const { return m_list; }
    QWidget *cover() const { return m_cover; }
    QRectF coverRect() const;
    LyricsButton *seekButton() const;

    // ---- Operations other views use.
    void _requestLyricsForCurrentPlayback(bool force = false);
    std::optional<QString> _resolveCurrentLyricKey() const;
    void _adoptResolvedLyric(const LyricModel &lyric, bool isAi, const std::optional<QString> &expectedLyricKey = std::nullopt);
    QCoro::Task<> _refreshAiDisableAutoScrollSetting();
    void _showPageSnackBar(const QString &text);
    void _synchronizeLyricsWithTimeline(bool forceScroll = false);
    void _resetLyricPreviewState();
    void _beginLyricPreview();
    void _updatePreviewLyricIndex();
    void _finishLyricPreviewDrag();
    void _returnToCurrentLyric();
    QCoro::Task<> _confirmLyricPreviewSeek();
    QCoro::Task<> _refreshKaraokeForCurrentPlayback(bool force = false);
    QCoro::Task<> _showKaraokeControls();
    QCoro::Task<> _setKaraokeMode(KaraokeMode mode);
    QCoro::Task<> _setKaraokeGuideVocalVolume(double volume);
    void _closePage();
    // Moves the preview by whole lines (keys Up and Down).
    void _stepPreview(int lines);
    MusicModel _buildActionMusicModel() const;

    // ---- Finding lyrics by hand or with the player's AI, its lyric settings and caches.
    void _showNetworkLyricSearchSheet(std::optional<int> durationSec, const QString &artist, const QString &title,
                                      const QString &musicPath, std::optional<qint64> trackId);
    void _showNetworkLyricSearchResultSheet(const QString &artist, const QString &musicPath, const QList<LyricCandidate> &candidates,
                                            bool syncSongInfo, const QString &title, std::optional<qint64> trackId);
    void _showLyricNotFoundSheet(const QString &artist, std::optional<int> durationSec, const QString &musicPath, bool syncSongInfo,
                                 const QString &title, std::optional<qint64> trackId);
    QCoro::Task<> _applyLyricCandidateAndRefresh(bool applyToDevice, bool forceAi, QString musicPath, LyricCandidate candidate,
                                                 bool syncSongInfo, std::optional<qint64> trackId,
                                                 std::optional<QString> expectedLyricKey = std::nullopt);
    QCoro::Task<> _triggerAiDeepSearch();
    QCoro::Task<> _clearAllLyricCacheAndReload();
    QCoro::Task<> _clearCurrentLyricCacheAndReload();
    QCoro::Task<> _reloadCurrentLyricFromApi(QString artist, QString path, QString message, std::shared_ptr<const ThirdPartyMusicInfo> info, QString title);
    void _showAiLyricsDisclaimerSheet();
    void _showAiLyricsSettingsSheet();
    // The search sheet with the values of the song card.
    void _openSearchFromSongCard();
    void setAiDisableAutoScroll(bool value);

Q_SIGNALS:
    // A lyric load, karaoke request or seek of the page finished (tests wait for it).
    void lyricsSettled();
    void karaokeSettled();
    // A chosen candidate, a deep search or a cache reload finished.
    void lyricActionSettled();
    void seekSettled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _afterFirstFrame();
    void _handleMusicProviderChanged();
    void _onLifecycle(AppLifecycleState state);
    QCoro::Task<> _loadLyricsForCurrentSong(QString songName, bool force);
    void _scheduleEmptyLyricRetry(const QString &key);
    void _cancelLyricTimelineTimers();
    void _scrollToLyricIndex(int index, bool afterLayout = false);
    void _animateLyricScrollTo(int durationMs, double offset, std::function<void()> then = {});
    void _stopScrollAnimation();
    void _holdLyricPreview();
    void _scheduleLyricPreviewReturn();
    bool _usesPreviewLyricIndex() const;
    bool _autoScrollSuppressed() const;
    std::optional<std::pair<QString, QString>> _resolveCurrentKaraokeIdentity() const;
    void _setInteraction(_LyricInteractionState state);
    void _applyHighlight();
    void _applyTransition();
    void relayout();
    void _rebuildCard();
    void _rebuildActionBar();
    void _rebuildListState();
    void _openMusicOptions();
    void _onSeekButton();
    PlayerPalette palette() const { return PlayerPalette::forPlayer(m_inputs.usePlayerPalette); }

    Inputs m_inputs;
    Services m_services;
    QPointer<MusicProvider> _musicProvider;
    std::optional<LyricModel> _lyric;
    bool _isLoadingLyric = false;
    LyricLoadState _lyricLoadState = LyricLoadState::notFound;
    bool _hasLyricContent = false;
    bool _isAiLyric = false;
    bool _aiDisableAutoScroll = false;
    std::optional<QString> _currentLyricKey;
    std::optional<QString> _inFlightLyricKey;
    int _lyricGeneration = 0;
    QTimer *_emptyLyricRetryTimer;
    std::optional<QString> _emptyLyricRetryKey;
    int _emptyLyricRetryCount = 0;
    int _currentLyricIndex = 0;
    int _previewLyricIndex = -1;
    QTimer *_lyricLineTimer;
    QTimer *_lyricPreScrollTimer;
    QTimer *_lyricPreviewReturnTimer;
    QTimer *m_wheelHoldTimer;
    _LyricInteractionState _lyricInteractionState = _LyricInteractionState::autoFollow;
    bool _isProgrammaticLyricScroll = false;
    bool _isLyricPreviewSeeking = false;
    int _lyricScrollGeneration = 0;
    std::optional<int> _preScrolledLyricIndex;
    int m_preScrollTarget = -1;
    KaraokeStateHolder *_karaokeState;
    std::optional<QString> _karaokeKey;
    std::optional<QString> _karaokeRequestKey;
    int _karaokeRequestSerial = 0;
    int _karaokeGeneration = 0;
    QVariantAnimation *_pageTransitionController;
    double m_transition = 0;
    bool _isClosing = false;
    bool m_started = false;

    QVariantAnimation *m_scrollAnimation;
    std::function<void()> m_scrollThen;
    int m_scrollAnimations = 0;
    int m_lastScrollDurationMs = 0;
    double m_lastScrollTarget = 0;

    QWidget *m_cover = nullptr;
    QLabel *m_title;
    QLabel *m_artist;
    LyricsButton *m_aiButton;
    LyricsButton *m_searchButton;
    LyricsButton *m_settingsButton;
    QLabel *m_lyricist;
    QLabel *m_composer;
    LyricsListView *m_list;
    LyricsPreviewOverlay *m_overlay;
    QWidget *m_emptyState;
    QLabel *m_emptyText;
    QWidget *m_spinner;
    LyricsButton *m_favorite;
    LyricsButton *m_karaoke;
    LyricsButton *m_more;
    QList<QWidget *> m_fading;
    QString m_cardSignature;
    int m_barSignature = -1;
};
