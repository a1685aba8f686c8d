/*
 * Turns what the player lists about a scan folder and what the connection manager knows live into
 * the state a card shows, and keeps the folder list in the preferences between runs. Data flows
 * from ScanFolderLiveState::of through display, which picks the snapshot to believe and derives
 * status, count and bar, and on to badgeFor, which turns the status text into wording and colour.
 * Status texts are matched by content, so a wording that statusForPhase can write has to stay
 * known to the matchers too. The functions hold no state of their own; only the cache functions
 * touch stored data.
 */
#include "screens/scan_folders/scan_folder_rules.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/record_list_json.h"
#include "generated/l10n/app_localizations.h"
#include "providers/mdns_device_provider.h"

#include <nlohmann/json.hpp>

#include <QtWidgets/QWidget>

#include <QtCore/QStringList>

namespace {

using Json = nlohmann::ordered_json;

// Written as a status by statusForPhase and read back by isScanningStatus, so a folder that is
// stopping still counts as scanning when only its text is known.
const QString kStopping = QStringLiteral("停止中");
const QString kInterrupted = QStringLiteral("扫描中断");

// Compares field by field, so a new field of the snapshot that a card should react to has to be
// added here; otherwise a change in it alone leaves the card as it was.
bool sameSnapshot(const std::optional<ScanProgressSnapshot> &a, const std::optional<ScanProgressSnapshot> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both sides agree on having a value by now, so an empty a means both are empty and equal.
    if (!a)
        return true;
    return a->path == b->path && a->folderId == b->folderId && a->sessionId == b->sessionId && a->requestId == b->requestId
           && a->syncEpoch == b->syncEpoch && a->generation == b->generation && a->revision == b->revision && a->state == b->state
           && a->progress == b->progress && a->scanNumber == b->scanNumber && a->terminal == b->terminal && a->message == b->message
           && a->scanFile == b->scanFile;
}

} // namespace

// Copies the values out, so a later call can be compared with this one. Without a provider the
// defaults stand: no snapshot, no progress, nothing pending.
ScanFolderLiveState ScanFolderLiveState::of(const MdnsDeviceProvider *provider, const QString &path)
{
    ScanFolderLiveState live;
    if (!provider)
        return live;
    live.snapshot = provider->scanFolders().getScanSnapshot(path);
    live.progress = provider->scanFolders().getScanProgress(path);
    live.scanNumber = provider->scanFolders().getScanNumberOrNull(path);
    live.inProgress = provider->scanFolders().isScanInProgress(path);
    live.commandPending = provider->scanFolders().isScanCommandPending(path);
    return live;
}

// The list model skips a card when this holds, so each member that display reads has to take part.
bool ScanFolderLiveState::operator==(const ScanFolderLiveState &other) const
{
    return sameSnapshot(snapshot, other.snapshot) && progress == other.progress && scanNumber == other.scanNumber
           && inProgress == other.inProgress && commandPending == other.commandPending;
}

namespace ScanFolderRules {

// Serial "A1" gives "scan_folders_cache_A1". An absent and an empty serial share the plain key.
QString cacheKey(const std::optional<QString> &deviceSn)
{
    const QString base = QStringLiteral("scan_folders_cache");
    return deviceSn && !deviceSn->isEmpty() ? base + QLatin1Char('_') + *deviceSn : base;
}

QList<ScanFolderModel> readCache(PreferencesUtils &preferences, const QString &key)
{
    QList<ScanFolderModel> out;
    // Covers the preferences, the parsing and the conversion of each entry. An exception drops the
    // whole list, also the entries already converted, whereas an item that is no object is just
    // skipped.
    try {
        preferences.init();
        const std::optional<QString> value = preferences.getString(key);
        if (!value || value->isEmpty())
            return out;
        const Json decoded = parseJsonOrDiscarded(value->toStdString());
        if (!decoded.is_array())
            return out;
        for (const Json &item : decoded) {
            if (item.is_object())
                out.append(ScanFolderModel::fromJson(item));
        }
    } catch (...) {
        return {};
    }
    return out;
}

// False stands for a refused write as well as for an exception while the list is turned into JSON;
// callers can't tell them apart.
bool writeCache(PreferencesUtils &preferences, const QString &key, const QList<ScanFolderModel> &folders)
{
    try {
        return preferences.setString(key, QString::fromStdString(recordListJson(folders).dump()));
    } catch (...) {
        return false;
    }
}

// Builds a fresh entry and puts it in the place of the old one, or at the end. Paths are compared
// as plain text here, unlike in samePath, so two spellings of one folder give two entries.
void addPickedFolderToCache(PreferencesUtils &preferences, const QString &key, const QString &name, const QString &path,
                            const QString &scanningText)
{
    QList<ScanFolderModel> folders = readCache(preferences, key);
    ScanFolderModel entry;
    entry.folderName = name.trimmed().isEmpty() ? path : name.trimmed();
    entry.folderPath = path;
    entry.folderScanStatus = scanningText;
    qsizetype at = -1;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders.at(i).folderPath == path) {
            at = i;
            break;
        }
    }
    if (at >= 0) {
        // The song count alone is carried over; ids, revision and progress of the old entry fall
        // back to their defaults, as they belong to an earlier scan.
        entry.songCount = folders.at(at).songCount;
        folders[at] = entry;
    } else {
        folders.append(entry);
    }
    writeCache(preferences, key, folders);
}

