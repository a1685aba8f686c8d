#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

// Kugou membership: the address of the membership purchase page for an entry point ("2" the
// profile, "3" the player's preview-clip prompt). Without a signed-in Kugou user there is no
// address: the call fails with the service's message for a missing sign-in.
class KugouVipService {
public:
    KugouVipService() = default;
    virtual ~KugouVipService() = default;

    virtual QCoro::Task<QString> getCashierPage(QString source);
};
