#include "kugoumusic/data/services/kugou_value_rules.h"

#include "kugoumusic/data/services/kugou_open_api_values.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <optional>

using namespace KugouOpenApiValues;

namespace KugouValueRules {

namespace {

const QString kDsd = QStringLiteral("DSD");
const QString kSuperMaster = QStringLiteral("超母带");
const QString kMaster = QStringLiteral("母带");
const QString kHiRes = QStringLiteral("Hi-Res");
const QString kLossless = QStringLiteral("无损");
const QString kDolby = QStringLiteral("杜比");
const QString kAtmos = QStringLiteral("全景声");

// The label the rules give a text, in rule order; none when no rule matches.
std::optional<QString> classify(const QString &trimmed, QualityLabelMode mode)
{
    QString key = trimmed.toLower();
    if (mode == QualityLabelMode::account) {
        if (key == QLatin1String("super") || key == QLatin1String("super_master") || trimmed == QStringLiteral("超清母带"))
            return kSuperMaster;
        if (key == QLatin1String("master") || key == QLatin1String("master_tape"))
            return kMaster;
        if (key == QLatin1String("hires") || key == QLatin1String("hi-res"))
            return kHiRes;
        if (key == QLatin1String("dsd"))
            return kDsd;
        return std::nullopt;
    }
    const bool full = mode == QualityLabelMode::service;
    if (full)
        key.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (key == QLatin1String("super") || key == QLatin1String("dsd"))
        return kDsd;
    if (key == QLatin1String("tape_192khz") || key.contains(QLatin1String("192")))
        return kSuperMaster;
    if (key == QLatin1String("tape_96khz") || key == kMaster || (key.contains(QLatin1String("96")) && trimmed.contains(kMaster)))
        return kMaster;
    // The short copies see the code with its hyphen: "hi-res" is theirs, "hi_res" is not.
    const QLatin1String hiRes = full ? QLatin1String("hi_res") : QLatin1String("hi-res");
    if (key == QLatin1String("hires2") || key == QLatin1String("hires") || key == hiRes)
        return kHiRes;
    if (mode == QualityLabelMode::detail)
        return std::nullopt;
    if (key == QLatin1String("flac") || trimmed == kLossless || key.contains(QLatin1String("lossless")))
        return kLossless;
    if (key == QLatin1String("dolby") || trimmed.contains(kDolby))
        return kDolby;
    if (key == QLatin1String("viper_atmos") || trimmed.contains(kAtmos) || key.contains(QLatin1String("atmos")))
        return kAtmos;
    return std::nullopt;
}

int rankOf(const QString &label)
{
    if (label == kDsd)
        return 700;
    if (label == kSuperMaster)
        return 600;
    if (label == kMaster)
        return 500;
    if (label == kHiRes)
        return 400;
    if (label == kLossless)
        return 300;
    if (label == kDolby)
        return 200;
    if (label == kAtmos)
        return 100;
    return 0;
}

} // namespace

QString _normalizeQualityLabel(const QString &label, QualityLabelMode mode)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return classify(trimmed, mode).value_or(trimmed);
}

int _qualityLabelRank(const QString &label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const std::optional<QString> known = classify(trimmed, QualityLabelMode::service);
    return known ? rankOf(*known) : 0;
}

QString _resolvePreferredQualityLabel(const Json &item, const QStringList &fallbackLabels)
{
    QStringList candidates{_readString(item, {"quality_label", "qualityLabel", "quality_lable"}),
                           _readString(item, {"highest_quality", "highestQuality", "highest_quality_label", "highestQualityLabel"})};
    candidates += _readStringList(item);
    candidates += fallbackLabels;
    QString best;
    int bestRank = 0;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString text = candidate.trimmed();
        if (text.isEmpty())
            continue;
        const int rank = _qualityLabelRank(text);
        if (best.isEmpty() || rank > bestRank) {
            best = text;
            bestRank = rank;
        }
    }
    return _normalizeQualityLabel(best);
}

QStringList _readStringList(const Json &item)
{
    const Json *value = _firstValue(item, {"support_quality", "supportQuality", "qualities", "quality_list", "qualityList"});
    return value ? _asFlexibleStringList(*value) : QStringList();
}

QStringList _asFlexibleStringList(const Json &value)
{
    if (value.is_array())
        return _asStringList(value);
    QString text = _asString(value);
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    static const QRegularExpression separators(QStringLiteral("[,，、;/|]+"));
    QStringList out;
    for (const QString &piece : text.split(separators)) {
        const QString item = _trimQualityListItem(piece);
        if (!item.isEmpty())
            out.append(item);
    }
    return out;
}

