#pragma once

#include <QtCore/QString>

// One singer of a Kugou song. Either the id or the name may be empty, never both in a list the
// singer rules return; the avatar is an https address or empty.
struct KugouSongSinger {
    QString singerId;
    QString singerName;
    QString avatarUrl;

    bool operator==(const KugouSongSinger &) const = default;
};
