/*
 * Runs the song actions of a list screen: playing all or one row, queueing, adding to a playlist,
 * marking favorites and removing from the library. Both ways of playing fill a _Start and share
 * _queueThenPlay, which sends the queue, then the song if needed, and then updates the now-playing
 * state. Config supplies texts, hooks and per-screen choices, while bindModel ties the actions to
 * the rows shown. The actions are coroutines that can outlast the screen, so they check a QPointer
 * to this object after waiting before they touch members. showOptions opens the options sheet, and
 * handleOption maps its keys to these actions.
 */
#include "kit/widgets/music/song_list_actions.h"

#include "core/utils/error_text.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

namespace {

// The text of a failure: the error's own text where the list gives one, else the refusal's.
QString failureText(const SongListActions::ErrorText &text, const QString &refused, const std::exception &error)
{
    // An empty `text` function means the list does not show error details, so the fixed refusal
    // text is used.
    return text ? text(errorText(error)) : refused;
}

} // namespace

SongListActions::ErrorText SongListActions::prefixed(const QString &prefix)
{
    // With the prefix "Failed: " an error "timeout" reads "Failed: timeout".
    return [prefix](const QString &error) { return prefix + error; };
}

// Sets three hooks at once, sheetFlags, showDetails and afterRemoved, replacing what they held.
// Each keeps the screen by QPointer, as the hooks may be called after it has closed.
void SongListActions::Config::offerLibrarySheet(QWidget *screen, MusicDetailBottomSheet::Variant variant,
                                                std::function<QCoro::Task<>()> removed, std::function<bool()> offered)
{
    QPointer<QWidget> page(screen);
    sheetFlags = [page, offered] {
        MusicOptionsBottomSheet::Flags flags;
        MdnsDeviceProvider *provider = page ? AppScope::find<MdnsDeviceProvider>(page.data()) : nullptr;
        // Worked out anew each time the options sheet opens, so it follows the provider's present
        // state. An empty `offered` counts as yes, but a page and a provider that supports local
        // library actions are still required.
        flags.showLibraryActions = page && (!offered || offered()) && provider && provider->libraryCommands().supportsLocalLibraryActions();
        return flags;
    };
    showDetails = [page, variant](const MusicModel &song) {
        if (page)
            MusicDetailBottomSheet::show(page.data(), song, variant);
    };
    afterRemoved = [page, removed]() -> QCoro::Task<> {
        // Without a `removed` function, or once the page has gone, the task simply finishes, so
        // the caller can await it in either case.
        if (page && removed)
            co_await removed();
    };
}

// The screen is also the QObject parent, so it owns this object and deletes it with itself.
SongListActions::SongListActions(QWidget *screen, Config config)
    : QObject(screen)
    , m_screen(screen)
    , m_config(std::move(config))
{
}

void SongListActions::bindModel(SongListModel *model)
{
    QPointer<SongListModel> songs(model);
    // Reads the model at the time of the call, so playAll sees the rows as they are now. Once the
    // model is gone the list is empty.
    rows = [songs] { return songs ? songs->songs() : QList<MusicModel>(); };
    setRowFavorite = [songs](const MusicModel &song, bool favorite) {
        if (!songs)
            return;
        // Does not stop at the first match: a song listed twice gets both of its rows updated.
        for (int i = 0; i < songs->rowCount(); ++i) {
            const MusicModel *row = songs->songAt(i);
            if (!row->hasSamePlaybackIdentity(song))
                continue;
            MusicModel::Overrides o;
            // Stored as 1 or 0, the same form toggleFavorite reads back.
            o.isFavorite = favorite ? 1 : 0;
            // The copy is made from the row, not from the song passed in, so the row's other
            // values stay as the model has them.
            songs->replaceSong(i, row->copyWith(o));
        }
    };
}

MdnsDeviceProvider *SongListActions::mdns() const
{
    // Looked up on each call instead of being kept, and null once the screen is gone or when no
    // provider is found.
    return m_screen ? AppScope::find<MdnsDeviceProvider>(m_screen.data()) : nullptr;
}

MusicProvider *SongListActions::music() const
{
    return m_screen ? AppScope::find<MusicProvider>(m_screen.data()) : nullptr;
}

// Builds the texts anew for the screen's localization. The actions take one copy before their
// first wait, so their messages are still there afterwards. Without a screen or a texts hook, the
// defaults of Texts are returned.
SongListActions::Texts SongListActions::_texts() const
{
    Texts texts;
    if (m_config.texts && m_screen)
        m_config.texts(texts, S::of(m_screen.data()));
    return texts;
}