QStringList _asStringList(const Json &value)
{
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        const QString text = _asString(element);
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

QString _trimQualityListItem(const QString &text)
{
    QString out = text.trimmed();
    while (out.size() >= 2) {
        const QChar first = out.front();
        const QChar last = out.back();
        const bool quoted = (first == QLatin1Char('\'') && last == QLatin1Char('\'')) || (first == QLatin1Char('"') && last == QLatin1Char('"'));
        if (!quoted)
            break;
        out = out.mid(1, out.size() - 2).trimmed();
    }
    return out;
}

QList<KugouSongSingerDto> _parseSongSingers(const Json &song)
{
    QList<KugouSongSingerDto> singers;
    const Json *listValue = _firstValue(song, {"singers", "artists", "artist_list", "singer_list", "singerList", "singer_infos", "singerInfos"});
    // Read in place: an entry that is not a map names no singer.
    static const Json kNone = Json::array();
    for (const Json &object : listValue && listValue->is_array() ? *listValue : kNone) {
        if (!object.is_object())
            continue;
        KugouSongSingerDto singer;
        singer.singerName = _readString(object, {"singer_name", "singerName", "artist_name", "artistName", "name"});
        singer.singerId = _readString(object, {"singer_id", "singerId", "artist_id", "artistId", "id"});
        singer.avatarUrl = _normalizeImage(
            _readString(object, {"singer_img", "singerImg", "artist_img", "artistImg", "avatar", "avatarUrl", "img", "pic", "image"}));
        if (singer.singerId.isEmpty() && singer.singerName.isEmpty())
            continue;
        singers.append(singer);
    }
    if (singers.isEmpty()) {
        const QString id = _readString(song, {"singer_id", "singerId", "artist_id", "artistId"});
        const QString picture =
            _normalizeImage(_readString(song, {"singer_img", "singerImg", "artist_img", "artistImg", "avatar", "avatarUrl", "img", "pic"}));
        const QStringList names = _splitSingerNames(
            _readString(song, {"singer_name_bak", "singerNameBak", "singer_name", "singerName", "artist", "artistName", "author", "authorName"}));
        if (names.isEmpty()) {
            if (id.isEmpty())
                return {};
            return {KugouSongSingerDto{id, QString(), picture}};
        }
        for (qsizetype i = 0; i < names.size(); ++i)
            singers.append(i == 0 ? KugouSongSingerDto{id, names.at(i), picture} : KugouSongSingerDto{QString(), names.at(i), QString()});
    }
    return _dedupeSongSingers(singers);
}

QStringList _splitSingerNames(const QString &text)
{
    // Split at each separator; the blanks around a piece are trimmed off with it.
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size()) {
            const char16_t c = text.at(i).unicode();
            if (c != u'/' && c != u'／' && c != u'、' && c != u',' && c != u'，')
                continue;
        }
        const QString name = QStringView(text).mid(start, i - start).trimmed().toString();
        if (!name.isEmpty())
            out.append(name);
        start = i + 1;
    }
    return out;
}

QList<KugouSongSingerDto> _dedupeSongSingers(const QList<KugouSongSingerDto> &singers)
{
    // A singer is the same as one before by its id, or without an id by its name in lower case.
    // A song has a few singers: a list of the keys seen is quicker than a set.
    QList<std::pair<bool, QString>> seen;
    QList<KugouSongSingerDto> out;
    out.reserve(singers.size());
    for (const KugouSongSingerDto &singer : singers) {
        QString id = singer.singerId.trimmed();
        const bool byName = id.isEmpty();
        std::pair<bool, QString> key{byName, byName ? singer.singerName.trimmed().toLower() : std::move(id)};
        if (key.second.isEmpty() || seen.contains(key))
            continue;
        seen.append(std::move(key));
        out.append(singer);
    }
    return out;
}

QString _songSingerDisplayName(const QList<KugouSongSingerDto> &singers, const QString &fallback)
{
    QStringList names;
    for (const KugouSongSingerDto &singer : singers) {
        const QString name = singer.singerName.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.isEmpty() ? fallback : names.join(QStringLiteral(" / "));
}

QString _songSingerFirstId(const QList<KugouSongSingerDto> &singers)
{
    for (const KugouSongSingerDto &singer : singers) {
        const QString id = singer.singerId.trimmed();
        if (!id.isEmpty())
            return id;
    }
    return QString();
}

QString _normalizeImage(const QString &address)
{
    QString out = address.trimmed();
    if (out.isEmpty())
        return out;
    out.replace(QLatin1String("{size}"), QLatin1String("1024"));
    if (out.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + out;
    if (out.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + out.mid(7);
    return out;
}

} // namespace KugouValueRules
