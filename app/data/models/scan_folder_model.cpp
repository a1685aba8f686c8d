/*
 * Reads scan folders and scan progress from JSON that may name one value by several keys, and
 * decides which of two progress readings to keep. A snapshot comes from fromMap or from a folder's
 * progressSnapshot; reduce then weighs it against the held one by the ordering tests and by
 * phase(), which works the phase out from state, terminal and progress. The list reader takes a
 * bare list or an object with a "data" list and gives each element to the folder reader.
 */
#include "data/models/scan_folder_model.h"

#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

#include <cmath>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;

namespace {

// Not the same as R::textForm, which _readModelInt calls with a value: this one takes a pointer
// and yields an optional.
constexpr auto textForm = &R::_readOptionalText;

// An integer unchanged; another number rounded half away from zero; a text parsed as an integer.
std::optional<qint64> _readModelInt(const Json *v)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number_integer() || v->is_number_unsigned())
        return R::_asInt(v);
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // NaN has no integer to round to, so it counts as no value.
        if (std::isnan(d))
            return std::nullopt;
        // std::round makes 2.5 into 3 and -2.5 into -3, so no fraction is left for truncateReal to
        // drop.
        return R::truncateReal(std::round(d));
    }
    // Booleans, lists and objects come here as well as texts, each parsed by way of its text form.
    return R::parseInteger(R::textForm(*v));
}

qint64 clamp(std::optional<qint64> v, qint64 lo, qint64 hi)
{
    // A missing value becomes 0 before the bounds apply. With bounds 0 and 100, none gives 0, 130
    // gives 100 and -5 gives 0.
    return qBound(lo, v.value_or(0), hi);
}

bool nonEmpty(const std::optional<QString> &t)
{
    return t && !t->isEmpty();
}

} // namespace

ScanProgressSnapshot ScanProgressSnapshot::fromMap(const Json &map)
{
    ScanProgressSnapshot s;
    // Anything but an object gives a default snapshot instead of an error.
    if (!map.is_object())
        return s;
    s.path = textForm(R::_readFirst(map, {"scanPath", "path", "folderPath"})).value_or(QString()).trimmed();
    s.folderId = _readModelInt(R::_readFirst(map, {"itemId", "folderId"}));
    s.scanFile = textForm(R::_readFirst(map, {"scanFile"}));
    s.sessionId = textForm(R::_readFirst(map, {"sessionId", "scanSessionId"}));
    s.requestId = textForm(R::_readFirst(map, {"requestId", "scanRequestId"}));
    s.syncEpoch = textForm(R::_readFirst(map, {"syncEpoch"}));
    s.generation = _readModelInt(R::_readFirst(map, {"generation", "scanGeneration"})).value_or(0);
    s.revision = _readModelInt(R::_readFirst(map, {"eventVersion", "scanRevision", "revision"})).value_or(0);
    s.state = _readModelInt(R::_readFirst(map, {"scanState", "state"}));
    s.progress = clamp(_readModelInt(R::_readFirst(map, {"scanProgress", "scan_progress", "progress"})), 0, 100);
    s.scanNumber = clamp(_readModelInt(R::_readFirst(map, {"scanNumber", "musicCount", "songCount"})), 0, kMaxScanNumber);
    s.terminal = R::_readTrueFlag(R::_readFirst(map, {"terminal"}));
    s.message = textForm(R::_readFirst(map, {"scanMessage", "terminalReason"}));
    return s;
}

ScanProgressSnapshot ScanProgressSnapshot::copyWith(const QString &newPath) const
{
    // Only the path changes. The ordering fields go along, so reduce ranks the copy as it would
    // the original among readings of the new path.
    ScanProgressSnapshot s = *this;
    s.path = newPath;
    return s;
}

