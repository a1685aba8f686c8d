#pragma once

#include "kugou/support/kugou_open_api_fake.h"

#include <QtCore/QString>

namespace kugoufake {

// The account lists of the demo user, from the service's side (covers from the art host):
// - collected albums: 45 over pages of 40 and 5, mixed qualities, some without singer;
// - followed singers: 120 over pages of 50, 50 and 20, every fourth without a picture;
// - recent plays: 36 songs in one cursor page, newest first.
void installMineListRoutes(KugouOpenApiFake &fake, const QString &artBase);

} // namespace kugoufake
