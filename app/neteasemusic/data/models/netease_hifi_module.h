#pragma once

#include "neteasemusic/data/models/netease_card.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The cards of one kind inside a zone module, in answer order; never empty.
struct NetEaseHifiResourceGroup {
    QString key;
    QList<NetEaseCard> cards;
    bool operator==(const NetEaseHifiResourceGroup &) const = default;
};

// A titled shelf of the HiFi or Dolby zone: all its cards, the same cards by group, and the
// module's position code (none when empty).
struct NetEaseHifiModule {
    QString title;
    QList<NetEaseCard> cards;
    QList<NetEaseHifiResourceGroup> resourceGroups;
    std::optional<QString> positionCode;
    bool operator==(const NetEaseHifiModule &) const = default;
};
