#pragma once

#include "data/services/service_result.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class AppleMusicService;

// What the three tabs show when the player handed over no developer token.
inline constexpr char kAppleMusicConfigMessage[] = "请先在 lib/applemusic/data/config/apple_music_local_config 配置 Developer Token";

// What the catalogue tabs load from: the player's developer token checked before anything is
// asked, the first load, and a signal for every change.
class AppleMusicCatalogProvider : public QObject {
    Q_OBJECT
public:
    ~AppleMusicCatalogProvider() override;

    // Loads the first time only; the flag is set before loading starts.
    QCoro::Task<> initialize();
    virtual QCoro::Task<> loadAll() = 0;

    // The settings the catalogue needs are missing: nothing was asked.
    const std::optional<ServiceFailure> &configFailure() const { return m_configFailure; }
    std::optional<QString> configErrorMessage() const { return m_configFailure ? std::optional<QString>(m_configFailure->message) : std::nullopt; }

    AppleMusicService &service() { return *m_service; }

Q_SIGNALS:
    void changed();

protected:
    explicit AppleMusicCatalogProvider(QObject *parent);
    // False, with the configuration failure shown, when the catalogue cannot be asked at all.
    bool hasConfig();

    AppleMusicService *m_service;

private:
    bool m_initialized = false;
    std::optional<ServiceFailure> m_configFailure;
};
