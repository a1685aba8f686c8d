#pragma once

#include "data/models/third_party_music_info.h"
#include "screens/music_screen/local_lookup_query.h"
#include "screens/music_screen/music_screen_rules.h"
#include "screens/music_screen/player_layout.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppPageRoute;
class DeviceSettingsProvider;
class LyricsPage;
class MdnsDeviceProvider;
class MusicBlurGradientBackground;
class MusicDatabase;
class MusicModel;
class MusicProvider;
class MusicScreenCover;
class MusicSourceIconView;
class NowPlayingVisualProvider;
class PlayerIconButton;
class PlaylistSheet;
class PlaylistSheetController;
class ProgressView;
class QScrollArea;
class RouteIconsRow;
class S;
class SongInfoView;
class TransportRow;
class HomeAudioStreamVolumeBar;
class KugouAuditionVipButton;
class KugouAuthService;
class KugouVipService;
class VolumeSliderSettingsProvider;
enum class DevicePlayerDisplayMode;

// The now-playing page: what the connected device plays, with its source, cover, title and
// quality, progress and transport. It plays nothing itself: every figure comes from the playback
// state, the device settings and the connection manager, and every action goes to the device.
// The column of the player (402:874 at the window's height) is centred over a full-bleed gradient.
class MusicScreen : public QWidget {
    Q_OBJECT
public:
    struct Providers {
        MusicProvider *music = nullptr;
        MdnsDeviceProvider *connection = nullptr;
        DeviceSettingsProvider *settings = nullptr;
        NowPlayingVisualProvider *visual = nullptr;
        // The per-device song cache the local-song lookup searches, and the device's serial
        // number; left empty, the app's own.
        MusicDatabase *database = nullptr;
        std::function<std::optional<QString>()> deviceSn;
        VolumeSliderSettingsProvider *slider = nullptr;
    };

    // Providers left empty are looked up above the page once it is shown.
    explicit MusicScreen(QWidget *parent = nullptr);
    explicit MusicScreen(Providers providers, QWidget *parent = nullptr);
    ~MusicScreen() override;

    // Registers the page with PlayerNavigator, so the shell and the mini players open it.
    static void registerWithPlayerNavigator();

    static constexpr double kDismissFraction = 0.18;
    static constexpr double kDismissVelocity = 900;
    // Whether a released drag dismisses: 18 % of the height or a downward fling of 900 px/s.
    static bool _shouldDismiss(double progress, double velocity)
    {
        return progress >= kDismissFraction || velocity >= kDismissVelocity;
    }

