#pragma once

// Small helpers the home service's source files share; not part of its interface.

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>

namespace NetEaseHomeSupport {

inline void log(const QString &line) { LogUtils::d(QStringLiteral("[NetEaseMusicHomeService] ") + line); }

// "<what> failed: <error>" for the error being handled.
inline void logFailure(const QString &what) { log(what + QStringLiteral(" failed: ") + errorText(std::current_exception())); }

inline std::optional<QString> optionalText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

inline QString dumped(const nlohmann::ordered_json &biz) { return QString::fromStdString(biz.dump()); }

} // namespace NetEaseHomeSupport
