#pragma once

#include "data/models/music_model.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class S;
class MdnsDeviceProvider;
class MusicProvider;
class SongListModel;

// What every device song list does with its songs: play all, play from a row, add to the queue
// or to a playlist, play next, the favourite and the option sheet, each behind the same guard
// for a player that is not connected. A list gives only what differs as data: its play type and
// source, its toasts, the sheet's entries and how its rows map to songs.
class SongListActions : public QObject {
    Q_OBJECT
public:
    using ErrorText = std::function<QString(const QString &error)>;
    static ErrorText prefixed(const QString &prefix);

    // The toasts; an empty text shows nothing.
    struct Texts {
        QString notConnected = QStringLiteral("设备未连接，请先连接设备");
        // Play all over a list with no songs.
        QString emptyList;
        // Play all: the player refused the list.
        QString queueRefused = QStringLiteral("发送播放全部指令失败");
        // Play from a row: the player refused the list (used only when the list gives no onRowQueueRefused).
        QString rowQueueRefused;
        // Play from a row whose queue has no start (see Config::rowQueueStart).
        QString rowWithoutStart;
        QString playRefused = QStringLiteral("播放失败，请检查设备连接");
        // A play all, and a row's song, that started (empty: nothing is said).
        QString playAllStarted;
        QString rowStarted;
        // After a song started: shown when no player's serial number is stored (empty: not checked).
        QString noDeviceSn;
        ErrorText playError = prefixed(QStringLiteral("WebSocket操作失败: "));
        // A play all's and a row's own failures with an error (none: playError).
        ErrorText playAllError;
        ErrorText rowPlayError;
        QString addedToQueue = QStringLiteral("已添加到播放列表");
        // When given, the confirmations name the song (in place of addedToQueue and addedToPlaylist).
        std::function<QString(const MusicModel &song)> addedToQueueFor;
        std::function<QString(const MusicModel &song)> addedToPlaylistFor;
        QString addToQueueRefused = QStringLiteral("添加失败，请检查设备连接");
        ErrorText addToQueueError;
        QString addedToPlaylist = QStringLiteral("已添加到歌单");
        QString addToPlaylistRefused = QStringLiteral("添加失败，请检查设备连接");
        ErrorText addToPlaylistError;
        // The favourite's confirmation, given the song and whether it is now a favourite.
        std::function<QString(const MusicModel &song, bool favorite)> favoriteDone = [](const MusicModel &, bool favorite) {
            return favorite ? QStringLiteral("已添加到收藏") : QStringLiteral("已取消收藏");
        };
        QString favoriteRefused = QStringLiteral("操作失败，请检查设备连接");
        ErrorText favoriteError;
        // How long each toast stays; 0 for the toast's own default.
        int toastMs = 0;
    };

    // Which of the playback state's records a started song updates, in that order.
    enum class Started { playingOnly, playingThenSong, songThenPlaying, songOnly, nothing };
    enum class FavoriteRows { atOnce, onConfirmation, untouched };

    struct Config {
        // The song's name on the wire.
        std::function<QString(const MusicModel &)> songName = [](const MusicModel &song) { return song.displayTitle(); };
        // The list's own toasts, set over the defaults each time an action runs (so they follow the language).
        std::function<void(Texts &texts, const S &s)> texts;
        // Play all: the play type (saved first unless told not to) and the name the list is queued with.
        QString playAllType;
        bool savesPlayAllType = true;
        std::function<QString()> playAllSource;
        // A play all of a place the player reads itself (a folder): the queue starts at this path
        // and plays by itself, so the list needs no rows and no song is played after it.
        std::function<QString()> playAllQueueStart;
        // A play all checks the player's serial number after it started (when Texts::noDeviceSn is given).
        bool playAllChecksDeviceSn = true;
        // Where a failure is said; the toast when none is given.
        std::function<void(const QString &text)> showFailure;
        // Where every other text (the confirmations) is said, and the failures when no showFailure
        // is given; the toast when none is given.
        std::function<void(const QString &text)> showMessage;
        // Play from a row: the saved play type (empty: none is saved), and the name and type the list is queued with.
        QString rowPlayType = QStringLiteral("single");
        std::function<QString(const MusicModel &)> rowSource;
        std::function<QString(const MusicModel &)> rowSourceType;
        // Where a row's queue starts (none: at the row's song and track); an empty start is refused.
        std::function<QString(const MusicModel &)> rowQueueStart;
        // The queue's start plays a row's song itself: no separate play follows.
        bool rowQueueStartsSong = false;
        // A row's song plays straight away, past the player's own queue handling.
        bool rowPlaysDirect = false;
        // A newer row play makes an older one still under way stop without a word.
        bool latestRowPlayWins = false;
        // Around a row's play: as it starts, and once it ended (latest: no newer row play began since).
        std::function<void(const MusicModel &)> rowPlayStarting;
        std::function<void(const MusicModel &, bool latest)> rowPlayEnded;
        // A refused queue before a row's play: runs in place of the toast, and the row plays anyway.
        std::function<QCoro::Task<>(MusicModel song)> onRowQueueRefused;
        // What a song started from a row updates; a play all's first song.
        std::function<Started()> started = [] { return Started::playingOnly; };
        Started playAllStarts = Started::playingOnly;
        // When the rows show a changed favourite: at once (and back on a refusal), once the player
        // confirmed it, or never (the list reloads itself).
        FavoriteRows favoriteRows = FavoriteRows::atOnce;
        // A confirmed favourite also marks the song on the player's screen when it is the one playing.
        bool favoriteUpdatesNowPlaying = false;
        // ... and only when it is the player's current song of the device's own library.
        bool favoriteMarksOnlyCurrentSong = false;
        // The list's own copy of a song, where the sheet's copy may be older (the favourite acts on it).
        std::function<MusicModel(const MusicModel &)> currentCopy;
        // The option sheet: its entries, and what the entries that differ per list do.
        std::function<MusicOptionsBottomSheet::Flags()> sheetFlags;
        std::function<void(const MusicModel &)> showDetails;
        std::function<QCoro::Task<>()> afterRemoved;

