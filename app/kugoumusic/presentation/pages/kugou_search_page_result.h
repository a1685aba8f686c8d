#pragma once

#include "kugoumusic/presentation/pages/kugou_search_result_item.h"

#include <QtCore/QList>
#include <QtCore/QtGlobal>

// One fetched page: its rows, whether another page exists, the service's total (0 when it gave
// none) and how many records the reply held before unusable ones were left out.
struct KugouSearchPageResult {
    QList<KugouSearchListItem> items;
    bool hasMore = false;
    qint64 total = 0;
    qint64 rawReturned = 0;
};
