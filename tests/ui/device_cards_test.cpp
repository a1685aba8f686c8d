/*
 * Exercises the Device tab's cards in two ways: pure functions with fixed inputs, and whole user
 * walks through a tab rig talking to simulated players on loopback. Before each test, init starts
 * three simulators and fills the leader's room with peers; cleanup stops them, so a test may
 * change simulator state freely. The slots run coroutine bodies that saved-device loading,
 * connecting and waiting for the card must precede, because the cards appear asynchronously.
 * Checks then compare what the widgets show with what the simulator received, counting requests
 * from a baseline taken just before the action.
 */
#include "device_tab_support.h"

#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device/device_card_dac.h"
#include "screens/device/device_card_host.h"
#include "screens/device/device_card_slider.h"
#include "screens/device/device_now_playing_cover.h"
#include "screens/device/device_now_playing_text.h"
#include "screens/device/device_card_player.h"
#include "screens/device/device_list_model.h"
#include "screens/device/multi_room_group_card.h"
#include "screens/device/multi_room_prototype_device.h"
#include "screens/device/multi_room_sheet.h"
#include "screens/shell/back_key_dispatcher.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/player/horizontal_volume_control.h"
#include "providers/multi_room_provider.h"
#include "support/coro_test.h"

#include "device_simulator.h"
#include "sim_multiroom_routes.h"
#include "sim_settings_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QSlider>

using namespace devicetab;
using namespace std::chrono_literals;
using devicesim::SimMultiRoom;

namespace {

// Each player has its own loopback host, so several can run at once and be told apart by address
// alone. No simulator is started on the last one: Garage exists as an entry in the leader's peer
// list.
const QString kLeader = QStringLiteral("127.0.124.10");
const QString kKitchen = QStringLiteral("127.0.124.11");
const QString kStudy = QStringLiteral("127.0.124.12");
const QString kGarage = QStringLiteral("127.0.124.13");

// Returns a running simulator owned by the caller. A failed start ends the whole test process
// through qFatal, so callers need no null check, and a busy address is reported at once and not
// later as a timeout in some card test.
std::unique_ptr<devicesim::DeviceSimulator> startSim(const QString &host, const QString &sn, const QString &name)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.sn = sn;
    config.name = name;
    config.model = QStringLiteral("CORVI-R4");
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    QString error;
    if (!sim->start(&error))
        qFatal("simulator: %s", qPrintable(error));
    return sim;
}

// Fills in the descriptive fields and leaves the rest at their defaults; init afterwards sets the
// simulator pointer or the protocol version on the entries that need one.
SimMultiRoom::Peer peer(const QString &id, const QString &name, const QString &host, int volume)
{
    SimMultiRoom::Peer p;
    p.deviceId = id;
    p.name = name;
    p.host = host;
    p.volumePercent = volume;
    return p;
}

// Counts the volume commands the simulator has recorded so far. The record grows through a test,
// so callers take a count first and compare with it afterwards. std::as_const keeps the range loop
// from detaching the Qt container.
int changeVolumeCommands(devicesim::DeviceSimulator &sim)
{
    int n = 0;
    for (const QString &op : std::as_const(sim.settings().operates))
        n += op.contains(QLatin1String("changeVolume")) ? 1 : 0;
    return n;
}

// A press, a move and a release on a slider, in its own coordinates.
void dragSlider(QWidget *slider, double fromRatio, double toRatio)
{
    const int y = slider->height() / 2;
    // Maps a ratio to an x position with 7 pixels left free at both ends. On a slider 214 pixels
    // wide the usable span is 200, so 0.2 lands at 47 and 0.1 at 27.
    const auto at = [slider](double ratio) { return 7 + int(ratio * (slider->width() - 14)); };
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(at(fromRatio), y));
    // The move is built by hand so that it carries the left button as held, with no button as its
    // cause, which is how Qt describes a drag. Without the held button a widget may take it for
    // plain hovering. sendEvent delivers it before the release is made.
    QMouseEvent move(QEvent::MouseMove, QPointF(at(toRatio), y), slider->mapToGlobal(QPointF(at(toRatio), y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(at(toRatio), y));
}

// Waits for the sheet's discovery to end. A discovery that the loaded machine let run out shows
// its message with Retry, as the user would see it: that is said in the log and retried.
QCoro::Task<bool> settleSheet(QPointer<MultiRoomPrototypeSheetDialog> sheet)
{
    // At most three rounds, each waiting up to five seconds. The result is false when a wait runs
    // out, when the sheet is gone, when there is a message but no Retry, or when the third round
    // also ends with a message.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A sheet that has been destroyed also ends the wait, since the QPointer turns null; the
        // next line tells that case from a finished discovery. The pointer is a by-value
        // parameter, so it lives in the coroutine frame across the suspension.
        const bool ended = co_await waitFor([&] { return !sheet || !sheet->isDiscovering(); }, 5000);
        if (!ended || !sheet)
            co_return false;
        // Success means that discovery ended without leaving a message; an ended discovery alone
        // is not enough.
        if (!sheet->message())
            co_return true;
        qWarning("multi-room discovery answered \"%s\"; retrying", qPrintable(*sheet->message()));
        if (!sheet->retryButton())
            co_return false;
        sheet->retryButton()->click();
    }
    co_return false;
}

} // namespace

// The Device tab's cards and room linking: the volume scales, the DAC texts and its drag, the
// now-playing texts and covers, then the player card and the room-link sheet and group card
// against simulated players (a leader and two members on loopback).
class DeviceCardsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_leader;
    // The leader's peer list holds raw pointers to this simulator and to the Study one, so both
    // must stay alive while the leader can use them.
    std::unique_ptr<devicesim::DeviceSimulator> m_kitchen;
    std::unique_ptr<devicesim::DeviceSimulator> m_study;

