/*
 * Carries the outcome of an input route change, along with the reply document when that also
 * describes the audio routes.
 */
#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <optional>

struct AudioInputRouteSetResult {
    bool accepted = false;
    bool confirmed = false;
    std::optional<QString> target;
    std::optional<nlohmann::ordered_json> statusJson() const;

    static std::optional<AudioInputRouteSetResult> tryParse(const nlohmann::ordered_json &map);

private:
    /* Copies of the result share this one read-only document. A shared_ptr also works with the
       JSON type only forward-declared. */
    std::shared_ptr<const nlohmann::ordered_json> m_statusJson;
};
