#pragma once
// The threads of the destination windows' discovery work: each job runs once, on a
// thread of its own, inside a worker object; the thread ends with its job. A job
// hands its outcome to the main thread itself, by value (a queued call on an
// object that lives there), never by touching main-thread state.
//
// The owner's destruction waits for the jobs still running: every job is bounded
// (the AppleTalk tool's runs have their limit), so the wait is too.

#include <QObject>

#include <functional>
#include <vector>

class QThread;

/// Runs one job on the thread it has been moved to.
class DiscoveryJob : public QObject
{
    Q_OBJECT
public:
    explicit DiscoveryJob(std::function<void()> job) : m_job(std::move(job)) {}
    void run();

signals:
    void done();

private:
    std::function<void()> m_job;
};

class DiscoveryThreads : public QObject
{
    Q_OBJECT
public:
    explicit DiscoveryThreads(QObject *parent = nullptr) : QObject(parent) {}
    /// Waits for every job still running.
    ~DiscoveryThreads() override;

    /// Starts \a job on a new thread.
    void run(std::function<void()> job);
    /// The jobs that have not ended yet.
    int runningCount() const { return static_cast<int>(m_threads.size()); }
    /// Waits for every job still running (their outcomes stay queued).
    void waitForAll();

private:
    void threadFinished(QThread *thread);

    std::vector<QThread *> m_threads;
};
