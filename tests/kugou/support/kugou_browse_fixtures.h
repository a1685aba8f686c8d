#pragma once

#include "kugou/support/kugou_open_api_fake.h"

#include <QtCore/QString>

namespace kugoufake {

// The singer, category and curated-album answers of the fake, from the service's side:
// - singer profiles: "s501" Mira Vale keyed by its id (120 songs counted), "s502" keyed under
//   another id (120), "s503" as an array (no count), "s504" answers no profile; "s599" and
//   "s598" fail every request;
// - singer songs: "s501" totals 45 (pages 20, 20, 5; the latest order, sort 2, reversed), "s502"
//   has no total and pages of 20, 20, 7 (page 2 repeats a song of page 1, page 3 holds two
//   songs without id), "s503" reports 57 under page_info only;
// - singer albums in the three sorts (names lead with 发布, 音质 or 热度): "s501" 25 albums,
//   "s502" 19, "s503" none; "s598" albums answer late (400 ms);
// - categories 700 to 707: category 700 has 45 songs (the second without id) and 45 albums,
//   701 pages of 19 songs and 19 albums, 702 none, 703 answers its song pages late (400 ms),
//   category 790 fails both previews;
// - curated-album tag groups: 风格 (single choice, 6 tags), 年代 (multiple, 7), 语言 (single,
//   10), and 空组 without tags; curated pages total 45 without filters, any filter answers
//   pages of 20 then 19 with total 0, and the 语言 tag "l10" answers nothing.
void installBrowseRoutes(KugouOpenApiFake &fake, const QString &imageBase);

} // namespace kugoufake
