#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

// One file of an archive: its name in the archive and its bytes.
struct ArchiveEntry {
    QString name;
    QByteArray bytes;
};

// How writing an archive went: done, or the step that failed (for an entry, which one).
struct ZipOutcome {
    enum class Step { done, create, entry, finish };
    Step step = Step::done;
    qsizetype entry = -1;
};

// Zip archives, from the zip library in a module of its own (data/modules/velmora_archive.so) that
// is loaded the first time an archive is written.
class ArchiveModule {
public:
    virtual ~ArchiveModule() = default;

    // A zip archive of the entries, in their order, deflated, with UTF-8 names and each file
    // readable by all and writable by its owner (any thread).
    virtual ZipOutcome writeZip(const QList<ArchiveEntry> &entries, QByteArray *archive) = 0;

    // The module, loaded on the first call; nullptr when it cannot be loaded (the reason in
    // error; the load is tried once).
    static ArchiveModule *instance(QString *error = nullptr);
};

// The entry routine the archive module exports.
using VhArchiveModuleEntry = ArchiveModule *(*)();
inline constexpr const char *kVhArchiveModuleSymbol = "velmora_archive_module";
