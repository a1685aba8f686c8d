#pragma once

#include <QtCore/QString>

#include <optional>

// The text trimmed; none for no text or nothing left after trimming.
inline std::optional<QString> trimmedNonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}
