#include "kugoumusic/data/services/kugou_value_rules.h"

#include "kugoumusic/data/services/kugou_open_api_values.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <string_view>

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

// The labels the rules give, best first, and their ranks.
enum Label { dsd, superMaster, master, hiRes, lossless, dolby, atmos, none = -1 };
const QString &labelText(int label)
{
    static const QString *const texts[] = {&kDsd, &kSuperMaster, &kMaster, &kHiRes, &kLossless, &kDolby, &kAtmos};
    return *texts[label];
}
int rankOf(int label) { return label == none ? 0 : 700 - 100 * label; }

// The label the rules give a trimmed text, in rule order; none when no rule matches.
int classifyText(const QString &trimmed, QualityLabelMode mode)
{
    QString key = trimmed.toLower();
    if (mode == QualityLabelMode::account) {
        if (key == QLatin1String("super") || key == QLatin1String("super_master") || trimmed == QStringLiteral("超清母带"))
            return superMaster;
        if (key == QLatin1String("master") || key == QLatin1String("master_tape"))
            return master;
        if (key == QLatin1String("hires") || key == QLatin1String("hi-res"))
            return hiRes;
        if (key == QLatin1String("dsd"))
            return dsd;
        return none;
    }
    const bool full = mode == QualityLabelMode::service;
    if (full)
        key.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (key == QLatin1String("super") || key == QLatin1String("dsd"))
        return dsd;
    if (key == QLatin1String("tape_192khz") || key.contains(QLatin1String("192")))
        return superMaster;
    if (key == QLatin1String("tape_96khz") || key == kMaster || (key.contains(QLatin1String("96")) && trimmed.contains(kMaster)))
        return master;
    // The short copies see the code with its hyphen: "hi-res" is theirs, "hi_res" is not.
    const QLatin1String hiResCode = full ? QLatin1String("hi_res") : QLatin1String("hi-res");
    if (key == QLatin1String("hires2") || key == QLatin1String("hires") || key == hiResCode)
        return hiRes;
    if (mode == QualityLabelMode::detail)
        return none;
    if (key == QLatin1String("flac") || trimmed == kLossless || key.contains(QLatin1String("lossless")))
        return lossless;
    if (key == QLatin1String("dolby") || trimmed.contains(kDolby))
        return dolby;
    if (key == QLatin1String("viper_atmos") || trimmed.contains(kAtmos) || key.contains(QLatin1String("atmos")))
        return atmos;
    return none;
}

// The same rules over an ASCII code lower-cased (the rules' Chinese words never match one).
int classifyCode(std::string_view key, QualityLabelMode mode)
{
    auto has = [&](std::string_view part) { return key.find(part) != std::string_view::npos; };
    if (mode == QualityLabelMode::account) {
        if (key == "super" || key == "super_master")
            return superMaster;
        if (key == "master" || key == "master_tape")
            return master;
        if (key == "hires" || key == "hi-res")
            return hiRes;
        if (key == "dsd")
            return dsd;
        return none;
    }
    const bool full = mode == QualityLabelMode::service;
    if (key == "super" || key == "dsd")
        return dsd;
    if (key == "tape_192khz" || has("192"))
        return superMaster;
    if (key == "tape_96khz")
        return master;
    if (key == "hires2" || key == "hires" || key == (full ? "hi_res" : "hi-res"))
        return hiRes;
    if (mode == QualityLabelMode::detail)
        return none;
    if (key == "flac" || has("lossless"))
        return lossless;
    if (key == "dolby")
        return dolby;
    if (key == "viper_atmos" || has("atmos"))
        return atmos;
    return none;
}

// classifyText(trimmed), a short ASCII text read in a buffer on the stack.
int classify(QStringView trimmed, QualityLabelMode mode)
{
    constexpr qsizetype kShort = 48;
    char key[kShort];
    if (trimmed.size() <= kShort) {
        const bool full = mode == QualityLabelMode::service;
        qsizetype i = 0;
        for (; i < trimmed.size(); ++i) {
            char16_t c = trimmed[i].unicode();
            if (c >= 0x80)
                break;
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
            else if (full && c == u'-')
                c = u'_';
            key[i] = char(c);
        }
        if (i == trimmed.size())
            return classifyCode(std::string_view(key, std::size_t(i)), mode);
    }
    return classifyText(trimmed.toString(), mode);
}

// A JSON value's text as _asString gives it, lent to f as a view (see _textView).
template <class F>
void withText(const Json *value, F &&f)
{
    char16_t buffer[kShortText];
    QString storage;
    f(_textView(value, buffer, storage));
}

bool isSingerSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'/' || u == u'／' || u == u'、' || u == u',' || u == u'，';
}

