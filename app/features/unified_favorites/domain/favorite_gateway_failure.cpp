/*
 * Builds the failure, keeping its message as QString and as UTF-8.
 */
#include "features/unified_favorites/domain/favorite_gateway_failure.h"

#include <utility>

FavoriteGatewayFailure::FavoriteGatewayFailure(FavoriteFailureKind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_what(m_message.toStdString())
{
}
