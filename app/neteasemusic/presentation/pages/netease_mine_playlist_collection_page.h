#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/presentation/pages/netease_mine_collection_page.h"

#include <QtCore/QString>

#include <optional>
#include <utility>

class S;

enum class NetEaseMinePlaylistCollectionType { created, collected, recommend };
// "NetEaseMinePlaylistCollectionType." and the value's name.
QString toString(NetEaseMinePlaylistCollectionType type);

class NetEaseMinePlaylistCollectionPage : public NetEaseMineCollectionPage {
    Q_OBJECT
public:
    NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType type, int count, QWidget *parent = nullptr);
    NetEaseMinePlaylistCollectionType type() const { return m_type; }
    // The detail page's flags for a playlist of this kind: collected (none: ask) and own.
    static std::pair<std::optional<bool>, bool> detailFlags(NetEaseMinePlaylistCollectionType type);
    // The card's second line: its track-count text, else "0 songs".
    static QString secondLine(const NetEaseCard &card, const S &messages);

private:
    static Source sourceOf(NetEaseMinePlaylistCollectionType type);
    NetEaseMinePlaylistCollectionType m_type;
};