private Q_SLOTS:
    // The expected labels and toasts are written in English, so the language is fixed before any
    // card is built.
    void initTestCase() { S::activate(QStringLiteral("en")); }
    void init()
    {
        // Saved devices and the shared HTTP client outlast a single test. Both are reset here so
        // that an earlier test's device cannot be picked up by the next one.
        cleanPreferences();
        DeviceClients::instance().http().clearMdnsDevice();
        m_leader = startSim(kLeader, QStringLiteral("LR-1"), QStringLiteral("Living Room"));
        m_kitchen = startSim(kKitchen, QStringLiteral("K-1"), QStringLiteral("Kitchen"));
        m_study = startSim(kStudy, QStringLiteral("S-1"), QStringLiteral("Study"));
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        // The order matters: the lines below address these entries by index, and the tests expect
        // Kitchen before Study in the candidate list and in the group card's rows.
        room.peers = {peer(QStringLiteral("K-1"), QStringLiteral("Kitchen"), kKitchen, 38), peer(QStringLiteral("S-1"), QStringLiteral("Study"), kStudy, 61),
                      peer(QStringLiteral("OLD-1"), QStringLiteral("Garage"), kGarage, 50)};
        // Ties the first two entries to real simulators. Garage gets none, and its protocol
        // version is set to 5, which the room-link walk relies on to see it left out of the
        // candidates.
        room.peers[0].simulator = m_kitchen.get();
        room.peers[1].simulator = m_study.get();
        room.peers[2].protocolVersion = 5;
        // Differs from the volumes of all three peers, so a slider that falls back to the group
        // volume can be told from one that shows a peer's own.
        room.groupVolumePercent = 53;
    }
    void cleanup()
    {
        // The leader goes first because it holds the raw pointers; resetting a member before it
        // would leave a dangling pointer in a live simulator.
        m_leader.reset();
        m_kitchen.reset();
        m_study.reset();
    }

    // The rows pair both scales with a valid limit, no limit and a limit that is not a number. A
    // null string stands for no limit.
    void volumeRange_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        // The raw scale is the dB scale moved up by 64. A limit of -20 dB therefore gives a top of
        // -20 + 64 = 44 on the raw scale, while the dB scale runs from -64 to -20.
        QTest::newRow("raw, -20 dB") << true << QStringLiteral("-20") << 0.0 << 44.0;
        QTest::newRow("dB, -20 dB") << false << QStringLiteral("-20") << -64.0 << -20.0;
        QTest::newRow("raw, none") << true << QString() << 0.0 << 64.0;
        QTest::newRow("dB, none") << false << QString() << -64.0 << 0.0;
        // Text that cannot be read as a number has to behave like no limit, leaving the full range
        // of 0 to 64 or -64 to 0.
        QTest::newRow("raw, unparsable") << true << QStringLiteral("loud") << 0.0 << 64.0;
        QTest::newRow("dB, unparsable") << false << QStringLiteral("loud") << -64.0 << 0.0;
    }
    void volumeRange()
    {
        QFETCH(bool, raw);
        QFETCH(QString, limit);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        // The test table cannot hold an absent value directly, so the null string is turned into
        // nullopt here. The test is isNull, not isEmpty, so an empty but non-null string would be
        // passed on as a limit.
        const auto range = DevicePlayerCard::_volumeRange(raw, limit.isNull() ? std::nullopt : std::optional<QString>(limit));
        QCOMPARE(range.lowest, lowest);
        QCOMPARE(range.highest, highest);
    }

    void dacTexts()
    {
        // The labels fit a straight scale of 0.6 dB per percent above -60, rounded to whole dB: 1
        // percent is -59.4 and reads -59, 99 percent is -0.6 and reads -1. At 0.84 the value is
        // -59.496, just on the -59 side of the rounding edge. Values outside 0 to 100 are held at
        // the ends, so -5 reads as 0 percent and 130 as 100.
        for (const auto &[percent, label] : {std::pair{0.0, "-60 dB"}, {1.0, "-59 dB"}, {50.0, "-30 dB"}, {99.0, "-1 dB"}, {100.0, "0 dB"},
                                             {-5.0, "-60 dB"}, {130.0, "0 dB"}, {0.84, "-59 dB"}})
            QCOMPARE(DeviceDacCard::_formatDacVolumeDbLabel(percent), QString::fromLatin1(label));
        ServiceInfo alias{.name = QStringLiteral("DAC-R6 Desk"), .model = QStringLiteral("DAC-R6")};
        // The alias has spaces around it and differs from the plain name, so the check shows both
        // that the alias wins and that it is trimmed.
        alias.attributes = {{QStringLiteral("dacDisplayAlias"), QStringLiteral("  Desk DAC ")}, {QStringLiteral("dacModelName"), QStringLiteral("DAC R6")}};
        QCOMPARE(DeviceDacCard::_dacDisplayName(alias), QStringLiteral("Desk DAC"));
        QCOMPARE(DeviceDacCard::_dacModelName(alias), std::optional<QString>(QStringLiteral("DAC R6")));
        // A name of spaces counts as no name, which leads to the generic "DAC"; with no model
        // attribute the model name is absent, not an empty string.
        ServiceInfo bare{.name = QStringLiteral("  ")};
        QCOMPARE(DeviceDacCard::_dacDisplayName(bare), QStringLiteral("DAC"));
        QCOMPARE(DeviceDacCard::_dacModelName(bare), std::nullopt);
    }

    void nowPlayingTextsAndCovers()
    {
        MusicModel::Overrides o;
        // The artist is blanked to force the fallback, while the title stays, so the two fields
        // are seen to be decided separately.
        o.artist = QString();
        o.coverArt = QStringLiteral("covers/blue.jpg");
        MusicModel song = MusicModel(QStringLiteral("Blue"), QStringLiteral("/music/blue.flac")).copyWith(o);
        DeviceNowPlayingText text = DeviceNowPlayingText::of(song, nullptr, QStringLiteral("Unknown Song"), QStringLiteral("Unknown Artist"));
        QCOMPARE(text.title, QStringLiteral("Blue"));
        // Pins the exact fallback text that comes back, which differs from the one passed in; the
        // title check for the missing song below does the same.
        QCOMPARE(text.artist, QStringLiteral("未知艺术家"));
        QVERIFY(text.artistIsFallback);
        auto info = std::make_shared<ThirdPartyMusicInfo>();
        // Here album artist is the sole text supplied, so it has to stand in for the artist while
        // the title still falls back.
        info->albumArtist = QStringLiteral("Band");
        text = DeviceNowPlayingText::of(std::nullopt, info, QStringLiteral("Unknown Song"), QStringLiteral("Unknown Artist"));
        QCOMPARE(text.title, QStringLiteral("未知歌曲"));
        QCOMPARE(text.artist, QStringLiteral("Band"));
        QVERIFY(!DeviceNowPlayingText::of(std::nullopt, nullptr, {}, {}).present);

        // The same title always gets the same default; no title gets the no-title picture.
        QCOMPARE(deviceDefaultCoverFor(QStringLiteral("Blue")), deviceDefaultCoverFor(QStringLiteral("Blue")));
        // Checks the prefix alone, since which numbered picture a title gets is a detail the test
        // leaves open.
        QVERIFY(deviceDefaultCoverFor(QStringLiteral("Blue")).startsWith(QLatin1String("assets/images/icon_single_")));
        QCOMPARE(deviceDefaultCoverFor(QString()), QStringLiteral("assets/images/icon_zuiinbofang_moren.png"));

        // Only a thumbnail: the thumbnail, trimmed. A data URI: its bytes after the comma.
        ThirdPartyMusicInfo netease;
        // An address made of spaces must count as missing; otherwise it would be chosen ahead of
        // the thumbnail and no cover could load.
        netease.artworkUrl = QStringLiteral("  ");
        netease.artworkThumbnailUrl = QStringLiteral(" http://127.0.124.10:5000/thumb.jpg ");
        QCOMPARE(devicePreferredThirdPartyArtwork(&netease), std::optional<QString>(QStringLiteral("http://127.0.124.10:5000/thumb.jpg")));
        ThirdPartyMusicInfo inline_;
        // The payload is encoded here from known bytes, so the comparison below proves that the
        // data was decoded and not just cut out of the address.
        inline_.artworkUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("PNGDATA").toBase64());
        const QList<ArtworkResolver::Source> sources = deviceNowPlayingCoverSources(nullptr, std::nullopt, &inline_);
        QCOMPARE(sources.size(), 1);
        QCOMPARE(sources[0].kind, ArtworkResolver::Source::Kind::bytes);
        QCOMPARE(sources[0].bytes, QByteArray("PNGDATA"));
        // Local file, then the device's cover address, in that order.
        o.localPath = QStringLiteral("/music/blue.jpg");
        // The same overrides are applied again, so the cover address set earlier is still there
        // and the song now has both sources. The file must come first in the chain.
        song = song.copyWith(o);
        const QList<ArtworkResolver::Source> chain = deviceNowPlayingCoverSources(nullptr, song, nullptr);
        QVERIFY(!chain.isEmpty());
        QCOMPARE(chain[0].kind, ArtworkResolver::Source::Kind::file);
        QCOMPARE(chain[0].location, QStringLiteral("/music/blue.jpg"));
    }

    void dacDragSendsOnceAtItsEnd() { VH_RUN_CORO(dacDragBody()); }
    // The lambda is not a coroutine itself: it calls a member coroutine, whose own frame keeps the
    // this pointer. Nothing after the first suspension depends on the lambda's capture. The
    // room-link walk passes the largest number, having the most steps to wait for.
    void playerCard() { ::vhtest::runCoro([this]() -> QCoro::Task<> { return playerCardBody(); }, 60000); }
    void playerCardTakesTheTheme() { ::vhtest::runCoro([this]() -> QCoro::Task<> { return playerCardThemeBody(); }, 60000); }
    void roomLink() { ::vhtest::runCoro([this]() -> QCoro::Task<> { return roomLinkBody(); }, 90000); }
    void memberVolumeFallsBack() { ::vhtest::runCoro([this]() -> QCoro::Task<> { return memberVolumeBody(); }, 60000); }
    void roomLinkSheetKeepsTheTab() { ::vhtest::runCoro([this]() -> QCoro::Task<> { return sheetKeepsTabBody(); }, 60000); }

