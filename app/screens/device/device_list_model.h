#pragma once

#include "data/models/service_info.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

// The Device tab's rows: one managed device each. A new list with the same devices in the same
// order only refreshes the rows whose shown fields changed; any other change resets the model.
class DeviceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        AddressRole,
        ModelRole,
        OnlineRole,
        IsDacRole,
    };

    explicit DeviceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setDevices(const QList<ServiceInfo> &devices);
    const QList<ServiceInfo> &devices() const { return m_devices; }
    const ServiceInfo *deviceAt(int row) const;

    // How often the view was told to rebuild: whole resets and single-row refreshes.
    int resets() const { return m_resets; }
    int rowRefreshes() const { return m_rowRefreshes; }

private:
    QList<ServiceInfo> m_devices;
    int m_resets = 0;
    int m_rowRefreshes = 0;
};
