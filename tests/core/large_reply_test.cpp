#include "core/utils/large_reply.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <stdexcept>

// A long reply is read off the caller's thread, a short one at once.
class LargeReplyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A short reply is read at once on the caller's thread: the task is done before anything waits.
    void shortReplyReadAtOnce()
    {
        QThread *ranOn = nullptr;
        QCoro::Task<int> task = LargeReply::read(LargeReply::kOffThreadBytes - 1, [&ranOn] {
            ranOn = QThread::currentThread();
            return 7;
        });
        QVERIFY(task.isReady());
        QCOMPARE(ranOn, QThread::currentThread());
    }

    // A long one is read on a worker; its result and its failure come back to the caller as they were.
    void longReplyReadOnWorker() { VH_RUN_CORO(longReplyReadOnWorkerBody()); }
    QCoro::Task<> longReplyReadOnWorkerBody()
    {
        QThread *const caller = QThread::currentThread();
        QThread *ranOn = caller;
        QCoro::Task<QString> reading = LargeReply::read(LargeReply::kOffThreadBytes, [&ranOn] {
            ranOn = QThread::currentThread();
            return QStringLiteral("records");
        });
        const QString text = co_await std::move(reading);
        VH_CO_COMPARE(text, QStringLiteral("records"));
        VH_CO_VERIFY(ranOn != caller);
        VH_CO_COMPARE(QThread::currentThread(), caller);
        VH_CO_COMPARE(LargeReply::readsInFlight(), 0);

        QString failure;
        QCoro::Task<int> failing = LargeReply::read(LargeReply::kOffThreadBytes, []() -> int { throw std::invalid_argument("bad list"); });
        try {
            (void)co_await std::move(failing);
        } catch (const std::invalid_argument &error) {
            failure = QString::fromUtf8(error.what());
        }
        VH_CO_COMPARE(failure, QStringLiteral("bad list"));
    }
};
VH_TEST_CLASS(LargeReplyTest)

#include "large_reply_test.moc"
