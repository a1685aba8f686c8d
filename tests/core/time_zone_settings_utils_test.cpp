/*
 * Builds small player time zone lists, runs them through option building, grouping and
 * current-zone lookup, and compares the results. The input is a pair of parallel lists, labels and
 * ids, matched by position; zones() packs them into a settings value, and buildOptions or
 * buildGroups turns that into options or keyed groups. Helpers reduce the groups to plain string
 * lists, so the comparisons cover order as well as content. The last tests cover translated group
 * names and check the favourites table against the zone database of the machine running the test.
 */
#include "core/utils/time_zone_settings_utils.h"

#include "support/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

namespace {

// The ids are optional as a whole, apart from being short or empty. Leaving out the last two
// arguments gives settings with no current zone.
TimeZoneSettings zones(const QStringList &labels, const std::optional<QStringList> &ids,
                       std::optional<QString> currentLabel = std::nullopt, std::optional<QString> currentId = std::nullopt)
{
    return TimeZoneSettings{labels, ids, std::move(currentLabel), std::move(currentId)};
}

// Keeps the order of the groups, so comparing the result also fails when the right groups come in
// the wrong order.
QStringList keysOf(const QList<TimeZoneOptionGroup> &groups)
{
    QStringList keys;
    for (const auto &g : groups)
        keys << g.key;
    return keys;
}

QStringList labelsOf(const QList<TimeZoneOption> &options)
{
    QStringList out;
    for (const auto &o : options)
        out << o.label;
    return out;
}

// The result points into the list passed in, so that list must be a named variable that outlives
// the pointer and stays unchanged. An absent key gives nullptr, which the callers dereference
// unchecked; compare the keys first, as duplicateIdsAndHeaders does.
const TimeZoneOptionGroup *group(const QList<TimeZoneOptionGroup> &groups, const QString &key)
{
    for (const auto &g : groups)
        if (g.key == key)
            return &g;
    return nullptr;
}

} // namespace

class TimeZoneSettingsUtilsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Five labels meet three ids. Index 0 has dashes and an empty id, so it is a header; index 1
    // gets its id trimmed; index 2 has dashes but also an id; indexes 3 and 4 lie past the end of
    // the ids.
    void optionsKeepPositionsAndHeaders()
    {
        // The id list is shorter than the labels and has empty and padded entries.
        const auto s = zones({QStringLiteral("--Asia--"), QStringLiteral(" Shanghai "), QStringLiteral("--Europe--"),
                              QStringLiteral("Berlin"), QStringLiteral("Nowhere")},
                             QStringList{QString(), QStringLiteral(" Asia/Shanghai "), QStringLiteral("Europe/Berlin")});
        const QList<TimeZoneOption> options = TimeZoneSettingsUtils::buildOptions(s);
        QCOMPARE(options.size(), 5);
        QVERIFY(options[0].isHeader);
        // An empty string in the id list must come out as no id, not as an id that is empty.
        QVERIFY(!options[0].id);
        // Only the id is trimmed; the label keeps its padding.
        QCOMPARE(options[1].label, QStringLiteral(" Shanghai "));
        QCOMPARE(options[1].id, QStringLiteral("Asia/Shanghai"));
        // A header line that carries an id is an ordinary zone.
        QVERIFY(!options[2].isHeader);
        QCOMPARE(options[2].id, QStringLiteral("Europe/Berlin"));
        // "Berlin" is at index 3 and the ids end at index 2, so it has no id: none is derived from
        // the label.
        QVERIFY(!options[3].id);
        QVERIFY(!options[4].id);
        QVERIFY(!options[4].isHeader);
    }

    void groupsTable_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("expectedKeys");
        QTest::newRow("no lists") << QStringList() << QStringList() << QStringList();
        // A favourite is listed twice, under the favourites and under its own continent, so one
        // zone yields two groups.
        QTest::newRow("one favourite") << QStringList{QStringLiteral("Berlin")} << QStringList{QStringLiteral("Europe/Berlin")}
                                       << QStringList{QStringLiteral("favorites"), QStringLiteral("europe")};
        // Groups without zones are left out, the favourites included.
        QTest::newRow("one continent, no favourite")
            << QStringList{QStringLiteral("Kabul"), QStringLiteral("Baku")}
            << QStringList{QStringLiteral("Asia/Kabul"), QStringLiteral("Asia/Baku")} << QStringList{QStringLiteral("asia")};
        // Four labels against three ids: "No id" has none. Only the keys are compared, so the row
        // shows that such an entry opens no group of its own.
        QTest::newRow("ocean and Etc zones are other")
            << QStringList{QStringLiteral("Azores"), QStringLiteral("Maldives"), QStringLiteral("UTC"), QStringLiteral("No id")}
            << QStringList{QStringLiteral("Atlantic/Azores"), QStringLiteral("Indian/Maldives"), QStringLiteral("Etc/UTC")}
            << QStringList{QStringLiteral("other")};
        // The input starts with Africa but the result starts with europe, so group order is fixed
        // and does not follow the list. Pacific and Australia share oceania. The prefix is
        // case-sensitive: "asia/lowercase" lands in other and no asia group appears.
        QTest::newRow("every continent")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
                           QStringLiteral("f")}
            << QStringList{QStringLiteral("Africa/Cairo"), QStringLiteral("Pacific/Fiji"), QStringLiteral("Australia/Perth"),
                           QStringLiteral("America/Lima"), QStringLiteral("Europe/Oslo"), QStringLiteral("asia/lowercase")}
            << QStringList{QStringLiteral("europe"), QStringLiteral("america"), QStringLiteral("oceania"), QStringLiteral("africa"),
                           QStringLiteral("other")};
    }
    void groupsTable()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, expectedKeys);
        // Empty labels become absent settings here, so the "no lists" row covers nullopt and not
        // settings that hold empty lists.
        const auto s = labels.isEmpty() ? std::optional<TimeZoneSettings>() : std::optional(zones(labels, ids));
        QCOMPARE(keysOf(TimeZoneSettingsUtils::buildGroups(s, std::nullopt)), expectedKeys);
    }

    // Two labels share Asia/Tokyo: the favourites keep only the first, the continent keeps both.
    // "--Europe--" carries an id and is therefore listed like any zone, while "--Asia--" has none
    // and is in neither group compared here.
    void duplicateIdsAndHeaders()
    {
        const auto s = zones({QStringLiteral("--Asia--"), QStringLiteral("Tokyo A"), QStringLiteral("Tokyo B"),
                              QStringLiteral("--Europe--")},
                             QStringList{QString(), QStringLiteral("Asia/Tokyo"), QStringLiteral("Asia/Tokyo"),
                                         QStringLiteral("Europe/Paris")});
        const auto groups = TimeZoneSettingsUtils::buildGroups(s, std::nullopt);
        QCOMPARE(keysOf(groups), (QStringList{QStringLiteral("favorites"), QStringLiteral("asia"), QStringLiteral("europe")}));
        QCOMPARE(labelsOf(group(groups, QStringLiteral("favorites"))->options),
                 (QStringList{QStringLiteral("Tokyo A"), QStringLiteral("--Europe--")}));
        QCOMPARE(labelsOf(group(groups, QStringLiteral("asia"))->options), (QStringList{QStringLiteral("Tokyo A"), QStringLiteral("Tokyo B")}));
        QCOMPARE(group(groups, QStringLiteral("favorites"))->label, QStringLiteral("Favorites"));
    }

    void currentZoneAndFirstGroup()
    {
        const QStringList labels{QStringLiteral("Shanghai"), QStringLiteral("Kabul"), QStringLiteral("Azores")};
        const QStringList ids{QStringLiteral("Asia/Shanghai"), QStringLiteral("Asia/Kabul"), QStringLiteral("Atlantic/Azores")};
        // By id: a favourite opens the favourites, another zone its continent.
        auto byId = zones(labels, ids, QStringLiteral("stale label"), QStringLiteral(" Asia/Kabul "));
        // The stale label matches no option and the id is padded, so the checks below pass only if
        // the trimmed id decides.
        auto groups = TimeZoneSettingsUtils::buildGroups(byId, std::nullopt);
        QCOMPARE(TimeZoneSettingsUtils::initialGroupKey(byId, groups), QStringLiteral("asia"));
        const auto options = TimeZoneSettingsUtils::buildOptions(byId);
        QVERIFY(TimeZoneSettingsUtils::matchesCurrent(options[1], byId));
        QVERIFY(!TimeZoneSettingsUtils::matchesCurrent(options[0], byId));
        // The groups built above are reused, since only the current id changes. Asia/Shanghai is
        // in both the favourites and asia; the favourites win.
        byId.currentId = QStringLiteral("Asia/Shanghai");
        QCOMPARE(TimeZoneSettingsUtils::initialGroupKey(byId, groups), QStringLiteral("favorites"));
        byId.currentId = QStringLiteral("Atlantic/Azores");
        QCOMPARE(TimeZoneSettingsUtils::initialGroupKey(byId, groups), QStringLiteral("other"));

        // By label only: marked, and the sheet opens on the first group.
        const auto byLabel = zones(labels, ids, QStringLiteral("Azores"), std::nullopt);
        groups = TimeZoneSettingsUtils::buildGroups(byLabel, std::nullopt);
        QVERIFY(TimeZoneSettingsUtils::matchesCurrent(options[2], byLabel));
        // Azores belongs to other, yet the key is favorites: without a current id, the label is
        // not used to find the group.
        QCOMPARE(TimeZoneSettingsUtils::initialGroupKey(byLabel, groups), QStringLiteral("favorites"));
        // A header never matches, even by label.
        const auto header = zones({QStringLiteral("--Asia--")}, QStringList{}, QStringLiteral("--Asia--"));
        QVERIFY(!TimeZoneSettingsUtils::matchesCurrent(TimeZoneSettingsUtils::buildOptions(header)[0], header));
        // The returned key need not name an existing group: with no settings and an empty group
        // list it is still favorites.
        QCOMPARE(TimeZoneSettingsUtils::initialGroupKey(std::nullopt, {}), QStringLiteral("favorites"));
    }

    // Row names are only tags; the test passes just language and country. The key column is the
    // expected translation key, and the last column is the favourites label looked up with that
    // key.
    void localizationKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("favorites");
        QTest::newRow("zh_Hant_TW") << "zh" << "TW" << "zh_TW" << QStringLiteral("常用");
        // The country is matched regardless of case: "tw" gives the same key as "TW".
        QTest::newRow("zh_TW asia") << "zh" << "tw" << "zh_TW" << QStringLiteral("常用");
        QTest::newRow("zh_HK") << "zh" << "HK" << "zh_HK" << QStringLiteral("常用");
        // Only TW and HK have a Chinese key of their own here; MO falls back to plain zh.
        QTest::newRow("zh_MO") << "zh" << "MO" << "zh" << QStringLiteral("常用");
        QTest::newRow("zh_CN") << "zh" << "CN" << "zh" << QStringLiteral("常用");
        QTest::newRow("pt_BR") << "pt" << "BR" << "pt" << QStringLiteral("Favoritos");
        QTest::newRow("pl") << "pl" << "" << "pl" << QStringLiteral("Favorites");
        // "iw" is the older code for Hebrew and is mapped to "he". The label stays English, as for
        // "pl": a language can have its own key without a translated favourites name.
        QTest::newRow("iw") << "iw" << "IL" << "he" << QStringLiteral("Favorites");
        QTest::newRow("de") << "de" << "DE" << "de" << QStringLiteral("Favoriten");
        QTest::newRow("ar") << "ar" << "" << "ar" << QStringLiteral("المفضلة");
    }
    void localizationKeys()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, key);
        QFETCH(QString, favorites);
        const HardcodedUiLocale locale{language, country};
        QCOMPARE(TimeZoneSettingsUtils::_localizationKey(locale), key);
        QCOMPARE(TimeZoneSettingsUtils::groupLabel(QStringLiteral("favorites"), key), favorites);
        QCOMPARE(TimeZoneSettingsUtils::_localizationKey(std::nullopt), QStringLiteral("en"));
    }

    // The favourites label is 常用 under every Chinese key, so it cannot tell the scripts apart.
    // Asia is written differently in each, which shows that zh_TW has its own text.
    void traditionalAsiaName()
    {
        QCOMPARE(TimeZoneSettingsUtils::groupLabel(QStringLiteral("asia"), QStringLiteral("zh_TW")), QStringLiteral("亞洲"));
        QCOMPARE(TimeZoneSettingsUtils::groupLabel(QStringLiteral("asia"), QStringLiteral("zh")), QStringLiteral("亚洲"));
    }

    void everyFavouriteIsARealZone()
    {
        // The system's zone ids as the player's list: a typo in the table would drop a favourite silently.
        QStringList labels;
        QStringList ids;
        // Each id doubles as its label, which keeps the two lists the same length and gives every
        // entry an id. The ids come from the system, so a zone database lacking a favourite also
        // fails this test.
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            labels << QString::fromLatin1(id);
            ids << QString::fromLatin1(id);
        }
        const auto s = zones(labels, ids);
        const auto groups = TimeZoneSettingsUtils::buildGroups(s, std::nullopt);
        QVERIFY(!groups.isEmpty());
        // The loop below reads the first group, so that group must be the favourites.
        QCOMPARE(groups.first().key, QStringLiteral("favorites"));
        QStringList favouriteIds;
        for (const auto &o : groups.first().options)
            favouriteIds << *o.id;
        // The comparison is ordered: the group must hold the same ids as the table, in the same
        // sequence, with none missing.
        QCOMPARE(favouriteIds, TimeZoneSettingsUtils::favoriteTimeZoneIds());
    }
};
VH_TEST_CLASS(TimeZoneSettingsUtilsTest)

#include "time_zone_settings_utils_test.moc"
