#pragma once

#include "data/repositories/paged_loader.h"
#include "neteasemusic/data/models/netease_mine_profile.h"
#include "neteasemusic/presentation/state/netease_playback_quality_preference.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class NetEaseMusicHomeService;

// What the Mine tab shows: the profile, the six counters and the player's playback-quality
// preference, which it also changes. Owns its own service; one per visit of the music page.
class NetEaseMineProvider : public QObject {
    Q_OBJECT
public:
    explicit NetEaseMineProvider(QObject *parent = nullptr);
    ~NetEaseMineProvider() override;

    NetEaseMusicHomeService &service() { return *m_service; }

    const std::optional<QString> &errorMessage() const { return m_load.error(); }
    const NetEaseMineProfile &profile() const { return m_profile; }
    const NetEaseMineSummaryPayload &summary() const { return m_summary; }
    NetEasePlaybackQualityPreference playbackQualityPreference() const { return m_preference; }
    const QList<NetEasePlaybackQualityPreference> &supportedPlaybackQualities() const { return m_supported; }
    bool isUpdatingPlaybackQuality() const { return m_isUpdatingPlaybackQuality; }

    // The profile, the counters and the player's preference, read together; nothing is stored
    // when one of them fails. A load started later wins.
    QCoro::Task<> loadMineData();
    // True when the preference is in force afterwards (or the call was ignored: one change is
    // already being sent, or it is the current one); false when refused, not echoed or failed.
    QCoro::Task<bool> setPlaybackQualityPreference(NetEasePlaybackQualityPreference preference);

Q_SIGNALS:
    void changed();

private:
    NetEaseMusicHomeService *m_service;
    PagedLoader m_load;
    NetEaseMineProfile m_profile;
    NetEaseMineSummaryPayload m_summary;
    NetEasePlaybackQualityPreference m_preference = NetEasePlaybackQualityPreference::dolby;
    QList<NetEasePlaybackQualityPreference> m_supported{NetEasePlaybackQualityPreference::dolby, NetEasePlaybackQualityPreference::jymaster};
    bool m_isUpdatingPlaybackQuality = false;
};
