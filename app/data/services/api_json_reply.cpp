/*
 * Decodes a reply body through LargeReply, with plain text as the fallback.
 */
#include "data/services/api_json_reply.h"

#include "core/utils/json_utils.h"
#include "core/utils/large_reply.h"

#include <QtCore/QString>

QCoro::Task<nlohmann::ordered_json> decodeJsonReply(QByteArray body)
{
    // Taken before the lambda's capture moves the body away, which would lose the length.
    const qsizetype size = body.size();
    return LargeReply::read(size, [body = std::move(body)] {
        nlohmann::ordered_json data = parseJsonOrDiscarded(body);
        if (data.is_discarded())
            data = QString::fromUtf8(body).toStdString();
        return data;
    });
}
