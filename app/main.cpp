#include "main.h"

#include "my_app.h"

#include "core/services/diagnostic_log_service.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

void appMain(QWidget *view)
{
    // The log comes first, so that every later line and every uncaught error reaches it.
    DiagnosticLogService &log = DiagnosticLogService::instance();
    log.initialize();
    log.installDebugPrintCapture();
    log.installUncaughtErrorCapture();

    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *root = new MyApp(view);
    layout->addWidget(root);
}
