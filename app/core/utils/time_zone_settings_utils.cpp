/*
 * Turns the time zone settings into grouped, labelled options for a picker and finds the group and
 * option that match the current zone. buildGroups takes the flat list from buildOptions, drops the
 * header rows, sorts the rest into favorites and continents and labels each group through
 * _localizationKey and groupLabel. initialGroupKey then expects the groups built from the same
 * settings, and matchesCurrent tests a single option. The order of groupKeys ties the parts
 * together: it indexes both the name rows and the lists being filled.
 */
#include "core/utils/time_zone_settings_utils.h"

#include "core/localization/active_locale.h"
#include "core/utils/language_subtags.h"
#include "core/utils/optional_text.h"

#include <QtCore/QHash>

#include <array>

namespace {

// One row of group names. The names stand in the order of groupKeys(), since groupLabel uses a
// key's position there as the index here; a group added or moved in one place must change in both.
struct GroupNames {
    const char *localizationKey;
    // favorites, asia, europe, america, oceania, africa, other
    std::array<const char *, 7> names;
};

// The group names per localisation key; "default" serves every locale without a row.
const std::array<GroupNames, 12> kGroupNames{{
    {"default", {"Favorites", "Asia", "Europe", "Americas", "Oceania", "Africa", "Other"}},
    {"zh", {"常用", "亚洲", "欧洲", "美洲", "大洋洲", "非洲", "其他"}},
    {"zh_TW", {"常用", "亞洲", "歐洲", "美洲", "大洋洲", "非洲", "其他"}},
    {"zh_HK", {"常用", "亞洲", "歐洲", "美洲", "大洋洲", "非洲", "其他"}},
    {"ar", {"المفضلة", "آسيا", "أوروبا", "الأمريكتان", "أوقيانوسيا", "أفريقيا", "أخرى"}},
    {"de", {"Favoriten", "Asien", "Europa", "Amerika", "Ozeanien", "Afrika", "Andere"}},
    {"es", {"Favoritos", "Asia", "Europa", "América", "Oceanía", "África", "Otros"}},
    {"fr", {"Favoris", "Asie", "Europe", "Amériques", "Océanie", "Afrique", "Autre"}},
    {"ja", {"お気に入り", "アジア", "ヨーロッパ", "アメリカ", "オセアニア", "アフリカ", "その他"}},
    {"ko", {"즐겨찾기", "아시아", "유럽", "아메리카", "오세아니아", "아프리카", "기타"}},
    {"pt", {"Favoritos", "Ásia", "Europa", "Américas", "Oceania", "África", "Outros"}},
    {"ru", {"Избранное", "Азия", "Европа", "Америка", "Океания", "Африка", "Другое"}},
}};

// Deprecated region subtags of the IANA registry and their preferred values.
QString replacedRegion(const QString &region)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    // The region is upper-cased before the lookup, so "tw" and "TW" are equal to the caller; a
    // region without a replacement comes back in upper case.
    const QString upper = region.toUpper();
    return table.value(upper, upper);
}


} // namespace

// The order here is the order of the favorites group, whatever order the device lists its zones
// in.
const QStringList &TimeZoneSettingsUtils::favoriteTimeZoneIds()
{
    static const QStringList ids{
        QStringLiteral("Asia/Shanghai"),       QStringLiteral("Asia/Hong_Kong"),    QStringLiteral("Asia/Taipei"),
        QStringLiteral("Asia/Urumqi"),         QStringLiteral("Asia/Tokyo"),        QStringLiteral("Asia/Seoul"),
        QStringLiteral("Europe/London"),       QStringLiteral("America/New_York"),  QStringLiteral("America/Los_Angeles"),
        QStringLiteral("America/Toronto"),     QStringLiteral("America/Vancouver"), QStringLiteral("Europe/Berlin"),
        QStringLiteral("Europe/Paris"),        QStringLiteral("Europe/Madrid"),     QStringLiteral("America/Mexico_City"),
        QStringLiteral("Europe/Moscow"),       QStringLiteral("Asia/Dubai"),        QStringLiteral("Europe/Lisbon"),
        QStringLiteral("America/Sao_Paulo"),   QStringLiteral("Europe/Rome"),       QStringLiteral("Asia/Singapore"),
        QStringLiteral("Asia/Manila"),         QStringLiteral("Asia/Ho_Chi_Minh"),  QStringLiteral("Africa/Johannesburg"),
        QStringLiteral("Africa/Lagos"),
    };
    return ids;
}

