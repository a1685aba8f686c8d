#pragma once

#include "kugou/support/kugou_open_api_fake.h"

#include <QtCore/QString>

namespace kugoufake {

// The sign-in and membership answers of the fake, as a signed-out demo user meets them: the SMS
// code request succeeds, a sign-in with any six-digit code gets a new login (the user id, token
// and expiry below), and the purchase page address is a page of the fake itself.
struct KugouAccountFixture {
    QString userId = QStringLiteral("730215584");
    QString token = QStringLiteral("kgDemoTk.4c7e21b9a05d83f6");
    qint64 expire = 1924992000;
};
void installKugouAccountDemoRoutes(KugouOpenApiFake &fake, const KugouAccountFixture &fixture = {});

} // namespace kugoufake
