#pragma once

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

// Masks secrets and serial numbers in a free-text log message. Never fails.
QString redactSensitiveLogText(const QString &text);

// Encodes a decoded JSON value as compact JSON with the values of sensitive members replaced by "***".
// A text that holds a JSON object is decoded and masked too; one that does not parse stays a text.
// Containers nested deeper than 128 levels are masked whole. Never fails, and never writes
// a value unmasked.
QString redactSensitiveJson(const nlohmann::ordered_json &value);
// A text value; if it holds a JSON object, that object is masked member by member.
QString redactSensitiveJson(const QString &text);
