#include "main.h"

#include "my_app.h"

#include "core/constants/preference_keys.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

void appMain(QWidget *view)
{
    // The log comes first, so that every later line and every uncaught error reaches it.
    DiagnosticLogService &log = DiagnosticLogService::instance();
    log.initialize();
    log.installDebugPrintCapture();
    log.installUncaughtErrorCapture();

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
    auto *root = new MyApp(view);
    layout->addWidget(root);
}