// A known state code decides alone; terminal and progress count only without one. The phase
// deleted is not returned from here.
ScanTaskPhase ScanProgressSnapshot::phase() const
{
    if (state) {
        switch (*state) {
        case 0:
            return ScanTaskPhase::scanning;
        case 1:
            return ScanTaskPhase::completed;
        case 2:
            return ScanTaskPhase::failed;
        case 3:
            return ScanTaskPhase::invalid;
        case 4:
            return ScanTaskPhase::interrupted;
        case 5:
            return ScanTaskPhase::stopping;
        case 6:
            return ScanTaskPhase::preparing;
        // A code outside 0 to 6, such as 9, is treated as if no state had been given.
        default:
            break;
        }
    }
    // A flagged end at 100 is a completed scan; at 60 it is a failed one, as the scan ended short.
    if (terminal)
        return progress >= 100 ? ScanTaskPhase::completed : ScanTaskPhase::failed;
    // Without the flag, 40 means scanning, but 100 gives idle: a full percentage alone does not
    // count as completion.
    return progress >= 0 && progress <= 99 ? ScanTaskPhase::scanning : ScanTaskPhase::idle;
}

// Goes by phase(), not by the terminal field: a snapshot with state 0 and terminal set is scanning
// and so not terminal.
bool ScanProgressSnapshot::isTerminal() const
{
    switch (phase()) {
    case ScanTaskPhase::completed:
    case ScanTaskPhase::interrupted:
    case ScanTaskPhase::failed:
    case ScanTaskPhase::invalid:
    case ScanTaskPhase::deleted:
        return true;
    default:
        return false;
    }
}

// The phase idle belongs neither here nor to isTerminal(), so both can be false for one snapshot.
bool ScanProgressSnapshot::isInProgress() const
{
    const ScanTaskPhase p = phase();
    return p == ScanTaskPhase::preparing || p == ScanTaskPhase::scanning || p == ScanTaskPhase::stopping;
}

bool ScanProgressSnapshot::hasV2Ordering() const
{
    // The numbers must be above 0 because fromMap reads a missing one as 0.
    return state && revision > 0 && generation > 0 && nonEmpty(syncEpoch);
}

bool ScanProgressSnapshot::hasReliableOrdering() const
{
    // The weaker form does without epoch and generation but needs a session id, as its revisions
    // are compared with no epoch to go by.
    return hasV2Ordering() || (state && revision > 0 && nonEmpty(sessionId));
}

