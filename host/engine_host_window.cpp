/*
 * Starts the engine inside a native window and ties the engine view's lifetime to that window. On
 * window creation the engine's function table is loaded if none was handed in, then the engine,
 * its view controller and the plug-ins are set up in that order. The first frame comes back
 * through a static callback, which shows the window. The controller pointer is the shared state:
 * while it is null, messages go straight to the base class.
 */
#include "engine_host_window.h"

#include "plugins/native_plugins.h"

#include "core/platform/engine_api.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <iostream>

EngineHostWindow::EngineHostWindow(HostPlatform &platform, const EngineProject &project, const VhEngineApi *api)
    : Win32Window(platform)
    , m_project(project)
    , m_api(api)
{
}

// Done here because a virtual call from the base destructor would no longer reach this class's
// OnWindowDestroyed().
EngineHostWindow::~EngineHostWindow()
{
    destroyViewController();
}

int EngineHostWindow::runMessageLoop()
{
    // The engine's first frame is one event-loop turn away. That turn is taken before the loop
    // proper, so the window is shown first: entering exec() sets up the accessibility bridge,
    // which the first frame does not need and which waits for the session bus (tens of
    // milliseconds where one has to be launched).
    if (m_viewController && m_showCount == 0)
        QCoreApplication::sendPostedEvents();
    return QApplication::exec();
}

// m_api is set after the library, the symbol and the version have all passed, so on failure it
// stays null and the null checks in the other methods hold.
bool EngineHostWindow::loadEngineApi()
{
    if (m_api)
        return true;
    // The library is found beside the executable, whatever the working folder.
    const QString relative = QString::fromStdU16String(m_project.applicationLibraryPath);
    // With the executable in /opt/player, data/app.so becomes /opt/player/data/app.so; an absolute
    // path is kept as it is.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(relative);
    m_library = std::make_unique<QLibrary>(path);
    if (!m_library->load()) {
        m_lastError = QStringLiteral("Failed to load the application library %1: %2").arg(path, m_library->errorString());
        return false;
    }
    auto entry = reinterpret_cast<VhEngineApiEntry>(m_library->resolve(kVhEngineApiSymbol));
    const VhEngineApi *api = entry ? entry() : nullptr;
    if (!api || api->version != kVhEngineApiVersion) {
        m_lastError = QStringLiteral("The application library %1 does not export a usable engine").arg(path);
        return false;
    }
    m_api = api;
    return true;
}

bool EngineHostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;

    if (!loadEngineApi()) {
        std::cerr << m_lastError.toStdString() << std::endl;
        return false;
    }

    const QRect frame = ClientRect();
    // Drops a controller left from an earlier creation, so that its pointer is not overwritten.
    destroyViewController();

    std::vector<const char *> argv;
    for (const std::string &argument : m_project.entrypointArguments)
        argv.push_back(argument.c_str());
    VhEngineProperties properties;
    // The properties borrow their pointers: the strings belong to m_project, and argv lives until
    // this method returns.
    properties.assetsPath = m_project.assetsPath.c_str();
    properties.icuDataPath = m_project.icuDataPath.c_str();
    properties.applicationLibraryPath = m_project.applicationLibraryPath.c_str();
    properties.entrypoint = m_project.entrypoint.empty() ? nullptr : m_project.entrypoint.c_str();
    properties.entrypointArgc = int(argv.size());
    properties.entrypointArgv = argv.empty() ? nullptr : argv.data();
    for (int i = 0; i < 3; ++i)
        properties.options[i] = m_project.options[i];

    VhEngine *engine = m_api->createEngine(&properties);
    if (engine)
        m_viewController = m_api->createViewController(frame.width(), frame.height(), engine);
    // Checked from left to right: a null controller, which is also what remains when no engine was
    // created, never reaches the two API calls.
    if (!m_viewController || !m_api->viewControllerEngine(m_viewController) || !m_api->view(m_viewController)) {
        m_lastError = QStringLiteral("Failed to create view controller.");
        return false;
    }
    engine = m_api->viewControllerEngine(m_viewController);

    RegisterNativePlugins(m_api, engine);
    AttachContent(static_cast<QWidget *>(m_api->view(m_viewController)));

    m_api->setNextFrameCallback(engine, &EngineHostWindow::onFirstFrame, this);
    // A frame is pending even if the engine drew its first one before the callback was set.
    m_api->forceRedraw(m_viewController);
    return true;
}

void EngineHostWindow::onFirstFrame(void *self)
{
    auto *window = static_cast<EngineHostWindow *>(self);
    ++window->m_showCount;
    window->ShowNormal();
}

intptr_t EngineHostWindow::HandleMessage(QWidget *window, HostMessage message, const HostMessageArgs &args)
{
    if (m_viewController && m_api) {
        intptr_t result = 0;
        // If the engine claims the event, its result is the answer, and neither the font check nor
        // the base class sees the message.
        if (m_api->handleTopLevelEvent(m_viewController, window, args.event, &result))
            return result;
    }
    if (message == HostMessage::FontChange && m_viewController && m_api)
        m_api->reloadSystemFonts(m_api->viewControllerEngine(m_viewController));
    return Win32Window::HandleMessage(window, message, args);
}

void EngineHostWindow::OnWindowDestroyed()
{
    destroyViewController();
}

void EngineHostWindow::destroyViewController()
{
    if (!m_viewController || !m_api)
        return;
    VhViewController *controller = m_viewController;
    // Cleared before the call, so that a message arriving during the teardown, or a later call
    // from the destructor, finds null and leaves the controller alone.
    m_viewController = nullptr;
    m_api->destroyViewController(controller);
}

void RegisterNativePlugins(const VhEngineApi *api, VhEngine *engine)
{
    if (!api || !engine)
        return;
    for (const NativePluginEntry &entry : nativePlugins()) {
        // A plug-in for which the engine gives no registrar is skipped, and the rest are still
        // registered.
        if (PluginRegistrar *registrar = api->pluginRegistrar(engine, entry.registrationName))
            entry.registerWith(registrar);
    }
}