// Each name of a singer text, in order: split at each separator, the blanks around a piece
// trimmed off with it, empty pieces dropped.
template <class F>
void forEachSingerName(QStringView text, F &&f)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSingerSeparator(text.at(i)))
            continue;
        const QStringView name = _trimmedView(text.mid(start, i - start));
        if (!name.isEmpty())
            f(name);
        start = i + 1;
    }
}

// The singers without repeats, in place: a singer is the same as one before by its id, or
// without an id by its name in lower case; one with neither is dropped. A song has a few
// singers: a short list of the keys seen, on the stack, is quicker than a set.
void dedupeSongSingers(QList<KugouSongSinger> &singers)
{
    // One singer repeats none: it is dropped only with neither an id nor a name.
    if (singers.size() == 1) {
        const KugouSongSinger &singer = std::as_const(singers).front();
        if (_trimmedView(singer.singerId).isEmpty() && _trimmedView(singer.singerName).isEmpty())
            singers.clear();
        return;
    }
    QVarLengthArray<std::pair<bool, QString>, 8> seen;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < singers.size(); ++i) {
        const KugouSongSinger &singer = std::as_const(singers).at(i);
        QString id = _trimmed(singer.singerId);
        const bool byName = id.isEmpty();
        std::pair<bool, QString> key{byName, byName ? _trimmed(singer.singerName).toLower() : std::move(id)};
        if (key.second.isEmpty() || std::find(seen.cbegin(), seen.cend(), key) != seen.cend())
            continue;
        seen.append(std::move(key));
        if (kept != i)
            singers[kept] = std::as_const(singers).at(i);
        ++kept;
    }
    if (kept < singers.size())
        singers.resize(kept);
}

// Trimmed, with matching quotes around it taken off, pair by pair.
QStringView trimQualityItem(QStringView text)
{
    QStringView out = _trimmedView(text);
    while (out.size() >= 2) {
        const QChar first = out.front();
        const QChar last = out.back();
        const bool quoted = (first == QLatin1Char('\'') && last == QLatin1Char('\'')) || (first == QLatin1Char('"') && last == QLatin1Char('"'));
        if (!quoted)
            break;
        out = _trimmedView(out.mid(1, out.size() - 2));
    }
    return out;
}

const KeyList &supportQualityKeys()
{
    static const KeyList keys{"support_quality", "supportQuality", "qualities", "quality_list", "qualityList"};
    return keys;
}

// The picture rules over a trimmed address of code units (char16_t, or ASCII bytes).
template <class Text>
qsizetype indexOfSize(const Text &text, qsizetype from)
{
    constexpr std::string_view size("{size}");
    for (qsizetype i = from; i + qsizetype(size.size()) <= qsizetype(text.size()); ++i) {
        qsizetype k = 0;
        while (k < qsizetype(size.size()) && text[std::size_t(i + k)] == char16_t(size[std::size_t(k)]))
            ++k;
        if (k == qsizetype(size.size()))
            return i;
    }
    return -1;
}

template <class Text>
bool startsWithAscii(const Text &text, std::string_view prefix)
{
    if (qsizetype(text.size()) < qsizetype(prefix.size()))
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (text[i] != char16_t(prefix[i]))
            return false;
    return true;
}

template <class Text>
bool needsImageChange(const Text &text)
{
    return startsWithAscii(text, "//") || startsWithAscii(text, "http://") || indexOfSize(text, 0) >= 0;
}

// "{size}" becomes 1024, "//" gets "https:" in front and "http://" becomes "https://", made in
// one piece. The scheme is read before the sizes are put in: no "{size}" makes or breaks "//" or
// "http://" at the start.
template <class Unit>
QString normalizedImage(const Unit *units, qsizetype size)
{
    const std::basic_string_view<Unit> text(units, std::size_t(size));
    const bool schemeless = startsWithAscii(text, "//");
    const bool plain = !schemeless && startsWithAscii(text, "http://");
    qsizetype sizes = 0;
    for (qsizetype at = indexOfSize(text, 0); at >= 0; at = indexOfSize(text, at + 6))
        ++sizes;
    QString out(size + (schemeless ? 6 : plain ? 1 : 0) - 2 * sizes, Qt::Uninitialized);
    char16_t *at = reinterpret_cast<char16_t *>(out.data());
    auto put = [&](std::string_view ascii) { at = std::copy(ascii.begin(), ascii.end(), at); };
    qsizetype from = 0;
    if (schemeless) {
        put("https:");
    } else if (plain) {
        put("https");
        from = 4;
    }
    for (qsizetype next = indexOfSize(text, from); next >= 0; next = indexOfSize(text, from)) {
        at = std::copy(units + from, units + next, at);
        put("1024");
        from = next + 6;
    }
    std::copy(units + from, units + size, at);
    return out;
}

