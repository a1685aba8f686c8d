#pragma once

#include "kugou/support/kugou_open_api_fake.h"

#include <QtCore/QString>

namespace kugoufake {

// The search paths and hints, by keyword:
// "夏天" every kind (6 songs, 5 albums, 6 playlists, 6 singers in the composite; 45 songs paged
//   by the songs tab); "零" songs without a total, 20 raw rows on page 1 and 19 on page 2;
// "缺" songs of which some have no id or name; "慢" a composite that answers after 600 ms;
// "坏" a composite that fails; any other keyword finds nothing.
// Hints: "夏" gives a tree of hints, "无" none, "错" a failure; others echo the text.
void installSearchRoutes(KugouOpenApiFake &fake, const QString &imageBase = QString());

// The demo account's profile and counters for the Mine tab: a premium member until the end of
// 2027, following 12 singers.
void installMineDemoRoutes(KugouOpenApiFake &fake);

// Members whose /user/info names the end of their membership in one of the forms the service
// sends, chosen by the signed-in user id: the entry has no activity flag or status, so the end
// time alone decides whether the membership is current.
struct VipEndTimeAccount {
    const char *userId;
    const char *endTime;
};
const QList<VipEndTimeAccount> &vipEndTimeAccounts();
// Answers /user/info for those user ids; other ids go to the route installed before, if any.
void installVipEndTimeRoutes(KugouOpenApiFake &fake);

} // namespace kugoufake