        // The option sheet of a list of the device's library on screen: the library entries where
        // the player offers them (and offered, when given, allows them), the details sheet in
        // variant, and what follows a removal.
        void offerLibrarySheet(QWidget *screen, MusicDetailBottomSheet::Variant variant, std::function<QCoro::Task<>()> removed,
                               std::function<bool()> offered = {});
    };

    SongListActions(QWidget *screen, Config config);

    // The rows: the list's songs, and how a song's favourite is set on the rows that show it.
    std::function<QList<MusicModel>()> rows;
    std::function<void(const MusicModel &song, bool favorite)> setRowFavorite;
    // Binds rows and setRowFavorite to a song model.
    void bindModel(SongListModel *model);

    Config &config() { return m_config; }
    MdnsDeviceProvider *mdns() const;
    MusicProvider *music() const;

    // The guard every action passes: the player is connected over its main path.
    bool connected() const;
    // The guard with its toast.
    bool ensureConnected();
    // A playlist can also be changed over the WebSocket alone.
    bool ensureConnectedForPlaylist();

    QCoro::Task<> playAll();
    QCoro::Task<> playFromRow(MusicModel song);
    QCoro::Task<> addToQueue(MusicModel song);
    QCoro::Task<> addToPlaylist(MusicModel song, qint64 playlistId);
    QCoro::Task<> toggleFavorite(MusicModel song);
    QCoro::Task<> playNext(MusicModel song);
    QCoro::Task<> removeFromLibrary(MusicModel song);

    // Plays a file of a storage on the player: the folder (when given) is queued as the file
    // storage's from that file first, whatever its answer, then the file plays (typePlay, when
    // given, names the kind of play). True once the player took the play; a failure raises.
    static QCoro::Task<bool> playStoredFile(QPointer<MdnsDeviceProvider> device, QString name, QString path, std::optional<QString> folder,
                                            std::optional<QString> typePlay = std::nullopt);

    // Opens the option sheet for a song; its choice runs through handleOption.
    void showOptions(const MusicModel &song);
    void handleOption(const QString &key, const MusicModel &song);

    // Starts a task tied to the screen.
    void run(QCoro::Task<> &&task);

private:
    Texts _texts() const;
    void _toast(const QString &text);
    void _fail(const QString &text);
    QCoro::Task<bool> _sent(QCoro::Task<bool> command, ErrorText errorText, QString refused);
    void _markStarted(const MusicModel &song, Started started);
    // A play: the list is queued (the play type saved first), then its song plays.
    struct _Start {
        QString savedType;
        QString source;
        QString type;
        // The queue starts at this song (none: at the list's start).
        std::optional<QString> fromPath;
        std::optional<qint64> fromTrackId;
        // The queue's start plays by itself: no song is played after it.
        bool queueStartsSong = false;
        bool playsDirect = false;
        bool checksDeviceSn = true;
        // A row play that a newer one makes stale (0: none can).
        int rowPlay = 0;
        MusicModel song;
        QString queueRefused;
        std::function<QCoro::Task<>(MusicModel song)> onQueueRefused;
        Started started = Started::playingOnly;
        QString startedText;
        ErrorText playError;
    };
    QCoro::Task<> _queueThenPlay(_Start start, Texts texts);
    QString _nameOf(const MusicModel &song) const;

    // Whether a row play has been overtaken by a newer one.
    bool _stale(const _Start &start) const { return start.rowPlay != 0 && start.rowPlay != m_rowPlays; }

    QPointer<QWidget> m_screen;
    Config m_config;
    int m_rowPlays = 0;
};
