#pragma once

#include "core/localization/hardcoded_ui_text.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One entry of the player's time-zone list.
struct TimeZoneOption {
    QString label;                 // the player's text, sent back unchanged
    QString displayLabel;          // what the list shows: the label
    std::optional<QString> id;     // the trimmed zone id at the same position, none when empty
    bool isHeader = false;         // a "--Continent--" line without id
    bool operator==(const TimeZoneOption &) const = default;
};

struct TimeZoneOptionGroup {
    QString key;    // favorites, asia, europe, america, oceania, africa, other
    QString label;  // the group name in the active language
    QList<TimeZoneOption> options;
};

// What the grouping reads of the player's common settings group.
struct TimeZoneSettings {
    std::optional<QStringList> labels;  // time_zone_list
    std::optional<QStringList> ids;     // time_zone_id_list
    std::optional<QString> currentLabel; // time_zone
    std::optional<QString> currentId;    // time_zone_id
};

// The player's time zones as a favourites group and one group per continent. No state.
class TimeZoneSettingsUtils {
public:
    using Locale = std::optional<HardcodedUiLocale>;

    static QList<TimeZoneOption> buildOptions(const std::optional<TimeZoneSettings> &settings);
    static QList<TimeZoneOptionGroup> buildGroups(const std::optional<TimeZoneSettings> &settings, const Locale &locale);
    static QString initialGroupKey(const std::optional<TimeZoneSettings> &settings, const QList<TimeZoneOptionGroup> &groups);
    static bool matchesCurrent(const TimeZoneOption &option, const std::optional<TimeZoneSettings> &settings);

    // The 25 common zones in the order the favourites group lists them.
    static const QStringList &favoriteTimeZoneIds();
    // The group keys in their fixed order.
    static const QStringList &groupKeys();
    // The group name of a key for a localisation key ("zh_TW", "de", "pl" ...).
    static QString groupLabel(const QString &groupKey, const QString &localizationKey);
    // The active locale of the app.
    static Locale activeLocale();

    static QString _groupKeyForTimeZoneId(const std::optional<QString> &id);
    static QString _localizationKey(const Locale &locale);
    static bool _isHeaderLabel(const QString &label);
};