// Each item of a quality text such as "['flac', 'tape_192khz']", as _asFlexibleStringList gives
// them.
template <class F>
void forEachQualityItem(QStringView text, F &&f)
{
    if (text.isEmpty())
        return;
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    // Split at each of , ， 、 ; / | (a run of them leaves only empty pieces between, dropped).
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size()) {
            const char16_t c = text.at(i).unicode();
            if (c != u',' && c != u'，' && c != u'、' && c != u';' && c != u'/' && c != u'|')
                continue;
        }
        if (i > start) {
            const QStringView item = trimQualityItem(text.mid(start, i - start));
            if (!item.isEmpty())
                f(item);
        }
        start = i + 1;
    }
}

} // namespace

QString _normalizeQualityLabel(const QString &label, QualityLabelMode mode)
{
    const QString trimmed = _trimmed(label);
    if (trimmed.isEmpty())
        return QString();
    const int known = classify(trimmed, mode);
    return known == none ? trimmed : labelText(known);
}

int _qualityLabelRank(const QString &label)
{
    const QString trimmed = _trimmed(label);
    if (trimmed.isEmpty())
        return 0;
    return rankOf(classify(trimmed, QualityLabelMode::service));
}

QString _resolvePreferredQualityLabel(const Json &item, const QStringList &fallbackLabels)
{
    return _resolvePreferredQualityLabel(MapView(item), fallbackLabels);
}

QString _resolvePreferredQualityLabel(const MapView &item, const QStringList &fallbackLabels)
{
    // The candidates in order: a later one wins only on a strictly higher rank. The winner's
    // label is kept from its ranking (the rule that ranks it also names it); the candidates are
    // read in place, and only an unknown winner is copied.
    bool found = false;
    QString bestLabel;
    int bestRank = 0;
    auto consider = [&](QStringView candidate) {
        const QStringView text = _trimmedView(candidate);
        if (text.isEmpty())
            return;
        const int known = classify(text, QualityLabelMode::service);
        const int rank = rankOf(known);
        if (!found || rank > bestRank) {
            found = true;
            bestLabel = known == none ? text.toString() : labelText(known);
            bestRank = rank;
        }
    };
    static const KeyList labelKeys{"quality_label", "qualityLabel", "quality_lable"};
    static const KeyList highestKeys{"highest_quality", "highestQuality", "highest_quality_label", "highestQualityLabel"};
    withText(_firstValue(item, labelKeys), consider);
    withText(_firstValue(item, highestKeys), consider);
    // The offered qualities as _readStringList reads them; a list is read in place (its blank
    // texts, which that reader drops, are passed over here too).
    const Json *offered = _firstValue(item, supportQualityKeys());
    if (offered && offered->is_array()) {
        for (const Json &element : *offered)
            withText(&element, consider);
    } else if (offered) {
        withText(offered, [&](QStringView text) { forEachQualityItem(text, consider); });
    }
    for (const QString &candidate : fallbackLabels)
        consider(candidate);
    return found ? bestLabel : QString();
}

QStringList _readStringList(const Json &item) { return _readStringList(MapView(item)); }

QStringList _readStringList(const MapView &item)
{
    const Json *value = _firstValue(item, supportQualityKeys());
    return value ? _asFlexibleStringList(*value) : QStringList();
}

QStringList _asFlexibleStringList(const Json &value)
{
    if (value.is_array())
        return _asStringList(value);
    const QString text = _asString(value);
    QStringList out;
    forEachQualityItem(text, [&](QStringView item) { out.append(item.toString()); });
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
    const QStringView out = trimQualityItem(text);
    // The text itself when nothing was taken off.
    return out.size() == text.size() ? text : out.toString();
}

QList<KugouSongSinger> _parseSongSingers(const Json &song) { return _parseSongSingers(MapView(song)); }

QList<KugouSongSinger> _parseSongSingers(const MapView &song) { return _parseSongSingers(song, nullptr); }

const KeyList &_songSingerNameKeys()
{
    static const KeyList keys{"singer_name_bak", "singerNameBak", "singer_name", "singerName", "artist", "artistName", "author", "authorName"};
    return keys;
}

