#include "app_walk_support.h"
#include "dac_home_support.h"

#include "data/models/third_party_music_info.h"
#include "screens/dac_player_screen/dac_player_screen.h"
#include "screens/device/dac_settings_screen.h"
#include "providers/dac_settings_provider.h"
#include "support/test_support.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace appwalk;
using namespace dachometest;
using devicesim::SimDac;

namespace {

const QString kDacHost = QStringLiteral("127.0.88.7");
const QString kDacPagesHost = QStringLiteral("127.0.88.8");

// Waits until the window's navigator and everything on it is still (see movingParts). The limit
// only bounds a page that never comes to rest, which is named in the log.
void untilStill(DacHomeRig &rig)
{
    if (!DacHomeRig::waitFor([&] { return rig.settledNavigator() && movingParts(rig.window.get()).isEmpty(); }, 4000))
        qWarning("not still: %s", qPrintable(movingParts(rig.window.get()).join(QStringLiteral(", "))));
}

} // namespace

// The DAC's home and its sheets in a desktop window, in the walks' looks: each stop is shot
// under build-test/screenshots/app and checked as the app walks check theirs (the kit's
// controls, no raw value, the leading edge in Arabic, contrast in the white theme).
class AppWalkDacShotsTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;

    // The page checked is the one on top: the home, or a sheet over it (the home beneath is
    // dimmed by the sheet's scrim).
    void shoot(const Look &look, const QString &name, QWidget *page = nullptr)
    {
        untilStill(rig);
        const QStringList problems = shootAndCheck(rig.window.get(), page ? page : rig.page.data(), look, name);
        QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The app's own style, as the app runs.
        KitStyle::install();
        QVERIFY(rig.start(kDacHost));
    }
    void cleanupTestCase()
    {
        rig.shutdown();
        S::activate(QStringLiteral("en"));
    }

    void walk_data() { addLookRows(); }
    void walk()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const Look look{AppTheme(theme), language, size};
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;

        rig.dac->setDecodeFormat(QStringLiteral("PCM"), 96000);
        rig.dac->setBluetoothStatus(2);
        rig.dac->setModeReadBack(SimDac::ModeReadBack::confirm);
        QVERIFY(rig.open(true, size, AppTheme(theme), direction));
        QVERIFY(DacHomeRig::waitFor([&] { return rig.provider->playback().audioInfo && !rig.provider->playback().audioInfo->isStale; }));
        shoot(look, QStringLiteral("dac_home"));
        // The volume track runs from the leading edge: right to left, a press near the right
        // end asks for a low volume. Let go where the knob was, the volume stays.
        auto *track = rig.page->findChild<DacVolumeTrack *>();
        QVERIFY(track);
        const double before = track->value();
        const bool rtl = direction == Qt::RightToLeft;
        const int y = track->height() / 2;
        QTest::mousePress(track, Qt::LeftButton, {}, QPoint(rtl ? track->width() - 4 : 4, y));
        QVERIFY2(track->gestureValue() && *track->gestureValue() < 0.05, qPrintable(QString::number(track->gestureValue().value_or(-1))));
        const int back = int(before * track->width());
        QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(rtl ? track->width() - back : back, y));
        untilStill(rig);

        rig.child<DacHomeControlCard>(QStringLiteral("dac-home-input"))->click();
        DacOptionSheet *input = rig.waitForSheet(QStringLiteral("dac-input-sheet"));
        QVERIFY(input);
        shoot(look, QStringLiteral("dac_input_sheet"), input);
        rig.root->pop();
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-input-sheet")));

        rig.child<DacHomeControlCard>(QStringLiteral("dac-home-output"))->click();
        DacOptionSheet *output = rig.waitForSheet(QStringLiteral("dac-output-sheet"));
        QVERIFY(output);
        shoot(look, QStringLiteral("dac_output_sheet"), output);
        rig.root->pop();
        QVERIFY(rig.sheetClosed(QStringLiteral("dac-output-sheet")));
        rig.closeWindow();
    }
};

VH_TEST_CLASS(AppWalkDacShotsTest)

