#pragma once

#include <QtCore/QString>

// A piece of a hint: plain, or the typed text.
struct KugouHighlightSpan {
    QString text;
    bool match = false;
    bool operator==(const KugouHighlightSpan &other) const = default;
};
