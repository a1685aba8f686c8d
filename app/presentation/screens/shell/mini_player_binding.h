#pragma once

#include "presentation/screens/shell/mini_player_card.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

#include <QCoro/QCoroTask>

class ApiService;
class DacDeviceProvider;
class MdnsDeviceProvider;
class MusicProvider;
struct MusicResponse;

// Feeds the shell's mini player from the connected device (the network player's current track
// or the DAC's) and carries out its buttons: play/pause and next go to the device, the state is
// shown at once and set back when the device refuses; the next poll corrects it either way.
class MiniPlayerBinding : public QObject {
    Q_OBJECT
public:
    // The device commands the buttons send; the app's API client unless a test gives others.
    struct Commands {
        std::function<QCoro::Task<MusicResponse>(QString package, QString songName, QString songPath,
                                                 std::optional<qint64> trackId, bool allowKugouResumeWithoutSongPath)>
            play;
        std::function<QCoro::Task<MusicResponse>(QString package, QString songName, QString songPath)> pause;
        std::function<QCoro::Task<MusicResponse>(QString package)> next;
    };

    MiniPlayerBinding(MiniPlayerCard *card, MusicProvider *music, MdnsDeviceProvider *connection, DacDeviceProvider *dac,
                      QObject *parent = nullptr);

    void setCommands(Commands commands) { m_commands = std::move(commands); }
    static Commands apiCommands(ApiService &api);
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
    QPointer<QWidget> m_host;
    Commands m_commands;
    QColor m_surface = QColor::fromRgba(0xFF141414);
    QString m_lastMessage;
    QColor m_lastMessageColor;
};
