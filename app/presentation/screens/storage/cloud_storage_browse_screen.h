#pragma once

#include "data/models/folder_list_response.h"

#include <QtCore/QString>

#include <optional>

class QWidget;

// The browser of a cloud drive or WebDAV share on the player; a placeholder page until the storage
// screens are built. It is opened with its title, its source and, for WebDAV, the first listing.
class CloudStorageBrowseScreen {
public:
    enum class Source { baidu, webdav };
    static void open(QWidget *context, const QString &title, Source source,
                     const std::optional<FolderListResponse> &firstListing = std::nullopt);
};
