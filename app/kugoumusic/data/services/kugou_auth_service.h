#pragma once

#include <QCoro/QCoroTask>

// The Kugou sign-in as the player pages ask about it. Until the Kugou account pages exist, no
// sign-in is ever present: isLoggedIn answers false and there is nothing to restore.
class KugouAuthService {
public:
    KugouAuthService() = default;
    virtual ~KugouAuthService() = default;

    // True when the device's Kugou sign-in, else the stored one, is present and unexpired.
    virtual QCoro::Task<bool> isLoggedIn();
    // Puts the stored sign-in into the running configuration.
    virtual QCoro::Task<> restoreRuntimeAuthIfPossible();
};
