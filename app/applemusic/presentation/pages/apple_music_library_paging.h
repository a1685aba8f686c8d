#pragma once

#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"

#include <QtCore/QList>

#include <algorithm>
#include <optional>

// What the library's paged pages share: a sign-in then the first page, pages of 25 as the user
// nears the end (220 px), the ids kept across pages, the loading, error and empty states.
template <typename Row>
struct AppleMusicLibraryPaging {
    static constexpr int kPageSize = 25;
    AppleMusicLibraryPaging() { load.reset(false); }
    QList<Row> rows;
    // Loading, loading more, more to come and the next page; nothing loads before the first read.
    PagedLoader load;
    std::optional<ServiceFailure> failure;
    // The last page that brought rows.
    int pageIndex() const { return std::max(0, load.pagesRead() - 1); }
};
