#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_options.h"
#include "kit/widgets/music/edit_song_information_dialog.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "core/utils/task_utils.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "device_simulator.h"
#include "now_playing_sim_rig.h"
#include "sim_dispatch_routes.h"
#include "sim_library_routes.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

const QString kNowPlayingOptionsHost = QStringLiteral("127.0.152.28");
const QString kEdit = QStringLiteral("httpEditSongInformationV1");

} // namespace

// The song options of the now-playing page against the simulated player: the capability read
// afresh on each opening decides the edit entry, the edit sends its record, add to the queue and
// to a playlist go over HTTP and fall back to the WebSocket, and the details sheet.
class NowPlayingOptionsTest : public QObject {
    Q_OBJECT
    NowPlayingSimRig rig{kNowPlayingOptionsHost};
    std::unique_ptr<devicesim::DeviceSimulator> &sim = rig.sim;
    std::unique_ptr<MusicProvider> &music = rig.music;
    std::unique_ptr<MdnsDeviceProvider> &connection = rig.connection;
    std::unique_ptr<QWidget> &window = rig.window;
    Navigator *root = nullptr;
    QPointer<MusicScreen> screen;

    const devicesim::SimSong &song(int i) const { return sim->library().songs().at(i); }
    MusicModel libraryModel(int i) const
    {
        MusicModel::Overrides o;
        o.artist = song(i).artist;
        o.album = song(i).album;
        o.genre = QStringLiteral("pop");
        return MusicModel(song(i).title, song(i).path).copyWith(o);
    }
    template <class W>
    W *top() const
    {
        const Route *r = root->currentRoute();
        if (!r || !r->page() || root->isTransitionRunning())
            return nullptr;
        QWidget *page = r->page();
        if (auto *w = qobject_cast<W *>(page))
            return w;
        return page->findChild<W *>();
    }
    // Opens the options from the page's more button; the sheet's keys.
    QStringList openOptions()
    {
        QSignalSpy shown(screen.data(), &MusicScreen::optionsShown);
        screen->_handleMorePress();
        if (!(shown.count() >= 1 || shown.wait(vhtest::waitBudget(5000))))
            return {QStringLiteral("<not shown>")};
        if (!QTest::qWaitFor([this] { return top<MusicOptionsBottomSheet>() != nullptr; }, vhtest::waitBudget(3000)))
            return {QStringLiteral("<no sheet>")};
        QStringList keys;
        for (QAbstractButton *row : top<MusicOptionsBottomSheet>()->rows())
            keys.append(row->objectName().mid(QStringLiteral("musicOption_").size()));
        return keys;
    }
    void closeTop()
    {
        root->pop();
        QTRY_VERIFY_WITH_TIMEOUT(root->routes().size() == 1 && !root->isTransitionRunning(), vhtest::waitBudget(3000));
    }
    bool runCommand(const std::function<void()> &start)
    {
        QSignalSpy finished(screen.data(), &MusicScreen::commandFinished);
        start();
        return finished.count() >= 1 || finished.wait(vhtest::waitBudget(8000));
    }
    bool connectWebSocket()
    {
        const bool connected = QCoro::waitFor(connection->connectToDevice(rig.player()))
                               && QCoro::waitFor(connection->realtime().ensureRealtimeSession(QStringLiteral("song options")));
        return connected && QTest::qWaitFor([this] { return connection->realtime().isWebSocketConnected(); }, vhtest::waitBudget(5000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.profile = devicesim::CapabilityProfile::V2;
        config.features = {kEdit};
        config.songs = 6;
        QString error;
        QVERIFY2(rig.start(config, &error), qPrintable(error));
        devicesim::installMusicRoutes(*sim);
    }
    void cleanupTestCase() { rig.stop(); }
    void init()
    {
        rig.fresh();
        sim->setFeatures({kEdit});
        sim->libraryState().songEdits.clear();
        sim->libraryState().playlists = {devicesim::SimPlaylist{7, QStringLiteral("Evening"), {}}};
        sim->dispatch().queueAddReply = "true";
        VH_RUN_CORO([](MdnsDeviceProvider *c) -> QCoro::Task<> { co_await c->resolveServiceCapabilities(true); }(connection.get()));
        music->setCurrentPlayingMusic(libraryModel(1));
        window = std::make_unique<QWidget>();
        window->resize(402, 874);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        MusicProvider *m = music.get();
        MdnsDeviceProvider *c = connection.get();
        root->push(new AppPageRoute([this, m, c]() -> QWidget * {
            screen = new MusicScreen(MusicScreen::Providers{m, c, nullptr, nullptr});
            return screen;
        }));
        QTRY_VERIFY_WITH_TIMEOUT(screen && !root->isTransitionRunning(), vhtest::waitBudget(3000));
    }
    // The page's own delayed reads finish before its providers go.
    void cleanup()
    {
        window.reset();
        QTest::qWait(400);
    }

    // Each opening asks the player again: a player that stops declaring editing loses the entry,
    // and one that starts declaring it gains it, without a reconnect. A split track never has it.
    void capabilityRereadDecidesEditEntry()
    {
        const QStringList withEdit = {QStringLiteral("add_to_custom_playlist"), QStringLiteral("toggle_favorite"),
                                      QStringLiteral("edit_song_information"), QStringLiteral("show_details")};
        QCOMPARE(openOptions(), withEdit);
        closeTop();
        sim->setFeatures({});
        QStringList without = withEdit;
        without.removeAll(QStringLiteral("edit_song_information"));
        QCOMPARE(openOptions(), without);
        closeTop();
        sim->setFeatures({kEdit});
        QCOMPARE(openOptions(), withEdit);
        closeTop();
        // A track of a CUE sheet is not editable.
        MusicModel::Overrides cue;
        cue.trackId = 2;
        music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Side A"), QStringLiteral("/m/album.cue")).copyWith(cue));
        QCOMPARE(openOptions(), without);
        closeTop();
    }

    // The editor's record goes to the player as edit_song_info, and the page shows it at once.
    void editSendsRecord()
    {
        QVERIFY(openOptions().contains(QStringLiteral("edit_song_information")));
        top<MusicOptionsBottomSheet>()->findChild<QAbstractButton *>(QStringLiteral("musicOption_edit_song_information"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(top<EditSongInformationDialog>() != nullptr, vhtest::waitBudget(3000));
        EditSongInformationDialog *dialog = top<EditSongInformationDialog>();
        QCOMPARE(dialog->titleField()->text(), song(1).title);
        QCOMPARE(dialog->selectedGenre(), QStringLiteral("pop"));
        dialog->titleField()->setText(QStringLiteral("  Harbour Lights  "));
        dialog->albumField()->clear();
        dialog->selectGenre(QStringLiteral("Jazz"));
        QSignalSpy finished(screen.data(), &MusicScreen::commandFinished);
        dialog->confirmButton()->click();
        QVERIFY(finished.wait(vhtest::waitBudget(8000)));
        QCOMPARE(sim->libraryState().songEdits.size(), 1);
        const devicesim::SimSongEdit edit = sim->libraryState().songEdits.first();
        QCOMPARE(edit.path, song(1).path);
        QCOMPARE(edit.title, QStringLiteral("Harbour Lights"));
        QCOMPARE(edit.artist, song(1).artist);
        QCOMPARE(edit.album, song(1).album); // an emptied field keeps the stored value
        QCOMPARE(edit.genre, QStringLiteral("Jazz"));
        QCOMPARE(music->currentMusic()->displayTitle(), QStringLiteral("Harbour Lights"));
        QCOMPARE(music->currentMusic()->genre().value_or(QString()), QStringLiteral("Jazz"));
    }

    // The player's later refusals: a firmware without the capability, and the link lost while
    // the editor was open (the result is dropped).
    void editRefusals()
    {
        sim->setFeatures({});
        VH_RUN_CORO([](MdnsDeviceProvider *c) -> QCoro::Task<> { co_await c->resolveServiceCapabilities(true); }(connection.get()));
        QVERIFY(runCommand([this] { screen->_handleMusicOption(QStringLiteral("edit_song_information"), libraryModel(1)); }));
        QCOMPARE(screen->lastMessage(), S::of(screen).deviceFirmwareTooOldForFeature());
        sim->setFeatures({kEdit});
        VH_RUN_CORO([](MdnsDeviceProvider *c) -> QCoro::Task<> { co_await c->resolveServiceCapabilities(true); }(connection.get()));
        QSignalSpy finished(screen.data(), &MusicScreen::commandFinished);
        screen->_handleMusicOption(QStringLiteral("edit_song_information"), libraryModel(1));
        QTRY_VERIFY_WITH_TIMEOUT(top<EditSongInformationDialog>() != nullptr, vhtest::waitBudget(3000));
        connection->setState(rig.player(), false, false, false);
        top<EditSongInformationDialog>()->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->lastMessage(), S::of(screen).deviceNotConnectedPleaseConnect(), vhtest::waitBudget(8000));
        QVERIFY(sim->libraryState().songEdits.isEmpty());
    }

    // Add to the play queue: over HTTP; a refusal there falls back to the WebSocket frame.
    void addToQueue()
    {
        QVERIFY(runCommand([this] { screen->_handleMusicOption(QStringLiteral("add_to_playlist"), libraryModel(2)); }));
        QCOMPARE(screen->lastMessage(), S::of(screen).addedToPlayQueue());
        const QList<devicesim::RecordedRequest> adds = sim->requests(QStringLiteral("/music/list/add/local"));
        QCOMPARE(adds.size(), 1);
        QCOMPARE(adds.last().queryValue(QStringLiteral("song_path")), song(2).path);

        QVERIFY(connectWebSocket());
        sim->dispatch().queueAddReply = "false";
        const qsizetype frames = sim->webSocketMessages().size();
        QVERIFY(runCommand([this] { screen->_handleMusicOption(QStringLiteral("add_to_playlist"), libraryModel(3)); }));
        QCOMPARE(screen->lastMessage(), S::of(screen).addedToPlayQueue());
        // The frame reaches the player a moment after the app sent it.
        QTRY_VERIFY_WITH_TIMEOUT(!sim->webSocketMessages().mid(frames).filter(QStringLiteral("add_music_list")).isEmpty(),
                                 vhtest::waitBudget(5000));
        QVERIFY(!sim->webSocketMessages().mid(frames).filter(song(3).path).isEmpty());

        // Without the HTTP main connection nothing is sent.
        connection->setState(rig.player(), false, false, false);
        QVERIFY(runCommand([this] { screen->_handleMusicOption(QStringLiteral("add_to_playlist"), libraryModel(3)); }));
        QCOMPARE(screen->lastMessage(), S::of(screen).deviceNotConnectedPleaseConnect());
        QCOMPARE(sim->requests(QStringLiteral("/music/list/add/local")).size(), 2);
    }

    // Add to a device playlist: the picker lists the player's playlists and the song goes into
    // the chosen one over HTTP; with only the WebSocket up the frame is sent.
    void addToPlaylist()
    {
        QSignalSpy finished(screen.data(), &MusicScreen::commandFinished);
        screen->_handleMusicOption(QStringLiteral("add_to_custom_playlist"), libraryModel(2));
        QTRY_VERIFY_WITH_TIMEOUT(top<PlaylistSelectionBottomSheet>() && !top<PlaylistSelectionBottomSheet>()->isLoading(),
                                 vhtest::waitBudget(5000));
        QCOMPARE(top<PlaylistSelectionBottomSheet>()->playlists().size(), 1);
        {
            // The rows stand on the sheet's panel, as its header does, in any theme.
            PlaylistSelectionBottomSheet *sheet = top<PlaylistSelectionBottomSheet>();
            QWidget *panel = sheet->parentWidget();
            auto *row = sheet->findChild<QAbstractButton *>(QStringLiteral("playlistRow_7"));
            QVERIFY(panel && row);
            const QImage shown = panel->grab().toImage();
            const qreal dpr = shown.devicePixelRatio();
            const auto at = [&](QWidget *w, QPoint p) { return shown.pixelColor((w->mapTo(panel, p) * dpr)); };
            QCOMPARE(at(row, QPoint(row->width() - 4, row->height() / 2)), at(sheet, QPoint(sheet->width() - 4, 20)));
        }
        Q_EMIT top<PlaylistSelectionBottomSheet>()->chosen(7);
        QVERIFY(finished.wait(vhtest::waitBudget(8000)));
        QCOMPARE(sim->libraryState().playlists.first().paths, QStringList{song(2).path});
        QCOMPARE(screen->lastMessage(), S::of(screen).addedToPlaylistSuccess(song(2).title));

        QVERIFY(connectWebSocket());
        connection->setState(rig.player(), false, false, false);
        const qsizetype frames = sim->webSocketMessages().size();
        QVERIFY(runCommand([this] { runDetached(screen->_addToSpecificPlaylist(libraryModel(4), 7), QStringLiteral("test")); }));
        QTRY_VERIFY_WITH_TIMEOUT(!sim->webSocketMessages().mid(frames).filter(song(4).path).isEmpty(), vhtest::waitBudget(5000));
        const QStringList sent = sim->webSocketMessages().mid(frames).filter(song(4).path);
        QVERIFY2(!sent.filter(QStringLiteral("add_playlist")).isEmpty(), qPrintable(sent.join(u'\n')));
    }

    // The details of an app track carry its artwork; rows follow the song; a long path wraps.
    void detailSheet()
    {
        ThirdPartyMusicInfo info;
        info.title = QStringLiteral("Night Drive");
        info.artist = QStringLiteral("Lumen");
        info.format = QStringLiteral("FLAC");
        info.durationMs = 185000;
        info.artworkUrl = QStringLiteral("http://127.0.0.1:9/cover.png");
        info.songPath = QStringLiteral("/storage/usb/Music/Lumen - Night Drive (Extended Mix).flac");
        MusicProviderTestAccess::clearCurrentMusic(*music);
        MusicProviderTestAccess::setThirdParty(*music, info);
        std::optional<QString> artwork;
        const MusicModel built = screen->_buildOptionsSong(&artwork);
        QCOMPARE(artwork, info.artworkUrl);
        QCOMPARE(built.path(), *info.songPath);
        screen->_handleMusicOption(QStringLiteral("show_details"), built);
        QTRY_VERIFY_WITH_TIMEOUT(top<NowPlayingMusicDetailSheet>() != nullptr, vhtest::waitBudget(3000));
        NowPlayingMusicDetailSheet *sheet = top<NowPlayingMusicDetailSheet>();
        QCOMPARE(sheet->coverUrl(), info.artworkUrl);
        QCOMPARE(NowPlayingMusicDetailSheet::formatTag(built), QStringLiteral("flac"));
        const S &s = S::of(sheet);
        const QList<QPair<QString, QString>> rows = NowPlayingMusicDetailSheet::rowsFor(sheet, built);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0), qMakePair(s.neteaseAlbumLabel(), s.unknownAlbum()));
        QCOMPARE(rows.at(3), qMakePair(s.labelDuration(), QStringLiteral("03:05")));
        QCOMPARE(rows.at(4).second, *info.songPath);
        QVERIFY(info.songPath->size() > 50);
        auto *path = sheet->findChild<ClampedTextLabel *>(QStringLiteral("now-playing-detail-value-4"));
        QVERIFY(path);
        QVERIFY(path->linesFor(200).size() >= 2);
        QVERIFY(path->linesFor(60).size() == 3);
        QVERIFY(path->linesFor(60).last().endsWith(QChar(0x2026)));
        // A value of 50 characters or fewer stays on one line.
        QCOMPARE(NowPlayingMusicDetailSheet::maxLinesFor(QString(50, u'a')), 1);
        QCOMPARE(NowPlayingMusicDetailSheet::maxLinesFor(QString(51, u'a')), 3);
        // Without a duration the row is left out.
        QCOMPARE(NowPlayingMusicDetailSheet::rowsFor(sheet, MusicModel(QStringLiteral("x"), QStringLiteral("/p"))).size(), 4);
    }
};

VH_TEST_CLASS(NowPlayingOptionsTest)
#include "now_playing_options_test.moc"
