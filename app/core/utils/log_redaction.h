#pragma once

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

// Masks secrets and serial numbers in a free-text log message. Never fails.
QString redactSensitiveLogText(const QString &text);

// Encodes a decoded JSON value as compact JSON with the values of sensitive members replaced by "***".
// A text that holds a JSON object is decoded and masked too. Never fails.
QString redactSensitiveJson(const nlohmann::ordered_json &value);
// A text value; if it holds a JSON object, that object is masked member by member.
QString redactSensitiveJson(const QString &text);
