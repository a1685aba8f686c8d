/*
 * Creates one thread pool for the whole app and waits for its work at application exit. The exit
 * wait is registered only if the application object exists at the first instance() call.
 */
#include "core/utils/worker_pool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

namespace {

// Lets waitForDone() find the pool without going through instance(), so waiting does not create
// one.
QThreadPool *&poolSlot()
{
    static QThreadPool *pool = nullptr;
    return pool;
}

} // namespace

QThreadPool *WorkerPool::instance()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setObjectName(QStringLiteral("WorkerPool"));
        created->setMaxThreadCount(QThread::idealThreadCount());
        poolSlot() = created;
        // Threads still running when the process ends would outlive what their work uses.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { WorkerPool::waitForDone(); });
        return created;
    }();
    return pool;
}

void WorkerPool::waitForDone(int limitMs)
{
    // Before first use there is no pool and the call returns at once.
    if (QThreadPool *pool = poolSlot())
        pool->waitForDone(limitMs);
}