// Outer whitespace and trailing slashes go, so "/music//" becomes "/music". The size test keeps
// the root "/" from turning into an empty path.
QString ScanProgressSnapshot::_normalizePath(const QString &path)
{
    QString p = path.trimmed();
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// The tests run from the strongest ordering to the weakest, and each relies on the ones before it
// having returned. With nothing held, the incoming reading is taken whatever it carries.
std::optional<ScanProgressSnapshot> ScanProgressSnapshot::reduce(const std::optional<ScanProgressSnapshot> &current,
                                                                 const ScanProgressSnapshot &incoming)
{
    if (!current)
        return incoming;
    const ScanProgressSnapshot &held = *current;
    if (_normalizePath(held.path) != _normalizePath(incoming.path))
        return std::nullopt;
    // A reading without epoch and generation cannot be ranked against one that has them, so it is
    // dropped rather than allowed to overwrite newer data.
    if (held.hasV2Ordering() && !incoming.hasV2Ordering())
        return std::nullopt;
    if (incoming.hasV2Ordering()) {
        if (!held.hasV2Ordering())
            return incoming;
        // Generations and revisions are compared only within one epoch. A reading from another
        // epoch is taken at once, even when its numbers are lower.
        if (held.syncEpoch != incoming.syncEpoch)
            return incoming;
        // Generation outranks revision: generation 3 with revision 1 replaces generation 2 with
        // revision 50. At equal generations the revision must be higher, so a repeated reading is
        // dropped.
        if (incoming.generation != held.generation)
            return incoming.generation > held.generation ? std::optional(incoming) : std::nullopt;
        return incoming.revision > held.revision ? std::optional(incoming) : std::nullopt;
    }
    // From here on neither side has the epoch ordering. A reading with no usable revision and
    // session is taken as it comes.
    if (!incoming.hasReliableOrdering())
        return incoming;
    // This stands before the session test, so a reading from another session must also bring a
    // higher revision when the held one is ordered.
    if (held.hasReliableOrdering() && incoming.revision <= held.revision)
        return std::nullopt;
    const bool sameSession = held.sessionId == incoming.sessionId;
    // Within one session a terminal reading is replaced only by a reading of the same phase.
    if (sameSession && held.isTerminal() && held.phase() != incoming.phase())
        return std::nullopt;
    if (!sameSession)
        return incoming;
    // Within one session, stopping does not go back to scanning, even at a higher revision.
    if (held.phase() == ScanTaskPhase::stopping && incoming.phase() == ScanTaskPhase::scanning)
        return std::nullopt;
    return incoming;
}

// The name, path and status are read strictly and can throw, while numbers, ids and the remaining
// texts go through the lenient readers and fall back to 0 or no value.
ScanFolderModel ScanFolderModel::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "scan folder");
    ScanFolderModel f;
    f.folderName = StrictJson::firstText(map, {"folderName", "scanFile"});
    f.folderPath = StrictJson::firstText(map, {"scanPath", "folderPath"});
    f.folderScanStatus = StrictJson::firstText(map, {"folderScanStatus"});
    f.songCount = _readModelInt(R::_readFirst(map, {"songCount"})).value_or(0);
    f.folderId = _readModelInt(R::_readFirst(map, {"folderId", "itemId"}));
    f.sourcePath = textForm(R::_readFirst(map, {"sourcePath"}));
    f.scanSessionId = textForm(R::_readFirst(map, {"scanSessionId", "sessionId"}));
    f.scanRequestId = textForm(R::_readFirst(map, {"scanRequestId", "requestId"}));
    f.syncEpoch = textForm(R::_readFirst(map, {"syncEpoch"}));
    f.scanGeneration = _readModelInt(R::_readFirst(map, {"scanGeneration", "generation"})).value_or(0);
    f.scanRevision = _readModelInt(R::_readFirst(map, {"scanRevision", "eventVersion", "revision"})).value_or(0);
    f.scanState = _readModelInt(R::_readFirst(map, {"scanState", "state"}));
    f.scanProgress = clamp(_readModelInt(R::_readFirst(map, {"scanProgress", "progress"})), 0, 100);
    f.scanTerminal = R::_readTrueFlag(R::_readFirst(map, {"terminal"}));
    f.scanTerminalReason = textForm(R::_readFirst(map, {"scanTerminalReason", "scanMessage", "terminalReason"}));
    return f;
}

// Writes keys that fromJson also reads. Optional members without a value are left out rather than
// written as null.
Json ScanFolderModel::toJson() const
{
    Json out = Json::object();
    out["folderName"] = folderName.toStdString();
    out["folderPath"] = folderPath.toStdString();
    out["folderScanStatus"] = folderScanStatus.toStdString();
    out["songCount"] = songCount;
    if (folderId)
        out["folderId"] = *folderId;
    // Pairing each key with a pointer lets the loop test the members in place, without copying
    // them.
    for (const auto &[key, value] : {std::pair{"sourcePath", &sourcePath}, std::pair{"scanSessionId", &scanSessionId},
                                     std::pair{"scanRequestId", &scanRequestId}, std::pair{"syncEpoch", &syncEpoch}})
        if (*value)
            out[key] = (*value)->toStdString();
    out["scanGeneration"] = scanGeneration;
    out["scanRevision"] = scanRevision;
    if (scanState)
        out["scanState"] = *scanState;
    out["scanProgress"] = scanProgress;
    out["terminal"] = scanTerminal;
    if (scanTerminalReason)
        out["scanTerminalReason"] = scanTerminalReason->toStdString();
    return out;
}

