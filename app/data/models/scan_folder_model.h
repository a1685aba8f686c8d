/*
 * Describes the scan folders of a device, the reply that lists them and single readings of scan
 * progress. A folder yields a reading through progressSnapshot(), and reduce() chooses between a
 * held reading and an incoming one, so readings from either source can be ranked by the same
 * rules. That ranking rests on syncEpoch, generation, revision and sessionId, which therefore have
 * to survive any copy.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The phases completed, interrupted, failed, invalid and deleted count as ends; idle is neither an
// end nor in progress.
enum class ScanTaskPhase { idle, preparing, scanning, stopping, completed, interrupted, failed, invalid, deleted };

// One reading of the progress of one folder's scan.
struct ScanProgressSnapshot {
    QString path;
    std::optional<qint64> folderId;
    std::optional<QString> scanFile;
    std::optional<QString> sessionId;
    std::optional<QString> requestId;
    std::optional<QString> syncEpoch;
    // 0 stands for not given, here and in revision; the ordering tests accept only values above
    // it.
    qint64 generation = 0;
    qint64 revision = 0;
    std::optional<qint64> state;
    qint64 progress = 0;
    // Clamped to 2^31, which does not fit a 32-bit integer.
    qint64 scanNumber = 0;
    // Consulted by phase() only when state is unset or holds an unknown code.
    bool terminal = false;
    std::optional<QString> message;

    static constexpr qint64 kMaxScanNumber = 2147483648LL;

    // Does not insist on an object, unlike ScanFolderModel::fromJson, which requires one.
    static ScanProgressSnapshot fromMap(const nlohmann::ordered_json &map);
    ScanProgressSnapshot copyWith(const QString &newPath) const;

    ScanTaskPhase phase() const;
    bool isTerminal() const;
    bool isInProgress() const;
    bool hasV2Ordering() const;
    bool hasReliableOrdering() const;

    // The snapshot to keep for the folder, or none when incoming is to be ignored.
    static std::optional<ScanProgressSnapshot> reduce(const std::optional<ScanProgressSnapshot> &current,
                                                      const ScanProgressSnapshot &incoming);
    static QString _normalizePath(const QString &path);
};

// One scan folder as the device lists it, with its current or last scan.
struct ScanFolderModel {
    QString folderName;
    QString folderPath;
    QString folderScanStatus;
    qint64 songCount = 0;
    std::optional<qint64> folderId;
    std::optional<QString> sourcePath;
    std::optional<QString> scanSessionId;
    std::optional<QString> scanRequestId;
    std::optional<QString> syncEpoch;
    qint64 scanGeneration = 0;
    qint64 scanRevision = 0;
    std::optional<qint64> scanState;
    qint64 scanProgress = 0;
    bool scanTerminal = false;
    std::optional<QString> scanTerminalReason;

    // Replacements for copyWith, where an unset member means no change. The folder's name, path
    // and source path have no place here, so a copy keeps them.
    struct Overrides {
        std::optional<qint64> folderId, scanGeneration, scanProgress;
        std::optional<QString> scanRequestId;
        std::optional<qint64> scanRevision;
        std::optional<QString> scanSessionId;
        std::optional<qint64> scanState;
        std::optional<bool> scanTerminal;
        std::optional<QString> scanTerminalReason;
        std::optional<qint64> songCount;
        std::optional<QString> syncEpoch;
    };

    // Throws RecordReadError when a text field holds another type.
    static ScanFolderModel fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    ScanFolderModel copyWith(const QString &status, const Overrides &o = {}) const;
    QString toString() const;
    ScanProgressSnapshot progressSnapshot() const;
    bool operator==(const ScanFolderModel &) const = default;
};

// Default-built, it reads as a failure without a code, which is also what fromJson gives for a
// value that is neither a list nor an object.
struct ScanFolderListResponse {
    bool isSuccess = false;
    std::optional<qint64> code;
    QString errorCode;
    QString message;
    QList<ScanFolderModel> data;
    // Set for a bare list; a reply object has to say so itself.
    bool complete = false;
    std::optional<QString> syncEpoch;
    qint64 listRevision = 0;

    static ScanFolderListResponse fromJson(const nlohmann::ordered_json &value);
    static ScanFolderListResponse defaultValue() { return {}; }
};
