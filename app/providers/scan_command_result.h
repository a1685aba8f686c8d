#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

struct ScanFolderListResponse;

// The answer to a scan-folder command, with the device's message for the add-folder screen.
struct ScanCommandResult {
    bool success = false;
    std::optional<qint64> code;
    QString message;
    static ScanCommandResult fromResponse(const ScanFolderListResponse &response);
};
