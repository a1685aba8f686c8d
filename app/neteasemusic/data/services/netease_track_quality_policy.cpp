#include "neteasemusic/data/services/netease_track_quality_policy.h"

#include "data/models/json_value_readers.h"

#include <array>
#include <span>

using Json = nlohmann::ordered_json;
using Level = NetEaseTrackQualityLevel;

namespace {

// Each table is searched from its first row down: a higher row wins whatever the order of the values.
constexpr std::array<NetEaseTrackQualityPolicy::Row, 7> kOrdinary{{{"jymaster", Level::master},
                                                                   {"jyeffect", Level::hifi},
                                                                   {"hires", Level::hires},
                                                                   {"hi-res", Level::hires},
                                                                   {"lossless", Level::lossless},
                                                                   {"exhigh", Level::high},
                                                                   {"standard", Level::standard}}};
constexpr std::array<NetEaseTrackQualityPolicy::Row, 3> kSpatial{{{"vivid", Level::vivid}, {"dolby", Level::dolby}, {"sky", Level::sky}}};

std::optional<Level> firstMatched(const QStringList &values, std::span<const NetEaseTrackQualityPolicy::Row> table)
{
    for (const auto &row : table) {
        const QLatin1String token(row.token);
        for (const QString &value : values) {
            if (NetEaseTrackQualityPolicy::_matches(value, token))
                return row.level;
        }
    }
    return std::nullopt;
}

const Json *member(const Json &record, const char *key) { return JsonValueReaders::_member(record, key); }

bool present(const Json &record, const char *key)
{
    const Json *value = member(record, key);
    return value && !value->is_null();
}

} // namespace

QStringList NetEaseTrackQualityPolicy::_values(const Json *value)
{
    QStringList out;
    if (value && value->is_array()) {
        for (const Json &element : *value) {
            const QString text = JsonValueReaders::_readString(&element).trimmed();
            if (!text.isEmpty())
                out.append(text);
        }
        return out;
    }
    const QString text = JsonValueReaders::_readString(value).trimmed();
    if (!text.isEmpty())
        out.append(text);
    return out;
}

bool NetEaseTrackQualityPolicy::_matches(const QString &value, QLatin1String token)
{
    return value.contains(token);
}

std::optional<Level> NetEaseTrackQualityPolicy::_ordinaryLevel(const QStringList &values) { return firstMatched(values, kOrdinary); }

std::optional<Level> NetEaseTrackQualityPolicy::_spatialLevel(const QStringList &values) { return firstMatched(values, kSpatial); }

qint64 NetEaseTrackQualityPolicy::_normalizedBitrate(const Json *value)
{
    const qint64 rate = JsonValueReaders::_asInt(value);
    if (rate <= 0)
        return 0;
    return rate < 10000 ? rate : rate / 1000;
}

NetEaseTrackQuality NetEaseTrackQualityPolicy::resolve(const Json &record)
{
    // Every tag trimmed and lower-cased in the order read, blanks left out.
    QStringList tokens;
    const auto add = [&tokens](const QString &token) {
        QString normal = token.trimmed().toLower();
        if (!normal.isEmpty())
            tokens.append(std::move(normal));
    };
    add(JsonValueReaders::_readString(member(record, "maxBrLevel")));
    add(JsonValueReaders::_readString(member(record, "plLevel")));
    add(JsonValueReaders::_readString(member(record, "dlLevel")));
    if (present(record, "hr"))
        add(QStringLiteral("hires"));
    if (present(record, "sq"))
        add(QStringLiteral("lossless"));
    if (present(record, "h"))
        add(QStringLiteral("exhigh"));
    for (const QString &tag : _values(member(record, "songTag")))
        add(tag);
    for (const QString &tag : _values(member(record, "qualities")))
        add(tag);
    NetEaseTrackQuality info;
    info.isSpatialAudio = std::any_of(tokens.cbegin(), tokens.cend(), [](const QString &t) { return _matches(t, QLatin1String("dolby")); });
    info.qualityLevel = _ordinaryLevel(tokens);
    if (!info.qualityLevel) {
        const qint64 rate = _normalizedBitrate(member(record, "songMaxBr"));
        if (rate >= 1999)
            info.qualityLevel = Level::hires;
        else if (rate >= 999)
            info.qualityLevel = Level::lossless;
        else if (rate >= 320)
            info.qualityLevel = Level::high;
        else if (rate >= 128)
            info.qualityLevel = Level::standard;
    }
    if (!info.qualityLevel)
        info.qualityLevel = _spatialLevel(tokens);
    return info;
}
