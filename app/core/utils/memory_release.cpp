#include "core/utils/memory_release.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryRelease {

void releaseWhenSettled(int quietMs)
{
#if defined(__GLIBC__)
    static QTimer *timer = [] {
        auto *t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, t, [] {
            // Walking every arena's free chunks takes a few milliseconds on a large heap.
            (void)QtConcurrent::run(WorkerPool::instance(), [] { malloc_trim(0); });
        });
        return t;
    }();
    timer->start(quietMs);
#else
    Q_UNUSED(quietMs);
#endif
}

} // namespace MemoryRelease