void SongListActions::_toast(const QString &text)
{
    // An empty text means there is nothing to say, so a screen silences a message by leaving its
    // text unset.
    if (!m_screen || text.isEmpty())
        return;
    if (m_config.showMessage) {
        m_config.showMessage(text);
        return;
    }
    // A duration of zero or less leaves the length of the toast to ToastUtils.
    const int ms = _texts().toastMs;
    if (ms > 0)
        ToastUtils::show(m_screen.data(), text, ms);
    else
        ToastUtils::show(m_screen.data(), text);
}

void SongListActions::_fail(const QString &text)
{
    if (!m_screen || text.isEmpty())
        return;
    // Without a failure hook, failures take the same way as other messages, showMessage included.
    if (m_config.showFailure)
        m_config.showFailure(text);
    else
        _toast(text);
}

// A true result also proves that mdns() found a provider. addToQueue and toggleFavorite rely on
// this when they use mdns() without a check.
bool SongListActions::connected() const
{
    MdnsDeviceProvider *provider = mdns();
    return provider && provider->isHttpMainPathUsable();
}

// Tells the failure itself, so callers just return when it gives false.
bool SongListActions::ensureConnected()
{
    if (connected())
        return true;
    _fail(_texts().notConnected);
    return false;
}

bool SongListActions::ensureConnectedForPlaylist()
{
    MdnsDeviceProvider *provider = mdns();
    // Looser than ensureConnected: with the HTTP path down but the WebSocket up, adding to a
    // playlist goes ahead while adding to the queue is refused. Either way a true result means
    // that a provider exists.
    if (connected() || (provider && provider->realtime().isWebSocketConnected()))
        return true;
    _fail(_texts().notConnected);
    return false;
}

void SongListActions::run(QCoro::Task<> &&task)
{
    // Lets a task run without a caller awaiting it. Its end is of no interest here, hence the
    // empty callback.
    QCoro::connect(std::move(task), this, [] {});
}

QString SongListActions::_nameOf(const MusicModel &song) const
{
    // The name sent to the device with play, queue and favorite commands; a list can replace the
    // display title with its own.
    return m_config.songName ? m_config.songName(song) : song.displayTitle();
}

void SongListActions::_markStarted(const MusicModel &song, Started started)
{
    MusicProvider *provider = music();
    if (!provider)
        return;
    // playingThenSong and songThenPlaying make the same two calls and differ just in their order.
    // Swapping them changes what the provider holds between the calls.
    switch (started) {
    case Started::playingOnly:
        provider->setPlayingState(true);
        break;
    case Started::playingThenSong:
        provider->setPlayingState(true);
        provider->setCurrentPlayingMusic(song);
        break;
    case Started::songThenPlaying:
        provider->setCurrentPlayingMusic(song);
        provider->setPlayingState(true);
        break;
    case Started::songOnly:
        provider->setCurrentPlayingMusic(song);
        break;
    case Started::nothing:
        break;
    }
}

QCoro::Task<> SongListActions::playAll()
{
    const Texts texts = _texts();
    const QList<MusicModel> songs = rows ? rows() : QList<MusicModel>();
    // With playAllQueueStart the list itself says where the queue begins, so no loaded row is
    // needed.
    const bool fromPlace = bool(m_config.playAllQueueStart);
    // Checked before the connection, so an empty list is reported as empty even while offline.
    if (songs.isEmpty() && !fromPlace) {
        _fail(texts.emptyList);
        co_return;
    }
    if (!ensureConnected())
        co_return;
    _Start start;
    // An empty savedType tells _queueThenPlay to leave the stored play type as it is.
    start.savedType = m_config.savesPlayAllType ? m_config.playAllType : QString();
    start.source = m_config.playAllSource ? m_config.playAllSource() : QString();
    start.type = m_config.playAllType;
    if (fromPlace) {
        start.fromPath = m_config.playAllQueueStart();
        // The queue command then starts the playback too, and _queueThenPlay skips its separate
        // play command.
        start.queueStartsSong = true;
    }
    start.checksDeviceSn = m_config.playAllChecksDeviceSn;
    if (!songs.isEmpty())
        start.song = songs.first();
    start.queueRefused = texts.queueRefused;
    start.started = m_config.playAllStarts;
    start.startedText = texts.playAllStarted;
    // The text for playing all comes first; the general play error stands in when it is not set.
    start.playError = texts.playAllError ? texts.playAllError : texts.playError;
    co_await _queueThenPlay(std::move(start), texts);
}

