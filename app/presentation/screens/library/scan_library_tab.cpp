/*
 * Shows the shared empty state as the music-sources tab and binds the tab to the controller that
 * forwards add-folder requests to it.
 */
#include "presentation/screens/library/scan_library_tab.h"

#include "presentation/widgets/common/common_state_widgets.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

void ScanLibraryTabController::addFolder()
{
    // The pointer is null before bind() and again once the tab is destroyed; the request is then
    // dropped.
    if (m_tab)
        m_tab->addFolder();
}

ScanLibraryTab::ScanLibraryTab(const Params &params, ScanLibraryTabController *controller, std::function<void(int)> onSourceCountChanged,
                               QWidget *parent)
    : QWidget(parent)
    , m_params(params)
{
    setObjectName(QStringLiteral("scanLibraryTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(CommonStateWidgets::buildScanLibraryEmptyState(this));
    if (controller)
        controller->bind(this);
    // Waits for the event loop so that the callback runs after construction; if the tab is
    // destroyed first, it never runs.
    if (onSourceCountChanged)
        QTimer::singleShot(0, this, [onSourceCountChanged] { onSourceCountChanged(0); });
}
