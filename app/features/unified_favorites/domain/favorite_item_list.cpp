/*
 * Stores a section's entries as a row of page blocks and finds, walks and extends them. m_blocks
 * and m_ends grow together, one element per block, and no empty block is ever added; lookup and
 * iteration rely on both. Entries are compared by source, type and source id, with a hash as a
 * quick first test.
 */
#include "features/unified_favorites/domain/favorite_item_list.h"

#include <algorithm>
#include <utility>

namespace {

// An entry's identity: the same entry exactly when the joined stable key is the same (the two
// value names hold no colon), without building the joined text.
struct EntryKey {
    FavoriteSource source;
    FavoriteResourceType type;
    QString sourceId;
    bool operator==(const EntryKey &) const = default;
};

EntryKey keyOf(const FavoriteItem &item)
{
    return {item.source, item.resourceType, item.sourceId()};
}

// Must cover the same fields as EntryKey's equality. The fixed seed lets hashes kept in older
// blocks be compared with those of a new page.
size_t hashOf(const EntryKey &key)
{
    return qHashMulti(0, int(key.source), int(key.type), key.sourceId);
}

} // namespace

FavoriteItemList::const_iterator &FavoriteItemList::const_iterator::operator++()
{
    // With blocks of 3 and 2 entries, (0, 2) steps to (1, 0), and (1, 1) steps to (2, 0), which
    // equals end(). An empty block would break this, as its index 0 would be read.
    if (++m_index >= m_list->m_blocks[m_block]->items.size()) {
        ++m_block;
        m_index = 0;
    }
    return *this;
}

FavoriteItemList::FavoriteItemList(QList<FavoriteItem> items)
{
    if (items.isEmpty())
        return;
    auto block = std::make_shared<Block>();
    block->hashes.reserve(items.size());
    for (const FavoriteItem &item : std::as_const(items))
        block->hashes.push_back(hashOf(keyOf(item)));
    block->items = std::move(items);
    // Taken before the block pointer is moved away on the next line.
    m_ends.push_back(block->items.size());
    m_blocks.push_back(std::move(block));
}

const FavoriteItem &FavoriteItemList::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    // Finds the first end greater than i. With ends 3 and 5, i = 3 gives block 1, start 3, offset
    // 0, while i = 2 stays in block 0. The assertion is absent from release builds, so callers
    // must keep i in range.
    const auto found = std::upper_bound(m_ends.begin(), m_ends.end(), i);
    const qsizetype block = found - m_ends.begin();
    const qsizetype start = block == 0 ? 0 : m_ends[block - 1];
    return m_blocks[block]->items.at(i - start);
}

QList<FavoriteItem> FavoriteItemList::toList() const
{
    // A single block can hand out its QList, which shares its data until one side changes it.
    if (m_blocks.size() == 1)
        return m_blocks.front()->items;
    QList<FavoriteItem> out;
    out.reserve(size());
    for (const auto &block : m_blocks)
        out.append(block->items);
    return out;
}

qsizetype FavoriteItemList::appendNew(QList<FavoriteItem> page)
{
    if (page.isEmpty())
        return 0;
    std::vector<EntryKey> keys;
    keys.reserve(page.size());
    // Each page entry's hash to the page positions that carry it.
    QMultiHash<size_t, qsizetype> wanted;
    wanted.reserve(page.size());
    std::vector<size_t> hashes;
    hashes.reserve(page.size());
    for (qsizetype i = 0; i < page.size(); ++i) {
        keys.push_back(keyOf(page.at(i)));
        hashes.push_back(hashOf(keys.back()));
        wanted.insert(hashes.back(), i);
    }
    std::vector<bool> known(page.size(), false);
    // The held entries are checked by their kept hashes; only a hash the page carries costs a key
    // comparison.
    for (const auto &block : m_blocks) {
        for (size_t j = 0; j < block->hashes.size(); ++j) {
            const auto hit = wanted.constFind(block->hashes[j]);
            if (hit == wanted.cend())
                continue;
            // Equal hashes do not prove equal entries, so the full keys decide.
            const EntryKey held = keyOf(block->items.at(qsizetype(j)));
            for (auto it = hit; it != wanted.cend() && it.key() == block->hashes[j]; ++it)
                if (keys[size_t(*it)] == held)
                    known[size_t(*it)] = true;
        }
    }
    auto added = std::make_shared<Block>();
    added->items.reserve(page.size());
    added->hashes.reserve(page.size());
    // With A held and a page of B, A, B, the scan above marks position 1; adding the first B marks
    // position 2, so one entry is added.
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (known[size_t(i)])
            continue;
        // Later repeats of this entry within the page are dropped too.
        for (auto it = wanted.constFind(hashes[size_t(i)]); it != wanted.cend() && it.key() == hashes[size_t(i)]; ++it)
            if (*it > i && keys[size_t(*it)] == keys[size_t(i)])
                known[size_t(*it)] = true;
        // Empties the page's entry, which is why the comparisons use the separate keys.
        added->items.append(std::move(page[i]));
        added->hashes.push_back(hashes[size_t(i)]);
    }
    const qsizetype count = added->items.size();
    if (count == 0)
        return 0;
    // size() still gives the old total here: 3 held and 2 added make an end of 5.
    m_ends.push_back(size() + count);
    m_blocks.push_back(std::move(added));
    return count;
}
