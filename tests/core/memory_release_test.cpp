#include "core/utils/memory_release.h"

#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Resident kilobytes of the mappings of a file, from /proc/self/smaps.
qint64 residentKbOf(const QString &path)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QFile::encodeName(path);
    qint64 kb = 0;
    bool inside = false;
    for (const QByteArray &raw : smaps.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && line.indexOf('-') > 0 && line.indexOf('-') < line.indexOf(' ')) {
            inside = line.endsWith(wanted);
            continue;
        }
        if (inside && line.startsWith("Rss:"))
            kb += line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return kb;
}

int answerOfCodeAfterRelease(int x) { return x * 7 + 1; }

} // namespace

class MemoryReleaseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The executable's own code and tables go; what runs next maps back and runs the same.
    void releasesOwnCleanPagesAndKeepsRunning()
    {
        const QString own = MemoryRelease::ownLibraryPath();
        QVERIFY(QFile::exists(own));
        const qint64 before = residentKbOf(own);
        QVERIFY(before > 0);
        const std::size_t released = MemoryRelease::releaseCleanLibraryPages(own);
        QVERIFY(released > 0);
        QVERIFY(residentKbOf(own) < before);
        QCOMPARE(answerOfCodeAfterRelease(6), 43);
    }

    // A file nobody mapped, and an empty path, release nothing.
    void otherFilesReleaseNothing()
    {
        QCOMPARE(MemoryRelease::releaseCleanLibraryPages(QString()), std::size_t(0));
        QCOMPARE(MemoryRelease::releaseCleanLibraryPages(QStringLiteral("/no/such/library.so")), std::size_t(0));
    }

    // A private page that was written is left alone: its bytes are the process's, not the file's.
    void leavesChangedPagesAlone()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        QByteArray page(int(sysconf(_SC_PAGESIZE)) * 2, 'a');
        QCOMPARE(file.write(page), qint64(page.size()));
        QVERIFY(file.flush());
        void *map = mmap(nullptr, size_t(page.size()), PROT_READ | PROT_WRITE, MAP_PRIVATE, int(file.handle()), 0);
        QVERIFY(map != MAP_FAILED);
        static_cast<char *>(map)[0] = 'b';
        QVERIFY(mprotect(map, size_t(page.size()), PROT_READ) == 0);
        MemoryRelease::releaseCleanLibraryPages(file.fileName());
        QCOMPARE(static_cast<char *>(map)[0], 'b');
        QCOMPARE(static_cast<char *>(map)[page.size() - 1], 'a');
        munmap(map, size_t(page.size()));
    }
};

VH_TEST_CLASS(MemoryReleaseTest)

#include "memory_release_test.moc"