private:
    // A DAC that is linked but has no control session: every change fails, so each one that is
    // sent shows exactly one failure toast.
    QCoro::Task<> dacDragBody()
    {
        QWidget window;
        window.resize(402, 300);
        DacDeviceProvider dac;
        const ServiceInfo entry{.name = QStringLiteral("DAC-R6 Desk"), .address = QStringLiteral("127.0.124.20"), .port = 80,
                                .model = QStringLiteral("DAC-R6"), .sn = QStringLiteral("DAC-1")};
        dac.setState(true, entry, true);
        // The window is the card's parent and deletes it, so there is no delete here.
        auto *card = new DeviceDacCard(entry, &dac, true, &window);
        card->setGeometry(0, 0, 402, 200);
        window.show();
        // The press positions below are taken from the slider's width and height, which are
        // settled once the window has been shown and laid out.
        VH_CO_VERIFY(QTest::qWaitForWindowExposed(&window));
        VH_CO_COMPARE(card->volumeLabel(), DeviceDacCard::_formatDacVolumeDbLabel(dac.volumePercent()));
        VH_CO_COMPARE(card->statusText(), QStringLiteral("Connected"));

        QSlider *slider = card->slider();
        const int y = slider->height() / 2;
        // The value that came from the DAC, kept so that the end of the test can show the slider
        // returning to it after the failed change.
        const int reported = slider->value();
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, y));
        VH_CO_VERIFY(card->isDragging());
        // sliderPosition is where the thumb stands during a drag; value can lag behind it when a
        // slider does not track. Being below the reported value shows that the press itself moved
        // the thumb to the pointer.
        const int during = slider->sliderPosition();
        VH_CO_VERIFY(during < reported);
        // The DAC notifies meanwhile: the thumb stays with the finger and nothing is sent.
        dac.setPlayback(dac.playback());
        VH_CO_COMPARE(slider->sliderPosition(), during);
        VH_CO_COMPARE(card->volumeLabel(), DeviceDacCard::_formatDacVolumeDbLabel(during));
        // Goes from a quarter to a fifth of the width, for instance from x 100 to x 80 on a 400
        // pixel slider, so the drag really changes the position before the release.
        QMouseEvent move(QEvent::MouseMove, QPointF(slider->width() / 5, y), slider->mapToGlobal(QPointF(slider->width() / 5, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
        // Gives a change sent too early time to fail and show its toast. Without the pause the
        // zero count would prove nothing.
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(int(toasts(&window).size()), 0);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 5, y));
        VH_CO_VERIFY(!card->isDragging());
        // Sent once, at the end: one failure toast; the DAC's own volume shows again.
        VH_CO_VERIFY(co_await waitFor([&] { return toasts(&window).size() == 1; }));
        // The wait above ends as soon as one toast is there. This extra pause lets a second send
        // show itself before the count is checked again.
        co_await QCoro::sleepFor(150ms);
        VH_CO_COMPARE(int(toasts(&window).size()), 1);
        VH_CO_COMPARE(toasts(&window).first(), QStringLiteral("DAC volume control failed"));
        VH_CO_COMPARE(slider->value(), reported);

        card->muteButton()->click();
        VH_CO_VERIFY(co_await waitFor([&] { return toasts(&window).contains(QStringLiteral("DAC mute control failed")); }));
        // A failed mute must leave the DAC's state as it was, not flip it ahead of the answer.
        VH_CO_VERIFY(!dac.isMuted());
        // While a connection is being made both controls must refuse input; the checks follow
        // directly, so the card has to react to the change synchronously.
        dac.setConnecting(true);
        VH_CO_VERIFY(!card->muteButton()->isEnabled());
        VH_CO_VERIFY(!card->slider()->isEnabled());
    }

    // The card is made before it stands under the app's theme: once it shows, it is drawn in that
    // theme (in the white one, not the dark default's light-on-dark colours).
    QCoro::Task<> playerCardThemeBody()
    {
        DeviceTabRig rig{AppTheme::white};
        rig.saveRecent({record(QStringLiteral("Living Room"), kLeader, 5000, QStringLiteral("LR-1"))});
        // The same order is used in all the walks: save the record, load it into the tab, then
        // connect to that player.
        co_await rig.state()->_loadManagedDevices();
        co_await rig.state()->_connectToDevice(player(kLeader, QStringLiteral("LR-1"), QStringLiteral("Living Room")));
        DeviceCardHost *cards = rig.screen()->cards();
        // Waits for visibility and not just existence, because the card takes up the theme when it
        // is shown.
        VH_CO_VERIFY(co_await waitFor([&] { return cards->playerCard() && cards->playerCard()->isVisible(); }, 8000));
        // The palette is looked up from the card itself, so the check covers both the theme that
        // reaches it and the colour it paints with.
        const ThemePalette p = ThemePalette::of(cards->playerCard());
        VH_CO_VERIFY(p.isWhite);
        VH_CO_COMPARE(cards->playerCard()->backgroundColor(), p.surfaceAlt);
    }

    // The leader's card: the raw scale up to its limit, a wheel step sent as one command, a
    // locked volume refused once per press, and the settings page re-reading the audio state.
    QCoro::Task<> playerCardBody()
    {
        // A reference into the leader's simulator: changes made through it, here and later, reach
        // the app when it next reads the settings or audio status.
        devicesim::SimSettings &audio = m_leader->settings();
        // With this mode the card uses the raw scale, so the -20 dB limit becomes a maximum of 44
        // and a volume of 30 is shown as plain "30".
        audio.groups["audio"]["volume_show_mode"] = 1;
        audio.maxVolumeLimit = -20;
        audio.volume = 30;
        DeviceTabRig rig;
        QStringList settingsPages;
        std::function<void()> closeSettings;
        // Replaces opening the real page: it notes which player was asked for and keeps the close
        // callback, so the test decides when the page counts as closed.
        DeviceScreenHooks::openPlayerSettings() = [&](QWidget *, const ServiceInfo &device, std::function<void()> onClosed) {
            settingsPages.append(device.address);
            closeSettings = std::move(onClosed);
        };
        rig.saveRecent({record(QStringLiteral("Living Room"), kLeader, 5000, QStringLiteral("LR-1"))});
        co_await rig.state()->_loadManagedDevices();
        co_await rig.state()->_connectToDevice(player(kLeader, QStringLiteral("LR-1"), QStringLiteral("Living Room")));
        DeviceCardHost *cards = rig.screen()->cards();
        VH_CO_VERIFY(co_await waitFor([&] { return cards->playerCard() != nullptr; }, 8000));
        co_await rig.settings.refreshSettings();
        co_await rig.settings.requestAudioStatus();
        DevicePlayerCard *card = cards->playerCard();
        VH_CO_VERIFY(card);
        // The card first shows a disabled volume and gets its scale when the audio state arrives,
        // so both conditions are awaited before the exact values are compared.
        VH_CO_VERIFY(co_await waitFor([&] { return !card->showsDisabledVolume() && card->volumeControl()->style().maxValue == 44.0; }, 5000));
        VH_CO_COMPARE(card->volumeControl()->style().minValue, 0.0);
        VH_CO_COMPARE(card->volumeControl()->value(), 30.0);
        VH_CO_COMPARE(card->volumeLabel(), QStringLiteral("30"));
        VH_CO_COMPARE(card->linkButton()->text(), QStringLiteral("Link Living Room"));

        // The wheel steps one unit down: one command.
        const int before = changeVolumeCommands(*m_leader);
        HorizontalVolumeControl *volume = card->volumeControl();
        const QPointF centre = volume->trackArea().center();
        // An angle delta of -120 is one notch of an ordinary wheel towards the user, which should
        // take the volume from 30 to 29.
        QWheelEvent wheel(centre, volume->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(volume, &wheel);
        // The test asks for exactly one more command, so a notch that was sent twice in quick
        // succession would not pass for a single one.
        VH_CO_VERIFY(co_await waitFor([&] { return changeVolumeCommands(*m_leader) == before + 1; }));
        VH_CO_COMPARE(m_leader->settings().volume, 29);

        // Passthrough: each press shows the refusal once however long it lasts, and sends nothing.
        audio.isAudioDirect = true;
        // The flag was changed in the simulator alone. Both reads are needed before the app knows
        // of the lock, and the check after them confirms it before the presses start.
        co_await rig.settings.refreshSettings();
        co_await rig.settings.requestAudioStatus();
        VH_CO_VERIFY(!rig.settings.checkCanAdjustVolumeSync().canAdjust);
        const int locked = changeVolumeCommands(*m_leader);
        const int toastsBefore = int(toasts(rig.window.get()).size());
        for (int press = 1; press <= 2; ++press) {
            // A press, a move and a release make three chances to complain. The count is compared
            // without waiting, so the refusal has to appear during the gesture, and it must rise
            // by one, not three.
            dragSlider(volume, 0.2, 0.1);
            VH_CO_COMPARE(int(toasts(rig.window.get()).size()), toastsBefore + press);
        }
        VH_CO_COMPARE(changeVolumeCommands(*m_leader), locked);

        // The settings page: opened for this player; once closed the audio state is read again.
        card->settingsButton()->click();
        VH_CO_COMPARE(settingsPages, QStringList{kLeader});
        // Taken before the close callback runs. The wait then accepts any higher count, since
        // other readings of the audio status may fall in the same moment.
        const qsizetype reads = m_leader->requests(QStringLiteral("/settings/audio/status")).size();
        closeSettings();
        VH_CO_VERIFY(co_await waitFor([&] { return m_leader->requests(QStringLiteral("/settings/audio/status")).size() > reads; }));
    }

    // Room linking end to end: create a group of two, move the group volume, edit it (a faulty
    // member is dropped, a refused save keeps the sheet), then dissolve it.
    QCoro::Task<> roomLinkBody()
    {
        // Declared before the rig, so it is destroyed after it: the window is handed this object's
        // address and must not outlive it.
        MultiRoomProvider multiRoom;
        MultiRoomProvider::Timings t = multiRoom.timings();
        // Ten minutes is far longer than the test, so no periodic poll can change the state
        // between two checks. The two pauses after it are cut short to keep the walk quick.
        t.poll = 10min;
        t.discoverySettle = 50ms;
        t.confirmationPause = 100ms;
        multiRoom.setTimings(t);
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        DeviceTabRig rig;
        // Published before attach is called, so the provider is already in the window's scope when
        // the cards are attached; connectLeader keeps the same order.
        AppScope::publish(rig.window.get(), &multiRoom);
        // Toasts last two seconds: a loaded machine can take longer to reach a check, so every
        // toast shown during the walk is recorded.
        ToastWatch shown(rig.window.get());
        DeviceCardHost *cards = rig.screen()->cards();
        cards->attach();
        rig.saveRecent({record(QStringLiteral("Living Room"), kLeader, 5000, QStringLiteral("LR-1")),
                        record(QStringLiteral("Kitchen"), kKitchen, 5000, QStringLiteral("K-1")),
                        record(QStringLiteral("Study"), kStudy, 5000, QStringLiteral("S-1"))});
        co_await rig.state()->_loadManagedDevices();
        co_await rig.state()->_connectToDevice(player(kLeader, QStringLiteral("LR-1"), QStringLiteral("Living Room")));
        VH_CO_VERIFY(co_await waitFor([&] { return cards->playerCard() != nullptr && multiRoom.deviceIp() == kLeader; }, 8000));
        // The baseline for the list: it drops to one row once two devices are linked and must be
        // back at three after the group is dissolved.
        VH_CO_COMPARE(rig.screen()->model()->rowCount(), 3);

        // Create: the device itself and the old-firmware player are not offered.
        cards->playerCard()->linkButton()->click();
        // A QPointer, since the sheet destroys itself on success; the pointer turning null is how
        // the walk sees that it has closed.
        QPointer<MultiRoomPrototypeSheetDialog> sheet = cards->sheet();
        VH_CO_VERIFY(sheet);
        VH_CO_COMPARE(sheet->mode(), MultiRoomPrototypeSheetMode::create);
        VH_CO_VERIFY(co_await settleSheet(sheet));
        QStringList offered;
        for (const MultiRoomPrototypeDevice &d : sheet->candidates())
            offered.append(d.name);
        VH_CO_COMPARE(offered, (QStringList{QStringLiteral("Kitchen"), QStringLiteral("Study")}));
        // With nothing selected there is no group to make, so confirming must be blocked.
        VH_CO_VERIFY(!sheet->confirmButton()->isEnabled());
        {
            // The available devices lie on the sheet's card: the gap above a row is the card's
            // colour, not the window's near-white.
            QAbstractButton *row = sheet->candidateRows().value(0);
            const QImage shot = sheet->grab().toImage();
            // The point is in widget units while the image is in device pixels, hence the
            // multiplication: a point at (150, 1) becomes (300, 2) on a display with a ratio of 2.
            // The y of 1 keeps it near the row's top edge, in the gap.
            const QPoint gap = row->mapTo(sheet.data(), QPoint(row->width() / 2, 1)) * shot.devicePixelRatio();
            const QColor card = ThemePalette::of(sheet.data()).card;
            const QColor seen = shot.pixelColor(gap);
            // Compares lightness on its 0 to 255 scale with a margin of 40, leaving room for
            // blending while still telling the card's colour from near-white.
            VH_CO_VERIFY2(qAbs(seen.lightness() - card.lightness()) < 40,
                          qPrintable(QStringLiteral("%1 on %2").arg(seen.name(), card.name())));
        }
        sheet->candidateRows().value(0)->click();
        sheet->candidateRows().value(1)->click();
        VH_CO_COMPARE(sheet->selection(), (QStringList{QStringLiteral("K-1"), QStringLiteral("S-1")}));
        // Slows the leader's answer so that the busy state lasts. It has to be set before the
        // click; the checks after the click run without a suspension in between.
        room.applyDelayMs = 300;
        sheet->confirmButton()->click();
        VH_CO_VERIFY(sheet->isBusy());
        VH_CO_COMPARE(sheet->confirmText(), QStringLiteral("Connecting devices…"));
        VH_CO_VERIFY(!sheet->candidateRows().value(0)->isEnabled());
        // A close asked for while the group is being made must be refused, or the sheet would
        // vanish before the result is known.
        VH_CO_VERIFY(!sheet->requestClose());
        VH_CO_VERIFY(co_await waitFor([&] { return !sheet && cards->groupCard() != nullptr; }, 8000));
        VH_CO_VERIFY(co_await waitFor([&] { return shown.seen.contains(QStringLiteral("Synchronized playback started")); }));
        MultiRoomPrototypeGroupCard *group = cards->groupCard();
        VH_CO_COMPARE(group->pillText(), QStringLiteral("2 linked"));
        // The linked devices leave the list.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.screen()->model()->rowCount() == 1; }));

        // The group slider moves the members by the same step at once, and is sent once.
        group->expandButton()->click();
        VH_CO_VERIFY(co_await waitFor([&] { return cards->groupCard() && cards->groupCard()->memberVolumes().size() == 2; }));
        // Fetched again after the wait, because the pointer taken before expanding may belong to a
        // card that has since been replaced.
        group = cards->groupCard();
        const int kitchenBefore = group->memberVolumes()[0]->valueDb();
        const int groupBefore = group->groupVolume()->valueDb();
        const qsizetype volumeRequests = m_leader->requests(QStringLiteral("/multiroom/volume")).size();
        group->groupVolume()->slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // The step is measured from the slider instead of written as a number, so the test holds
        // for any page step. If the group goes up by 5, Kitchen must go up by 5 from its own
        // value.
        const int step = group->groupVolume()->slider()->value() - groupBefore;
        VH_CO_VERIFY(step > 0);
        VH_CO_VERIFY(co_await waitFor([&] {
            return cards->groupCard() && cards->groupCard()->memberVolumes().value(0)
                   && cards->groupCard()->memberVolumes()[0]->valueDb() == kitchenBefore + step;
        }));
        // The baseline was taken before the slider moved, so this allows one group request for the
        // whole step, however many member sliders moved along with it.
        VH_CO_VERIFY(co_await waitFor([&] { return m_leader->requests(QStringLiteral("/multiroom/volume")).size() == volumeRequests + 1; }));

        // Edit: Study reports a fault, so it is neither offered nor kept; a refused save keeps the sheet.
        room.applyDelayMs = 0;
        room.peer(QStringLiteral("S-1"))->lastError = QStringLiteral("unreachable");
        // A discovery already under way may still carry the old answer: let one see the fault first.
        auto studyFaulty = [&] {
            // The answer is false while there is no state yet, and also when Study is not among
            // the peers, so the loop below goes on in both cases.
            if (multiRoom.state())
                for (const MultiRoomPeer &p : multiRoom.state()->peers)
                    if (p.deviceId == QStringLiteral("S-1"))
                        return !p.lastError.isEmpty();
            return false;
        };
        // Stops at the first discovery that carries the fault and gives up after 20; the check
        // that follows turns giving up into a clear failure here, before the sheet is opened.
        for (int attempt = 0; attempt < 20 && !studyFaulty(); ++attempt)
            co_await multiRoom.discoverPeers();
        VH_CO_VERIFY(studyFaulty());
        cards->groupCard()->linkButton()->click();
        sheet = cards->sheet();
        VH_CO_VERIFY(sheet);
        VH_CO_COMPARE(sheet->mode(), MultiRoomPrototypeSheetMode::edit);
        VH_CO_VERIFY(co_await settleSheet(sheet));
        VH_CO_COMPARE(sheet->candidates().size(), 1);
        // Study was linked until now, so the selection shrinking to Kitchen shows that the faulty
        // member was dropped from it and not just hidden from the list.
        VH_CO_COMPARE(sheet->selection(), QStringList{QStringLiteral("K-1")});
        // Makes the leader turn down the next save. The sheet must then stay open with its
        // selection unchanged, so that the user can try again.
        room.refusals.insert(QStringLiteral("/multiroom/members"), QStringLiteral("busy"));
        // A second watch that starts here, so the refusal cannot be confused with a toast shown
        // earlier in the walk.
        ToastWatch refusal(rig.window.get());
        VH_CO_VERIFY(co_await waitFor([&] { return sheet && sheet->confirmButton()->isEnabled(); }, 5000));
        sheet->confirmButton()->click();
        VH_CO_VERIFY(co_await waitFor([&] { return sheet && !sheet->isBusy(); }, 8000));
        VH_CO_VERIFY(co_await waitFor([&] { return refusal.seen.contains(QStringLiteral("Unable to update linked devices")); }));
        VH_CO_COMPARE(sheet->selection(), QStringList{QStringLiteral("K-1")});
        // The refusal would otherwise apply to the second save as well.
        room.refusals.clear();
        // Serves the failure text below, which reports how many saves were sent after this point.
        const qsizetype saves = m_leader->requests(QStringLiteral("/multiroom/members")).size();
        sheet->confirmButton()->click();
        // When the save does not close the sheet, say what the app and the player saw.
        VH_CO_VERIFY2(co_await waitFor([&] { return !sheet; }, 8000),
                      qPrintable(QStringLiteral("sheet still open: busy %1, saves sent %2, bound %3, linked %4, editable %5, selected %6")
                                     .arg(sheet && sheet->isBusy())
                                     .arg(m_leader->requests(QStringLiteral("/multiroom/members")).size() - saves)
                                     .arg(multiRoom.deviceIp().value_or(QStringLiteral("none")))
                                     .arg(multiRoom.isLinked())
                                     .arg(multiRoom.canEditMembers())
                                     .arg(multiRoom.selectedPeerIds().join(QLatin1Char(',')))));
        VH_CO_VERIFY(co_await waitFor([&] { return cards->groupCard() && cards->groupCard()->pillText() == QStringLiteral("1 linked"); }));
        // The card's count alone would not show who was removed; this looks at the leader's own
        // list.
        VH_CO_VERIFY(!room.peer(QStringLiteral("S-1"))->selected);
        VH_CO_VERIFY(co_await waitFor([&] { return shown.seen.contains(QStringLiteral("Linked devices updated")); }));

        // Dissolve: the ordinary card and every device come back.
        cards->groupCard()->linkButton()->click();
        sheet = cards->sheet();
        VH_CO_VERIFY(co_await settleSheet(sheet));
        sheet->unlinkButton()->click();
        VH_CO_VERIFY(co_await waitFor([&] { return !sheet && cards->playerCard() != nullptr; }, 8000));
        VH_CO_VERIFY(co_await waitFor([&] { return shown.seen.contains(QStringLiteral("All devices have been unlinked")); }));
        VH_CO_VERIFY(co_await waitFor([&] { return rig.screen()->model()->rowCount() == 3; }));
        // Ends the provider's work while the rig and its window still exist, before the locals are
        // destroyed.
        multiRoom.dispose();
    }

    // Connects the Device tab to the leader with the room-link holder published; short timings.
    QCoro::Task<bool> connectLeader(DeviceTabRig &rig, MultiRoomProvider &multiRoom)
    {
        // Both arguments are references used across suspensions, so the caller must keep them
        // alive until this has been awaited.
        MultiRoomProvider::Timings t = multiRoom.timings();
        t.poll = 10min;
        t.discoverySettle = 50ms;
        // How long a volume change may stay unconfirmed before it is taken back. The member volume
        // test waits 1000 ms to be past these 800, so the two numbers must be changed together.
        t.confirmationWindow = 800ms;
        t.confirmationPause = 100ms;
        multiRoom.setTimings(t);
        AppScope::publish(rig.window.get(), &multiRoom);
        rig.screen()->cards()->attach();
        rig.saveRecent({record(QStringLiteral("Living Room"), kLeader, 5000, QStringLiteral("LR-1"))});
        co_await rig.state()->_loadManagedDevices();
        co_await rig.state()->_connectToDevice(player(kLeader, QStringLiteral("LR-1"), QStringLiteral("Living Room")));
        // Waits for the address and for the first room state: callers use the state straight away,
        // for instance through peerById.
        co_return co_await waitFor([&] { return multiRoom.deviceIp() == kLeader && multiRoom.state().has_value(); }, 8000);
    }

    // The linked devices' sliders: Study does not report its volume, so its change is never
    // confirmed and the slider goes back with the toast; Kitchen's change is confirmed and stays.
    QCoro::Task<> memberVolumeBody()
    {
        SimMultiRoom &room = devicesim::multiRoom(*m_leader);
        // A volume of -1 stands for one that is not reported.
        room.peer(QStringLiteral("S-1"))->volumePercent = -1;
        // The group is made in the simulator before the app connects, so the tab should show the
        // group card directly, without going through the sheet.
        room.applyMembers(*m_leader, QStringList(QStringLiteral("K-1")) << QStringLiteral("S-1"));
        MultiRoomProvider multiRoom;
        DeviceTabRig rig;
        ToastWatch shown(rig.window.get());
        DeviceCardHost *cards = rig.screen()->cards();
        VH_CO_VERIFY(co_await connectLeader(rig, multiRoom));
        VH_CO_VERIFY(co_await waitFor([&] { return cards->groupCard() != nullptr; }, 8000));
        cards->groupCard()->expandButton()->click();
        // Looks up the card on every call and does not keep a row pointer, since the card can be
        // rebuilt by a state change. It gives null until both member rows exist, which lets the
        // waits below poll it.
        auto member = [&](int row) -> MultiRoomPrototypeVolume * {
            MultiRoomPrototypeGroupCard *group = cards->groupCard();
            return group && group->memberVolumes().size() == 2 ? group->memberVolumes()[row] : nullptr;
        };
        VH_CO_VERIFY(co_await waitFor([&] { return member(1) != nullptr; }));

        const int study = member(1)->valueDb();
        // With no volume of its own, Study's slider starts at the group's volume, and this is also
        // the value it must return to.
        VH_CO_COMPARE(study, multiRoom.groupVolumeDb());
        member(1)->slider()->triggerAction(QAbstractSlider::SliderPageStepSub);
        const int moved = member(1)->slider()->value();
        VH_CO_VERIFY(moved < study);
        // The change really reached the leader, so the toast that follows comes from the missing
        // confirmation and not from a request that was never sent.
        VH_CO_VERIFY(co_await waitFor([&] { return m_leader->requests(QStringLiteral("/multiroom/peer-volume")).size() == 1; }));
        VH_CO_VERIFY(co_await waitFor([&] { return shown.seen.contains(QStringLiteral("Unable to update volume for Study")); }, 8000));
        VH_CO_VERIFY(co_await waitFor([&] { return member(1) && member(1)->valueDb() == study; }));
        VH_CO_COMPARE(multiRoom.peerVolumeDb(QStringLiteral("S-1")), study);

        const int kitchen = member(0)->valueDb();
        member(0)->slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        const int raised = member(0)->slider()->value();
        VH_CO_VERIFY(raised > kitchen);
        // The slider works in dB while the leader stores a percentage, so the raised value is
        // converted with the provider's own function before the two are compared.
        const qint64 percent = MultiRoomProvider::volumeDbToPercent(raised);
        VH_CO_VERIFY(co_await waitFor([&] { return room.peer(QStringLiteral("K-1"))->volumePercent == percent; }));
        // The leader having the new value is not enough: the app must also have read it back,
        // which is what confirms the change.
        VH_CO_VERIFY(co_await waitFor([&] {
            const std::optional<MultiRoomPeer> peer = multiRoom.state()->peerById(QStringLiteral("K-1"));
            return peer && peer->volumePercent == percent;
        }));
        // Past the confirmation window: the confirmed value stays and no toast names Kitchen.
        co_await QCoro::sleepFor(1000ms);
        VH_CO_COMPARE(member(0)->valueDb(), raised);
        VH_CO_VERIFY(!shown.seen.contains(QStringLiteral("Unable to update volume for Kitchen")));
        multiRoom.dispose();
    }

    // Escape closes the room-link sheet wherever the focus is, and so does a tap on its backdrop;
    // the Device tab it came from stays.
    QCoro::Task<> sheetKeepsTabBody()
    {
        MultiRoomProvider multiRoom;
        DeviceTabRig rig;
        // Installed on the rig's root so that Escape is also handled when the key goes to the tab
        // beneath the sheet, as in the second round.
        BackKeyDispatcher::install(rig.root);
        DeviceCardHost *cards = rig.screen()->cards();
        VH_CO_VERIFY(co_await connectLeader(rig, multiRoom));
        VH_CO_VERIFY(co_await waitFor([&] { return cards->playerCard() != nullptr; }, 8000));
        VH_CO_COMPARE(rig.shell->currentIndex(), int(MainTabView::device));
        // Opens the sheet afresh for each of the three ways of closing it. The returned QPointer
        // turns null when that sheet is destroyed.
        const auto open = [&]() -> QPointer<MultiRoomPrototypeSheetDialog> {
            cards->playerCard()->linkButton()->click();
            return cards->sheet();
        };

        QPointer<MultiRoomPrototypeSheetDialog> sheet = open();
        VH_CO_VERIFY(co_await settleSheet(sheet));
        // The first round sends the key to the sheet itself. The tab index is checked after each
        // closing, because the same key could also have taken the shell away from the Device tab.
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
        VH_CO_VERIFY(co_await waitFor([&] { return !sheet; }));
        VH_CO_COMPARE(rig.shell->currentIndex(), int(MainTabView::device));

        // The focus left in the tab underneath.
        sheet = open();
        VH_CO_VERIFY(co_await settleSheet(sheet));
        QTest::keyClick(rig.screen(), Qt::Key_Escape);
        VH_CO_VERIFY(co_await waitFor([&] { return !sheet; }));
        VH_CO_COMPARE(rig.shell->currentIndex(), int(MainTabView::device));

        sheet = open();
        VH_CO_VERIFY(co_await settleSheet(sheet));
        // A point midway between the top of the sheet and the top of its panel: with the panel at
        // y 300 it is y 150, on the backdrop and clear of the panel.
        const QPoint backdrop(sheet->width() / 2, sheet->panel()->y() / 2);
        QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, backdrop);
        VH_CO_VERIFY(co_await waitFor([&] { return !sheet; }));
        // Leaves time for a late reaction to the tap, such as a change of tab, before checking
        // that the Device tab and its player card are still there.
        co_await QCoro::sleepFor(300ms);
        VH_CO_COMPARE(rig.shell->currentIndex(), int(MainTabView::device));
        VH_CO_VERIFY(cards->playerCard() != nullptr);
        multiRoom.dispose();
    }
};

VH_TEST_CLASS(DeviceCardsTest)

#include "device_cards_test.moc"
