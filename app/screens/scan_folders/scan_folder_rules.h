#pragma once

#include "data/models/scan_folder_model.h"

#include <QtGui/QColor>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class QWidget;
class MdnsDeviceProvider;
class PreferencesUtils;

// What one scan-folder card takes from the connection manager for its folder path.
struct ScanFolderLiveState {
    std::optional<ScanProgressSnapshot> snapshot;
    int progress = 0;
    std::optional<qint64> scanNumber;
    bool inProgress = false;
    bool commandPending = false;

    static ScanFolderLiveState of(const MdnsDeviceProvider *provider, const QString &path);
    bool operator==(const ScanFolderLiveState &other) const;
};

// A folder as its card shows it: the listed folder with the live scan state laid over it.
struct ScanFolderDisplay {
    ScanFolderModel folder;
    bool scanning = false;
    int progress = 0; // the bar: 0 hides it
};

// The rules of the scan-folder list shared by the sources tab and the add-folder picker.
namespace ScanFolderRules {

// "scan_folders_cache", then "_" and the serial number when there is one.
QString cacheKey(const std::optional<QString> &deviceSn);
// The cached folders; an absent, empty or unreadable value reads as none.
QList<ScanFolderModel> readCache(PreferencesUtils &preferences, const QString &key);
bool writeCache(PreferencesUtils &preferences, const QString &key, const QList<ScanFolderModel> &folders);
// Adds or refreshes the picker's entry for a folder just added (matched by its exact path).
void addPickedFolderToCache(PreferencesUtils &preferences, const QString &key, const QString &name, const QString &path,
                            const QString &scanningText);

QString lastPathSegment(const QString &path);
QString resolveFolderName(const std::optional<QString> &name, const QString &path);
bool samePath(const QString &a, const QString &b);

// A device path as shown: kept left to right inside right-to-left text (a left-to-right isolate),
// so its slashes stay between the folders they separate.
QString shownPath(const QString &path);

// The status texts: the device's own (Chinese or English) and the catalogue's.
bool isScanningStatus(const QWidget *context, const QString &text);
bool isInvalidStatus(const QWidget *context, const QString &text);
// The status text a scan phase writes, given the folder's current text.
QString statusForPhase(const QWidget *context, ScanTaskPhase phase, const QString &current);

// Equal lists: same length and, position by position, every field but the source path.
bool sameFolderList(const QList<ScanFolderModel> &a, const QList<ScanFolderModel> &b);

// The card of a folder: the effective snapshot of the listed folder and its live state.
ScanFolderDisplay display(const QWidget *context, const ScanFolderModel &folder, const ScanFolderLiveState &live);

// The badge of a status text: its shown text and colour.
struct Badge {
    QString text;
    QColor color;
};
Badge badgeFor(const QWidget *context, const QString &status);

} // namespace ScanFolderRules
