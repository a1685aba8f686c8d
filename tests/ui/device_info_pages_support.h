#pragma once

#include "device_settings_page_support.h"

#include "screens/device/device_rename_dialog.h"
#include "screens/device_settings/ambient_light_settings_screen.h"
#include "screens/device_settings/device_info_pages_hooks.h"
#include "screens/device_settings/device_info_screen.h"
#include "screens/device_settings/screensaver_settings_screen.h"
#include "kit/widgets/common/snack_bar.h"

#include <QtCore/QElapsedTimer>

namespace deviceinfotest {

using devicesettingstest::PageRig;
using json = nlohmann::ordered_json;

// The pages' timers on a clock the test moves by hand.
struct FakeClock {
    struct Timer final : PageTimer {
        FakeClock *clock = nullptr;
        qint64 due = -1;
        std::function<void()> fire;
        ~Timer() override { clock->timers.removeOne(this); }
        void start(int ms, std::function<void()> f) override
        {
            due = clock->now + ms;
            fire = std::move(f);
        }
        void stop() override { due = -1; }
        bool isActive() const override { return due >= 0; }
    };
    qint64 now = 0;
    QList<Timer *> timers;

    void install()
    {
        DeviceInfoPagesHooks::instance().makeTimer = [this]() -> std::unique_ptr<PageTimer> {
            auto timer = std::make_unique<Timer>();
            timer->clock = this;
            timers.append(timer.get());
            return timer;
        };
    }
    // Moves the clock on, firing every timer that falls due on the way, in order.
    void advance(qint64 ms)
    {
        const qint64 target = now + ms;
        while (true) {
            Timer *next = nullptr;
            for (Timer *t : std::as_const(timers))
                if (t->due >= 0 && t->due <= target && (!next || t->due < next->due))
                    next = t;
            if (!next)
                break;
            now = next->due;
            next->due = -1;
            std::function<void()> fire = next->fire;
            if (fire)
                fire();
        }
        now = target;
    }
};

// The page on the rig's navigator, above the Device tab's stand-in, once it stands.
template <typename T>
T *openPage(PageRig &rig)
{
    AppNavigator::push(rig.root, [] { return new T; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll).withSettings({QStringLiteral("/test_page"), {}}));
    T *page = nullptr;
    PageRig::waitFor([&] {
        page = rig.root->currentRoute() ? qobject_cast<T *>(rig.root->currentRoute()->page()) : nullptr;
        return page && rig.settled();
    });
    return page;
}

// A fresh window for the next case: the player's state back to its series, no faults, the
// pages' timers on the given clock (or real ones).
inline void prepare(PageRig &rig, devicesim::SimSeries series, FakeClock *clock)
{
    rig.state().reset(series);
    rig.sim->http().clearFaults();
    rig.httpUsable = true;
    DeviceInfoPagesHooks::reset();
    if (clock)
        clock->install();
    rig.makeWindow();
}

inline QStringList snackBars(QWidget *window)
{
    QStringList out;
    for (const SnackBar *bar : window->findChildren<SnackBar *>())
        out.append(bar->message());
    return out;
}

inline int settingsCommands(devicesim::DeviceSimulator &sim, const char *operate)
{
    int n = 0;
    for (const QString &op : sim.settings().operates)
        n += op == QLatin1String(operate);
    return n;
}

} // namespace deviceinfotest
