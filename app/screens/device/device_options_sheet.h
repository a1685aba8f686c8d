#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QAbstractButton;

// The entries a device's "more" button can offer.
enum class DeviceOption {
    connect,
    disconnect,
    rename,
    reconfigureNetwork,
    deleteDevice,
    restart,
    shutdown,
    screenMirroring,
    networkDetection,
};

// What the entries depend on, worked out once when the sheet opens.
struct DeviceOptionValues {
    bool isDac = false;
    bool isSavedDac = false;
    bool isConnected = false;
    bool isBusy = false;
    bool isOnline = false;
};

// The entries, in order, for a connected DAC, a connected player, or a device not connected.
QList<DeviceOption> deviceOptionEntries(const DeviceOptionValues &values);
// The row's label in the active language ("重新配网" through the hard-coded text tables).
QString deviceOptionLabel(const QWidget *context, DeviceOption option);

// The sheet's body: the device name as title, a divider and one plain row per entry, scrolling
// when it would take more than 70% of the navigator's height.
class DeviceOptionsSheet : public QWidget {
    Q_OBJECT
public:
    DeviceOptionsSheet(const QString &title, const QList<DeviceOption> &entries, int maxHeight, QWidget *parent = nullptr);
    QList<QAbstractButton *> rows() const { return m_rows; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(DeviceOption option);

private:
    QList<QAbstractButton *> m_rows;
    int m_maxHeight;
};

// Opens the sheet on the navigator of context; completes with the chosen option as an int, or
// null when dismissed. The sheet is closed before the future completes.
RouteFuture showDeviceOptionsSheet(QWidget *context, const QString &title, const QList<DeviceOption> &entries);
