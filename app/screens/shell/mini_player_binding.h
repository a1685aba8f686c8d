#pragma once

#include "screens/shell/mini_player_card.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

#include <QCoro/QCoroTask>

class DacDeviceProvider;
class MdnsDeviceProvider;
class MusicModel;
class MusicProvider;
class NowPlayingVisualProvider;
class ThirdPartyMusicInfo;

// Feeds the shell's mini player from the connected device (the network player's current track
// or the DAC's) and carries out its buttons: play/pause and next go to the device, the state is
// shown at once and set back when the device refuses; the next poll corrects it either way.
class MiniPlayerBinding : public QObject {
    Q_OBJECT
public:
    // The device commands the buttons send: the connection manager's command front end (HTTP,
    // and the WebSocket after an HTTP failure where the device allows it) unless a test gives others.
    struct Commands {
        std::function<QCoro::Task<bool>(QString package, QString songName, QString songPath,
                                        std::optional<qint64> trackId, bool allowKugouResumeWithoutSongPath)>
            play;
        std::function<QCoro::Task<bool>(QString package, QString songName, QString songPath)> pause;
        std::function<QCoro::Task<bool>(QString package)> next;
    };
    // The shell's bar keeps the shell's handlers and messages; list screens' bars use the built-in
    // handlers with toasts.
    enum class Handlers { shell, builtIn };

    // What the bar shows of the network player's track (the device's live metadata wins for a
    // song its own player plays).
    struct SongText {
        std::optional<QString> title;
        std::optional<QString> subtitle;
    };
    static bool _shouldPreferRealtimeInfo(const MusicModel *song, const ThirdPartyMusicInfo *info);
    static SongText _songText(const MusicModel *song, const ThirdPartyMusicInfo *info);
    // The identity of an app track's artwork: a republished device cover keeps its identity.
    static QString _normalizeArtworkIdentity(const QString &reference);
    static QString _thirdPartyArtworkIdentity(const QString &reference, const ThirdPartyMusicInfo *info);
    static QString _resolveDefaultCoverAssetPath(const std::optional<QString> &title);

    MiniPlayerBinding(MiniPlayerCard *card, MusicProvider *music, MdnsDeviceProvider *connection, DacDeviceProvider *dac,
                      QObject *parent = nullptr);

    static Commands connectionCommands(MdnsDeviceProvider *connection);
    void setHandlers(Handlers handlers) { m_handlers = handlers; }
    // Feeds a card whose clicks its owner routes (the floating bar's own handlers may replace them).
    void attachCard(MiniPlayerCard *card);
    void setVisualProvider(NowPlayingVisualProvider *visual);
    // The widget whose bottom edge the messages sit on; the card's window when none is set.
    void setMessageHost(QWidget *host) { m_host = host; }

    MiniPlayerCard *card() const { return m_card; }
    bool showsDac() const;
    MiniPlayerCard::Content content() const;
    // The chrome's surface colour the card is drawn on.
    void setSurfaceColor(const QColor &color);

    void _handlePlayPause();
    void _handleNext();
    void _openPlayer();
    void _showConnectionError();
    void _showOperationError(const QString &text);

    // The last message shown (tests read it) and its colour.
    const QString &lastMessage() const { return m_lastMessage; }
    const QColor &lastMessageColor() const { return m_lastMessageColor; }

Q_SIGNALS:
    // The mini player was tapped: the DAC player when dac, else now playing.
    void openPlayerRequested(bool dac);
    // A command finished (tests wait for it).
    void commandFinished();

private:
    void rebuild();
    QCoro::Task<> playPause();
    QCoro::Task<> next();
    void showMessage(const QString &text, const QColor &background);

    QPointer<MiniPlayerCard> m_card;
    QPointer<MusicProvider> m_music;
    QPointer<MdnsDeviceProvider> m_connection;
    QPointer<DacDeviceProvider> m_dac;
    QPointer<NowPlayingVisualProvider> m_visual;
    Handlers m_handlers = Handlers::shell;
    // The last realtime artwork shown: a frame with the same identity keeps it.
    mutable QString m_cachedArtworkIdentity;
    mutable std::optional<CoverImageSource> m_cachedArtwork;
    QPointer<QWidget> m_host;
    Commands m_commands;
    QColor m_surface = QColor::fromRgba(0xFF141414);
    bool m_surfaceGiven = false;
    QString m_lastMessage;
    QColor m_lastMessageColor;
};
