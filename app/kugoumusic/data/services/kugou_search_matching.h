#pragma once

#include "kugoumusic/data/models/kugou_search_result_models.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The search hit a resolve-by-name flow opens, among the hits with an id: the first whose name is
// the one asked, else the first hit; none without a hit. Names are compared trimmed, without
// white space (compactSpaces false: trimmed only) and lower-cased.
std::optional<KugouSearchSinger> kugouPickSearchSinger(const QList<KugouSearchSinger> &candidates, const QString &name,
                                                          bool compactSpaces = true);
// For an album the first hit of both the album's and the singer's name comes before the first of
// the album's name alone.
std::optional<KugouSearchAlbum> kugouPickSearchAlbum(const QList<KugouSearchAlbum> &candidates, const QString &albumName,
                                                        const QString &singerName);
