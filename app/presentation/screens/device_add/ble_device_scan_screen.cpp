/*
 * Lays out a page with an app bar above an empty-state message that names the model; the bar's
 * back arrow goes through requestBack, so willPop is asked first.
 */
#include "presentation/screens/device_add/ble_device_scan_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/common_state_widgets.h"

#include <QtWidgets/QVBoxLayout>

BleDeviceScanScreen::BleDeviceScanScreen(const QString &model, const QString &seriesLabel, QWidget *parent)
    : DeviceAddPage(parent)
    , m_model(model)
    , m_seriesLabel(seriesLabel)
{
    setObjectName(QStringLiteral("bleDeviceScanScreen"));
    // The local name hides the column() method, hence this->column() below.
    auto *column = new QVBoxLayout(this->column());
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new DeviceAddAppBar(seriesLabel, true, this->column());
    connect(bar, &DeviceAddAppBar::backRequested, this, &DeviceAddPage::requestBack);
    column->addWidget(bar);
    // Stretch 1 gives the message all the height the bar leaves.
    column->addWidget(CommonStateWidgets::buildEmptyState(this->column(), S::of(this).addDevice(), model), 1);
}