QList<KugouSongSinger> _parseSongSingers(const MapView &song, const Json *nameValue)
{
    QList<KugouSongSinger> singers;
    static const KeyList listKeys{"singers", "artists", "artist_list", "singer_list", "singerList", "singer_infos", "singerInfos"};
    static const KeyList idKeys{"singer_id", "singerId", "artist_id", "artistId"};
    static const KeyList pictureKeys{"singer_img", "singerImg", "artist_img", "artistImg", "avatar", "avatarUrl", "img", "pic"};
    const Json *listValue = _firstValue(song, listKeys);
    // Read in place: an entry that is not a map names no singer.
    static const Json kNone = Json::array();
    if (listValue && listValue->is_array())
        singers.reserve(qsizetype(listValue->size()));
    for (const Json &object : listValue && listValue->is_array() ? *listValue : kNone) {
        if (!object.is_object())
            continue;
        KugouSongSinger singer;
        singer.singerName = _readString(object, {"singer_name", "singerName", "artist_name", "artistName", "name"});
        singer.singerId = _readString(object, {"singer_id", "singerId", "artist_id", "artistId", "id"});
        singer.avatarUrl = _normalizeImageOf(
            _firstValue(object, {"singer_img", "singerImg", "artist_img", "artistImg", "avatar", "avatarUrl", "img", "pic", "image"}));
        if (singer.singerId.isEmpty() && singer.singerName.isEmpty())
            continue;
        singers.append(std::move(singer));
    }
    if (singers.isEmpty()) {
        const QString id = _asString(_firstValue(song, idKeys));
        const QString picture = _normalizeImageOf(_firstValue(song, pictureKeys));
        // The names as _splitSingerNames gives them, the first with the id and the picture,
        // read from the text in place.
        char16_t buffer[kShortText];
        QString storage;
        const QStringView text = _textView(nameValue ? nameValue : _firstValue(song, _songSingerNameKeys()), buffer, storage);
        singers.reserve(1 + std::count_if(text.cbegin(), text.cend(), isSingerSeparator));
        forEachSingerName(text, [&](QStringView name) {
            QString copy = name.size() == storage.size() ? storage : name.toString();
            singers.append(singers.isEmpty() ? KugouSongSinger{id, std::move(copy), picture}
                                             : KugouSongSinger{QString(), std::move(copy), QString()});
        });
        if (singers.isEmpty()) {
            if (id.isEmpty())
                return {};
            return {KugouSongSinger{id, QString(), picture}};
        }
    }
    dedupeSongSingers(singers);
    return singers;
}

QStringList _splitSingerNames(const QString &text)
{
    QStringList out;
    forEachSingerName(text, [&](QStringView name) { out.append(name.toString()); });
    return out;
}

QList<KugouSongSinger> _dedupeSongSingers(const QList<KugouSongSinger> &singers)
{
    QList<KugouSongSinger> out = singers;
    dedupeSongSingers(out);
    return out;
}

QString _songSingerDisplayName(const QList<KugouSongSinger> &singers, const QString &fallback)
{
    // The trimmed names joined, made in one piece; a single name that needs no trimming is
    // shared as it is.
    QVarLengthArray<QStringView, 8> names;
    qsizetype length = 0;
    const QString *single = nullptr;
    for (const KugouSongSinger &singer : singers) {
        const QStringView name = _trimmedView(singer.singerName);
        if (name.isEmpty())
            continue;
        names.append(name);
        length += name.size();
        single = name.size() == singer.singerName.size() ? &singer.singerName : nullptr;
    }
    if (names.isEmpty())
        return fallback;
    if (names.size() == 1 && single)
        return *single;
    const QLatin1String separator(" / ");
    QString out(length + (names.size() - 1) * separator.size(), Qt::Uninitialized);
    QChar *at = out.data();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) {
            for (const char c : separator)
                *at++ = QLatin1Char(c);
        }
        at = std::copy(names[i].begin(), names[i].end(), at);
    }
    return out;
}

QString _songSingerFirstId(const QList<KugouSongSinger> &singers)
{
    for (const KugouSongSinger &singer : singers) {
        const QString id = _trimmed(singer.singerId);
        if (!id.isEmpty())
            return id;
    }
    return QString();
}

QString _normalizeImage(const QString &address)
{
    QString out = _trimmed(address);
    if (out.isEmpty() || !needsImageChange(QStringView(out)))
        return out;
    return normalizedImage(reinterpret_cast<const char16_t *>(out.constData()), out.size());
}

QString _normalizeImageOf(const Json *value)
{
    // A short ASCII address is made in one piece from its bytes; anything else as its text.
    if (value && value->is_string()) {
        const std::string &text = value->get_ref<const std::string &>();
        std::size_t begin = 0;
        std::size_t end = text.size();
        // For ASCII, QChar::isSpace() is tab to carriage return and the space.
        auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (begin < end && blank(text[begin]))
            ++begin;
        while (end > begin && blank(text[end - 1]))
            --end;
        const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return std::uint8_t(c) < 0x80; });
        if (ascii && end > begin) {
            const char *data = text.data() + begin;
            const qsizetype size = qsizetype(end - begin);
            if (needsImageChange(std::string_view(data, std::size_t(size))))
                return normalizedImage(data, size);
            QString out(size, Qt::Uninitialized);
            std::copy(data, data + size, reinterpret_cast<char16_t *>(out.data()));
            return out;
        }
    }
    return _normalizeImage(_asString(value));
}

} // namespace KugouValueRules