    // ---- For tests and the rows.
    const MusicScreenRules::PlayerLayout &layoutMetrics() const { return m_layout; }
    QRect columnRect() const;
    bool showsLyrics() const { return m_showLyrics; }
    bool isPlayerDismissDragging() const { return _isPlayerDismissDragging; }
    bool _isVolumeSliderInteracting = false;
    int _volumeSliderInteractionSerial = 0;
    bool _isVolumeAdjustToastShown = false;
    const QString &lastMessage() const { return m_lastMessage; }
    const QColor &lastMessageColor() const { return m_lastMessageColor; }
    QColor _popupBackgroundColor() const;
    SongInfoView *songInfo() const { return m_songInfo; }
    ProgressView *progress() const { return m_progress; }
    TransportRow *transport() const { return m_transport; }
    MusicScreenCover *cover() const { return m_cover; }
    HomeAudioStreamVolumeBar *volumeRow() const { return m_volume; }
    RouteIconsRow *routeIcons() const { return m_routes; }
    LyricsPage *lyricsPage() const { return m_lyrics; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool hasSyncedPlayMode() const { return _hasSyncedPlayMode; }

    void _toggleLyrics();
    void _closeLyrics();
    void _closePlayerPage();
    void _openAiEncyclopediaScreen();
    void _showPlayerDisplayControls();
    // The volume row and the icon row under it, rebuilt from the settings on every change.
    void _buildVolumeControl();
    void _buildAudioInputOutputIcons();
    void _stepPlayerVolume(int step);
    bool _canAdjustVolumeWithToast();
    void _setVolumeSliderInteracting(bool pressed);
    void _handlePlayerDisplaySelection(DevicePlayerDisplayMode mode);
    void _handlePlayPausePress();
    void _handleQueuePress();
    // Flips the favourite of what plays (the heart, the song options and the lyrics view call it).
    void _toggleFavorite();
    QCoro::Task<> _toggleFavoriteTask();
    QCoro::Task<> _toggleExternalFavorite(ThirdPartyMusicInfo info);
    static std::optional<QString> _resolveExternalFavoriteSource(const ThirdPartyMusicInfo *info,
                                                                 const std::optional<QString> &activeSource);
    static QString _buildExternalFavoriteSongPath(const QString &package, const QString &songId);
    static std::optional<QString> _resolveFavoriteSourceValue(const QString &value);
    std::optional<ThirdPartyMusicInfo> _buildExternalFavoriteInfoFromCurrentMusic(const MusicModel &song,
                                                                                 const ThirdPartyMusicInfo *info) const;
    // The device's late favourite reports.
    void _onCollectFailure(const QString &songName, bool restore);
    void _onCollectSuccess(const QString &songName, bool favorite);
    // Opens the queue sheet; it does not open for a track of an app the app does not control.
    void _showPlaylistBottomSheet();
    PlaylistSheetController *queue() const { return m_queue; }
    PlaylistSheet *queueSheet() const;
    // ---- Song options: the more buttons of the title row and of the lyrics view.
    void _handleMorePress();
    // What the options act on: the library song, else a song made from the app-track info,
    // whose artwork address goes into artwork.
    MusicModel _buildOptionsSong(std::optional<QString> *artwork = nullptr) const;
    QCoro::Task<> _showMusicOptions(MusicModel song, std::optional<QString> thirdPartyArtwork);
    MusicModel _resolveSongInformationEditTarget(const MusicModel &song) const;
    void _handleMusicOption(const QString &key, const MusicModel &song);
    QCoro::Task<> _addToPlaylist(MusicModel song);
    void _showPlaylistSelectionBottomSheet(const MusicModel &song);
    QCoro::Task<> _addToSpecificPlaylist(MusicModel song, qint64 playlistId);
    // The outcome of an add to the queue or a playlist, told in a message; ends the command.
    QCoro::Task<> _reportAdd(QCoro::Task<bool> adding, std::function<QString(const S &)> addedText);
    QCoro::Task<> _editSongInformation(MusicModel song);
    void _showMusicDetailBottomSheet(const MusicModel &song, const std::optional<QString> &coverUrl);

    // ---- Kugou HiFi preview clips: the membership button over the cover.
    // The sign-in and purchase pages the button leads to.
    struct KugouMembershipPages {
        std::function<QCoro::Task<bool>(QWidget *context)> openLogin;
        std::function<QCoro::Task<>(QWidget *context, QString url)> openCashier;
        static KugouMembershipPages standard();
    };
    void setKugouServices(std::unique_ptr<KugouAuthService> auth, std::unique_ptr<KugouVipService> vip,
                          KugouMembershipPages pages);
    KugouAuditionVipButton *kugouVipButton() const { return m_vipButton; }
    bool isOpeningKugouVipCashier() const { return _isOpeningKugouVipCashier; }
    QCoro::Task<> _openKugouVipCashierFromAudition();

    bool _canSeekCurrentPlayback() const;
    QCoro::Task<bool> _sendProgressToServer(int percent, qint64 positionMs);
    QCoro::Task<bool> _seekToLyricPosition(qint64 positionMs);
    void _finishProgressDrag(double value);
    void _showErrorMessage(const QString &text);
    void _showInfoMessage(const QString &text);

    // Drag-to-dismiss, fed by the page and by the drag handle.
    void _handleDismissDragStart();
    void _handleDismissDragUpdate(double deltaPixels);
    void _handleDismissDragEnd(double velocity);

Q_SIGNALS:
    // A device command of the page finished (tests wait for it).
    void commandFinished();
    // The options sheet of the more button is open (tests wait for it).
    void optionsShown();
    // The way to the Kugou membership page ended.
    void kugouMembershipFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _startUp();
    void relayout();
    void _onMusicChanged();
    void _updateSourceIcon();
    void _updateBackground();
    void _buildLyricsPage();
    void _scheduleCurrentPlayingAudioMetadataRefresh();
    QCoro::Task<> _refreshCurrentPlayingAudioMetadata(QString identity);
    QCoro::Task<> _refreshPlayModeFromDevice();
    void _attemptResolveLocalFromThirdParty(const MusicScreenRules::LocalLookupQuery &query);
    QCoro::Task<> playPause();
    QCoro::Task<> skip(bool next);
    QCoro::Task<> playMode(bool appleMusic, bool cloudMusic, bool kugouHifi);
    QCoro::Task<> display(DevicePlayerDisplayMode mode);
    QCoro::Task<> _toggleLocalFavorite(std::optional<ThirdPartyMusicInfo> info);
    void showMessage(const QString &text, const QColor &background);
    // A device command's answer, or the text of the error it raised instead.
    struct CommandAnswer {
        bool ok = false;
        std::optional<QString> failure;
    };
    static QCoro::Task<CommandAnswer> _answerOf(QCoro::Task<bool> command);
    AppPageRoute *playerRoute() const;
    void _seekByKeys(int seconds);

    Providers m_p;
    bool m_started = false;
    MusicBlurGradientBackground *m_background;
    QWidget *m_column;
    MusicSourceIconView *m_sourceIcon;
    QWidget *m_handle;
    PlayerIconButton *m_displayButton;
    QScrollArea *m_scroll;
    QWidget *m_content;
    MusicScreenCover *m_cover;
    SongInfoView *m_songInfo;
    ProgressView *m_progress;
    TransportRow *m_transport;
    HomeAudioStreamVolumeBar *m_volume;
    RouteIconsRow *m_routes;
    LyricsPage *m_lyrics = nullptr;
    MusicScreenRules::PlayerLayout m_layout;
    bool m_showLyrics = false;
    bool _isPlayerDismissDragging = false;
    double m_dragStartY = 0;
    double m_lastDragY = 0;
    qint64 m_lastDragMs = 0;
    double m_dragVelocity = 0;
    bool m_pagePressed = false;
    MusicSourceType _lastSourceType = MusicSourceType::local;
    std::optional<QString> _lastSourcePackageName;
    std::optional<QString> _lastLocalResolveTitle;
    std::optional<QString> _lastLocalResolveArtist;
    bool _isRefreshingAudioMetadata = false;
    std::optional<QString> _lastAudioMetadataRefreshIdentity;
    bool _isRefreshingPlayMode = false;
    bool _hasSyncedPlayMode = false;
    int m_keySeekSeconds = 0;
    QString m_lastMessage;
    QColor m_lastMessageColor;
    PlaylistSheetController *m_queue = nullptr;
    bool _isLocalFavoriteInFlight = false;
    bool _isExternalFavoriteInFlight = false;
    QPointer<QWidget> m_queueSheet;
    KugouAuditionVipButton *m_vipButton;
    std::unique_ptr<KugouAuthService> _kugouAuthService;
    std::unique_ptr<KugouVipService> _kugouVipService;
    KugouMembershipPages m_kugouPages;
    bool _isOpeningKugouVipCashier = false;
    void _setOpeningKugouVipCashier(bool opening);
    void _updateKugouVipButton();
};
