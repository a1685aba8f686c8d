#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

struct DacNetRemoteNotify {
    // Lower-cased, e.g. "netremote.play.status".
    QString node;
    // A typed value (see DacNetRemoteXml); absent when the notification carries none.
    std::optional<QVariant> value;
};
