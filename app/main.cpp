#include "main.h"

#include "my_app.h"
#include "window_lifecycle_source.h"

#include "core/constants/preference_keys.h"
#include "providers/playback/cover_palette_extractor.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"

#include <QtCore/QDebug>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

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
    // Secrets of the key table come back from the keychain, where one answers.
    QStringList secretKeys;
    for (const PreferenceKeySpec &spec : preferenceKeyTable()) {
        if (spec.secret && !spec.prefix)
            secretKeys << QString::fromLatin1(spec.name);
    }
    runDetached(SecretStore::instance().load(secretKeys), QStringLiteral("SecretStore load"));

    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MyApp::Options options;
    // Window events become lifecycle states: minimised or hidden is background, focus changes nothing.
    options.lifecycle = new WindowLifecycleSource(view->window(), view);
    auto *root = new MyApp(options, view);
    layout->addWidget(root);
}
