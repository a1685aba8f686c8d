#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace devicesim {

class DeviceSimulator;

// The folders the player scans into its library. A scan runs for scanDurationMs and its
// progress follows the clock; the second protocol adds client commands with generations.
struct SimScan {
    struct Folder {
        qint64 folderId = 0;
        QString path;
        qint64 generation = 1;
        qint64 revision = 1;
        int songCount = 0;
        bool failed = false;
        QElapsedTimer clock;  // running while the scan runs
        QString requestId;

        int progress(int durationMs) const;
        bool scanning(int durationMs) const { return clock.isValid() && progress(durationMs) < 100; }
    };
    QList<Folder> folders;
    int scanDurationMs = 3000;
    qint64 listRevision = 1;
    qint64 nextFolderId = 1;
    QString syncEpoch = QStringLiteral("epoch-1");
    // The commands the second protocol has applied, by "clientId|clientCommandId", so a
    // retried command is answered again rather than applied twice.
    QHash<QString, nlohmann::ordered_json> appliedCommands;
    QStringList legacyCommands;  // "scan_folder:/path", "scan_del_folder:/path"

    Folder &addFolder(const QString &path, bool scanNow = true);
    Folder *find(const QString &path);
    QString statusOf(const Folder &folder) const;
    nlohmann::ordered_json folderJson(const Folder &folder, bool v2) const;
};

std::shared_ptr<SimScan> installScanRoutes(DeviceSimulator &sim);

} // namespace devicesim