// "favorites" must stay first, because buildGroups fills list 0 with the favorites, and each key
// that _groupKeyForTimeZoneId can return must be present, because its position is used as a list
// index unchecked.
const QStringList &TimeZoneSettingsUtils::groupKeys()
{
    static const QStringList keys{QStringLiteral("favorites"), QStringLiteral("asia"),    QStringLiteral("europe"),
                                  QStringLiteral("america"),   QStringLiteral("oceania"), QStringLiteral("africa"),
                                  QStringLiteral("other")};
    return keys;
}

QString TimeZoneSettingsUtils::groupLabel(const QString &groupKey, const QString &localizationKey)
{
    // Starts on the "default" row, so a key without a row, such as "en", gets the English names.
    const GroupNames *row = &kGroupNames[0];
    for (const GroupNames &candidate : kGroupNames) {
        if (localizationKey == QLatin1String(candidate.localizationKey)) {
            row = &candidate;
            break;
        }
    }
    const qsizetype index = groupKeys().indexOf(groupKey);
    // An unknown group key is returned as its own label, which also keeps the index below within
    // the seven names.
    if (index < 0)
        return groupKey;
    return QString::fromUtf8(row->names[size_t(index)]);
}

// Gives no locale while the language code is empty; _localizationKey then answers "en".
TimeZoneSettingsUtils::Locale TimeZoneSettingsUtils::activeLocale()
{
    const ActiveLocale &active = ActiveLocale::instance();
    if (active.languageCode().isEmpty())
        return std::nullopt;
    // A traditional-script locale without a country reads as Taiwan's row.
    QString country = active.countryCode();
    if (country.isEmpty() && active.scriptCode() == QLatin1String("Hant"))
        country = QStringLiteral("TW");
    return HardcodedUiLocale{active.languageCode(), country};
}

bool TimeZoneSettingsUtils::_isHeaderLabel(const QString &label)
{
    const QString t = label.trimmed();
    return t.startsWith(QLatin1String("--")) && t.endsWith(QLatin1String("--"));
}

// Sorts by the prefix of the zone id, with Australia/ and Pacific/ sharing one group. A missing or
// empty id and any other prefix, as in "Etc/UTC", go to "other".
QString TimeZoneSettingsUtils::_groupKeyForTimeZoneId(const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return QStringLiteral("other");
    if (id->startsWith(QLatin1String("Asia/")))
        return QStringLiteral("asia");
    if (id->startsWith(QLatin1String("Europe/")))
        return QStringLiteral("europe");
    if (id->startsWith(QLatin1String("America/")))
        return QStringLiteral("america");
    if (id->startsWith(QLatin1String("Australia/")) || id->startsWith(QLatin1String("Pacific/")))
        return QStringLiteral("oceania");
    if (id->startsWith(QLatin1String("Africa/")))
        return QStringLiteral("africa");
    return QStringLiteral("other");
}

// Builds the key that groupLabel looks up. Only Chinese takes the region into account: "zh" with
// "TW" gives "zh_TW", with "CN" plain "zh", and "de" with "AT" gives "de".
QString TimeZoneSettingsUtils::_localizationKey(const Locale &locale)
{
    if (!locale)
        return QStringLiteral("en");
    QString language = locale->languageCode.toLower();
    language = deprecatedLanguageSubtags().value(language, language);
    if (language == QLatin1String("zh")) {
        const QString region = replacedRegion(locale->countryCode);
        if (region == QLatin1String("TW"))
            return QStringLiteral("zh_TW");
        if (region == QLatin1String("HK"))
            return QStringLiteral("zh_HK");
    }
    return language;
}

