#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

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
        // A state the folder keeps whatever its clock says (3 invalid, 4 interrupted, 5 stopping,
        // 6 preparing) and a status text the player writes instead of its own.
        std::optional<int> fixedState;
        QString statusText;
        bool endAnnounced = false; // the terminal event of the last scan was pushed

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

    // Scripted behaviour of the scan folders, all off by default.
    bool incompleteSnapshot = false;   // the second protocol's snapshot says it is not complete
    bool chineseStatus = false;        // statuses written in Chinese ("扫描中", "已扫描", "扫描失败")
    bool liveRevisions = false;        // every step of a scan's progress is a new revision
    int musicListFirstPage = 0;        // the number /scan/music/list gives its first page (the player counts from 0)
    int musicListCode = 1;             // the code a good /scan/music/list page answers (the player says 1; 0 is taken too)
    bool musicListRepeatsPages = false; // /scan/music/list ignores page and always sends the first
    QHash<QString, int> generatedSongs; // folder path -> songs /scan/music/list makes up for it
    // While a folder scans, its progress goes out over the WebSocket this often (0: never), as
    // "scan_sync_v2_event" (or "scan_progress" when pushLegacy); pushStale repeats the previous
    // event after each new one, so the app sees stale reports out of order.
    int pushIntervalMs = 0;
    bool pushLegacy = false;
    bool pushStale = false;
    QStringList pushedEvents;
    std::function<void()> onScanStarted;

    // The event pushed for a folder now.
    nlohmann::ordered_json progressEvent(const Folder &folder) const;

    Folder &addFolder(const QString &path, bool scanNow = true);
    Folder *find(const QString &path);
    QString statusOf(const Folder &folder) const;
    nlohmann::ordered_json folderJson(const Folder &folder, bool v2) const;
};

std::shared_ptr<SimScan> installScanRoutes(DeviceSimulator &sim);

} // namespace devicesim
