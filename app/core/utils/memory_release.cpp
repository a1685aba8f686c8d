#include "core/utils/memory_release.h"

#include "core/utils/log_utils.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

#include <utility>

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace MemoryRelease {

namespace {

#if defined(__GLIBC__)
QTimer *settleTimer(bool *withLibraryPages)
{
    static bool libraryPages = false;
    static QTimer *timer = [] {
        auto *t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, t, [] {
            const bool pages = std::exchange(libraryPages, false);
            // Walking every arena's free chunks takes a few milliseconds on a large heap.
            (void)QtConcurrent::run([pages] {
                malloc_trim(0);
                if (pages) {
                    const std::size_t released = releaseCleanLibraryPages(ownLibraryPath());
                    LogUtils::d(QStringLiteral("[MemoryRelease] start-up pages released: ") + QString::number(released / 1024)
                                + QStringLiteral(" KB"));
                }
            });
        });
        return t;
    }();
    if (withLibraryPages)
        libraryPages = libraryPages || *withLibraryPages;
    return timer;
}
#endif

} // namespace

void releaseWhenSettled(int quietMs)
{
#if defined(__GLIBC__)
    settleTimer(nullptr)->start(quietMs);
#else
    Q_UNUSED(quietMs);
#endif
}

void releaseStartupWhenSettled(int quietMs)
{
#if defined(__GLIBC__)
    bool pages = true;
    settleTimer(&pages)->start(quietMs);
#else
    Q_UNUSED(quietMs);
#endif
}

QString ownLibraryPath()
{
#if defined(__GLIBC__)
    Dl_info info{};
    // The system lists mappings by their real path; the loader may know a relative one.
    if (dladdr(reinterpret_cast<void *>(&ownLibraryPath), &info) && info.dli_fname) {
        const QFileInfo file(QFile::decodeName(info.dli_fname));
        const QString real = file.canonicalFilePath();
        return real.isEmpty() ? file.absoluteFilePath() : real;
    }
#endif
    return QString();
}

std::size_t releaseCleanLibraryPages(const QString &libraryPath)
{
    if (libraryPath.isEmpty())
        return 0;
    const QByteArray wanted = QFile::encodeName(libraryPath);
    return releaseCleanFilePages([&wanted](const QByteArray &path) { return path == wanted; });
}

std::size_t releaseCleanFilePages(const std::function<bool(const QByteArray &path)> &wanted)
{
#if defined(__GLIBC__)
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return 0;
    struct Range {
        quintptr from = 0;
        quintptr to = 0;
        bool candidate = false;
        bool clean = true;
        qint64 residentKb = 0;
    };
    QList<Range> ranges;
    Range current;
    auto close = [&ranges, &current] {
        if (current.candidate && current.clean && current.residentKb > 0)
            ranges.append(current);
        current = Range();
    };
    // "from-to perms offset dev inode path", then "Key:   value kB" lines for that mapping.
    // The listing has no size: read to its end.
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(':');
        const qsizetype dash = line.indexOf('-');
        if (dash > 0 && (colon < 0 || dash < colon) && line.indexOf(' ') > dash) {
            close();
            // The path is what follows the fifth field (it may hold spaces).
            QList<QByteArray> fields;
            qsizetype at = 0;
            while (fields.size() < 5 && at < line.size()) {
                while (at < line.size() && line.at(at) == ' ')
                    ++at;
                const qsizetype end = line.indexOf(' ', at);
                fields.append(line.mid(at, end < 0 ? -1 : end - at));
                at = end < 0 ? line.size() : end;
            }
            if (fields.size() < 5)
                continue;
            const QByteArray path = line.mid(at).trimmed();
            const QList<QByteArray> bounds = fields.at(0).split('-');
            bool okFrom = false;
            bool okTo = false;
            current.from = quintptr(bounds.value(0).toULongLong(&okFrom, 16));
            current.to = quintptr(bounds.value(1).toULongLong(&okTo, 16));
            const QByteArray &perms = fields.at(1);
            current.candidate = okFrom && okTo && current.to > current.from && perms.size() >= 4 && perms.at(1) == '-'
                                && perms.at(3) == 'p' && path.startsWith('/') && wanted(path);
            continue;
        }
        if (!current.candidate || colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const qint64 kb = line.mid(colon + 1).trimmed().split(' ').value(0).toLongLong();
        if (key == "Rss")
            current.residentKb = kb;
        // A page the process changed is a private copy (anonymous); a "dirty" file page is one the
        // system has not written back yet, the file's own bytes all the same.
        else if (key == "Anonymous" && kb != 0)
            current.clean = false;
    }
    close();
    std::size_t released = 0;
    // Only pages identical to the file's are dropped: mapped again, they read the same bytes.
    for (const Range &range : std::as_const(ranges)) {
        if (madvise(reinterpret_cast<void *>(range.from), range.to - range.from, MADV_DONTNEED) == 0)
            released += std::size_t(range.residentKb) * 1024;
    }
    return released;
#else
    Q_UNUSED(wanted);
    return 0;
#endif
}

} // namespace MemoryRelease
