#pragma once

#include "screens/music_screen/music_screen_queue_rules.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace MusicScreenQueue {

// ---- The loaded window of the queue, de-duplicated across pages.
class QueueWindow {
public:
    const QList<CurrentPlaylistItem> &items() const { return m_items; }
    // The decoded paths of items(), one per row, decoded once per row while it stays loaded.
    const QList<QueueRowPath> &paths() const;
    qint64 windowStart() const { return m_windowStart; }
    void clear();
    void _replacePlaylistItems(const QList<CurrentPlaylistItem> &items, qint64 windowStart);
    void _appendPlaylistItems(const QList<CurrentPlaylistItem> &items);
    bool _shouldAppendPlaylistItem(const CurrentPlaylistItem &item);
    // Removes the first loaded row with the key; false when none has it.
    bool removeFirstWithKey(const QString &key);
    qsizetype indexOfKey(const QString &key) const;
    static QString _playlistDedupPath(const CurrentPlaylistItem &item);
    void _rebuildPlaylistDedupIndex();
    void _ensurePlaylistDedupIndex();

private:
    void _indexPlaylistItemForDedup(const CurrentPlaylistItem &item);
    QList<CurrentPlaylistItem> m_items;
    // The paths of the first m_paths.size() rows; a removal or a replacement drops them.
    mutable QList<QueueRowPath> m_paths;
    qint64 m_windowStart = 0;
    QSet<QString> m_wholePaths;
    QHash<QString, QSet<qint64>> m_trackIds;
    qsizetype m_indexedCount = 0;
    // While a page is appended: the files whose whole-file rows its CUE tracks replace, the files
    // whose whole-file rows it added, and whether it replaces any file with a row loaded before.
    struct PageAppend {
        QSet<QString> replaced;
        QSet<QString> added;
        bool replacesEarlierRows = false;
    };
    PageAppend *m_page = nullptr;
};

} // namespace MusicScreenQueue