// Takes the song by value, because the coroutine still needs it after waits during which the row
// may have changed or gone.
QCoro::Task<> SongListActions::playFromRow(MusicModel song)
{
    const Texts texts = _texts();
    if (!ensureConnected())
        co_return;
    _Start start;
    if (m_config.rowQueueStart) {
        start.fromPath = m_config.rowQueueStart(song);
        // A hook that gives a blank place cannot start the queue, so the play ends here, before
        // rowPlayStarting is called.
        if (start.fromPath->trimmed().isEmpty()) {
            _fail(texts.rowWithoutStart);
            co_return;
        }
    } else {
        // Without a hook the queue starts at the song itself, given by both path and track id.
        start.fromPath = song.path();
        start.fromTrackId = song.trackId();
    }
    PreferencesUtils::instance().init();
    start.savedType = m_config.rowPlayType;
    start.source = m_config.rowSource ? m_config.rowSource(song) : _nameOf(song);
    start.type = m_config.rowSourceType ? m_config.rowSourceType(song) : m_config.rowPlayType;
    start.queueStartsSong = m_config.rowQueueStartsSong;
    start.playsDirect = m_config.rowPlaysDirect;
    start.song = song;
    start.queueRefused = texts.rowQueueRefused;
    start.onQueueRefused = m_config.onRowQueueRefused;
    // Asked when the row is played, so the screen can choose by its state at that moment. Without
    // the hook just the playing state is set.
    start.started = m_config.started ? m_config.started() : Started::playingOnly;
    start.startedText = texts.rowStarted;
    start.playError = texts.rowPlayError ? texts.rowPlayError : texts.playError;
    // Counted for every row play, even when latestRowPlayWins is off, because rowPlayEnded reports
    // whether this was the newest one. If row A takes 1 and row B takes 2 before A ends, A ends
    // with false and B with true.
    const int play = ++m_rowPlays;
    if (m_config.latestRowPlayWins)
        start.rowPlay = play;
    // Called after the checks above, so it is matched by rowPlayEnded unless this object is
    // destroyed in between.
    if (m_config.rowPlayStarting)
        m_config.rowPlayStarting(song);
    QPointer<SongListActions> self(this);
    co_await _queueThenPlay(std::move(start), texts);
    // Reached after refusals and errors too, as _queueThenPlay reports those itself and returns
    // normally. That lets a screen clear a busy mark here. `self` is tested first because
    // m_rowPlays belongs to this object.
    if (self && m_config.rowPlayEnded)
        m_config.rowPlayEnded(song, play == m_rowPlays);
}

// Takes both arguments by value so that they live in the coroutine across its waits, independent
// of the caller.
QCoro::Task<> SongListActions::_queueThenPlay(_Start start, Texts texts)
{
    QPointer<SongListActions> self(this);
    // Held by QPointer because the provider can be destroyed while a command is awaited.
    QPointer<MdnsDeviceProvider> provider = mdns();
    try {
        // Saved before the queue is sent, so the stored type changes even if the device then
        // refuses.
        if (!start.savedType.isEmpty())
            PreferencesUtils::instance().savePlayType(start.savedType);
        MdnsDeviceProvider::PlayAllOptions from;
        from.musicPath = start.fromPath;
        from.trackId = start.fromTrackId;
        const bool queued = co_await provider->playbackCommands().sendPlayMusicAllViaWebSocket(start.source, start.type, from);
        // A stale start ends without a message and without touching the now-playing state, leaving
        // both to the play that replaced it.
        if (!self || _stale(start))
            co_return;
        // Without a hook a refused queue ends the play. With one, the hook is awaited with the
        // song and the steps below still follow.
        if (!queued) {
            if (!start.onQueueRefused) {
                _fail(start.queueRefused);
                co_return;
            }
            co_await start.onQueueRefused(start.song);
            if (!self)
                co_return;
        }
        const MusicModel &song = start.song;
        // Needed when the queue command only filled the queue: the song is then started by a
        // second command. A start with queueStartsSong goes straight to the steps after it.
        if (!start.queueStartsSong) {
            if (!provider) {
                _fail(texts.playRefused);
                co_return;
            }
            MdnsDeviceProvider::PlayOptions options;
            options.forceDirectPlay = start.playsDirect;
            const bool played = co_await provider->playbackCommands().playMusicViaWebSocket(_nameOf(song), song.path(), song.trackId(), options);
            if (!self || _stale(start))
                co_return;
            if (!played) {
                _fail(texts.playRefused);
                co_return;
            }
        }
        // Comes after the commands have been sent, so a missing serial number holds back the
        // now-playing update and the success message, not the commands themselves.
        if (start.checksDeviceSn && !texts.noDeviceSn.isEmpty() && PreferencesUtils::instance().getDeviceSn().value_or(QString()).isEmpty()) {
            _fail(texts.noDeviceSn);
            co_return;
        }
        _markStarted(song, start.started);
        _toast(start.startedText);
    } catch (const std::exception &error) {
        // Catches errors from the queue, the refusal hook and the play command alike. A play that
        // is no longer wanted stays silent here too.
        if (self && !_stale(start))
            _fail(failureText(start.playError, texts.playRefused, error));
    }
}

