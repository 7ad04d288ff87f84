// One job a thread: the job runs off the owner's thread, its thread ends with it
// (also while the owner is blocked), the worker goes with its thread, `ended` runs
// on the owner's thread after the join, and a job that throws still ends.

#include "Common/WorkerThreads.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using lobpress::WorkerThreads;

namespace {

/// Long enough for a thread to start and end, short of a hang.
constexpr int kBoundMs = 20000;

/// Notes where its job ran (read once the thread has been joined).
class Worker : public QObject
{
public:
    explicit Worker(bool &offMain) : m_offMain(offMain) {}
    void run() { m_offMain = QThread::currentThread() != QCoreApplication::instance()->thread(); }

private:
    bool &m_offMain;
};

} // namespace

TEST(WorkerThreads, AJobRunsOnItsOwnThreadWhichEndsWithIt)
{
    WorkerThreads threads;
    bool offMain = false;
    auto *worker = new Worker(offMain);
    QPointer<Worker> alive(worker);
    int endedCount = 0;
    bool workerGoneWhenEnded = false;
    bool endedOnOwnerThread = false;
    threads.start(worker, &Worker::run, [&] {
        ++endedCount;
        workerGoneWhenEnded = alive.isNull();
        endedOnOwnerThread = QThread::currentThread() == threads.thread();
    });
    EXPECT_EQ(threads.runningCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedCount == 1; }, kBoundMs));
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(workerGoneWhenEnded);
    EXPECT_TRUE(endedOnOwnerThread);
    EXPECT_EQ(threads.runningCount(), 0);
}

// The owner waits without running its event loop: the thread must end all the
// same, since it quits from its own side as the job returns.
TEST(WorkerThreads, TheOwnerMayWaitWithoutAnEventLoop)
{
    const struct
    {
        const char *name;
        bool throws;
    } cases[] = {{"a job that returns", false}, {"a job that throws", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic_int runs{0};
        bool ended = false;
        {
            WorkerThreads threads;
            for (int i = 0; i < 3; ++i) {
                threads.run(
                    [&runs, throws = c.throws] {
                        ++runs;
                        if (throws)
                            throw std::runtime_error("missed by the job");
                    },
                    [&ended] { ended = true; });
            }
            threads.waitForAll();
            EXPECT_EQ(runs.load(), 3);
            EXPECT_EQ(threads.runningCount(), 0);
            threads.run([&runs] { ++runs; });
        } // the destruction waits for the last one
        EXPECT_EQ(runs.load(), 4);
        // A job waited for does not call back: its owner may be half gone by then.
        QCoreApplication::processEvents();
        EXPECT_FALSE(ended);
    }
}

// A job that throws still ends its thread and calls back.
TEST(WorkerThreads, AJobThatThrowsStillEnds)
{
    WorkerThreads threads;
    bool ended = false;
    threads.run([] { throw 1; }, [&ended] { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kBoundMs));
    EXPECT_EQ(threads.runningCount(), 0);
}
