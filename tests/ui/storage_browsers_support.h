#pragma once

#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"

#include "support/test_registry.h"

#include "device_simulator.h"
#include "now_playing_sim_rig.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <memory>

// A window with a navigator over the simulated player, the app-wide objects published above it,
// and helpers to wait for pages, toasts and the player's requests.
struct StorageBrowserRig {
    NowPlayingSimRig rig;
    Navigator *root = nullptr;

    explicit StorageBrowserRig(const QString &host)
        : rig{host}
    {
    }

    // A fresh window; with publish, the connection and playback objects are found by the pages.
    // False, with the test failed, when the window or its first page never settles.
    [[nodiscard]] bool openWindow(bool publish = true)
    {
        rig.window = std::make_unique<QWidget>();
        rig.window->resize(402, 820);
        auto *layout = new QVBoxLayout(rig.window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(rig.window.get());
        layout->addWidget(root);
        if (publish) {
            AppScope::publish(rig.window.get(), rig.connection.get());
            AppScope::publish(rig.window.get(), rig.music.get());
        }
        rig.window->show();
        if (!QTest::qWaitForWindowExposed(rig.window.get())) {
            QTest::qFail("the window was never exposed", __FILE__, __LINE__);
            return false;
        }
        // A page below, so that the page under test can close.
        root->push(new AppPageRoute([]() -> QWidget * {
            auto *below = new QWidget;
            below->setObjectName(QStringLiteral("belowPage"));
            return below;
        }));
        if (!QTest::qWaitFor([this] { return !root->isTransitionRunning(); }, vhtest::waitBudget(3000))) {
            QTest::qFail("the page below never settled", __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    // Pushes a page and waits until its push has settled; null, with the test failed, when it never does.
    template <class Page>
    Page *push(std::function<Page *()> make)
    {
        Page *page = nullptr;
        root->push(new AppPageRoute([&page, make]() -> QWidget * { return page = make(); }));
        if (!QTest::qWaitFor([&] { return page && !root->isTransitionRunning(); }, vhtest::waitBudget(3000))) {
            QTest::qFail("the pushed page never settled on top", __FILE__, __LINE__);
            return nullptr;
        }
        return page;
    }
    QString topName() const
    {
        const Route *r = root->currentRoute();
        return r && r->page() ? r->page()->objectName() : QString();
    }
    bool waitTop(const QString &name) const
    {
        return QTest::qWaitFor([&] { return topName() == name && !root->isTransitionRunning(); }, vhtest::waitBudget(4000));
    }
    QStringList toasts() const
    {
        QStringList out;
        for (const _ToastWidget *toast : rig.window->findChildren<_ToastWidget *>())
            out.append(toast->message());
        return out;
    }
    QStringList snacks() const
    {
        QStringList out;
        for (const SnackBar *bar : rig.window->findChildren<SnackBar *>())
            out.append(bar->message());
        return out;
    }
    bool waitToast(const QString &text) const
    {
        return QTest::qWaitFor([&] { return toasts().contains(text); }, vhtest::waitBudget(4000));
    }
    bool waitSnack(const QString &text) const
    {
        return QTest::qWaitFor([&] { return snacks().contains(text); }, vhtest::waitBudget(4000));
    }
    QList<devicesim::RecordedRequest> requests(const QString &path) const { return rig.sim->http().requests(path); }
    // The "folder" values of the listings asked so far.
    QStringList folderRequests() const
    {
        QStringList out;
        for (const devicesim::RecordedRequest &r : requests(QStringLiteral("/server/list/folder")))
            out.append(r.query.hasQueryItem(QStringLiteral("folder")) ? r.queryValue(QStringLiteral("folder")) : QStringLiteral("-"));
        return out;
    }
    QList<devicesim::RecordedRequest> commands(const QString &action) const
    {
        QList<devicesim::RecordedRequest> out;
        for (const devicesim::RecordedRequest &r : requests(QStringLiteral("/music/command")))
            if (r.queryValue(QStringLiteral("action")) == action)
                out.append(r);
        return out;
    }
};

// Runs a task to its end inside the test's event loop; false when it did not end in time.
template <class T>
bool finish(QCoro::Task<T> task, QObject *context, T *result = nullptr, int ms = 6000)
{
    auto state = std::make_shared<std::pair<bool, T>>(false, T{});
    QCoro::connect(std::move(task), context, [state](T value) {
        state->first = true;
        state->second = value;
    });
    const bool done = QTest::qWaitFor([state] { return state->first; }, vhtest::waitBudget(ms));
    if (done && result)
        *result = state->second;
    return done;
}

inline bool finish(QCoro::Task<> task, QObject *context, int ms = 6000)
{
    auto done = std::make_shared<bool>(false);
    QCoro::connect(std::move(task), context, [done] { *done = true; });
    return QTest::qWaitFor([done] { return *done; }, vhtest::waitBudget(ms));
}
