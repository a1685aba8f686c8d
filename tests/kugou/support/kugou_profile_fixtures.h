#pragma once

#include "kugou/support/kugou_open_api_fake.h"

#include <QtCore/QString>

namespace kugoufake {

// The demo account's profile edits: a new nickname is taken, an uploaded avatar gets a file name
// and, once set, is served by the image host (when there is one) and named by /user/info. The
// profile keeps the rest of what /user/info answered before.
void installProfileDemoRoutes(KugouOpenApiFake &fake, KugouOpenApiFake *imageHost = nullptr);

} // namespace kugoufake
