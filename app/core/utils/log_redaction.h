#pragma once

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Masks secrets and serial numbers in a free-text log message. Never fails.
QString redactSensitiveLogText(const QString &text);

// What a log line writes in place of a serial number or a secret it names: "***" for a value,
// the empty text for an empty one and `absent` for none, so the line still tells them apart.
QString maskedLogValue(const std::optional<QString> &value, const QString &absent = QString());

// Encodes a decoded JSON value as compact JSON with the values of sensitive members replaced by "***".
// A text that holds a JSON object is decoded and masked too; one that does not parse stays a text.
// Containers nested deeper than 128 levels are masked whole. Never fails, and never writes
// a value unmasked.
QString redactSensitiveJson(const nlohmann::ordered_json &value);
// A text value; if it holds a JSON object, that object is masked member by member.
QString redactSensitiveJson(const QString &text);
