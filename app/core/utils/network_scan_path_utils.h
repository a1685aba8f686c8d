#pragma once

#include <QtCore/QString>

// Trims, turns every backslash into a slash and drops trailing slashes while more than one
// character is left ("/" stays "/").
QString normalizeNetworkPath(const QString &path);

// The path under which the player scans a folder marked on a network server: the player's own
// scan path when it gave one; else the folder path as it is when it is already under "/mnt/",
// the server is not NFS or has no address; else the folder placed under the player's NFS mount
// "/mnt/nfs/<address>#<last segment of the browse root>". An empty text: no usable path.
QString resolveNetworkScanPath(const QString &folderPath, const QString &browseRoot, const QString &scanPath,
                               const QString &serverAddress, const QString &serverType);
