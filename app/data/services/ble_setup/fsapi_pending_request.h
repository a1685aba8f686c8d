#pragma once

#include "data/services/ble_setup/fsapi_protocol.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <exception>
#include <optional>

// One open request of FsapiClient: settled once, by its reply, its limit or the link's end.
class FsapiPendingRequest : public QObject {
    Q_OBJECT
public:
    QTimer limit;
    std::optional<FsapiResponse> reply;
    std::exception_ptr error;
    bool timedOut = false;
    bool settled = false;

    void settle()
    {
        settled = true;
        limit.stop();
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};
