#pragma once

#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <functional>

// What the Apple Music page tests share: waiting on a condition, and a window with a theme, the
// playback state and a navigator that pages are pushed on.
namespace vhtest::applefix {

inline QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 5000)
{
    using namespace std::chrono_literals;
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

struct PageWindow {
    QWidget host;
    ThemeProvider theme;
    MusicProvider music;
    Navigator *root;

    PageWindow(AppTheme t, bool rtl)
    {
        theme.setTheme(t);
        AppScope::publish(&host, &theme);
        AppScope::publish(&host, &music);
        host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        host.resize(430, 860);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(&host);
        layout->addWidget(root);
        host.show();
    }
    ~PageWindow()
    {
        AppScope::unpublish(&host, &music);
        AppScope::unpublish(&host, &theme);
    }
    // Pushes the page built from the item and waits for its first load (unless told not to).
    template<typename Page, typename Item>
    QCoro::Task<Page *> open(Item item, bool waitLoaded = true)
    {
        QPointer<Page> page;
        root->push(new AppPageRoute([&page, item]() -> QWidget * {
            page = new Page(item);
            return page;
        }));
        co_await waitUntil([&] { return page && (!waitLoaded || !page->isLoading()) && !root->isTransitionRunning(); });
        co_return page.data();
    }
};

} // namespace vhtest::applefix