QCoro::Task<bool> SongListActions::playStoredFile(QPointer<MdnsDeviceProvider> device, QString name, QString path,
                                                  std::optional<QString> folder, std::optional<QString> typePlay)
{
    if (folder) {
        MdnsDeviceProvider::PlayAllOptions start;
        start.musicPath = path;
        co_await device->playbackCommands().sendPlayMusicAllViaWebSocket(*folder, QStringLiteral("fileStorage"), start);
    }
    if (!device)
        co_return false;
    MdnsDeviceProvider::PlayOptions options;
    options.typePlay = typePlay;
    // The result is that of this play command alone; the answer to the folder's queue command
    // above is not looked at. No track id is sent, so the file is named by its path.
    co_return co_await device->playbackCommands().playMusicViaWebSocket(name, path, std::nullopt, options);
}

// Waits for a library command: true when the device took it, else its failure is told.
QCoro::Task<bool> SongListActions::_sent(QCoro::Task<bool> command, ErrorText errorText, QString refused)
{
    QPointer<SongListActions> self(this);
    bool ok = false;
    // Starts as the refusal text and is replaced when the command throws, so a plain false and an
    // exception end in the same single report below.
    QString failure = refused;
    try {
        ok = co_await std::move(command);
    } catch (const std::exception &error) {
        failure = failureText(errorText, refused, error);
    }
    // Gives false even if the device took the command. Callers may therefore use their members
    // after a true result without checking again.
    if (!self)
        co_return false;
    if (!ok)
        _fail(failure);
    co_return ok;
}

QCoro::Task<> SongListActions::addToQueue(MusicModel song)
{
    const Texts texts = _texts();
    if (!ensureConnected())
        co_return;
    // mdns() is not null here: ensureConnected has just found it, and nothing was awaited in
    // between.
    if (co_await _sent(mdns()->libraryCommands().addMusicToPlaylistViaWebSocket(_nameOf(song), song.path(), song.trackId()),
                       texts.addToQueueError, texts.addToQueueRefused))
        _toast(texts.addedToQueueFor ? texts.addedToQueueFor(song) : texts.addedToQueue);
}

QCoro::Task<> SongListActions::addToPlaylist(MusicModel song, qint64 playlistId)
{
    const Texts texts = _texts();
    if (!ensureConnectedForPlaylist())
        co_return;
    // The playlist is named by its id and the song by path and track id; unlike the queue command,
    // no name is sent.
    if (co_await _sent(mdns()->libraryCommands().addMusicToCustomPlaylist(playlistId, song.path(), song.trackId()),
                       texts.addToPlaylistError, texts.addToPlaylistRefused))
        _toast(texts.addedToPlaylistFor ? texts.addedToPlaylistFor(song) : texts.addedToPlaylist);
}

