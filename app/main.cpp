#include "main.h"

#include "my_app.h"
#include "window_lifecycle_source.h"

#include "core/config/app_config.h"
#include "providers/playback/cover_palette_extractor.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>

namespace {
// The most a closing window waits for the player to answer the disconnect (the connection
// manager gives up after one second of its own).
constexpr std::chrono::milliseconds kCloseHoldLimit{2500};
} // namespace

void appMain(QWidget *view)
{
    // The log comes first, so that every later line and every uncaught error reaches it.
    DiagnosticLogService &log = DiagnosticLogService::instance();
    try {
        log.initialize();
        log.installDebugPrintCapture();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[DiagnosticLog] initialization failed: ") + QString::fromUtf8(error.what());
    }
    log.installUncaughtErrorCapture();
    qDebug().noquote() << QStringLiteral("[StartupTiming] main() entered");
    CoverPaletteExtractor::clearCache();

    PreferencesUtils::instance().init();
    // Every secret comes back from the keychain, where one answers, before anything that reads
    // one is built: the wait ends with the keychain's answers or its time limit, and events run
    // meanwhile. Without a keychain it ends at once.
    QPointer<QWidget> guardedView(view);
    try {
        QCoro::waitFor(AppConfig::loadSecrets(SecretStore::instance()));
    } catch (...) {
        log.reportUncaughtError(QStringLiteral("SecretStore load"), std::current_exception());
    }
    if (!guardedView)
        return;
    // The demo's fake secrets, into the in-memory store only.
    AppConfig::loadDemoSecrets(SecretStore::instance());

    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MyApp::Options options;
    // Window events become lifecycle states: minimised or hidden is background, focus changes
    // nothing. The view has no window of its own yet: the source follows whichever window the
    // host puts it in.
    auto *lifecycle = new WindowLifecycleSource(view);
    options.lifecycle = lifecycle;
    auto *root = new MyApp(options, view);
    // The root owns its source, so the source outlives the root's own release.
    lifecycle->setParent(root);
    // Closing the window waits, briefly, for the player to be told that the app leaves.
    QPointer<MyApp> guardedRoot(root);
    lifecycle->setCloseHold(
        [guardedRoot](std::function<void()> done) {
            if (!guardedRoot || !guardedRoot->isDetachCleanupRunning()) {
                done();
                return;
            }
            QObject::connect(guardedRoot, &MyApp::detachCleanupFinished, guardedRoot, std::move(done), Qt::SingleShotConnection);
        },
        kCloseHoldLimit);
    layout->addWidget(root);
}
