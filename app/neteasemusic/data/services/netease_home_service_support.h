#pragma once

// Small helpers the home service's source files share; not part of its interface.

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "neteasemusic/data/models/netease_card.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace NetEaseHomeSupport {

inline void log(const QString &line) { LogUtils::d(QStringLiteral("[NetEaseMusicHomeService] ") + line); }

// "<what> failed: <error>" for the error being handled.
inline void logFailure(const QString &what) { log(what + QStringLiteral(" failed: ") + errorText(std::current_exception())); }

inline std::optional<QString> optionalText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

inline QString dumped(const nlohmann::ordered_json &biz) { return QString::fromStdString(biz.dump()); }

inline nlohmann::ordered_json pagingBiz(int limit, int offset)
{
    nlohmann::ordered_json biz = nlohmann::ordered_json::object();
    biz["limit"] = limit;
    biz["offset"] = offset;
    return biz;
}

// The body of a call that takes one id under its key.
inline QString idBiz(const char *key, const QString &id)
{
    nlohmann::ordered_json biz = nlohmann::ordered_json::object();
    biz[key] = id.toStdString();
    return dumped(biz);
}

// A playlist's page of songs, with their qualities.
inline nlohmann::ordered_json playlistSongsBiz(const QString &id, int limit, int offset)
{
    nlohmann::ordered_json biz = nlohmann::ordered_json::object();
    biz["playlistId"] = id.toStdString();
    biz["limit"] = limit;
    biz["offset"] = qMax(0, offset);
    biz["qualityFlag"] = true;
    return biz;
}

// The first of the values that is not blank, trimmed; empty when all are.
inline QString firstText(std::initializer_list<QString> values)
{
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

// Paths more than one part of the service reads.
inline const QString kPlaylistSongsPath = QStringLiteral("/openapi/music/basic/playlist/song/list/get/v3");
inline const QString kStyleSongsPath = QStringLiteral("/openapi/music/basic/recommend/style/songlist/get");
inline const QString kRecommendPlaylistPath = QStringLiteral("/openapi/music/basic/recommend/playlist/get");

// What the records map to, in order; a record that maps to none is left out.
template <typename Records, typename Map>
auto mapped(const Records &records, Map map)
{
    QList<typename std::invoke_result_t<Map &, const nlohmann::ordered_json &>::value_type> out;
    for (const nlohmann::ordered_json &record : records) {
        if (auto value = map(record))
            out.append(*value);
    }
    return out;
}

// A list's card unless it is none or one with its id is listed already.
inline void appendNewCard(QList<NetEaseCard> &cards, QSet<QString> &ids, std::optional<NetEaseCard> card)
{
    if (!card || ids.contains(card->id))
        return;
    ids.insert(card->id);
    cards.append(std::move(*card));
}

} // namespace NetEaseHomeSupport
