/*
 * Compares the address, port, serial and generation captured with a request against those of the
 * current connection.
 */
#include "core/utils/connection_request_guard.h"

namespace {

QString normalizedSn(const std::optional<QString> &sn)
{
    return sn ? sn->trimmed().toUpper() : QString();
}

} // namespace

bool ConnectionRequestGuard::isCurrent(const std::optional<QString> &currentAddress, qint64 currentPort,
                                       const std::optional<QString> &currentSn, int currentGeneration, bool mainPathUsable,
                                       const std::optional<QString> &requestAddress, qint64 requestPort,
                                       const std::optional<QString> &requestSn, int requestGeneration)
{
    const QString a = normalizedSn(currentSn);
    const QString b = normalizedSn(requestSn);
    // Serials conflict only when both are known, so a missing or blank one on either side passes.
    // "ab1" and " AB1 " are equal after normalising.
    const bool snConflict = !a.isEmpty() && !b.isEmpty() && a != b;
    // Both addresses are checked for presence before they are dereferenced, so two absent
    // addresses do not count as a match.
    if (!currentAddress || !requestAddress || currentGeneration != requestGeneration || *currentAddress != *requestAddress
        || currentPort != requestPort || snConflict)
        return false;
    return mainPathUsable;
}