// The DAC's home, its player and its settings pages at the desktop sizes, in every theme and
// language, checked as the walks check their pages.
class AppWalkDacPagesShotsTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;

    DacNetRemoteSettingsService service() const { return DacNetRemoteSettingsService(DacDeviceStateStore(rig.prefs.get())); }

    void shoot(const Look &look, const QString &name, QWidget *page)
    {
        untilStill(rig);
        const QStringList problems = shootAndCheck(rig.window.get(), page, look, name);
        QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

    template <class Page>
    Page *waitForPage()
    {
        Page *page = nullptr;
        DacHomeRig::waitFor([&] {
            page = rig.root->currentRoute() ? qobject_cast<Page *>(rig.root->currentRoute()->page()) : nullptr;
            return page && rig.settledNavigator();
        }, 8000);
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        KitStyle::install();
        QVERIFY(rig.start(kDacPagesHost));
        rig.dac->setBluetoothStatus(1);
        rig.dac->setBluetoothDevices({{QStringLiteral("Pixel 8"), 1}});
    }
    void cleanupTestCase()
    {
        rig.shutdown();
        S::activate(QStringLiteral("en"));
    }

    void pages_data()
    {
        addDesktopLookRows(QSize(1920, 1080));
        addDesktopLookRows(QSize(1280, 720));
    }
    void pages()
    {
        const auto fonts = watchFontWarnings();
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const Look look{AppTheme(theme), language, size};
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        QVERIFY(rig.open(false, size, AppTheme(theme), direction));
        rig.provider->setState(true, rig.device(), true);
        DacPlaybackState p;
        p.title = QStringLiteral("Blue in Green");
        p.artist = QStringLiteral("Miles Quintet");
        p.playStatus = 2;
        p.playCaps = 0x1FF;
        p.positionMs = 95000;
        p.durationMs = 337000;
        p.volumeRaw = 240;
        p.sourceLabel = QStringLiteral("USB");
        p.audioInfo = DacAudioFormatInfo{QStringLiteral("PCM"), 96000, QStringLiteral("96"), QStringLiteral("kHz"), false};
        rig.provider->setPlayback(p);
        shoot(look, QStringLiteral("dac_pages_home"), rig.page);

        // The player with the DAC's own data, then a streamed track with its format.
        rig.root->push(new AppPageRoute([] { return new DacPlayerScreen; }));
        auto *player = waitForPage<DacPlayerScreen>();
        QVERIFY(player);
        QVERIFY(DacHomeRig::waitFor([&] { return player->provider() != nullptr; }));
        shoot(look, QStringLiteral("dac_player"), player);
        // The whole player is on screen: the artwork gives up height in a short window.
        auto *scroll = player->findChild<QScrollArea *>(QStringLiteral("dac-player-scroll"));
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        DacPlaybackState streaming;
        streaming.sourceLabel = QStringLiteral("Network");
        streaming.playStatus = 2;
        streaming.audioInfo = DacAudioFormatInfo{QStringLiteral("PCM"), 44100, QStringLiteral("44.1"), QStringLiteral("kHz"), true};
        rig.provider->setPlayback(streaming);
        DacPlayerMusicState music;
        auto info = std::make_shared<ThirdPartyMusicInfo>();
        info->title = QStringLiteral("流浪者之歌");
        info->artist = QStringLiteral("Orchestra of the Night");
        info->format = QStringLiteral("flac");
        info->bitDepth = 24;
        info->sampleRateKhz = 96;
        info->channels = 2;
        music.streaming = info;
        player->_setMusicOverride(music);
        shoot(look, QStringLiteral("dac_player_streaming"), player);
        player->_setMusicOverride(DacPlayerMusicState());
        rig.root->pop();
        QVERIFY(waitForPage<DacHomeScreen>());

        // The settings, each of their pages and the rename sheet.
        DacSettingsScreen::open(rig.page, rig.device(), {}, service());
        DacSettingsScreen *settings = nullptr;
        QVERIFY(DacHomeRig::waitFor([&] {
            settings = qobject_cast<DacSettingsScreen *>(rig.root->currentRoute()->page());
            return settings && rig.settledNavigator() && !settings->settings()->state().isLoading;
        }, 8000));
        shoot(look, QStringLiteral("dac_settings_main"), settings);
        for (const auto &[page, name] : {std::pair{DacSettingsScreen::Page::network, "dac_settings_network"},
                                         std::pair{DacSettingsScreen::Page::bluetooth, "dac_settings_bluetooth"},
                                         std::pair{DacSettingsScreen::Page::info, "dac_settings_info"}}) {
            settings->showPage(page);
            shoot(look, QString::fromLatin1(name), settings);
        }
        settings->showPage(DacSettingsScreen::Page::main);
        untilStill(rig);
        runDetached(settings->_showRenameSheet(), QStringLiteral("test rename sheet"));
        QVERIFY(DacHomeRig::waitFor([&] { return settings->renameSheet() && settings->renameSheet()->isVisible() && rig.settledNavigator(); }));
        shoot(look, QStringLiteral("dac_settings_rename"), settings->renameSheet());
        rig.root->pop();
        // No font on the way was given a size of zero or less.
        QVERIFY2(fontWarnings().isEmpty(), qPrintable(fontWarnings().join(QLatin1Char('\n'))));
        QVERIFY(DacHomeRig::waitFor([&] { return !settings->renameSheet() && rig.settledNavigator(); }));
        rig.closeWindow();
    }
};

VH_TEST_CLASS(AppWalkDacPagesShotsTest)

#include "app_walk_dac_shots_test.moc"
