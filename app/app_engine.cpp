#include "app_engine.h"

#include "core/platform/platform_plugins.h"
#include "main.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <iostream>

struct VhEngine {
    VhNextFrameCallback nextFrame = nullptr;
    void *nextFrameUserData = nullptr;
    bool frameScheduled = false;
    QPointer<QWidget> view;
};

struct VhViewController {
    VhEngine *engine = nullptr;
    QPointer<QWidget> view;
};

namespace {

// A frame is "drawn" once the view has been polished and laid out on an event-loop turn.
// The next-frame callback is consumed when it runs.
void scheduleFrame(VhEngine *engine)
{
    if (!engine || engine->frameScheduled || !engine->view)
        return;
    engine->frameScheduled = true;
    QTimer::singleShot(0, engine->view.data(), [engine] {
        engine->frameScheduled = false;
        if (!engine->view)
            return;
        engine->view->ensurePolished();
        QApplication::sendPostedEvents(engine->view.data(), QEvent::LayoutRequest);
        auto callback = engine->nextFrame;
        void *userData = engine->nextFrameUserData;
        engine->nextFrame = nullptr;
        engine->nextFrameUserData = nullptr;
        if (callback)
            callback(userData);
    });
}

VhEngine *createEngine(const VhEngineProperties *properties)
{
    if (!properties)
        return nullptr;
    // The paths and the entry point's arguments are the host's: the app reads none of them.
    return new VhEngine;
}

void *engineMessenger(VhEngine *engine)
{
    return engine;
}

VhViewController *createViewController(int width, int height, VhEngine *engine)
{
    if (!engine || !qApp) {
        std::cerr << "Failed to create view controller." << std::endl;
        delete engine;
        return nullptr;
    }
    auto *controller = new VhViewController;
    controller->engine = engine;
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("EngineView"));
    const qreal ratio = view->devicePixelRatioF() > 0 ? view->devicePixelRatioF() : 1.0;
    view->resize(qMax(1, int(width / ratio)), qMax(1, int(height / ratio)));
    controller->view = view;
    engine->view = view;
    appMain(view);
    scheduleFrame(engine);
    return controller;
}

VhEngine *viewControllerEngine(VhViewController *controller)
{
    return controller ? controller->engine : nullptr;
}

void *viewOf(VhViewController *controller)
{
    return controller ? controller->view.data() : nullptr;
}

bool handleTopLevelEvent(VhViewController *, void *, void *, intptr_t *)
{
    return false;
}

void reloadSystemFonts(VhEngine *engine)
{
    if (engine && engine->view)
        engine->view->update();
}

void setNextFrameCallback(VhEngine *engine, VhNextFrameCallback callback, void *userData)
{
    if (!engine)
        return;
    engine->nextFrame = callback;
    engine->nextFrameUserData = userData;
}

void forceRedraw(VhViewController *controller)
{
    if (!controller || !controller->view)
        return;
    controller->view->update();
    scheduleFrame(controller->engine);
}

PluginRegistrar *pluginRegistrar(VhEngine *engine, const char *)
{
    return engine ? &PlatformPlugins::registrar() : nullptr;
}

void resyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::ios::sync_with_stdio(true);
}

void destroyViewController(VhViewController *controller)
{
    if (!controller)
        return;
    delete controller->view.data();
    delete controller->engine;
    delete controller;
}

const VhEngineApi kApi = {
    kVhEngineApiVersion,
    createEngine,
    engineMessenger,
    createViewController,
    viewControllerEngine,
    viewOf,
    handleTopLevelEvent,
    reloadSystemFonts,
    setNextFrameCallback,
    forceRedraw,
    pluginRegistrar,
    resyncOutputStreams,
    destroyViewController,
};

} // namespace

const VhEngineApi *appEngineApi()
{
    return &kApi;
}
