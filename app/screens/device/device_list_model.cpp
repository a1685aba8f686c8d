/*
 * Feeds the Device tab's list view with one row per device and turns each new device list into the
 * smallest fitting change notice. setDevices() compares the new list with the stored one in two
 * steps, identity first and shown fields second, and data() reads the stored list through
 * deviceAt().
 */
#include "screens/device/device_list_model.h"

#include "data/repositories/dac_device_state_store.h"

namespace {

// A row keeps its place while it shows the same device: by SN when either has one, else by address.
bool sameRow(const ServiceInfo &a, const ServiceInfo &b)
{
    // One SN is enough to decide by SN: a row that had none and now reports one counts as another
    // device, even at the same address.
    if (a.trimmedSn() || b.trimmedSn())
        return a.trimmedSn() == b.trimmedSn();
    return a.address == b.address;
}

bool sameShown(const ServiceInfo &a, const ServiceInfo &b)
{
    // A field that data() shows has to be compared here, or its change would leave the old value
    // on screen.
    return a.name == b.name && a.address == b.address && a.model == b.model && a.isOnline == b.isOnline
           && a.attributes == b.attributes;
}

} // namespace

DeviceListModel::DeviceListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

const ServiceInfo *DeviceListModel::deviceAt(int row) const
{
    if (row < 0 || row >= m_devices.size())
        return nullptr;
    // The pointer goes into m_devices, so use it before the next setDevices().
    return &m_devices[row];
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    const ServiceInfo *device = deviceAt(index.row());
    if (!device || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return device->name;
    case AddressRole:
        return device->address;
    case ModelRole:
        return device->model ? QVariant(*device->model) : QVariant();
    case OnlineRole:
        return device->isOnline;
    case IsDacRole:
        return DacDeviceStateStore::isDacDevice(*device);
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{NameRole, "name"}, {AddressRole, "address"}, {ModelRole, "model"}, {OnlineRole, "online"}, {IsDacRole, "isDac"}};
}

void DeviceListModel::setDevices(const QList<ServiceInfo> &devices)
{
    bool sameRows = devices.size() == m_devices.size();
    for (qsizetype i = 0; sameRows && i < devices.size(); ++i)
        sameRows = sameRow(devices[i], m_devices[i]);
    if (!sameRows) {
        beginResetModel();
        m_devices = devices;
        endResetModel();
        ++m_resets;
        return;
    }
    // The old rows are kept for comparing, and the new ones are stored before any signal, since a
    // view may call data() from within dataChanged.
    const QList<ServiceInfo> old = m_devices;
    m_devices = devices;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (!sameShown(old[i], devices[i])) {
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed);
            ++m_rowRefreshes;
        }
    }
}
