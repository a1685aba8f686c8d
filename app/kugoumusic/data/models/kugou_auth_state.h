#pragma once

#include <QtCore/QString>

// One Kugou login as the app keeps it between runs.
struct KugouAuthState {
    QString userId;
    // A secret: kept only in SecretStore.
    QString token;
    // Seconds since the Unix epoch; 0 or less never expires.
    qint64 expireEpochSeconds = 0;
    // The shared device identity the login was made under; may be empty.
    QString deviceId;
    // The login's version stamp: epoch milliseconds for a login made in the app, the device's value
    // otherwise, 0 when none was given.
    qint64 updatedAt = 0;

    // Expired once the given time (epoch seconds) reaches a positive expiry.
    bool isExpiredAt(qint64 nowSeconds) const { return expireEpochSeconds > 0 && nowSeconds >= expireEpochSeconds; }
    // Against the clock of the Kugou runtime configuration.
    bool isExpired() const;

    bool operator==(const KugouAuthState &) const = default;
};