// "/mnt/usb/Music/" splits into "", "mnt", "usb", "Music", ""; walking back past the blank last
// piece gives "Music". A path of slashes alone has no such piece and comes back whole.
QString lastPathSegment(const QString &path)
{
    const QStringList pieces = path.split(QLatin1Char('/'));
    for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
        const QString piece = pieces.at(i).trimmed();
        if (!piece.isEmpty())
            return piece;
    }
    return path;
}

QString resolveFolderName(const std::optional<QString> &name, const QString &path)
{
    if (name && !name->trimmed().isEmpty())
        return name->trimmed();
    return lastPathSegment(path);
}

// Both sides go through the provider's own normalisation, so this agrees with the keys the list
// model uses to carry bars over.
bool samePath(const QString &a, const QString &b)
{
    return DeviceScanFolders::_normalizeScanPath(a) == DeviceScanFolders::_normalizeScanPath(b);
}

QString shownPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    // The first mark opens the isolate and the second closes it; without the closing one the
    // direction would run on into the text that follows the path.
    return QChar(0x2066) + path + QChar(0x2069);
}

bool isScanningStatus(const QWidget *context, const QString &text)
{
    const QString t = text.trimmed();
    return t == S::of(context).scanStatusScanning() || t == QStringLiteral("扫描中") || t == kStopping || t == QLatin1String("Scanning");
}

bool isInvalidStatus(const QWidget *context, const QString &text)
{
    const QString t = text.trimmed();
    return t == S::of(context).scanStatusInvalid() || t == QStringLiteral("已失效") || t.toLower() == QLatin1String("invalid");
}

QString statusForPhase(const QWidget *context, ScanTaskPhase phase, const QString &current)
{
    const S &s = S::of(context);
    switch (phase) {
    case ScanTaskPhase::completed:
        // A finished scan does not revive an invalid folder: its current text decides whether
        // "invalid" stays.
        return isInvalidStatus(context, current) ? s.scanStatusInvalid() : s.scanned();
    case ScanTaskPhase::preparing:
    case ScanTaskPhase::scanning:
        return s.scanStatusScanning();
    case ScanTaskPhase::stopping:
        return kStopping;
    // An interrupted scan says so; a failed one takes the catalogue's failure text.
    case ScanTaskPhase::interrupted:
        return kInterrupted;
    case ScanTaskPhase::failed:
        return s.scanFailed();
    case ScanTaskPhase::invalid:
        return s.scanStatusInvalid();
    // These phases say nothing about a scan to show, so the folder keeps the text it has.
    case ScanTaskPhase::idle:
    case ScanTaskPhase::deleted:
        break;
    }
    return current;
}

// Order counts: the same folders in another order are a different list.
bool sameFolderList(const QList<ScanFolderModel> &a, const QList<ScanFolderModel> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const ScanFolderModel &x = a.at(i);
        const ScanFolderModel &y = b.at(i);
        if (x.folderName != y.folderName || x.folderPath != y.folderPath || x.folderScanStatus != y.folderScanStatus
            || x.songCount != y.songCount || x.folderId != y.folderId || x.scanSessionId != y.scanSessionId
            || x.scanRequestId != y.scanRequestId || x.syncEpoch != y.syncEpoch || x.scanGeneration != y.scanGeneration
            || x.scanRevision != y.scanRevision || x.scanState != y.scanState || x.scanProgress != y.scanProgress
            || x.scanTerminal != y.scanTerminal || x.scanTerminalReason != y.scanTerminalReason)
            return false;
    }
    return true;
}

