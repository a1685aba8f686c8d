/*
 * Builds the JSON bodies that the fake web API sends back. A test makes single records with
 * resource() or song(), collects them in a list and hands that to chart(), dataList() or search(),
 * which put the matching envelope around it and return the bytes. The functions keep no state, and
 * ordered_json writes keys in the order they were inserted, so the same input gives the same text.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <utility>

// Catalogue answers as Apple's web API writes them, for the fake and the tests that script it.
namespace vhtest::applefix {

using json = nlohmann::ordered_json;

// Optional attributes are left out when their argument is empty, instead of being written as empty
// strings.
inline json resource(const QString &id, const QString &type, const QString &title, const QString &subtitle = QString(),
                     const QString &artwork = QString(), const QString &url = QString())
{
    json attributes{{"name", title.toStdString()}};
    if (!subtitle.isEmpty())
        attributes["artistName"] = subtitle.toStdString();
    if (!artwork.isEmpty())
        attributes["artwork"] = {{"url", artwork.toStdString()}, {"width", 1000}, {"height", 1000}};
    if (!url.isEmpty())
        attributes["url"] = url.toStdString();
    // Matches by substring, so both "songs" and "library-songs" get playParams, while "albums"
    // does not.
    if (type.contains(QLatin1String("song")))
        attributes["playParams"] = {{"id", id.toStdString()}, {"kind", "song"}};
    return json{{"id", id.toStdString()}, {"type", type.toStdString()}, {"attributes", attributes}};
}

inline json song(const QString &id, const QString &title, const QString &artist, const QString &artwork = QString())
{
    return resource(id, QStringLiteral("songs"), title, artist, artwork);
}

inline QByteArray dump(const json &value) { return QByteArray::fromStdString(value.dump()); }

// {"results":{type:[{"chart":…,"data":[…]}, …]}}: one chart per list, in order.
inline QByteArray chart(const QString &type, const QList<json> &items, const QList<json> &laterChartItems = {})
{
    // The first chart is written even without items: chart(type, {}) gives one chart whose data is
    // [].
    json first{{"chart", "most-played"}, {"name", "Top"}, {"data", json::array()}};
    for (const json &item : items)
        first["data"].push_back(item);
    // json::array makes the list explicit, since plain braces around a single json value can be
    // read as a copy of that value.
    json charts = json::array({first});
    if (!laterChartItems.isEmpty()) {
        json second{{"chart", "second"}, {"data", json::array()}};
        for (const json &item : laterChartItems)
            second["data"].push_back(item);
        charts.push_back(second);
    }
    json results = json::object();
    results[type.toStdString()] = charts;
    return dump(json{{"results", results}});
}

inline QByteArray dataList(const QList<json> &items)
{
    // Starts as an array because a default json value is null, and an empty list would then be
    // written as null.
    json list = json::array();
    for (const json &item : items)
        list.push_back(item);
    return dump(json{{"data", list}});
}

inline QByteArray search(const QList<std::pair<QString, QList<json>>> &groups)
{
    json results = json::object();
    for (const auto &[type, items] : groups) {
        json list = json::array();
        for (const json &item : items)
            list.push_back(item);
        // Assigned by key, so if a type occurs twice in groups the later list replaces the
        // earlier.
        results[type.toStdString()] = {{"data", list}};
    }
    return dump(json{{"results", results}});
}

} // namespace vhtest::applefix
