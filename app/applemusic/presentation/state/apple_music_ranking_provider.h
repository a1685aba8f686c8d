#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/state/apple_music_whole_catalog_provider.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

// The ranking tab's six rows, loaded together.
class AppleMusicRankingProvider : public AppleMusicWholeCatalogProvider {
    Q_OBJECT
public:
    explicit AppleMusicRankingProvider(QObject *parent = nullptr);
    ~AppleMusicRankingProvider() override;

    QCoro::Task<> loadAll() override;

    static QString failureText(const ServiceFailure &failure);
    const QList<AppleMusicItem> &hotSongs() const { return m_hotSongs; }
    const QList<AppleMusicItem> &newReleases() const { return m_newReleases; }
    const QList<AppleMusicItem> &hotArtists() const { return m_hotArtists; }
    const QList<AppleMusicItem> &topicPlaylists() const { return m_topicPlaylists; }
    const QList<AppleMusicItem> &cityCharts() const { return m_cityCharts; }
    const QList<AppleMusicItem> &weeklyTop100() const { return m_weeklyTop100; }

private:
    QList<AppleMusicItem> m_hotSongs;
    QList<AppleMusicItem> m_newReleases;
    QList<AppleMusicItem> m_hotArtists;
    QList<AppleMusicItem> m_topicPlaylists;
    QList<AppleMusicItem> m_cityCharts;
    QList<AppleMusicItem> m_weeklyTop100;
};