// Pairs labels and ids by position, one option per label. With three labels and two ids the third
// option has no id; ids beyond the labels are ignored. Without settings or labels the list is
// empty.
QList<TimeZoneOption> TimeZoneSettingsUtils::buildOptions(const std::optional<TimeZoneSettings> &settings)
{
    QList<TimeZoneOption> out;
    if (!settings || !settings->labels)
        return out;
    const QStringList &labels = *settings->labels;
    const QStringList ids = settings->ids.value_or(QStringList());
    out.reserve(labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        TimeZoneOption option;
        option.label = labels[i];
        option.displayLabel = labels[i];
        const QString id = i < ids.size() ? ids[i].trimmed() : QString();
        // A label between dashes counts as a header only when it has no id, so a zone with such a
        // label stays selectable.
        option.isHeader = id.isEmpty() && _isHeaderLabel(option.label);
        if (!id.isEmpty())
            option.id = id;
        out.append(option);
    }
    return out;
}

QList<TimeZoneOptionGroup> TimeZoneSettingsUtils::buildGroups(const std::optional<TimeZoneSettings> &settings,
                                                             const Locale &locale)
{
    QList<TimeZoneOption> options = buildOptions(settings);
    // Headers go before the index is built, since firstById stores positions in this list.
    options.removeIf([](const TimeZoneOption &o) { return o.isHeader; });

    QHash<QString, qsizetype> firstById;
    for (qsizetype i = 0; i < options.size(); ++i) {
        // When an id occurs twice, the favorites show its first option; the continent lists still
        // receive both.
        if (options[i].id && !firstById.contains(*options[i].id))
            firstById.insert(*options[i].id, i);
    }

    const QStringList &keys = groupKeys();
    QList<QList<TimeZoneOption>> lists(keys.size());
    for (const QString &id : favoriteTimeZoneIds()) {
        const auto it = firstById.constFind(id);
        if (it != firstById.constEnd())
            lists[0].append(options[*it]);
    }
    // Favorites are added here again, so "Asia/Tokyo" appears under favorites and under asia.
    for (const TimeZoneOption &option : std::as_const(options))
        lists[keys.indexOf(_groupKeyForTimeZoneId(option.id))].append(option);

    const QString localizationKey = _localizationKey(locale);
    QList<TimeZoneOptionGroup> groups;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Empty groups are left out, so a caller cannot count on any given key being present.
        if (!lists[i].isEmpty())
            groups.append(TimeZoneOptionGroup{keys[i], groupLabel(keys[i], localizationKey), lists[i]});
    }
    return groups;
}

// Prefers favorites when the current zone is among them, then the zone's continent if that group
// exists, then the first group. "Asia/Tokyo" opens favorites when listed there, while
// "Asia/Kolkata", which is no favorite, opens asia.
QString TimeZoneSettingsUtils::initialGroupKey(const std::optional<TimeZoneSettings> &settings,
                                              const QList<TimeZoneOptionGroup> &groups)
{
    const std::optional<QString> currentId = settings ? trimmedNonBlank(settings->currentId) : std::nullopt;
    auto find = [&groups](const QString &key) -> const TimeZoneOptionGroup * {
        for (const TimeZoneOptionGroup &g : groups)
            if (g.key == key)
                return &g;
        return nullptr;
    };
    if (currentId) {
        if (const TimeZoneOptionGroup *favorites = find(QStringLiteral("favorites"))) {
            for (const TimeZoneOption &o : favorites->options)
                if (o.id == currentId)
                    return favorites->key;
        }
        const QString continent = _groupKeyForTimeZoneId(currentId);
        if (find(continent))
            return continent;
    }
    // first() needs a non-empty list, so without groups the key is a fixed one.
    if (groups.isEmpty())
        return QStringLiteral("favorites");
    return groups.first().key;
}

bool TimeZoneSettingsUtils::matchesCurrent(const TimeZoneOption &option, const std::optional<TimeZoneSettings> &settings)
{
    if (option.isHeader || !settings)
        return false;
    const std::optional<QString> currentId = trimmedNonBlank(settings->currentId);
    // The test of currentId matters: two empty optionals compare equal, and without it an option
    // with no id would match settings with no current id.
    if (currentId && option.id == currentId)
        return true;
    // Reached whenever the ids do not match; the label must then be equal to the letter, without
    // trimming.
    return settings->currentLabel && *settings->currentLabel == option.label;
}
