#pragma once

#include "data/services/https_exchange.h"
#include "data/services/service_result.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

// Kugou membership: the address of the membership purchase page for an entry point ("2" the
// profile, "3" the player's preview-clip prompt). Without a signed-in Kugou user there is no
// address: the call fails as signedOut, with the service's message for a missing sign-in.
class KugouVipService {
public:
    KugouVipService();
    virtual ~KugouVipService();
    KugouVipService(const KugouVipService &) = delete;
    KugouVipService &operator=(const KugouVipService &) = delete;

    // Connect, send and receive limits (20 s each); tests shorten them.
    void setLimits(HttpsLimits limits) { m_limits = limits; }

    // The address, or how asking for it failed: signedOut (its text "KugouAuthExpiredException: "
    // and the message) without a signed-in user, otherwise the service's or the request's message.
    QCoro::Task<ServiceResult<QString>> getCashierPage(QString source);
    // The implementation, which raises; a test's fake replaces it.
    virtual QCoro::Task<QString> _getCashierPage(QString source);

    // A code as it is; a name of the entry points ("PLAYER_TRIAL_INTERCEPT", any case) as its
    // code; anything else, and nothing, "2".
    static QString _normalizeCashierSource(const QString &source);
    // The address with "source=<code>" appended to its query text as it stands, so the rest of a
    // server-issued address keeps its exact bytes. An address that does not parse, or already
    // names a source, comes back unchanged.
    static QString _ensureSourceQuery(const QString &address, const QString &sourceCode);

private:
    std::shared_ptr<QNetworkAccessManager> m_client;
    HttpsLimits m_limits{std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(20)};
};
