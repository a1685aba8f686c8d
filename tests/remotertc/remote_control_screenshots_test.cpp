/*
 * Drives the remote page through its states once per language and theme and saves a PNG of the
 * window at each stop. The data rows feed one slot, which runs the `shots` coroutine to its end.
 * That coroutine first opens a page with no WebSocket for the failure shots, then a second,
 * connected one for the rest. The steps build on each other, since each shot shows what the calls
 * before it left on screen. A run checks that each state is reached and each file is saved; no
 * picture is compared with an earlier one.
 */
#include "remote_page_rig.h"

#include "generated/l10n/app_localizations.h"
#include "remotertc/remote_control_manager.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtTest/QtTest>

using remotetest::PageRig;
using remotetest::waitUntil;

// The remote page offscreen in the three themes, in English and Chinese (Arabic for the
// dialogs): connecting, not connected, an error, the picture with the panel at each quality
// level and folded, the reconnect badge over a kept picture, the slider with a press preview,
// the troubleshooting, settings and not-connected dialogs.
namespace {

const QString kRemoteControlScreenshotsHost = QStringLiteral("127.0.146.5");
// The static counter gives every rig its own port: an English or Chinese row takes two, an Arabic
// row one.
quint16 nextPort()
{
    static quint16 port = 5520;
    return port++;
}

bool save(QWidget *widget, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/remote"));
    QDir().mkpath(dir);
    // Runs the events already queued, so the grab shows the latest state.
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    return !image.isNull() && vhtest::saveShot(image, QDir(dir).filePath(name + QStringLiteral(".png")));
}

// `good` gives 29.8 fps, 8 ms jitter and no drops; `fair` 21.5, 42 and 0; `poor` 9.2, 42 and 12.
// `unknown` leaves the figures at their defaults.
RemoteScreenQualitySnapshot quality(RemoteScreenQualityLevel level)
{
    RemoteScreenQualitySnapshot s;
    s.level = level;
    if (level != RemoteScreenQualityLevel::unknown) {
        s.fps = level == RemoteScreenQualityLevel::good ? 29.8 : level == RemoteScreenQualityLevel::fair ? 21.5 : 9.2;
        s.jitterMs = level == RemoteScreenQualityLevel::good ? 8 : 42;
        s.droppedFramesDelta = level == RemoteScreenQualityLevel::poor ? 12 : 0;
    }
    return s;
}

QCoro::Task<bool> settle(int ms = 250)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    co_return true;
}

