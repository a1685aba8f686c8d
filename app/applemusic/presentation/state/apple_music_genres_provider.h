/*
 * Holds the genre list that loadAll fills as a whole or empties on failure; loading state and
 * error text come from the base class, which is given failureText to word the error.
 */
#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/state/apple_music_whole_catalog_provider.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

// The genres tab's genres, with artwork.
class AppleMusicGenresProvider : public AppleMusicWholeCatalogProvider {
    Q_OBJECT
public:
    explicit AppleMusicGenresProvider(QObject *parent = nullptr);
    ~AppleMusicGenresProvider() override;

    QCoro::Task<> loadAll() override;

    static QString failureText(const ServiceFailure &failure);
    const QList<AppleMusicItem> &genres() const { return m_genres; }

private:
    QList<AppleMusicItem> m_genres;
};
