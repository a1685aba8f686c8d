#pragma once

#include "data/models/json_value_readers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// A JSON list of the records in their own toJson() forms, in order.
template <typename List>
nlohmann::ordered_json recordListJson(const List &records)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &record : records)
        list.push_back(record.toJson());
    return list;
}

// A JSON list of the texts, in order.
inline nlohmann::ordered_json textListJson(const QStringList &texts)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

// A reply's code and message, then its records under "data"; the caller adds any further keys.
template <typename List>
nlohmann::ordered_json replyListJson(qint64 code, const QString &message, const List &records)
{
    return nlohmann::ordered_json{{"code", code}, {"message", message.toStdString()}, {"data", recordListJson(records)}};
}

// A value that may be absent: null for none.
inline nlohmann::ordered_json optionalJson(const std::optional<QString> &text)
{
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json();
}

template <typename T>
nlohmann::ordered_json optionalJson(const std::optional<T> &value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// What a record list does with a member that is not a JSON object: hands it to the record's
// reader all the same, passes over it, or fails.
enum class ListMembers { read, objectsOnly, requireObjects };

// The records of a list value in order, each read by T::fromJson; a value that is not a list fails.
template <typename T>
QList<T> recordListOf(const nlohmann::ordered_json &list, const char *key, ListMembers members)
{
    if (!list.is_array())
        StrictJson::fail(key, "a list", list);
    QList<T> out;
    out.reserve(qsizetype(list.size()));
    for (const auto &member : list) {
        if (!member.is_object() && members == ListMembers::objectsOnly)
            continue;
        if (members == ListMembers::requireObjects)
            StrictJson::requireObject(member, key);
        out.append(T::fromJson(member));
    }
    return out;
}

// The list under key; absent or null, it is empty.
template <typename T>
QList<T> optionalRecordList(const nlohmann::ordered_json &map, const char *key, ListMembers members = ListMembers::read)
{
    const nlohmann::ordered_json *list = StrictJson::present(map, key);
    return list ? recordListOf<T>(*list, key, members) : QList<T>();
}

// The list under key; absent or null, it fails.
template <typename T>
QList<T> requiredRecordList(const nlohmann::ordered_json &map, const char *key, ListMembers members = ListMembers::read)
{
    const nlohmann::ordered_json *list = StrictJson::find(map, key);
    return recordListOf<T>(list ? *list : nlohmann::ordered_json(), key, members);
}
