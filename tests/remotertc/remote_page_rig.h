#pragma once

#include "remote_control_rig.h"

#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "providers/theme_provider.h"
#include "remotertc/remote_display_mode.h"
#include "remotertc/screens/remote_control_screen.h"
#include "remotertc/widgets/aligned_rtc_video_view.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace remotetest {

// A window that follows orientation requests, kept at the size the test sets.
class FakeDisplay final : public RemoteDisplayMode {
public:
    bool followsOrientationRequests() const override { return true; }
    std::optional<QSizeF> windowSize(const QWidget *) const override { return size; }
    void requestLandscape() override { ++landscapeRequests; }
    void requestPortrait() override { ++portraitRequests; }
    QSizeF size{400, 800};
    int landscapeRequests = 0;
    int portraitRequests = 0;
};


// A test picture: a grid with a marked corner, so a screenshot shows the fit and the side.
inline QImage testFrame(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0x1E, 0x3A, 0x5F));
    p.setPen(QPen(QColor(0x6F, 0xA8, 0xDC), 2));
    for (int x = 0; x < w; x += w / 16)
        p.drawLine(x, 0, x, h);
    for (int y = 0; y < h; y += h / 9)
        p.drawLine(0, y, w, y);
    p.fillRect(QRect(0, 0, w / 8, h / 8), QColor(0xF4, 0xB4, 0x00));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(h / 10);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1 x %2").arg(w).arg(h));
    return image;
}

// The remote page in a window of its own, on the provider rig: the simulator's WebSocket, the
// scripted WebRTC stack and the provider's timers on test time.
// Puts a display mode in place for one scope.
struct DisplayScope {
    explicit DisplayScope(RemoteDisplayMode *mode) { RemoteDisplayMode::setCurrent(mode); }
    ~DisplayScope() { RemoteDisplayMode::setCurrent(nullptr); }
};

struct PageRig {
    ProviderRig rig;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    Navigator *root = nullptr;
    QPointer<RemoteControlScreen> page;
    std::shared_ptr<fakertc::Channel> channel;

    PageRig(const QString &host, quint16 port, QSize size = {1280, 720}) : rig(host, port)
    {
        AppScope::publish(window.get(), &rig.provider);
        AppScope::publish(window.get(), &theme);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // The shell's place: the page opens above it and closes back to it.
        root->push(new AppPageRoute([] { return new QWidget; }, AppRouteChrome::standard, AppRouteMotion::none));
    }
    ~PageRig()
    {
        window.reset();
    }

    // Opens the page as the app does (the root navigator, the route's name).
    bool open()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        AppNavigator::push(root, [this] {
            auto *p = new RemoteControlScreen;
            page = p;
            return static_cast<QWidget *>(p);
        }, AppPushOptions().withChrome(AppRouteChrome::immersive).withRootNavigator(true).withSettings({QStringLiteral("remote_control"), {}}));
        return page != nullptr;
    }

    fakertc::Frames *frames()
    {
        auto &pc = rig.pc();
        return pc.lastStream ? &pc.lastStream->m_track->frames : nullptr;
    }

    // Connects, starts, shows the first picture.
    QCoro::Task<bool> streaming(int w = 1280, int h = 720, bool touchReady = true, int touchW = 1920, int touchH = 1080)
    {
        const bool ws = co_await rig.connectWebSocket();
        if (!ws || !open())
            co_return false;
        const bool started = co_await waitUntil([this] { return !rig.plugin.connections.isEmpty() && rig.provider.state() != RemoteControlState::disconnected && rig.provider.webRtcService() && rig.provider.webRtcService()->peerConnection(); });
        if (!started)
            co_return false;
        const bool answered = co_await waitUntil([this] { return !rig.pc().localDescription.isEmpty(); });
        if (!answered)
            co_return false;
        channel = rig.connectMedia();
        const bool attached = co_await waitUntil([this] { return page && page->renderer()->source() != nullptr; });
        if (!attached)
            co_return false;
        if (touchReady)
            rig.deviceChannel(channel, {{"type", "touch_ready"}, {"width", touchW}, {"height", touchH}});
        frames()->deliver(testFrame(w, h));
        const bool live = co_await waitUntil([this] { return rig.provider.state() == RemoteControlState::streaming && page->phaseName() == QLatin1String("video"); });
        co_return live;
    }

    QStringList sentOnChannel(const QString &type) const
    {
        return channel ? channel->sent.filter(QStringLiteral("\"") + type + QStringLiteral("\"")) : QStringList();
    }
};

} // namespace remotetest
