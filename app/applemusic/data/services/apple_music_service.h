#pragma once

#include "applemusic/data/services/apple_music_catalog_reads.h"
#include "applemusic/data/services/apple_music_favorite_library.h"
#include "applemusic/data/services/apple_music_home_catalog.h"

#include <QtCore/QObject>

// The client of Apple's web API, with the two tokens the player hands over. There is no shared
// instance: every page and state object makes its own and drops it with itself, so the token
// refresh slots and the genre artwork cache are per instance. After one unauthorised answer the
// tokens are renewed from the player once and the request repeated once. Each call gives its data
// or how it failed as a ServiceResult; its raising form, the same name with a leading underscore,
// is for the service's own code and for adapters that read the failure as they need it. A failure's
// text is "HttpException: " and the message, the form pages show after their own prefixes and the
// translation tables match. The
// parts, one per job, share the one request layer.
class AppleMusicService : public QObject,
                          public AppleMusicHomeCatalog,
                          public AppleMusicCatalogReads,
                          public AppleMusicFavoriteLibrary {
    Q_OBJECT
public:
    // The base address comes from the setting AppleMusicLocalConfig::kApiBaseUrlKey.
    explicit AppleMusicService(QObject *parent = nullptr);
    ~AppleMusicService() override;

protected:
    QObject *lifetimeOwner() override { return this; }
};
