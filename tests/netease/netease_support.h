/*
 * Starts a simulated player and a fake OpenAPI on two given hosts and points the app's
 * process-wide settings at them, so a test can drive the real services against both. start() must
 * succeed before reset() or signRequests(), which dereference the servers it creates. Within a
 * test, signInAs() goes after reset(), because reset() clears the login token. The free functions
 * turn the outcome of a service call into an error text or a plain value.
 */
#pragma once

// The rig the cloud-music service tests share: the simulated player, the fake OpenAPI with the
// player's and a throwaway local key, and the settings pointed at them.

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "neteasemusic/data/services/netease_music_home_service.h"

#include "device_simulator.h"
#include "fake/netease_openapi_fake.h"
#include "sim_bridge_routes.h"
#include "sim_netease_sign_routes.h"

#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace vhtest {

struct NetEaseRig {
    QTemporaryDir dir;
    ThrowawayRsaKey localKey;
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<NetEaseOpenApiFake> fake;
    QString host;

    // Static because the override goes to process-wide singletons and needs nothing from a rig.
    static void setConfig(const char *key, const QString &value)
    {
        AppConfig::setOverride(key, value, PreferencesUtils::instance(), SecretStore::instance());
    }

    // The player on host, the fake OpenAPI on fakeHost.
    bool start(const QString &playerHost, const QString &fakeHost, QString *error)
    {
        host = playerHost;
        if (!localKey.make(dir.path())) {
            *error = QStringLiteral("openssl could not make a key");
            return false;
        }
        devicesim::SimConfig config;
        config.address = QHostAddress(playerHost);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        if (!sim->start(error))
            return false;
        fake = std::make_unique<NetEaseOpenApiFake>();
        if (!fake->listen(QHostAddress(fakeHost))) {
            *error = QStringLiteral("the fake OpenAPI could not listen");
            return false;
        }
        // The fake gets the public half of both signing keys before the base URL points the app at
        // it, so a call sent there finds them in place.
        fake->setPlayerPublicKey(devicesim::neteaseSignPublicKeyPem());
        fake->setLocalPublicKey(localKey.publicPem);
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, fake->baseUrl());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        configureLocalSigning(true);
        connectPlayer(true);
        return true;
    }

    void connectPlayer(bool connected)
    {
        // The Bonsoir entry goes in either case, so a player found that way cannot stand beside
        // the mDNS entry set or cleared below.
        DeviceClients::instance().http().clearBonsoirDevice();
        if (connected)
            DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = 5000});
        else
            DeviceClients::instance().http().clearMdnsDevice();
    }

    // Off writes empty strings over the secret and the signing key; the app id and the base URL
    // stay set.
    void configureLocalSigning(bool on)
    {
        setConfig(ConfigKeys::neteaseOpenApiAppSecret, on ? QStringLiteral("fedcba9876543210fedcba9876543210") : QString());
        setConfig(ConfigKeys::neteaseOpenApiSigningKey, on ? QString::fromLatin1(localKey.pkcs8) : QString());
    }

    // Back to a signed-out state with a fresh record of calls.
    void reset()
    {
        sim->http().clearFaults();
        sim->http().clearRequests();
        // A new SimBridges is assigned over the old one, which undoes what a test changed on the
        // player, such as its quality echo mode.
        sim->bridges() = devicesim::SimBridges();
        fake->clear();
        // Set after clear(), so the emptied fake can answer an anonymous login. A test's own
        // fixtures go in after reset() for the same reason.
        fake->setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        NetEaseMusicHomeService::clearDeviceAuthExpiredFlag();
        NetEaseMusicHomeService::setAppLocale(QLocale(QStringLiteral("en_US")));
        configureLocalSigning(true);
        connectPlayer(true);
    }

    // The app forgets the player before the simulator goes. Resetting an empty pointer does
    // nothing, so this also works after a start() that failed part way.
    void stop()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
        fake.reset();
    }

    qsizetype signRequests() const { return sim->requests(QStringLiteral("/netease/openapi/sign")).size(); }
};

// The error text a call fails with; empty when it succeeds.
template<typename Task>
QCoro::Task<QString> failureOf(Task task)
{
    // Only types derived from std::exception become a text; anything else thrown passes on to the
    // caller.
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

// The same for a call that gives its failure as a value.
template<typename T>
QCoro::Task<QString> failureOf(QCoro::Task<ServiceResult<T>> task)
{
    const ServiceResult<T> result = co_await std::move(task);
    co_return result ? QString() : result.failure().message;
}

// The data of a result; a failure fails the test with its text.
template<typename T>
T valueOf(ServiceResult<T> result)
{
    if (!result)
        throw std::runtime_error(result.failure().message.toStdString());
    return std::move(result).value();
}

inline void valueOf(const ServiceResult<void> &result)
{
    if (!result)
        throw std::runtime_error(result.failure().message.toStdString());
}

inline void signInAs(const QString &token)
{
    // The token goes in as a login response, so the service reads it from the answer's
    // access_token field itself.
    nlohmann::ordered_json answer;
    answer["access_token"] = token.toStdString();
    NetEaseMusicHomeService::updateDeviceLoginAccessTokenFromResponse(answer);
}

} // namespace vhtest
