#pragma once

#include <QtCore/QList>

#include <algorithm>

// The reference merge of a page of 200 into a copy of a list: the tests check the song list's
// in-place page application against it, and the library benchmark weighs the two.
class PagedListUtils {
public:
    static constexpr qsizetype kPageSize = 200;

    // Puts one page into a copy of the current list: it replaces the entries at its offset and
    // inserts what goes beyond them; a page past the end is appended. On the last page, stale
    // entries after it are dropped.
    template<typename T>
    static QList<T> mergePage(const QList<T> &current, const QList<T> &items, qsizetype pageIndex, bool isLastPage)
    {
        QList<T> merged = current;
        const qsizetype offset = pageIndex * kPageSize;
        if (offset >= merged.size()) {
            merged.append(items);
        } else {
            const qsizetype overlap = std::min(merged.size() - offset, items.size());
            for (qsizetype n = 0; n < overlap; ++n)
                merged[offset + n] = items[n];
            for (qsizetype n = overlap; n < items.size(); ++n)
                merged.insert(offset + n, items[n]);
        }
        const qsizetype end = offset + items.size();
        if (isLastPage && end < merged.size())
            merged.erase(merged.begin() + end, merged.end());
        return merged;
    }
};
