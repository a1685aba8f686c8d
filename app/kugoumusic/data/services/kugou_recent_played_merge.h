#pragma once

#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <vector>

// The play history merged page by page as it is read: the newest record of each song wins
// (on equal times the one met first), a newest record that removes the song hides it.
class KugouRecentPlayedMerge {
public:
    using Json = nlohmann::ordered_json;

    // The entries of one history reply, in reply order.
    void addPage(const Json &data);
    // The songs not removed so far.
    qint64 listedCount() const { return m_listed; }
    // Newest first, at most limit.
    QList<KugouSong> newestFirst(int limit) const;

    // The key of a song: its id, else name | singer | album id.
    static QString keyOf(const KugouSong &song);

private:
    struct Record {
        KugouSong song;
        qint64 operateTime = 0;
        qint64 sequence = 0;
        bool isRemoved = false;
    };
    // Where a song's record is: its page's block and the index in it (none yet: block -1).
    struct Place {
        qsizetype block = -1;
        qsizetype index = 0;
    };
    // The records in the order their songs were first met, one block for each page (so that
    // earlier records never move), and each song's place.
    std::vector<std::vector<Record>> m_blocks;
    QHash<QString, Place> m_places;
    qint64 m_sequence = 0;
    qint64 m_listed = 0;
};
