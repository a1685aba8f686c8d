/*
 * Sets up the app's providers and a window in one process and turns asynchronous calls into
 * blocking ones for the benchmarks. Constructing a Rig publishes the providers on the window and
 * then lays a navigator into it. After that, connect() starts the connection coroutine, and
 * waitUntil() runs the event loop until its result is in. A QApplication must exist throughout.
 */
#pragma once

// The window the storage pages' benchmarks run in: the app-wide objects the pages find, a
// navigator, and the connection to one simulated player on loopback.
#include "data/services/websocket_service.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace storagebench {

// The condition is tested before the clock, so one that already holds returns true without
// handling any event, even with ms at 0.
inline bool waitUntil(const std::function<bool()> &condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        // The 5 ms is an upper limit: with nothing pending the call returns at once, so the loop
        // polls without sleeping.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Rig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    WebSocketService ws;
    ThemeProvider theme;
    std::unique_ptr<MdnsDeviceProvider> mdns;
    // Takes the address of ws, so it must stay declared after it: members are built in declaration
    // order.
    MusicProvider music{nullptr, &ws};
    Navigator *root = nullptr;

    explicit Rig(QSize size = QSize(402, 760))
    {
        ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &ws;
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        mdns = std::make_unique<MdnsDeviceProvider>(services);
        for (QObject *o : std::initializer_list<QObject *>{&theme, mdns.get(), &music})
            AppScope::publish(window.get(), o);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        window->show();
    }
    bool connect(const QString &name, const QString &host, const QString &sn)
    {
        ServiceInfo d{.name = name, .hostName = host, .address = host, .port = 5000};
        d.sn = sn;
        std::optional<bool> ok;
        QCoro::connect(mdns->connectToDevice(d), window.get(), [&ok](bool r) { ok = r; });
        // On a timeout ok is still empty, and && keeps it from being read.
        return waitUntil([&ok] { return ok.has_value(); }, 10000) && *ok;
    }
};

} // namespace storagebench