ScanFolderDisplay display(const QWidget *context, const ScanFolderModel &folder, const ScanFolderLiveState &live)
{
    const ScanProgressSnapshot own = folder.progressSnapshot();
    std::optional<ScanProgressSnapshot> effective;
    // Picks the snapshot to believe. A reliable listing wins when there is no live snapshot, and
    // an unreliable one yields to whatever is live, even to nothing. With both present reduce
    // decides, and its empty answer keeps the live one.
    if (own.hasReliableOrdering() && !live.snapshot) {
        effective = own;
    } else if (!own.hasReliableOrdering()) {
        effective = live.snapshot;
    } else {
        const std::optional<ScanProgressSnapshot> newer = ScanProgressSnapshot::reduce(live.snapshot, own);
        effective = newer ? newer : live.snapshot;
    }
    // A pending command outranks every snapshot: the card shows scanning at once, although the
    // snapshot may still describe the finished scan before it.
    const bool useSnapshot = !live.commandPending && effective && effective->hasReliableOrdering();
    ScanFolderDisplay out;
    out.scanning = useSnapshot ? effective->isInProgress()
                               : (live.commandPending || live.inProgress || isScanningStatus(context, folder.folderScanStatus));
    const qint64 progress = useSnapshot ? effective->progress : live.progress;
    const std::optional<qint64> count = useSnapshot ? std::optional<qint64>(effective->scanNumber) : live.scanNumber;
    QString status;
    if (useSnapshot)
        status = statusForPhase(context, effective->phase(), folder.folderScanStatus);
    else
        status = out.scanning ? S::of(context).scanStatusScanning() : folder.folderScanStatus;
    ScanFolderModel shown = folder;
    shown.folderScanStatus = status;
    // An idle card without a usable snapshot keeps the listed count, so a live number left from an
    // earlier scan does not replace it.
    if ((out.scanning || useSnapshot) && count)
        shown.songCount = *count;
    shown.scanProgress = progress;
    if (effective) {
        // Optional values are copied only when present, so a snapshot lacking an id does not wipe
        // the listed one.
        if (effective->folderId)
            shown.folderId = effective->folderId;
        if (effective->sessionId)
            shown.scanSessionId = effective->sessionId;
        if (effective->requestId)
            shown.scanRequestId = effective->requestId;
        if (effective->syncEpoch)
            shown.syncEpoch = effective->syncEpoch;
        shown.scanGeneration = effective->generation;
        shown.scanRevision = effective->revision;
        if (effective->state)
            shown.scanState = effective->state;
        shown.scanTerminal = effective->terminal;
        if (effective->message)
            shown.scanTerminalReason = effective->message;
    }
    out.folder = shown;
    // Clamped for the bar: 130 becomes 100 and -1 becomes 0. A folder that is not scanning gets 0,
    // which hides the bar.
    out.progress = out.scanning ? int(qBound<qint64>(qint64(0), progress, qint64(100))) : 0;
    return out;
}

Badge badgeFor(const QWidget *context, const QString &status)
{
    const S &s = S::of(context);
    const QColor scanned = QColor::fromRgba(0xFF52C8FF);
    const QColor scanning = QColor::fromRgba(0xFF66BB6A);
    const QColor failed = QColor::fromRgba(0xFFEF5350);
    const QColor grey = QColor::fromRgba(0xFFBDBDBD);
    const QString t = status.trimmed();
    // The device writes its statuses in Chinese or English and this app the catalogue's texts:
    // each meaning gets its colour whichever wording it came in.
    if (t == QStringLiteral("已扫描") || t == s.scanned() || t == QLatin1String("Scanned"))
        return {s.scanned(), scanned};
    if (t == QStringLiteral("扫描中") || t == s.scanStatusScanning() || t == QLatin1String("Scanning"))
        return {s.scanStatusScanning(), scanning};
    // An interrupted scan shares the wording and colour of a failed one, so kInterrupted itself
    // does not reach the badge.
    if (t == kInterrupted || t == QStringLiteral("扫描失败") || t == s.scanFailed() || t == QLatin1String("Scan Failed")
        || t == QLatin1String("Failed"))
        return {s.scanFailed(), failed};
    if (isInvalidStatus(context, t))
        return {s.scanStatusInvalid(), grey};
    // A text that matched nothing above keeps its meaning unknown: it is shown through the general
    // translation, in grey.
    return {localizeHardcodedUiText(status), grey};
}

} // namespace ScanFolderRules