QCoro::Task<> SongListActions::toggleFavorite(MusicModel song)
{
    QPointer<SongListActions> self(this);
    const Texts texts = _texts();
    if (!ensureConnected())
        co_return;
    // A song whose favorite state is unknown counts as not marked, so the first toggle marks it.
    const bool was = song.isFavorite().value_or(0) == 1;
    const bool optimistic = m_config.favoriteRows == FavoriteRows::atOnce && setRowFavorite;
    // Shows the new state before the device has answered; the failure branch below has to undo it.
    if (optimistic)
        setRowFavorite(song, !was);
    bool ok = false;
    // Stays empty unless the command throws. A plain refusal then falls back to favoriteRefused
    // when the failure is told.
    std::optional<QString> failure;
    try {
        ok = co_await mdns()->favorites().collectSongViaWebSocket(was ? 0 : 1, _nameOf(song), song.path(), song.startOffset(), song.trackId());
    } catch (const std::exception &error) {
        failure = failureText(texts.favoriteError, texts.favoriteRefused, error);
    }
    if (!self)
        co_return;
    if (failure || !ok) {
        // Puts back the state read at the start: a row turned from unmarked to marked becomes
        // unmarked again. Rows that wait for confirmation were not changed, so they need no
        // undoing.
        if (optimistic)
            setRowFavorite(song, was);
        _fail(failure.value_or(texts.favoriteRefused));
        co_return;
    }
    if (m_config.favoriteUpdatesNowPlaying)
        if (MusicProvider *provider = music()) {
            // Two ways to decide whether this song is the one playing: by comparing its playback
            // identity with the current song, or by asking the provider. The now-playing mark is
            // left alone when it is another song.
            const bool playing = m_config.favoriteMarksOnlyCurrentSong
                                     ? provider->currentMusic() && provider->currentMusic()->hasSamePlaybackIdentity(song)
                                     : provider->isMusicPlaying(song);
            if (playing)
                provider->updateCurrentMusicFavoriteStatus(!was);
        }
    // With atOnce the row already shows the new state, so this is just for lists that wait for the
    // device.
    if (m_config.favoriteRows == FavoriteRows::onConfirmation && setRowFavorite)
        setRowFavorite(song, !was);
    _toast(texts.favoriteDone(song, !was));
}

QCoro::Task<> SongListActions::playNext(MusicModel song)
{
    // Handed over with the screen and without ensureConnected, unlike the queue and play actions
    // of this class.
    if (m_screen)
        co_await LocalLibraryActionHandler::playNext(m_screen.data(), song);
}

QCoro::Task<> SongListActions::removeFromLibrary(MusicModel song)
{
    if (!m_screen)
        co_return;
    QPointer<SongListActions> self(this);
    // The handler gets the refresh as a callback. The callback checks this object again, since the
    // screen may have closed while the removal was under way.
    co_await LocalLibraryActionHandler::remove(m_screen.data(), song, [self]() -> QCoro::Task<> {
        if (self && self->m_config.afterRemoved)
            co_await self->m_config.afterRemoved();
    });
}

void SongListActions::showOptions(const MusicModel &song)
{
    if (!m_screen)
        return;
    // Asked on each opening, so the actions offered match the present state. Without the hook the
    // sheet gets the default flags.
    const MusicOptionsBottomSheet::Flags flags = m_config.sheetFlags ? m_config.sheetFlags() : MusicOptionsBottomSheet::Flags();
    QPointer<SongListActions> self(this);
    // The sheet gives back a key and a song, and the choice is ignored if this object has gone in
    // the meantime.
    MusicOptionsBottomSheet::show(m_screen.data(), song, [self](const QString &key, const MusicModel &music) {
        if (self)
            self->handleOption(key, music);
    }, flags);
}

// Keys not listed here do nothing, so a new entry in the options sheet needs its own branch.
void SongListActions::handleOption(const QString &key, const MusicModel &song)
{
    if (!m_screen)
        return;
    if (key == QLatin1String("play_next")) {
        run(playNext(song));
    } else if (key == QLatin1String("remove_from_library")) {
        run(removeFromLibrary(song));
    } else if (key == QLatin1String("show_details")) {
        if (m_config.showDetails)
            m_config.showDetails(song);
    } else if (key == QLatin1String("add_to_playlist")) {
        // Despite its key, this adds to the play queue; the key for a playlist of the user's own
        // is add_to_custom_playlist.
        run(addToQueue(song));
    } else if (key == QLatin1String("add_to_custom_playlist")) {
        QPointer<SongListActions> self(this);
        // The song is copied into the callback, as the reference given to this method need not
        // last until a playlist has been picked.
        PlaylistSelectionBottomSheet::show(m_screen.data(), song, [self, song](qint64 id) {
            if (self)
                self->run(self->addToPlaylist(song, id));
        });
    } else if (key == QLatin1String("toggle_favorite")) {
        // toggleFavorite turns round the state found in the song it gets. currentCopy lets the
        // screen supply its up-to-date copy, so that an old copy held by the sheet does not send
        // the wrong direction.
        run(toggleFavorite(m_config.currentCopy ? m_config.currentCopy(song) : song));
    }
}
