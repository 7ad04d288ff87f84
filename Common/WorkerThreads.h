#pragma once
// Jobs that run once, each on a thread of its own, inside a worker object: the
// plumbing the destination windows' requests and lookups share. A job hands its
// outcome to the owner itself, by value (a queued signal or call on an object of
// the owner's thread), never by touching the owner's state.
//
// The rules, in one place:
//   - the thread ends with its job: it quits from the job's own thread as the job
//     returns, so a thread whose owner is blocked (waiting for it, or in a modal
//     loop) still ends;
//   - the worker is deleted on its thread as the thread finishes;
//   - `ended` runs on the owner's thread once the thread has finished and has been
//     joined, never after the owner has gone;
//   - the owner's destruction (or waitForAll) waits for the jobs still running:
//     every job here is bounded (its request or tool has its own limit, or an abort
//     flag it reads), so the wait is too. Their `ended` callbacks no longer run.
//
//   m_threads.start(new PrinterListWorker(...), &PrinterListWorker::run);

#include <QObject>

#include <functional>
#include <type_traits>
#include <vector>

class QThread;

namespace lobpress {

class WorkerThreads : public QObject
{
public:
    explicit WorkerThreads(QObject *parent = nullptr) : QObject(parent) {}
    /// Waits for every job still running.
    ~WorkerThreads() override;
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;

    /// Moves \a worker (new, without a parent; the threads own it from here) to a
    /// thread of its own and calls its \a job there.
    template <class Worker> void start(Worker *worker, void (Worker::*job)(), std::function<void()> ended = {})
    {
        static_assert(std::is_base_of_v<QObject, Worker>);
        startOnThread(
            worker, [worker, job] { (worker->*job)(); }, std::move(ended));
    }
    /// Runs \a job on a thread of its own (inside a plain worker object).
    void run(std::function<void()> job, std::function<void()> ended = {});

    /// The jobs that have not ended yet.
    int runningCount() const { return static_cast<int>(m_threads.size()); }
    /// Waits for every job still running; their outcomes already queued stay queued.
    void waitForAll();

private:
    void startOnThread(QObject *worker, std::function<void()> job, std::function<void()> ended);
    void threadFinished(QThread *thread, std::function<void()> ended);

    std::vector<QThread *> m_threads;
};

} // namespace lobpress