// The status is always replaced. An unset override keeps the present value, so this call can
// change an optional member but not clear it.
ScanFolderModel ScanFolderModel::copyWith(const QString &status, const Overrides &o) const
{
    ScanFolderModel f = *this;
    f.folderScanStatus = status;
    if (o.folderId)
        f.folderId = o.folderId;
    if (o.scanGeneration)
        f.scanGeneration = *o.scanGeneration;
    if (o.scanProgress)
        f.scanProgress = *o.scanProgress;
    if (o.scanRequestId)
        f.scanRequestId = o.scanRequestId;
    if (o.scanRevision)
        f.scanRevision = *o.scanRevision;
    if (o.scanSessionId)
        f.scanSessionId = o.scanSessionId;
    if (o.scanState)
        f.scanState = o.scanState;
    if (o.scanTerminal)
        f.scanTerminal = *o.scanTerminal;
    if (o.scanTerminalReason)
        f.scanTerminalReason = o.scanTerminalReason;
    if (o.songCount)
        f.songCount = *o.songCount;
    if (o.syncEpoch)
        f.syncEpoch = o.syncEpoch;
    return f;
}

QString ScanFolderModel::toString() const
{
    return QStringLiteral("ScanFolderModel(folderName: ") + folderName + QStringLiteral(", folderPath: ") + folderPath
           + QStringLiteral(", scanStatus: ") + folderScanStatus + QStringLiteral(", songCount: ") + QString::number(songCount)
           + QLatin1Char(')');
}

// The song count serves as the scan number, and scanFile stays unset. folderScanStatus is not
// passed on, so the phase rests on scanState, scanTerminal and scanProgress alone.
ScanProgressSnapshot ScanFolderModel::progressSnapshot() const
{
    ScanProgressSnapshot s;
    s.path = folderPath;
    s.folderId = folderId;
    s.sessionId = scanSessionId;
    s.requestId = scanRequestId;
    s.syncEpoch = syncEpoch;
    s.generation = scanGeneration;
    s.revision = scanRevision;
    s.state = scanState;
    s.progress = scanProgress;
    s.scanNumber = songCount;
    s.terminal = scanTerminal;
    s.message = scanTerminalReason;
    return s;
}

ScanFolderListResponse ScanFolderListResponse::fromJson(const Json &value)
{
    ScanFolderListResponse r;
    if (value.is_array()) {
        for (const Json &e : value)
            r.data.append(ScanFolderModel::fromJson(e));
        // A bare list has no fields around it to read, so success, code 200 and completeness are
        // filled in here.
        r.isSuccess = true;
        r.code = 200;
        r.complete = true;
        return r;
    }
    if (!value.is_object())
        return defaultValue();
    const Json *data = R::_readFirst(value, {"data"});
    // A reply without "data" is accepted and gives no folders; any other type under that key
    // fails.
    if (data && !data->is_array())
        StrictJson::fail("data", "a list", *data);
    r.syncEpoch = textForm(R::_readFirst(value, {"syncEpoch"}));
    const Json *code = R::_readFirst(value, {"code"});
    // Only a JSON number equal to 1, 200 or 202 counts as success. The text "200" leaves this
    // false, although code below is also parsed from texts.
    r.isSuccess = code && (code->is_number_integer() || code->is_number_unsigned() || code->is_number_float())
                  && (code->get<double>() == 1 || code->get<double>() == 200 || code->get<double>() == 202);
    r.code = _readModelInt(code);
    r.errorCode = textForm(R::_readFirst(value, {"errorCode"})).value_or(QString());
    r.message = StrictJson::firstText(value, {"message"});
    if (data) {
        for (const Json &e : *data) {
            // Checked before the copy is changed: assigning a key to a JSON null would turn it
            // into an object and hide the bad element.
            StrictJson::requireObject(e, "scan folder");
            Json copy = e;
            // A folder without its own epoch takes the reply's, so that its snapshot can be
            // ordered by epoch. A key already present is kept, even when its value is null.
            if (nonEmpty(r.syncEpoch) && !copy.contains("syncEpoch"))
                copy["syncEpoch"] = r.syncEpoch->toStdString();
            r.data.append(ScanFolderModel::fromJson(copy));
        }
    }
    r.complete = R::_readTrueFlag(R::_readFirst(value, {"complete"}));
    r.listRevision = _readModelInt(R::_readFirst(value, {"listRevision"})).value_or(0);
    return r;
}