// Both parameters are taken by value, so the coroutine frame keeps its own copies across the
// waits.
QCoro::Task<> shots(QString language, AppTheme theme)
{
    VH_CO_VERIFY(S::activate(language));
    // Language and theme go into every file name, so rows don't overwrite each other's shots.
    const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(theme).toLower();
    const bool rtl = language == QLatin1String("ar");
    {
        // Not connected: the start fails, the page shows why, the dialog follows.
        PageRig p(kRemoteControlScreenshotsHost, nextPort());
        p.theme.setTheme(theme);
        p.window->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // No `connectWebSocket` comes before this, which is what makes the start fail.
        VH_CO_VERIFY(p.open());
        const bool dialog = co_await waitUntil([&] { return p.window->findChild<QWidget *>(QStringLiteral("remote-troubleshooting-dialog")) != nullptr; });
        VH_CO_VERIFY(dialog);
        co_await settle(400);
        VH_CO_VERIFY(save(p.window.get(), QStringLiteral("troubleshooting") + suffix));
        // An Arabic row ends here, with the troubleshooting dialog as its single shot.
        if (rtl)
            co_return;
        // Closes the dialog so that the error on the page behind it can be seen.
        p.root->maybePop();
        co_await settle(300);
        VH_CO_VERIFY(save(p.window.get(), QStringLiteral("error") + suffix));
        RemoteControlManager::instance()._showDeviceNotConnectedDialog(p.root);
        co_await settle(300);
        VH_CO_VERIFY(save(p.window.get(), QStringLiteral("not_connected_dialog") + suffix));
    }
    PageRig p(kRemoteControlScreenshotsHost, nextPort());
    p.theme.setTheme(theme);
    p.window->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const bool ws = co_await p.rig.connectWebSocket();
    VH_CO_VERIFY(ws);
    VH_CO_VERIFY(p.open());
    co_await settle(100);
    VH_CO_VERIFY(save(p.window.get(), QStringLiteral("connecting") + suffix));
    // The empty check comes first, so `pc()` is asked for only once a connection exists.
    const bool started = co_await waitUntil([&] { return !p.rig.plugin.connections.isEmpty() && !p.rig.pc().localDescription.isEmpty(); });
    VH_CO_VERIFY(started);
    p.channel = p.rig.connectMedia();
    // The renderer needs its source before the test frame is delivered below.
    const bool attached = co_await waitUntil([&] { return p.page && p.page->renderer()->source() != nullptr; });
    VH_CO_VERIFY(attached);
    // The reported 1920x1080 and the 1792x1008 frame are both 16:9.
    p.rig.deviceChannel(p.channel, {{"type", "touch_ready"}, {"width", 1920}, {"height", 1080}});
    p.frames()->deliver(remotetest::testFrame(1792, 1008));
    const bool live = co_await waitUntil([&] { return p.page->phaseName() == QLatin1String("video"); });
    VH_CO_VERIFY(live);
    co_await settle();
    VH_CO_VERIFY(save(p.window.get(), QStringLiteral("video_minimized") + suffix));
    p.page->_togglePanelMinimized();
    for (auto level : {RemoteScreenQualityLevel::unknown, RemoteScreenQualityLevel::good, RemoteScreenQualityLevel::fair,
                       RemoteScreenQualityLevel::poor}) {
        Q_EMIT p.rig.provider.webRtcService()->qualityChanged(quality(level));
        co_await settle(150);
        VH_CO_VERIFY(save(p.window.get(), QStringLiteral("panel_") + QString::fromLatin1(remoteScreenQualityLevelName(level)) + suffix));
    }
    // The slider with a press above the level.
    p.page->_minVolume = -64;
    p.page->_maxVolume = -10;
    p.page->_currentVolume = -32;
    p.page->_showVolumeSlider = true;
    // Folding and unfolding leaves the panel open, as it was before the volume fields were set.
    p.page->_togglePanelMinimized();
    p.page->_togglePanelMinimized();
    p.page->_volumePressPreview = -18;
    co_await settle(100);
    VH_CO_VERIFY(save(p.window.get(), QStringLiteral("volume_preview") + suffix));
    p.page->_volumePressPreview.reset();
    p.page->_showVolumeSlider = false;
    // Folds the panel again, so the shots that follow have it minimized.
    p.page->_togglePanelMinimized();
    // The settings dialog.
    p.page->_showLandscapeSettingsDialog();
    co_await settle(400);
    VH_CO_VERIFY(save(p.window.get(), QStringLiteral("settings_dialog") + suffix));
    p.root->maybePop();
    co_await settle(300);
    // The picture kept under the badge while the session is rebuilt.
    p.page->_handleAppBackgrounded();
    co_await settle(150);
    VH_CO_VERIFY(save(p.window.get(), QStringLiteral("reconnect_badge") + suffix));
}

} // namespace

class RemoteControlScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        // The theme travels as an int, a type QtTest can fetch without a metatype declaration for
        // the enum.
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                    << QString::fromLatin1(lang) << int(t);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // The leading `::` picks the free coroutine; inside the class, plain `shots` would name
        // this slot.
        vhtest::runCoro([language, theme] { return ::shots(language, AppTheme(theme)); }, vhtest::waitBudget(60000));
    }
    // The last rows leave Arabic active, so English is put back.
    void cleanupTestCase() { S::activate(QStringLiteral("en")); }
};

VH_TEST_CLASS(RemoteControlScreenshotsTest)

#include "remote_control_screenshots_test.moc"
