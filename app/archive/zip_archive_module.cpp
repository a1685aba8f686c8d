// data/modules/velmora_archive.so: zip archives written with the zip library, which only this
// module maps.
#include "core/platform/archive_module.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

class QuaZipArchiveModule final : public ArchiveModule {
public:
    // Builds the archive in a memory buffer and assigns *archive as the last step, so a failed
    // step leaves the caller's bytes as they were.
    ZipOutcome writeZip(const QList<ArchiveEntry> &entries, QByteArray *archive) override
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        {
            // The inner scope ends the zip before its buffer is read, and the buffer, declared
            // first, outlives it on the early returns too.
            QuaZip zip(&buffer);
            zip.setUtf8Enabled(true);
            if (!zip.open(QuaZip::mdCreate))
                return {ZipOutcome::Step::create};
            for (qsizetype i = 0; i < entries.size(); ++i) {
                QuaZipNewInfo info(entries[i].name);
                info.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
                QuaZipFile file(&zip);
                const QByteArray &bytes = entries[i].bytes;
                // A short write counts as a failure, and the entry's index goes back with it.
                if (!file.open(QIODevice::WriteOnly, info) || file.write(bytes) != bytes.size())
                    return {ZipOutcome::Step::entry, i};
                // Closing the entry finishes its compressed data, so its error code is read after
                // that.
                file.close();
                if (file.getZipError() != 0)
                    return {ZipOutcome::Step::entry, i};
            }
            // Closing writes the central directory, without which the archive cannot be opened.
            zip.close();
            if (zip.getZipError() != 0)
                return {ZipOutcome::Step::finish};
        }
        *archive = buffer.data();
        return {};
    }
};

} // namespace

extern "C" Q_DECL_EXPORT ArchiveModule *velmora_archive_module()
{
    static QuaZipArchiveModule module;
    return &module;
}
