#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <nlohmann/json_fwd.hpp>

// Conversions between Qt values and JSON at the edges of records.
// Maps come out with their keys in QVariantMap's (sorted) order.
nlohmann::ordered_json variantToJson(const QVariant &value);
QVariant jsonToVariant(const nlohmann::ordered_json &value);

// Parses JSON text; nullopt-like null json and the error text on failure, never throws.
bool parseJson(const QString &text, nlohmann::ordered_json &out, QString *error = nullptr);
