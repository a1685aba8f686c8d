#pragma once

#include "features/unified_favorites/domain/favorite_item.h"

#include <QtCore/QList>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

// A section's entries, held as the pages they arrived in. Each page is a shared block that never
// changes once made, with its entries' identity hashes beside it: a copy of a section copies a
// few pointers, and a further page is checked against what is held without rehashing it and added
// without copying a single held entry.
class FavoriteItemList {
    struct Block {
        QList<FavoriteItem> items;
        // qHash of each entry's (source, type, source id), in the order of items.
        std::vector<size_t> hashes;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FavoriteItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const FavoriteItem *;
        using reference = const FavoriteItem &;

        const_iterator() = default;
        reference operator*() const { return m_list->m_blocks[m_block]->items.at(m_index); }
        pointer operator->() const { return &**this; }
        const_iterator &operator++();
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator &other) const
        {
            return m_block == other.m_block && m_index == other.m_index;
        }

    private:
        friend class FavoriteItemList;
        const_iterator(const FavoriteItemList *list, qsizetype block, qsizetype index)
            : m_list(list), m_block(block), m_index(index)
        {
        }
        const FavoriteItemList *m_list = nullptr;
        qsizetype m_block = 0;
        qsizetype m_index = 0;
    };

    FavoriteItemList() = default;
    // Every entry as given, repeats included: a gateway's page is taken as it came.
    FavoriteItemList(QList<FavoriteItem> items);
    FavoriteItemList(std::initializer_list<FavoriteItem> items) : FavoriteItemList(QList<FavoriteItem>(items)) {}

    qsizetype size() const { return m_ends.empty() ? 0 : m_ends.back(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const FavoriteItem &at(qsizetype i) const;
    const FavoriteItem &operator[](qsizetype i) const { return at(i); }
    const FavoriteItem &first() const { return at(0); }
    const FavoriteItem &last() const { return at(size() - 1); }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, qsizetype(m_blocks.size()), 0}; }
    QList<FavoriteItem> toList() const;

    // Adds the page's entries whose identity is neither held nor earlier in the page, in the
    // page's order; returns how many were added.
    qsizetype appendNew(QList<FavoriteItem> page);

private:
    std::vector<std::shared_ptr<const Block>> m_blocks;
    // Where each block ends, counted over the whole list.
    std::vector<qsizetype> m_ends;
};
