#pragma once

#include "neteasemusic/data/models/netease_open_api_card.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The cards of one kind inside a zone module, in answer order; never empty.
struct NetEaseOpenApiHifiResourceGroup {
    QString key;
    QList<NetEaseOpenApiCard> cards;
    bool operator==(const NetEaseOpenApiHifiResourceGroup &) const = default;
};

// A titled shelf of the HiFi or Dolby zone: all its cards, the same cards by group, and the
// module's position code (none when empty).
struct NetEaseOpenApiHifiModule {
    QString title;
    QList<NetEaseOpenApiCard> cards;
    QList<NetEaseOpenApiHifiResourceGroup> resourceGroups;
    std::optional<QString> positionCode;
    bool operator==(const NetEaseOpenApiHifiModule &) const = default;
};
