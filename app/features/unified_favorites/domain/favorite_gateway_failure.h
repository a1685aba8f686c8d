/*
 * Carries a gateway's failure kind and message from throw to catch.
 */
#pragma once

#include "features/unified_favorites/domain/favorite_kinds.h"

#include <QtCore/QString>

#include <exception>
#include <string>

// The one error a gateway throws.
class FavoriteGatewayFailure : public std::exception {
public:
    FavoriteGatewayFailure(FavoriteFailureKind kind, QString message);
    FavoriteFailureKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    FavoriteFailureKind m_kind;
    QString m_message;
    // Must stay declared after m_message, from which the constructor fills it; what() points into
    // this string.
    std::string m_what;
};
