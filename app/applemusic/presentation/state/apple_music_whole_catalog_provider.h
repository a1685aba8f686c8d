#pragma once

#include "applemusic/presentation/state/apple_music_catalog_provider.h"
#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"

#include <QtCore/QString>

#include <optional>

// A tab's catalogue read in one go: one failure fails it all, and shows in the failure's text.
class AppleMusicWholeCatalogProvider : public AppleMusicCatalogProvider {
    Q_OBJECT
public:
    bool isLoading() const { return m_load.isLoading(); }
    // The load's failure, and its text as the tab shows it.
    const std::optional<ServiceFailure> &failure() const { return m_failure; }
    std::optional<QString> errorMessage() const;

protected:
    AppleMusicWholeCatalogProvider(QString (*failureText)(const ServiceFailure &), QObject *parent);
    // A new read, loading without a failure; notifies.
    PagedLoader::Request beginLoad();
    // The read's end with how it failed, if it did; notifies.
    void endLoad(const PagedLoader::Request &request, const std::optional<ServiceFailure> &failure);
    bool isStale(const PagedLoader::Request &request) const { return m_load.isStale(request); }

private:
    QString (*m_failureText)(const ServiceFailure &);
    // The tab's read of all its rows; a newer one outdates the older.
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
};
