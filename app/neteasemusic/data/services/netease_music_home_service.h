#pragma once

#include "neteasemusic/data/services/netease_account.h"
#include "neteasemusic/data/services/netease_artist_catalog.h"
#include "neteasemusic/data/services/netease_device_auth_expired_notifier.h"
#include "neteasemusic/data/services/netease_open_api_local_config.h"

#include <QtCore/QObject>

// The app's client of the cloud-music OpenAPI: search, catalogue and the signed-in user's library.
// Every request carries a signed query. The connected player signs it; only when no player can
// sign does the app sign locally, with credentials someone configured. Each owner makes its own
// object; objects share only the process-wide sign-in state, which lives in memory only. Each
// call gives its data or how it failed as a ServiceResult; its raising form, the same name with a
// leading underscore, is for the service's own code and for adapters that tell errors by type. The parts, one per job, share the one request layer.
class NetEaseMusicHomeService : public QObject, public NetEaseArtistCatalog, public NetEaseAccount {
    Q_OBJECT
public:
    explicit NetEaseMusicHomeService(QObject *parent = nullptr);
    ~NetEaseMusicHomeService() override;

protected:
    QObject *lifetimeOwner() override { return this; }
};
