#pragma once

#include "host_entry.h"
#include "win32_window.h"

#include <QtCore/QLibrary>

#include <memory>

struct VhEngine;
struct VhViewController;

// The host window that runs the engine on the application library: the engine's view fills
// the client area, and the window is shown once, on the engine's first frame.
class EngineHostWindow : public Win32Window {
public:
    EngineHostWindow(HostPlatform &platform, const EngineProject &project, const VhEngineApi *api = nullptr);
    ~EngineHostWindow() override;

    int runMessageLoop();

    VhViewController *viewController() const { return m_viewController; }
    const EngineProject &project() const { return m_project; }
    const VhEngineApi *engineApi() const { return m_api; }
    int showCount() const { return m_showCount; }
    // The last reason the engine could not start, for the standard-error message.
    QString lastError() const { return m_lastError; }

protected:
    intptr_t HandleMessage(QWidget *window, HostMessage message, const HostMessageArgs &args) override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    bool loadEngineApi();
    void destroyViewController();
    static void onFirstFrame(void *self);

    EngineProject m_project;
    const VhEngineApi *m_api = nullptr;
    std::unique_ptr<QLibrary> m_library;
    VhViewController *m_viewController = nullptr;
    int m_showCount = 0;
    QString m_lastError;
};

// Registers the seven native plug-ins with the engine, in their fixed order.
void RegisterNativePlugins(const VhEngineApi *api, VhEngine *engine);
