#pragma once

#include "kugou/support/kugou_open_api_fake.h"

#include <QtCore/QString>

namespace kugoufake {

// A whole made-up Kugou recommendation for the demo and the page tests: banners of types 1 to 6,
// hot albums, editors' picks of every type with and without ids, curated albums, five playlists
// (two with song previews, one of them with nameless songs, one failing), the entry text, the
// category library and the curated pages with their tags. Covers name imageBase + "/kugou-art/N.png".
void installDemoCatalogue(KugouOpenApiFake &fake, const QString &imageBase, const QString &entryText = QStringLiteral("新人领7天SVIP"));

// The demo's cover pictures, "/kugou-art/N.png" for N from 1 to 99: gradients and shapes of our
// own, drawn here, for an image host that serves them (over TLS in the demo).
void installDemoCovers(KugouOpenApiFake &imageHost);

} // namespace kugoufake
